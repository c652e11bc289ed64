// The unit table: files and the console connected to unit numbers, as the
// programs address them. Unit 5 is the keyboard (standard input) and unit 6 the
// screen (standard output); every other unit is connected by open_unit.
//
// Names are the programs' own Windows texts ("C:\Kavro_win\Kavro-output.dat");
// they are mapped to host paths when a file is opened (see drive_path.h).
//
// Every operation returns a status code (iostat.h): 0 success, negative end of
// file, positive a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

constexpr int KEYBOARD_UNIT = 5;
constexpr int SCREEN_UNIT = 6;

enum class FileStatus { Unknown, Old, New, Replace, Scratch };
enum class FileAccess { Sequential, Direct };
enum class FileForm { Formatted, Unformatted };
enum class FileAction { ReadWrite, Read, Write };

struct OpenSpec {
    std::string name;                 // Windows name; ignored for Scratch
    FileStatus status = FileStatus::Unknown;
    FileAccess access = FileAccess::Sequential;
    FileForm form = FileForm::Formatted;
    FileAction action = FileAction::ReadWrite;
    int recl = 0;                     // direct access: record length in bytes
    bool exclusive = false;           // fail with IN_USE while another process holds it
    bool append = false;              // sequential: position at the end
    // Written whole or not at all (whole_file.h): the unit writes a new file
    // under a temporary name, which takes the name only when the unit is
    // closed with keep and everything reached it. Closed with remove, closed
    // after a failed write, or left open at program end, the file is dropped
    // and an existing file of the name stays as it was. Not with Old, Read,
    // append or Scratch.
    bool whole = false;
};

// An unformatted direct-access file of records of recl bytes, created when missing.
inline OpenSpec direct_access_spec(std::string name, int recl) {
    OpenSpec spec;
    spec.name = std::move(name);
    spec.status = FileStatus::Unknown;
    spec.access = FileAccess::Direct;
    spec.form = FileForm::Unformatted;
    spec.recl = recl;
    return spec;
}

// Connects a unit. Unknown creates a missing file; New fails when it exists;
// Replace truncates; Old fails when it is missing. A sequential formatted file
// opened for writing (not Read, not append) starts empty... unless it is Old or
// Unknown, in which case its records stay readable until written over: a
// sequential write truncates the file after the record written.
int open_unit(int unit, const OpenSpec& spec);

// Disconnects a unit; with remove the file is deleted. A unit that is not
// connected: nothing happens and 0 is returned. The status is that of writing
// what the unit still held back (for a whole file, also of giving it its name).
int close_unit(int unit, bool remove = false);

// Closes every unit (keeping the files, but dropping unfinished whole files);
// used when a program stops.
void close_all_units();

bool unit_connected(int unit);
// The Windows name the unit was opened with ("" when not connected).
std::string unit_name(int unit);
// Size in bytes of the file connected to the unit (-1 when not connected).
std::int64_t unit_size(int unit);

// Existence of a file by its Windows name.
bool file_exists(std::string_view windows_name);

// Formatted sequential: write one record (files end it with CR LF, the screen
// with LF), read one record (LF or CR LF accepted and removed). At the end of
// input read_record returns END_OF_FILE and leaves line empty; the keyboard
// never blocks again once its input has ended.
int write_record(int unit, std::string_view line);
int read_record(int unit, std::string& line);
// Back to the first record of a sequential file.
int rewind_unit(int unit);

// Unformatted direct access: record rec (1-based) lies at byte (rec-1)*recl.
// A write of fewer bytes than recl leaves the rest of the record as it was
// (zero when new); a write of more than recl fails. A read of a record that lies
// (partly) beyond the end of the file returns NO_SUCH_RECORD.
//
// Writes to a regular file are held back and reach it together: when a few
// extents or 64 KiB are pending, when the oldest is half a second old, before
// the file is read or measured through any unit, before another unit writes
// to it, whenever a unit is opened, before the keyboard is read, and in
// flush_unit, sync_unit, close_unit and close_all_units. They go from the end
// of the file to its start, so a header at the start, rewritten after the
// records it counts, never reaches the file before them. A write checks its unit, record and length at
// once. A failure to write what was held back is the status of the call that
// flushed it; the bytes that did not reach the file stay held, and so does
// everything written after them (the write that had to flush first is then
// refused). Reads are served from a buffer read ahead from the record asked
// for on; writes through the unit go into it as well.
int write_direct(int unit, int rec, const void* data, std::size_t bytes);
int read_direct(int unit, int rec, void* data, std::size_t bytes);

// Writes what a unit holds back to its file (files), or flushes the screen;
// the I/O status (0 for a unit that is not connected: it holds nothing).
int flush_unit(int unit);
// Flushes a file unit and brings its data to the disk; the I/O status.
int sync_unit(int unit);

}  // namespace platform

#include <iosfwd>
namespace platform {
// Connects the keyboard and the screen to other streams (tests); nullptr
// restores standard input or output.
void redirect_console(std::istream* in, std::ostream* out);
// Called before every read of an answer from the keyboard: whatever the
// program has drawn in its windows must be on the display while it waits for
// the user (set by the window layer; nullptr for none).
void set_keyboard_wait_hook(void (*hook)());
}  // namespace platform
