/*
 * Exercises the unit layer that connects numbered units to files named with drive-letter paths,
 * which the TempDrive helper resolves so that drive.read_file sees what a unit wrote. Sequential
 * text units read LF or CRLF records and write CRLF ones. Direct units hold fixed-length records
 * at byte (rec - 1) * recl, with writes held back in memory and reads served from a read-ahead
 * buffer. Much of the file checks that held-back bytes reach the file through every path the
 * program or another reader may take, that failures are reported by the call that meets them, and
 * that opens map errno values and status rules to iostat codes. Unit state is process-wide, so
 * tests reuse UNIT, UNIT + 1 and UNIT + 2, and reopening or closing a unit is what replaces its
 * earlier state.
 */
#include "platform/units.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/iostat.h"
#include "platform/program_stop.h"
#include "tests/support/temp_drive.h"

namespace units_test {

namespace {

namespace fs = std::filesystem;
namespace io = platform::iostat;
using platform::FileAccess;
using platform::FileAction;
using platform::FileForm;
using platform::FileStatus;
using platform::OpenSpec;

// A unit number the tests use freely; the console units are refused by open_unit.
constexpr int UNIT = 20;
constexpr const char* TEXT = "C:\\Kavro_win\\text.dat";
// DATA sits in a subdirectory of TEXT's directory, which the "directory" open cases name on its
// own.
constexpr const char* DATA = "C:\\Kavro_win\\Kavro_dat\\data.dat";

// Only name and status are set; access, form and action keep OpenSpec's defaults, under which
// write_record and read_record work.
OpenSpec text_spec(std::string name, FileStatus status = FileStatus::Unknown) {
    OpenSpec spec;
    spec.name = std::move(name);
    spec.status = status;
    return spec;
}

// recl is the record length in bytes; a length of 0 is refused with INVALID_RECL.
OpenSpec direct_spec(std::string name, int recl, FileStatus status = FileStatus::Unknown) {
    OpenSpec spec;
    spec.name = std::move(name);
    spec.status = status;
    spec.access = FileAccess::Direct;
    spec.form = FileForm::Unformatted;
    spec.recl = recl;
    return spec;
}

// Reads until any status other than OK, then requires that status to be END_OF_FILE with the line
// cleared, so an error part-way also fails the caller. An empty file gives an empty vector.
std::vector<std::string> read_all_records(int unit) {
    std::vector<std::string> records;
    std::string line;
    int status;
    while ((status = platform::read_record(unit, line)) == io::OK) records.push_back(line);
    EXPECT_EQ(status, io::END_OF_FILE);
    EXPECT_EQ(line, "");
    return records;
}

TEST(IoStatus, MapsErrnoValues) {
    // Both EACCES and EPERM count as READ_ONLY, EDQUOT joins ENOSPC as DISK_FULL, and anything
    // unlisted, such as EIO or 0, falls back to SYSTEM_ERROR.
    const std::pair<int, int> cases[] = {
        {ENOENT, io::NO_SUCH_FILE},   {ENOTDIR, io::PATH_NOT_FOUND}, {EACCES, io::READ_ONLY},
        {EPERM, io::READ_ONLY},       {EROFS, io::READ_ONLY},        {EISDIR, io::IS_DIRECTORY},
        {ENOSPC, io::DISK_FULL},      {EDQUOT, io::DISK_FULL},       {EMFILE, io::TOO_MANY_FILES},
        {ENFILE, io::TOO_MANY_FILES}, {EEXIST, io::ALREADY_EXISTS},  {ENAMETOOLONG, io::BAD_NAME},
        {EWOULDBLOCK, io::IN_USE},    {EAGAIN, io::IN_USE},          {EIO, io::SYSTEM_ERROR},
        {0, io::SYSTEM_ERROR},        {EFBIG, io::FILE_SIZE_LIMIT},
    };
    for (auto [err, status] : cases) EXPECT_EQ(io::from_errno(err), status) << std::strerror(err);
}

TEST(FormattedUnit, RecordsRoundTripWithCrLfOnDisk) {
    testsupport::TempDrive drive;
    ASSERT_EQ(platform::open_unit(UNIT, text_spec(TEXT)), io::OK);
    EXPECT_TRUE(platform::unit_connected(UNIT));
    EXPECT_EQ(platform::unit_name(UNIT), TEXT);
    EXPECT_EQ(platform::write_record(UNIT, "first"), io::OK);
    EXPECT_EQ(platform::write_record(UNIT, ""), io::OK);
    EXPECT_EQ(platform::write_record(UNIT, "  padded  "), io::OK);
    // The size counts what is still buffered.
    EXPECT_EQ(platform::unit_size(UNIT), 21);
    EXPECT_EQ(platform::close_unit(UNIT), io::OK);
    EXPECT_FALSE(platform::unit_connected(UNIT));
    EXPECT_EQ(drive.read_file(TEXT), "first\r\n\r\n  padded  \r\n");

    // Old requires the file to exist, which the write and close above ensured.
    ASSERT_EQ(platform::open_unit(UNIT, text_spec(TEXT, FileStatus::Old)), io::OK);
    EXPECT_EQ(read_all_records(UNIT), (std::vector<std::string>{"first", "", "  padded  "}));
    // The end stays the end.
    std::string line = "junk";
    // A read after the end again gives END_OF_FILE and empties the line, however often it is
    // repeated.
    EXPECT_EQ(platform::read_record(UNIT, line), io::END_OF_FILE);
    EXPECT_EQ(line, "");
}

TEST(FormattedUnit, ReadAcceptsLfCrLfAndAMissingFinalNewline) {
    struct Case {
        const char* bytes;
        std::vector<std::string> records;
    };
    // A final record without a newline still counts, and a CR counts as data unless an LF follows
    // it. An empty file holds no records, while a lone "\n" holds one empty record.
    const Case cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\r\n\nlast", {"a", "", "", "last"}},
        {"x\ry\r\n", {"x\ry"}},  // a CR inside a record is data
        {"", {}},
        {"\n", {""}},
    };
    testsupport::TempDrive drive;
    for (const auto& c : cases) {
        drive.write_file(TEXT, c.bytes);
        ASSERT_EQ(platform::open_unit(UNIT, text_spec(TEXT, FileStatus::Old)), io::OK);
        EXPECT_EQ(read_all_records(UNIT), c.records) << c.bytes;
        // Each round reopens the unit on bytes just written by the drive, so no state carries over
        // from the previous case.
        platform::close_unit(UNIT);
    }
}

TEST(FormattedUnit, ManyAndLongRecordsCrossTheReadBuffer) {
    testsupport::TempDrive drive;
    std::string bytes;
    std::vector<std::string> expected;
    // 30000 short records plus one 200000-byte record after record 9000, so records end at many
    // buffer positions and one record spans several refills.
    for (int i = 0; i < 30000; ++i) {
        expected.push_back("record " + std::to_string(i));
        bytes += expected.back() + "\r\n";
        if (i == 9000) {
            expected.push_back(std::string(200000, 'L'));
            bytes += expected.back() + "\r\n";
        }
    }
    drive.write_file(TEXT, bytes);
    ASSERT_EQ(platform::open_unit(UNIT, text_spec(TEXT, FileStatus::Old)), io::OK);
    EXPECT_EQ(read_all_records(UNIT), expected);

    // And the same records written through the unit make the same bytes.
    ASSERT_EQ(platform::open_unit(UNIT, text_spec(TEXT, FileStatus::Replace)), io::OK);
    for (const auto& r : expected) ASSERT_EQ(platform::write_record(UNIT, r), io::OK);
    ASSERT_EQ(platform::close_unit(UNIT), io::OK);
    EXPECT_EQ(drive.read_file(TEXT), bytes);
}

TEST(FormattedUnit, WritingEndsTheFileAfterTheRecordWritten) {
    struct Case {
        const char* what;
        FileStatus status;
        bool append;
        int reads_first;
        const char* after;
    };
    // With three records, the fourth read meets the end. A write then lands after "c", as does a
    // write in append mode.
    const Case cases[] = {
        {"old, written at once", FileStatus::Old, false, 0, "X\r\n"},
        {"unknown, after one read", FileStatus::Unknown, false, 1, "a\r\nX\r\n"},
        {"old, after reading to the end", FileStatus::Old, false, 4, "a\r\nb\r\nc\r\nX\r\n"},
        {"append", FileStatus::Unknown, true, 0, "a\r\nb\r\nc\r\nX\r\n"},
        {"replace", FileStatus::Replace, false, 0, "X\r\n"},
    };
    testsupport::TempDrive drive;
    for (const auto& c : cases) {
        drive.write_file(TEXT, "a\r\nb\r\nc\r\n");
        OpenSpec spec = text_spec(TEXT, c.status);
        spec.append = c.append;
        ASSERT_EQ(platform::open_unit(UNIT, spec), io::OK) << c.what;
        std::string line;
        // Read statuses are ignored here; the reads only move the position before the write.
        for (int i = 0; i < c.reads_first; ++i) platform::read_record(UNIT, line);
        EXPECT_EQ(platform::write_record(UNIT, "X"), io::OK) << c.what;
        // Nothing of the old content follows the record written.
        EXPECT_EQ(platform::read_record(UNIT, line), io::END_OF_FILE) << c.what;
        EXPECT_EQ(platform::close_unit(UNIT), io::OK) << c.what;
        EXPECT_EQ(drive.read_file(TEXT), c.after) << c.what;
    }
}

// Opening Old or Unknown and closing leaves the content alone, whereas Replace empties the file at
// open, before anything is written.
TEST(FormattedUnit, OldAndUnknownKeepTheRecordsUntilWrittenAndReplaceEmpties) {
    testsupport::TempDrive drive;
    for (FileStatus status : {FileStatus::Old, FileStatus::Unknown}) {
        drive.write_file(TEXT, "keep\r\n");
        ASSERT_EQ(platform::open_unit(UNIT, text_spec(TEXT, status)), io::OK);
        EXPECT_EQ(platform::close_unit(UNIT), io::OK);
        EXPECT_EQ(drive.read_file(TEXT), "keep\r\n");
    }
    ASSERT_EQ(platform::open_unit(UNIT, text_spec(TEXT, FileStatus::Replace)), io::OK);
    EXPECT_EQ(platform::unit_size(UNIT), 0);
    EXPECT_EQ(platform::close_unit(UNIT), io::OK);
    EXPECT_EQ(drive.read_file(TEXT), "");
}

// The records are still buffered when the rewind comes, so the rewind must make them readable from
// the start.
TEST(FormattedUnit, RewindReadsTheRecordsWrittenAgain) {
    testsupport::TempDrive drive;
    ASSERT_EQ(platform::open_unit(UNIT, text_spec(TEXT)), io::OK);
    platform::write_record(UNIT, "one");
    platform::write_record(UNIT, "two");
    ASSERT_EQ(platform::rewind_unit(UNIT), io::OK);
    EXPECT_EQ(read_all_records(UNIT), (std::vector<std::string>{"one", "two"}));
}

// A unit opened for reading only refuses record writes with READ_ONLY and keeps the file intact.
TEST(FormattedUnit, ReadOnlyUnitRefusesWrites) {
    testsupport::TempDrive drive;
    drive.write_file(TEXT, "data\r\n");
    OpenSpec spec = text_spec(TEXT, FileStatus::Old);
    spec.action = FileAction::Read;
    ASSERT_EQ(platform::open_unit(UNIT, spec), io::OK);
    EXPECT_EQ(platform::write_record(UNIT, "x"), io::READ_ONLY);
    EXPECT_EQ(read_all_records(UNIT), (std::vector<std::string>{"data"}));
    platform::close_unit(UNIT);
    EXPECT_EQ(drive.read_file(TEXT), "data\r\n");

    // The direct unit is opened with Unknown status on DATA, which does not exist yet; its refused
    // write leaves the size at 0.
    OpenSpec direct = direct_spec(DATA, 8);
    direct.action = FileAction::Read;
    ASSERT_EQ(platform::open_unit(UNIT, direct), io::OK);
    double value = 1.0;
    EXPECT_EQ(platform::write_direct(UNIT, 1, &value, sizeof value), io::READ_ONLY);
    EXPECT_EQ(platform::unit_size(UNIT), 0);
}

TEST(FormattedUnit, ReopeningAConnectedUnitKeepsTheFirstFile) {
    // Reopening a connected unit with another name lets go of the first file, whose buffered
    // record reaches it, and connects the unit to the new name.
    testsupport::TempDrive drive;
    ASSERT_EQ(platform::open_unit(UNIT, text_spec(TEXT)), io::OK);
    platform::write_record(UNIT, "kept");
    ASSERT_EQ(platform::open_unit(UNIT, text_spec("C:\\Kavro_win\\other.dat")), io::OK);
    EXPECT_EQ(platform::unit_name(UNIT), "C:\\Kavro_win\\other.dat");
    EXPECT_EQ(drive.read_file(TEXT), "kept\r\n");
}

TEST(OpenStatus, StatusesAndFailures) {
    struct Case {
        const char* what;
        const char* name;
        FileStatus status;
        FileAction action;
        bool existing;
        int expected;
        bool exists_after;
    };
    // A missing directory gives PATH_NOT_FOUND rather than NO_SUCH_FILE, as does a file used as a
    // directory or an unknown drive letter. A directory given as the file gives IS_DIRECTORY, and
    // a blank name gives BAD_NAME. New on an existing file fails and leaves its content.
    const Case cases[] = {
        {"unknown creates", TEXT, FileStatus::Unknown, FileAction::ReadWrite, false, io::OK, true},
        {"new creates", TEXT, FileStatus::New, FileAction::ReadWrite, false, io::OK, true},
        {"new on existing", TEXT, FileStatus::New, FileAction::ReadWrite, true, io::ALREADY_EXISTS, true},
        {"old on missing", TEXT, FileStatus::Old, FileAction::ReadWrite, false, io::NO_SUCH_FILE, false},
        {"old read on missing", TEXT, FileStatus::Old, FileAction::Read, false, io::NO_SUCH_FILE, false},
        {"unknown in missing dir", "C:\\No_dir\\x.dat", FileStatus::Unknown, FileAction::ReadWrite,
         false, io::PATH_NOT_FOUND, false},
        {"old in missing dir", "C:\\No_dir\\x.dat", FileStatus::Old, FileAction::Read, false,
         io::PATH_NOT_FOUND, false},
        {"file as directory", "C:\\Kavro_win\\text.dat\\x.dat", FileStatus::Unknown,
         FileAction::ReadWrite, true, io::PATH_NOT_FOUND, false},
        {"directory", "C:\\Kavro_win\\Kavro_dat", FileStatus::Unknown, FileAction::ReadWrite, false,
         io::IS_DIRECTORY, false},
        {"directory read", "C:\\Kavro_win\\Kavro_dat", FileStatus::Old, FileAction::Read, false,
         io::IS_DIRECTORY, false},
        {"other drive", "D:\\Kavro_win\\x.dat", FileStatus::Unknown, FileAction::ReadWrite, false,
         io::PATH_NOT_FOUND, false},
        {"blank name", "   ", FileStatus::Unknown, FileAction::ReadWrite, false, io::BAD_NAME, false},
    };
    for (const auto& c : cases) {
        // Each case gets its own drive, so files from earlier cases cannot affect exists_after.
        testsupport::TempDrive drive;
        if (c.existing) drive.write_file(TEXT, "old content\r\n");
        OpenSpec spec = text_spec(c.name, c.status);
        spec.action = c.action;
        EXPECT_EQ(platform::open_unit(UNIT, spec), c.expected) << c.what;
        // The unit is connected only when the open returned OK; a failed open never leaves it half
        // connected.
        EXPECT_EQ(platform::unit_connected(UNIT), c.expected == io::OK) << c.what;
        // close_unit on an unconnected unit returns OK, so it is called whatever the outcome.
        platform::close_unit(UNIT);
        EXPECT_EQ(drive.exists(c.name), c.exists_after) << c.what;
        if (c.existing) {
            EXPECT_EQ(drive.read_file(TEXT), "old content\r\n") << c.what;
        }
    }
}

TEST(OpenStatus, ConsoleUnitsAndBadUnitsAreRefused) {
    testsupport::TempDrive drive;
    // The console units cannot be reopened, negative unit numbers are invalid, and a zero record
    // length is refused; none of these refused opens creates a file.
    EXPECT_EQ(platform::open_unit(platform::KEYBOARD_UNIT, text_spec(TEXT)), io::INVALID_UNIT);
    EXPECT_EQ(platform::open_unit(platform::SCREEN_UNIT, text_spec(TEXT)), io::INVALID_UNIT);
    EXPECT_EQ(platform::open_unit(-1, text_spec(TEXT)), io::INVALID_UNIT);
    EXPECT_EQ(platform::open_unit(UNIT, direct_spec(DATA, 0)), io::INVALID_RECL);
    EXPECT_FALSE(drive.exists(TEXT));
    EXPECT_FALSE(drive.exists(DATA));
    // Closing the console changes nothing.
    EXPECT_EQ(platform::close_unit(platform::KEYBOARD_UNIT), io::OK);
    EXPECT_EQ(platform::close_unit(platform::SCREEN_UNIT, true), io::OK);
    EXPECT_TRUE(platform::unit_connected(platform::KEYBOARD_UNIT));
    EXPECT_TRUE(platform::unit_connected(platform::SCREEN_UNIT));
}

// An unconnected unit: closing succeeds either way, every transfer and rewind gives NOT_CONNECTED,
// the name is empty and the size is -1.
TEST(OpenStatus, UnconnectedUnit) {
    testsupport::TempDrive drive;
    std::string line = "junk";
    char buf[8] = {};
    EXPECT_EQ(platform::close_unit(33), io::OK);
    EXPECT_EQ(platform::close_unit(33, true), io::OK);
    EXPECT_EQ(platform::write_record(33, "x"), io::NOT_CONNECTED);
    EXPECT_EQ(platform::read_record(33, line), io::NOT_CONNECTED);
    EXPECT_EQ(platform::rewind_unit(33), io::NOT_CONNECTED);
    EXPECT_EQ(platform::write_direct(33, 1, buf, sizeof buf), io::NOT_CONNECTED);
    EXPECT_EQ(platform::read_direct(33, 1, buf, sizeof buf), io::NOT_CONNECTED);
    EXPECT_FALSE(platform::unit_connected(33));
    EXPECT_EQ(platform::unit_name(33), "");
    EXPECT_EQ(platform::unit_size(33), -1);
}

TEST(CloseUnit, KeepOrDelete) {
    testsupport::TempDrive drive;
    ASSERT_EQ(platform::open_unit(UNIT, text_spec(TEXT)), io::OK);
    platform::write_record(UNIT, "x");
    // The second argument of close_unit chooses deletion; false keeps the file.
    EXPECT_EQ(platform::close_unit(UNIT, false), io::OK);
    EXPECT_TRUE(drive.exists(TEXT));
    EXPECT_TRUE(platform::file_exists(TEXT));

    // The same file reopens as a direct unit, and closing with true removes it.
    ASSERT_EQ(platform::open_unit(UNIT, direct_spec(TEXT, 4)), io::OK);
    EXPECT_EQ(platform::close_unit(UNIT, true), io::OK);
    EXPECT_FALSE(drive.exists(TEXT));
    EXPECT_FALSE(platform::file_exists(TEXT));
    EXPECT_FALSE(platform::unit_connected(UNIT));
}

// close_all_units writes out the buffered record before disconnecting and deletes no file.
TEST(CloseUnit, CloseAllKeepsEveryFile) {
    testsupport::TempDrive drive;
    ASSERT_EQ(platform::open_unit(UNIT, text_spec(TEXT)), io::OK);
    ASSERT_EQ(platform::open_unit(UNIT + 1, direct_spec(DATA, 4)), io::OK);
    platform::write_record(UNIT, "buffered");
    platform::close_all_units();
    EXPECT_FALSE(platform::unit_connected(UNIT));
    EXPECT_FALSE(platform::unit_connected(UNIT + 1));
    EXPECT_EQ(drive.read_file(TEXT), "buffered\r\n");
    EXPECT_TRUE(drive.exists(DATA));
}

TEST(FileExists, OnlyRegularFiles) {
    testsupport::TempDrive drive;
    drive.write_file(TEXT, "");
    EXPECT_TRUE(platform::file_exists(TEXT));
    // Drive letters match regardless of case, and trailing blanks in the name are ignored.
    EXPECT_TRUE(platform::file_exists("c:\\Kavro_win\\text.dat   "));
    // A directory, a missing file and a file on an unknown drive all report false.
    EXPECT_FALSE(platform::file_exists("C:\\Kavro_win\\Kavro_dat"));
    EXPECT_FALSE(platform::file_exists("C:\\Kavro_win\\missing.dat"));
    EXPECT_FALSE(platform::file_exists("D:\\Kavro_win\\text.dat"));
}

// A scratch unit ignores the given name and lives in the directory named by TMPDIR, which the test
// points at a fresh directory inside the drive.
TEST(Scratch, UnnamedFileVanishes) {
    testsupport::TempDrive drive;
    const fs::path tmp = fs::path(drive.root()) / "tmp";
    fs::create_directory(tmp);
    std::optional<std::string> old_tmpdir;
    // The earlier TMPDIR is kept so it can be put back, or removed again if it was unset.
    if (const char* t = std::getenv("TMPDIR")) old_tmpdir = t;
    ::setenv("TMPDIR", tmp.c_str(), 1);

    OpenSpec seq;
    seq.status = FileStatus::Scratch;
    seq.name = "ignored";
    ASSERT_EQ(platform::open_unit(UNIT, seq), io::OK);
    OpenSpec direct = direct_spec("", 8, FileStatus::Scratch);
    ASSERT_EQ(platform::open_unit(UNIT + 1, direct), io::OK);
    // A scratch unit reports an empty name.
    EXPECT_EQ(platform::unit_name(UNIT), "");
    EXPECT_TRUE(platform::unit_connected(UNIT));

    platform::write_record(UNIT, "scratch record");
    ASSERT_EQ(platform::rewind_unit(UNIT), io::OK);
    EXPECT_EQ(read_all_records(UNIT), (std::vector<std::string>{"scratch record"}));
    const double out[1] = {2.5};
    double in[1] = {0};
    // With recl 8, writing record 2 covers bytes 8 to 15, so the size is 16 and record 1 is a
    // hole.
    ASSERT_EQ(platform::write_direct(UNIT + 1, 2, out, sizeof out), io::OK);
    ASSERT_EQ(platform::read_direct(UNIT + 1, 2, in, sizeof in), io::OK);
    EXPECT_EQ(in[0], 2.5);
    EXPECT_EQ(platform::unit_size(UNIT + 1), 16);
    EXPECT_FALSE(drive.exists("ignored"));

    EXPECT_EQ(platform::close_unit(UNIT), io::OK);
    EXPECT_EQ(platform::close_unit(UNIT + 1, true), io::OK);
    // Closing removes both scratch files, including the sequential one closed without the delete
    // flag.
    EXPECT_TRUE(fs::is_empty(tmp));

    if (old_tmpdir) {
        ::setenv("TMPDIR", old_tmpdir->c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
}

TEST(DirectUnit, RecordsLieAtTheirOffsets) {
    testsupport::TempDrive drive;
    // With recl 16, writing record 3 first makes the file 48 bytes before record 1 is written.
    ASSERT_EQ(platform::open_unit(UNIT, direct_spec(DATA, 16)), io::OK);
    const std::int32_t header[2] = {7, 400};
    const double values[2] = {1.5, -2.0};
    ASSERT_EQ(platform::write_direct(UNIT, 3, values, sizeof values), io::OK);
    ASSERT_EQ(platform::write_direct(UNIT, 1, header, sizeof header), io::OK);
    EXPECT_EQ(platform::unit_size(UNIT), 48);
    platform::close_unit(UNIT);

    const std::string bytes = drive.read_file(DATA);
    ASSERT_EQ(bytes.size(), 48u);
    // Little-endian 32-bit integers, the rest of record 1 and record 2 zero.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x07\0\0\0\x90\x01\0\0", 8));
    // Bytes 8 to 31 are the 8 unwritten bytes of record 1 and all 16 of record 2.
    EXPECT_EQ(bytes.substr(8, 24), std::string(24, '\0'));
    double on_disk[2];
    std::memcpy(on_disk, bytes.data() + 32, sizeof on_disk);
    EXPECT_EQ(on_disk[0], 1.5);
    EXPECT_EQ(on_disk[1], -2.0);

    // The same file with another record length.
    ASSERT_EQ(platform::open_unit(UNIT, direct_spec(DATA, 8, FileStatus::Old)), io::OK);
    double v = 0;
    ASSERT_EQ(platform::read_direct(UNIT, 6, &v, sizeof v), io::OK);
    EXPECT_EQ(v, -2.0);
    std::int32_t nt_nx[2] = {};
    // Record 1 at recl 8 is the whole header, so its second word is 400.
    ASSERT_EQ(platform::read_direct(UNIT, 1, nt_nx, sizeof nt_nx), io::OK);
    EXPECT_EQ(nt_nx[1], 400);
    // Re-opening a connected unit switches it to the new record length.
    ASSERT_EQ(platform::open_unit(UNIT, direct_spec(DATA, 24, FileStatus::Old)), io::OK);
    // With recl 24, record 3 would start at byte 48, the end of the 48-byte file.
    ASSERT_EQ(platform::read_direct(UNIT, 2, &v, sizeof v), io::OK);  // byte 24
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(platform::read_direct(UNIT, 3, &v, sizeof v), io::NO_SUCH_RECORD);
}

// A unit remembers how long the file is at least; records that another
// unit on the same file adds later must still be found, and records beyond
// the end still be missing, while short writes inside the file keep the
// rest of their record.
TEST(DirectUnit, RecordsAddedLaterAreFoundThroughEveryUnit) {
    testsupport::TempDrive drive;
    ASSERT_EQ(platform::open_unit(UNIT, direct_spec(DATA, 8)), io::OK);
    const double one = 1.0, five = 5.0;
    ASSERT_EQ(platform::write_direct(UNIT, 1, &one, sizeof one), io::OK);
    // UNIT + 1 opens the file while UNIT may still hold its record 1 back, yet it must read it.
    ASSERT_EQ(platform::open_unit(UNIT + 1, direct_spec(DATA, 8, FileStatus::Old)), io::OK);
    double v = 0;
    ASSERT_EQ(platform::read_direct(UNIT + 1, 1, &v, sizeof v), io::OK);
    EXPECT_EQ(v, 1.0);
    EXPECT_EQ(platform::read_direct(UNIT + 1, 5, &v, sizeof v), io::NO_SUCH_RECORD);
    // The file grows to 40 bytes here (5 × 8), so both units find record 5 and neither finds
    // record 6.
    ASSERT_EQ(platform::write_direct(UNIT, 5, &five, sizeof five), io::OK);
    ASSERT_EQ(platform::read_direct(UNIT + 1, 5, &v, sizeof v), io::OK);
    EXPECT_EQ(v, 5.0);
    ASSERT_EQ(platform::read_direct(UNIT, 5, &v, sizeof v), io::OK);
    EXPECT_EQ(platform::read_direct(UNIT, 6, &v, sizeof v), io::NO_SUCH_RECORD);
    // a short write into record 3, which lies inside the file already
    const unsigned char part[3] = {9, 9, 9};
    // Record 3 was a hole, so the three bytes are followed by five zeros and the size stays at 40.
    ASSERT_EQ(platform::write_direct(UNIT, 3, part, sizeof part), io::OK);
    EXPECT_EQ(platform::unit_size(UNIT), 40);
    unsigned char back[8];
    ASSERT_EQ(platform::read_direct(UNIT + 1, 3, back, sizeof back), io::OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 8), std::string("\x09\x09\x09\0\0\0\0\0", 8));
    platform::close_unit(UNIT + 1);
    platform::close_unit(UNIT);
}

// A short write over an existing record keeps its last five bytes, while a short write of a new
// last record is padded with zeros to the full 8.
TEST(DirectUnit, ShortWriteKeepsTheRestOfTheRecord) {
    testsupport::TempDrive drive;
    ASSERT_EQ(platform::open_unit(UNIT, direct_spec(DATA, 8)), io::OK);
    const unsigned char full[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const unsigned char part[3] = {9, 9, 9};
    ASSERT_EQ(platform::write_direct(UNIT, 1, full, sizeof full), io::OK);
    ASSERT_EQ(platform::write_direct(UNIT, 1, part, sizeof part), io::OK);
    // A short write of a new last record still makes the whole record.
    ASSERT_EQ(platform::write_direct(UNIT, 2, part, sizeof part), io::OK);
    unsigned char back[8];
    ASSERT_EQ(platform::read_direct(UNIT, 2, back, sizeof back), io::OK);
    platform::close_unit(UNIT);
    EXPECT_EQ(drive.read_file(DATA), std::string("\x09\x09\x09\x04\x05\x06\x07\x08"
                                                  "\x09\x09\x09\0\0\0\0\0",
                                                  16));
}

TEST(DirectUnit, RecordsOutsideTheFileDoNotExist) {
    testsupport::TempDrive drive;
    // Twenty bytes with recl 8: records 1 and 2 are whole, and record 3 would need bytes 16 to 23.
    drive.write_file(DATA, std::string(20, 'x'));  // two records of 8 and half a third
    ASSERT_EQ(platform::open_unit(UNIT, direct_spec(DATA, 8, FileStatus::Old)), io::OK);
    char buf[8];
    struct Case {
        int rec;
        std::size_t bytes;
        int expected;
    };
    const Case cases[] = {
        {1, 8, io::OK},
        {2, 8, io::OK},
        {2, 1, io::OK},
        {3, 8, io::NO_SUCH_RECORD},
        {3, 4, io::NO_SUCH_RECORD},  // the part asked for exists, the record does not
        {4, 1, io::NO_SUCH_RECORD},
        {0, 8, io::NO_SUCH_RECORD},
        {-1, 8, io::NO_SUCH_RECORD},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::read_direct(UNIT, c.rec, buf, c.bytes), c.expected) << c.rec << " " << c.bytes;
    }
    char big[9] = {};
    // Passing more bytes than recl gives RECL_MISMATCH, for writes as for reads, and the record
    // number is checked before any write.
    EXPECT_EQ(platform::write_direct(UNIT, 1, big, sizeof big), io::RECL_MISMATCH);
    EXPECT_EQ(platform::write_direct(UNIT, 0, big, 8), io::NO_SUCH_RECORD);
    EXPECT_EQ(platform::read_direct(UNIT, 1, big, sizeof big), io::RECL_MISMATCH);
    platform::close_unit(UNIT);
    // None of the refused calls changed the file.
    EXPECT_EQ(drive.read_file(DATA), std::string(20, 'x'));

    // An empty file holds no record 1: the header check's "absent" case.
    drive.write_file(DATA, "");
    ASSERT_EQ(platform::open_unit(UNIT, direct_spec(DATA, 8)), io::OK);
    EXPECT_EQ(platform::unit_size(UNIT), 0);
    EXPECT_EQ(platform::read_direct(UNIT, 1, buf, 8), io::NO_SUCH_RECORD);
}

// A direct unit refuses record transfers and a sequential unit refuses direct ones; reopening UNIT
// with text_spec switches its kind.
TEST(DirectUnit, AccessMismatchIsRefused) {
    testsupport::TempDrive drive;
    ASSERT_EQ(platform::open_unit(UNIT, direct_spec(DATA, 8)), io::OK);
    std::string line;
    EXPECT_EQ(platform::write_record(UNIT, "text"), io::INCOMPATIBLE_ACCESS);
    EXPECT_EQ(platform::read_record(UNIT, line), io::INCOMPATIBLE_ACCESS);
    ASSERT_EQ(platform::open_unit(UNIT, text_spec(TEXT)), io::OK);
    char buf[4] = {};
    EXPECT_EQ(platform::write_direct(UNIT, 1, buf, sizeof buf), io::INCOMPATIBLE_ACCESS);
    EXPECT_EQ(platform::read_direct(UNIT, 1, buf, sizeof buf), io::INCOMPATIBLE_ACCESS);
}

TEST(FailedWrites, DiskFullIsReported) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    testsupport::TempDrive drive;
    // A name with a host path of its own (no drive, absolute) is used as it stands.
    ASSERT_EQ(platform::open_unit(UNIT, direct_spec("/dev/full", 8, FileStatus::Old)), io::OK);
    const double v = 1.0;
    EXPECT_EQ(platform::write_direct(UNIT, 1, &v, sizeof v), io::DISK_FULL);
    // The text unit buffers its record, so the full device's failure comes back from close_unit,
    // which writes it out.
    ASSERT_EQ(platform::open_unit(UNIT, text_spec("/dev/full", FileStatus::Old)), io::OK);
    platform::write_record(UNIT, "lost");
    EXPECT_EQ(platform::close_unit(UNIT), io::DISK_FULL);
}

// What a direct-access file must hold after a list of writes: a write of fewer
// bytes than the record keeps the rest of the record, zero when new.
struct DirectWrite {
    int rec;
    std::string bytes;
};

// Models what a direct file must hold after the writes: each write grows the file to cover its
// whole record with zeros, then lays its bytes at (rec - 1) * recl. For recl 8, writing {3, "abc"}
// and then {1, "q"} gives 24 bytes: "q" and seven zeros, eight zeros, then "abc" and five zeros.
std::string expected_file(int recl, const std::vector<DirectWrite>& writes) {
    std::string file;
    for (const auto& w : writes) {
        const std::size_t off = static_cast<std::size_t>(w.rec - 1) * static_cast<std::size_t>(recl);
        file.resize(std::max(file.size(), off + static_cast<std::size_t>(recl)), '\0');
        file.replace(off, w.bytes.size(), w.bytes);
    }
    return file;
}

// Bytes that tell records and their versions apart.
std::string record_bytes(std::size_t n, int rec, int version) {
    std::string s(n, '\0');
    // Byte i is rec * 7 + version * 31 + i, wrapped to a char, so a different record or version
    // changes the first byte.
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(rec * 7 + version * 31 + static_cast<int>(i));
    return s;
}

// The time-series pattern: point k as record k + 3, then the header (one byte
// short of its record) rewritten with the new count, the comment lines after
// the first point.
std::vector<DirectWrite> time_series_writes(int points) {
    std::vector<DirectWrite> writes;
    for (int k = 1; k <= points; ++k) {
        writes.push_back({k + 3, record_bytes(72, k + 3, 0)});
        writes.push_back({1, record_bytes(71, 1, k)});
        if (k == 1) {
            writes.push_back({2, std::string(72, 'c')});
            writes.push_back({3, std::string(72, 'C')});
        }
    }
    return writes;
}

std::vector<DirectWrite> scattered_writes(int count) {
    std::vector<DirectWrite> writes;
    // Writes the even records from 2 * count down to 2, leaving the odd ones as holes: count
    // separate extents, the first of which is the last record of the file.
    for (int i = count; i >= 1; --i) writes.push_back({2 * i, record_bytes(72, 2 * i, 0)});
    return writes;
}

struct WriteCase {
    const char* what;
    std::vector<DirectWrite> writes;
};

std::vector<WriteCase> write_cases() {
    // 1200 points end at record 1203, that is 86616 bytes, beyond 64 KiB.
    return {
        {"header rewritten at every point, points appended", time_series_writes(200)},
        {"more than 64 KiB of points", time_series_writes(1200)},
        {"short writes onto pending records keep their rest",
         {{1, record_bytes(72, 1, 0)}, {2, record_bytes(72, 2, 0)}, {1, "xyz"}, {2, "Q"}, {1, "a"}}},
        {"short write of a new record past holes", {{3, "abc"}, {1, "q"}}},
        {"a record between two pending ones joins them",
         {{2, "Q"}, {1, record_bytes(72, 1, 0)}, {2, record_bytes(72, 2, 1)}, {2, "zz"}}},
        {"more separate extents than are held back", scattered_writes(20)},
        {"records rewritten inside a long run",
         [] {
             std::vector<DirectWrite> w;
             for (int r = 1; r <= 100; ++r) w.push_back({r, record_bytes(72, r, 0)});
             // Inside a run of 100 records: part of record 50, all of record 1, 10 bytes of record
             // 100, and then a new record 101 that gets padded to 72 bytes.
             w.push_back({50, "half"});
             w.push_back({1, record_bytes(72, 1, 2)});
             w.push_back({100, record_bytes(10, 100, 3)});
             w.push_back({101, "new"});
             return w;
         }()},
    };
}

// Reads every record of the expected file through a unit, and the record after
// the last, which does not exist.
void expect_records(int unit, int recl, const std::string& expected, const std::string& what) {
    // The record count is the expected size divided by recl; each record is read at full length,
    // and even a 1-byte read of the record after the last must fail.
    const int records = static_cast<int>(expected.size()) / recl;
    std::string back(static_cast<std::size_t>(recl), '\0');
    for (int rec = 1; rec <= records; ++rec) {
        ASSERT_EQ(platform::read_direct(unit, rec, back.data(), back.size()), io::OK) << what << " rec " << rec;
        ASSERT_EQ(back, expected.substr(static_cast<std::size_t>(rec - 1) * recl, recl)) << what << " rec " << rec;
    }
    EXPECT_EQ(platform::read_direct(unit, records + 1, back.data(), 1), io::NO_SUCH_RECORD) << what;
}

// Every way the program or another reader can come to the data written: each
// must see all of it, in whatever state the held-back writes are.
TEST(DirectWriteBehind, WrittenRecordsAreSeenByEveryReader) {
    struct Reader {
        const char* what;
        void (*check)(testsupport::TempDrive& drive, int recl, const std::string& expected, const std::string& what);
    };
    const Reader readers[] = {
        {"the same unit",
         [](testsupport::TempDrive&, int recl, const std::string& expected, const std::string& what) {
             expect_records(UNIT, recl, expected, what);
         }},
        {"a second unit on the file",
         [](testsupport::TempDrive&, int recl, const std::string& expected, const std::string& what) {
             OpenSpec spec = direct_spec(DATA, recl, FileStatus::Old);
             spec.action = FileAction::Read;
             // A second, read-only unit on the same file must see what UNIT still holds back.
             ASSERT_EQ(platform::open_unit(UNIT + 1, spec), io::OK) << what;
             expect_records(UNIT + 1, recl, expected, what);
         }},
        {"a file reader after flush_unit",
         [](testsupport::TempDrive& drive, int, const std::string& expected, const std::string& what) {
             // flush_unit's status is not checked here; the file's content is the check.
             platform::flush_unit(UNIT);
             EXPECT_EQ(drive.read_file(DATA), expected) << what;
         }},
        {"a file reader after sync_unit",
         [](testsupport::TempDrive& drive, int, const std::string& expected, const std::string& what) {
             EXPECT_EQ(platform::sync_unit(UNIT), io::OK) << what;
             EXPECT_EQ(drive.read_file(DATA), expected) << what;
         }},
        {"the unit's size, then a file reader",
         [](testsupport::TempDrive& drive, int, const std::string& expected, const std::string& what) {
             // The size must count bytes still held back, and the file read that follows must
             // already be complete.
             EXPECT_EQ(platform::unit_size(UNIT), static_cast<std::int64_t>(expected.size())) << what;
             EXPECT_EQ(drive.read_file(DATA), expected) << what;
         }},
        {"a file reader after close_unit",
         [](testsupport::TempDrive& drive, int, const std::string& expected, const std::string& what) {
             EXPECT_EQ(platform::close_unit(UNIT), io::OK) << what;
             EXPECT_EQ(drive.read_file(DATA), expected) << what;
         }},
        {"a file reader after close_all_units",
         [](testsupport::TempDrive& drive, int, const std::string& expected, const std::string& what) {
             platform::close_all_units();
             EXPECT_EQ(drive.read_file(DATA), expected) << what;
         }},
    };
    constexpr int RECL = 72;
    for (const auto& c : write_cases()) {
        const std::string expected = expected_file(RECL, c.writes);
        for (const auto& r : readers) {
            const std::string what = std::string(c.what) + " / " + r.what;
            // Each write case and reader pair starts from a fresh drive and a freshly opened UNIT.
            testsupport::TempDrive drive;
            ASSERT_EQ(platform::open_unit(UNIT, direct_spec(DATA, RECL)), io::OK);
            for (const auto& w : c.writes) {
                ASSERT_EQ(platform::write_direct(UNIT, w.rec, w.bytes.data(), w.bytes.size()), io::OK) << what;
            }
            r.check(drive, RECL, expected, what);
            // And whatever the reader did, the file ends as written.
            platform::close_all_units();
            EXPECT_EQ(drive.read_file(DATA), expected) << what;
        }
    }
}

TEST(DirectWriteBehind, WritesReachTheFileWhenHeldTooLongOrTooMany) {
    testsupport::TempDrive drive;
    ASSERT_EQ(platform::open_unit(UNIT, direct_spec(DATA, 72)), io::OK);
    const std::string first = record_bytes(72, 1, 0);
    ASSERT_EQ(platform::write_direct(UNIT, 1, first.data(), first.size()), io::OK);
    // Held back: no system call per record.
    EXPECT_EQ(drive.read_file(DATA), "");
    // A write after more than half a second brings the older one to the file.
    ::usleep(600'000);
    const std::string second = record_bytes(72, 2, 0);
    ASSERT_EQ(platform::write_direct(UNIT, 2, second.data(), second.size()), io::OK);
    EXPECT_EQ(drive.read_file(DATA).substr(0, 72), first);
    platform::close_unit(UNIT);

    // Many separate records are not all held.
    ASSERT_EQ(platform::open_unit(UNIT, direct_spec(DATA, 72, FileStatus::Replace)), io::OK);
    const auto scattered = scattered_writes(20);
    for (const auto& w : scattered) {
        ASSERT_EQ(platform::write_direct(UNIT, w.rec, w.bytes.data(), w.bytes.size()), io::OK);
    }
    // No flush was asked for, yet the file already reaches record 40: scattered_writes(20) writes
    // record 40 first, and all 40 × 72 bytes are present.
    const std::string now = drive.read_file(DATA);
    ASSERT_EQ(now.size(), 40u * 72u);  // the first record written is the last of the file
    EXPECT_EQ(now.substr(39 * 72), scattered.front().bytes);
    platform::close_unit(UNIT);

    // Neither are many bytes.
    ASSERT_EQ(platform::open_unit(UNIT, direct_spec(DATA, 72, FileStatus::Replace)), io::OK);
    // 1000 contiguous records are 72000 bytes, of which at least 64 KiB must already be on the
    // file.
    for (int rec = 1; rec <= 1000; ++rec) {
        const std::string bytes = record_bytes(72, rec, 0);
        ASSERT_EQ(platform::write_direct(UNIT, rec, bytes.data(), bytes.size()), io::OK);
    }
    EXPECT_GE(drive.read_file(DATA).size(), 64u * 1024u);
}

// Whenever a unit is opened, whatever file it is, the writes held back by the
// others are in their files; a sequential reader of the file sees them too.
TEST(DirectWriteBehind, OpeningAUnitBringsHeldWritesToTheFile) {
    testsupport::TempDrive drive;
    ASSERT_EQ(platform::open_unit(UNIT, direct_spec(DATA, 4)), io::OK);
    ASSERT_EQ(platform::write_direct(UNIT, 1, "ab\r\n", 4), io::OK);
    // Opening an unrelated text unit brings UNIT's held record to the file.
    ASSERT_EQ(platform::open_unit(UNIT + 1, text_spec(TEXT)), io::OK);
    EXPECT_EQ(drive.read_file(DATA), "ab\r\n");
    ASSERT_EQ(platform::write_direct(UNIT, 2, "cd\r\n", 4), io::OK);
    // Each 4-byte record ends in CRLF, so a text unit on DATA reads them back as "ab" and "cd".
    ASSERT_EQ(platform::open_unit(UNIT + 2, text_spec(DATA, FileStatus::Old)), io::OK);
    EXPECT_EQ(read_all_records(UNIT + 2), (std::vector<std::string>{"ab", "cd"}));
}

// A program that waits for its user has its files complete: another program
// may read them meanwhile.
TEST(DirectWriteBehind, ReadingTheKeyboardBringsHeldWritesToTheFile) {
    testsupport::TempDrive drive;
    ASSERT_EQ(platform::open_unit(UNIT, direct_spec(DATA, 4)), io::OK);
    ASSERT_EQ(platform::write_direct(UNIT, 1, "ab\r\n", 4), io::OK);
    ASSERT_EQ(platform::write_direct(UNIT, 3, "ef\r\n", 4), io::OK);
    EXPECT_EQ(drive.read_file(DATA), "");
    // Feeds the keyboard one empty line, so the read below returns at once.
    testsupport::ConsoleCapture console("\n");
    std::string line;
    EXPECT_EQ(platform::read_record(platform::KEYBOARD_UNIT, line), io::OK);
    // Record 2 was never written, so it shows as four zeros between records 1 and 3.
    EXPECT_EQ(drive.read_file(DATA), std::string("ab\r\n\0\0\0\0ef\r\n", 12));
}

TEST(DirectWriteBehind, DataHeldBackReachesTheFileWhenTheProgramStops) {
    testsupport::TempDrive drive;
    const auto writes = time_series_writes(50);
    // A plain fork: the child writes to this test's drive.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The child ends as the programs do: the stop unwinds to main, which returns.
    EXPECT_EXIT(
        {
            if (platform::open_unit(UNIT, direct_spec(DATA, 72)) != io::OK) std::_Exit(3);
            for (const auto& w : writes) {
                // Exit codes 3, 4 and 5 tell the child's failure points apart, and std::_Exit
                // leaves without exit-time handlers, so only the path through stop_program and
                // std::exit can deliver the held data.
                if (platform::write_direct(UNIT, w.rec, w.bytes.data(), w.bytes.size()) != io::OK) std::_Exit(4);
            }
            try {
                // stop_program throws ProgramStop carrying the status; std::exit then runs the
                // process's exit-time cleanup, and that cleanup must write out what UNIT holds.
                platform::stop_program(7);
            } catch (const platform::ProgramStop& stop) {
                std::exit(stop.status);
            }
            std::_Exit(5);
        },
        ::testing::ExitedWithCode(7), "");
    // The parent reads the file after the child has ended, and it must match the model of all 50
    // points.
    EXPECT_EQ(drive.read_file(DATA), expected_file(72, writes));
}

TEST(DirectReadAhead, RecordsAreReadWhereverTheyLieInTheBuffer) {
    testsupport::TempDrive drive;
    constexpr int RECL = 72;  // 64 KiB is no multiple of it: a record straddles the buffer's end
    constexpr int RECORDS = 2000;
    std::vector<DirectWrite> writes;
    for (int rec = 1; rec <= RECORDS; ++rec) writes.push_back({rec, record_bytes(RECL, rec, 0)});
    const std::string file = expected_file(RECL, writes);
    drive.write_file(DATA, file);
    OpenSpec spec = direct_spec(DATA, RECL, FileStatus::Old);
    spec.action = FileAction::Read;
    ASSERT_EQ(platform::open_unit(UNIT, spec), io::OK);
    // Forward reads first, then every seventh record backwards from 2000, which reaches back to
    // earlier parts of the file.
    expect_records(UNIT, RECL, file, "forward");
    std::string back(RECL, '\0');
    for (int rec = RECORDS; rec >= 1; rec -= 7) {
        ASSERT_EQ(platform::read_direct(UNIT, rec, back.data(), back.size()), io::OK) << rec;
        ASSERT_EQ(back, writes[rec - 1].bytes) << rec;
    }
    // Parts of records, from the middle of the buffer and across its end.
    for (int rec : {3, 910, 911, 912, 1820, 1821}) {
        // Record 911 covers bytes 65520 to 65591, spanning the 65536 mark, and record 1821 covers
        // 131040 to 131111, spanning 131072. Records 910, 912 and 1820 lie next to those marks,
        // and 3 lies well inside the first 64 KiB.
        char part[5];
        ASSERT_EQ(platform::read_direct(UNIT, rec, part, sizeof part), io::OK) << rec;
        EXPECT_EQ(std::string(part, sizeof part), writes[rec - 1].bytes.substr(0, 5)) << rec;
    }
}

TEST(DirectReadAhead, AReadSeesEveryWriteBeforeIt) {
    testsupport::TempDrive drive;
    // Ten records of 16 bytes: the whole file is 160 bytes, so one read brings all of it ahead.
    constexpr int RECL = 16;
    std::vector<DirectWrite> writes;
    for (int rec = 1; rec <= 10; ++rec) writes.push_back({rec, record_bytes(RECL, rec, 0)});
    drive.write_file(DATA, expected_file(RECL, writes));
    ASSERT_EQ(platform::open_unit(UNIT, direct_spec(DATA, RECL, FileStatus::Old)), io::OK);
    ASSERT_EQ(platform::open_unit(UNIT + 1, direct_spec(DATA, RECL, FileStatus::Old)), io::OK);
    std::string back(RECL, '\0');
    // Both units have the whole file read ahead now.
    ASSERT_EQ(platform::read_direct(UNIT, 1, back.data(), back.size()), io::OK);
    ASSERT_EQ(platform::read_direct(UNIT + 1, 1, back.data(), back.size()), io::OK);

    struct Step {
        int writer;
        DirectWrite write;
    };
    const Step steps[] = {
        {UNIT, {5, record_bytes(RECL, 5, 1)}},
        {UNIT, {6, "short"}},
        {UNIT + 1, {7, record_bytes(RECL, 7, 2)}},
        {UNIT + 1, {5, "x"}},
        {UNIT, {11, "new"}},  // a record beyond what was read ahead
    };
    // After every step, both units must read exactly the model. That holds for writes through the
    // other unit, for short writes that keep the rest of a record, and for record 11, which lies
    // past what was read ahead.
    for (const auto& s : steps) {
        ASSERT_EQ(platform::write_direct(s.writer, s.write.rec, s.write.bytes.data(), s.write.bytes.size()), io::OK);
        writes.push_back(s.write);
        const std::string expected = expected_file(RECL, writes);
        expect_records(UNIT, RECL, expected, "through the first unit");
        expect_records(UNIT + 1, RECL, expected, "through the second unit");
    }
}

// Two units on one file: the later write of a record is the one that stays,
// and a file cut by one unit holds no records for the other.
TEST(DirectReadAhead, UnitsOnOneFileKeepTheOrderOfWritesAndCuts) {
    testsupport::TempDrive drive;
    ASSERT_EQ(platform::open_unit(UNIT, direct_spec(DATA, 4)), io::OK);
    ASSERT_EQ(platform::open_unit(UNIT + 1, direct_spec(DATA, 4)), io::OK);
    // Record 1 is written last by UNIT, so "AAAA" stays; the later 2-byte write of record 2 keeps
    // "bb" from the earlier "bbbb".
    ASSERT_EQ(platform::write_direct(UNIT + 1, 1, "BBBB", 4), io::OK);
    ASSERT_EQ(platform::write_direct(UNIT + 1, 2, "bbbb", 4), io::OK);
    ASSERT_EQ(platform::write_direct(UNIT, 1, "AAAA", 4), io::OK);
    ASSERT_EQ(platform::write_direct(UNIT + 1, 2, "cc", 2), io::OK);
    platform::close_all_units();
    EXPECT_EQ(drive.read_file(DATA), "AAAAccbb");

    ASSERT_EQ(platform::open_unit(UNIT, direct_spec(DATA, 4, FileStatus::Old)), io::OK);
    char back[4];
    ASSERT_EQ(platform::read_direct(UNIT, 1, back, sizeof back), io::OK);
    // Replace through UNIT + 1 empties the file, and UNIT's earlier read-ahead must not keep
    // serving records 1 and 2.
    ASSERT_EQ(platform::open_unit(UNIT + 1, direct_spec(DATA, 4, FileStatus::Replace)), io::OK);
    EXPECT_EQ(platform::read_direct(UNIT, 1, back, sizeof back), io::NO_SUCH_RECORD);
    EXPECT_EQ(platform::read_direct(UNIT, 2, back, sizeof back), io::NO_SUCH_RECORD);
}

// Records that another program appends are found, even when the rest of the
// file has been read ahead already.
TEST(DirectReadAhead, AFileGrownByAnotherProgramIsReadAgain) {
    testsupport::TempDrive drive;
    drive.write_file(DATA, std::string(16, 'a'));
    OpenSpec spec = direct_spec(DATA, 8, FileStatus::Old);
    spec.action = FileAction::Read;
    ASSERT_EQ(platform::open_unit(UNIT, spec), io::OK);
    char back[8];
    ASSERT_EQ(platform::read_direct(UNIT, 1, back, sizeof back), io::OK);
    EXPECT_EQ(platform::read_direct(UNIT, 3, back, sizeof back), io::NO_SUCH_RECORD);
    {
        std::ofstream out(drive.host(DATA), std::ios::binary | std::ios::app);
        // The file becomes 28 bytes: record 3 is whole and record 4 is only half there.
        out << std::string(8, 'b') << std::string(4, 'c');  // record 3 and half of record 4
    }
    // Record 3 was missing when last asked for, so the read must look at the file's length again
    // rather than rely on what it saw earlier.
    ASSERT_EQ(platform::read_direct(UNIT, 3, back, sizeof back), io::OK);
    EXPECT_EQ(std::string(back, 8), std::string(8, 'b'));
    EXPECT_EQ(platform::read_direct(UNIT, 4, back, 4), io::NO_SUCH_RECORD);
}

TEST(DirectReadAhead, RecordsLargerThanTheBuffer) {
    testsupport::TempDrive drive;
    // Each record is larger than 64 KiB; record 2 is written first, 3 bytes short, and so ends in
    // three zeros.
    constexpr int RECL = 100'000;
    ASSERT_EQ(platform::open_unit(UNIT, direct_spec(DATA, RECL)), io::OK);
    const std::string one = record_bytes(RECL, 1, 0), two = record_bytes(RECL - 3, 2, 0);
    ASSERT_EQ(platform::write_direct(UNIT, 2, two.data(), two.size()), io::OK);
    ASSERT_EQ(platform::write_direct(UNIT, 1, one.data(), one.size()), io::OK);
    expect_records(UNIT, RECL, one + two + std::string(3, '\0'), "large records");
}

// A file that may grow no further than a limit makes every write past it fail.
class FileSizeLimit {
public:
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the process;
    // from_errno maps EFBIG to FILE_SIZE_LIMIT.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = old_;
        lim.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    // lift may run twice, once directly and once from the destructor; resetting old_handler_ to
    // SIG_ERR restores the handler only the first time.
    void lift() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        if (old_handler_ != SIG_ERR) std::signal(SIGXFSZ, old_handler_);
        old_handler_ = SIG_ERR;
    }
    ~FileSizeLimit() { lift(); }

private:
    struct rlimit old_ {};
    void (*old_handler_)(int) = SIG_ERR;
};

// A write held back that cannot reach the file fails the call that flushes
// it; what did not get there stays held, and once it can be written the file
// is whole, nothing written twice and nothing lost.
TEST(DirectWriteBehind, AFailedFlushIsReportedByTheCallThatFlushes) {
    constexpr int RECL = 8192;
    // That is 32868 bytes: records 1 to 4 fit whole, and record 5 gets its first 100 bytes.
    constexpr rlim_t LIMIT = 4 * RECL + 100;  // record 5 gets only its first bytes
    struct Trigger {
        const char* what;
        // Makes the unit flush; records it writes go into writes.
        int (*flush)(std::vector<DirectWrite>& writes);
    };
    const Trigger triggers[] = {
        {"read_direct",
         [](std::vector<DirectWrite>&) {
             char b[4];
             return platform::read_direct(UNIT, 1, b, sizeof b);
         }},
        {"sync_unit", [](std::vector<DirectWrite>&) { return platform::sync_unit(UNIT); }},
        {"flush_unit", [](std::vector<DirectWrite>&) { return platform::flush_unit(UNIT); }},
        {"write_direct reaching the byte limit",
         [](std::vector<DirectWrite>& writes) {
             int status = io::OK;
             // Writes records 6 onward until one write_direct fails, which happens once it must
             // write out held bytes that cannot reach the file.
             for (int rec = 6; rec <= 20 && status == io::OK; ++rec) {
                 writes.push_back({rec, record_bytes(RECL, rec, 0)});
                 status = platform::write_direct(UNIT, rec, writes.back().bytes.data(), RECL);
             }
             return status;
         }},
        {"close_unit", [](std::vector<DirectWrite>&) { return platform::close_unit(UNIT); }},
    };
    for (const auto& t : triggers) {
        testsupport::TempDrive drive;
        std::vector<DirectWrite> writes;
        for (int rec : {1, 2, 3, 5}) writes.push_back({rec, record_bytes(RECL, rec, 0)});
        // Record 4 gets a 4-byte write after record 5, so it is a short record in the middle of
        // held-back data.
        writes.push_back({4, "four"});
        ASSERT_EQ(platform::open_unit(UNIT, direct_spec(DATA, RECL)), io::OK);
        FileSizeLimit limit(LIMIT);
        for (const auto& w : writes) {
            ASSERT_EQ(platform::write_direct(UNIT, w.rec, w.bytes.data(), w.bytes.size()), io::OK) << t.what;
        }
        EXPECT_EQ(t.flush(writes), io::FILE_SIZE_LIMIT) << t.what;
        // The failed flush wrote up to the limit, so the file holds exactly 32868 bytes.
        EXPECT_EQ(drive.read_file(DATA).size(), LIMIT) << t.what;
        // close_unit disconnects the unit, so nothing remains to retry.
        if (std::string(t.what) == "close_unit") continue;
        // Still failing, still reported; then the limit goes and all arrives.
        EXPECT_EQ(platform::sync_unit(UNIT), io::FILE_SIZE_LIMIT) << t.what;
        limit.lift();
        EXPECT_EQ(platform::close_unit(UNIT), io::OK) << t.what;
        // After the limit is lifted, close writes the rest, and the file matches the model
        // exactly, with nothing doubled and nothing missing.
        EXPECT_EQ(drive.read_file(DATA), expected_file(RECL, writes)) << t.what;
    }
}

// A header rewritten after every record it counts, as the result files are
// written: when the records stop reaching the file, the header on the file
// still counts only records that are there whole, whichever call meets the
// failure and however many points were held back before it.
TEST(DirectWriteBehind, AHeaderNeverReachesTheFileBeforeTheRecordsItCounts) {
    constexpr int RECL = 72;
    struct Case {
        const char* what;
        rlim_t limit;
        // The first case fails part-way through the writes; the second stops at 2843 points so
        // that the close meets the failure.
        int points;  // written until one fails; the close meets the failure if none did
    };
    // With 204800 bytes, 204800 − 216 = 204584 bytes remain for points, which is 2841 whole points
    // of 72 bytes and a part of the next.
    const Case cases[] = {
        {"2841 points whole, writes go on beyond", 204800, 3200},
        {"2841 points whole, the last points held back at the close", 204800, 2843},
        {"1000 points whole and a part of the next", 3 * RECL + 1000 * RECL + 40, 1100},
        {"the limit within the comment records", 2 * RECL + 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDrive drive;
        ASSERT_EQ(platform::open_unit(UNIT, direct_spec(DATA, RECL)), io::OK);
        FileSizeLimit limit(c.limit);
        int status = io::OK;
        for (int k = 1; k <= c.points && status == io::OK; ++k) {
            const std::string point = record_bytes(RECL, k + 3, 0);
            status = platform::write_direct(UNIT, k + 3, point.data(), point.size());
            if (status == io::OK && k == 1) {
                const std::string comment(RECL, 'c');
                status = platform::write_direct(UNIT, 2, comment.data(), RECL);
                if (status == io::OK) status = platform::write_direct(UNIT, 3, comment.data(), RECL);
            }
            // The header is 71 bytes, one short of its record, and its first 4 bytes are
            // overwritten with the point count k.
            std::string header = record_bytes(RECL - 1, 1, k);
            const std::int32_t count = k;
            std::memcpy(header.data(), &count, 4);
            if (status == io::OK) status = platform::write_direct(UNIT, 1, header.data(), header.size());
        }
        // The close must report the failure whether or not an earlier write already met it.
        EXPECT_EQ(platform::close_unit(UNIT), io::FILE_SIZE_LIMIT);
        limit.lift();
        const std::string file = drive.read_file(DATA);
        ASSERT_LE(file.size(), c.limit);
        std::int32_t count = 0;
        if (file.size() >= 4) std::memcpy(&count, file.data(), 4);
        // whole counts the complete point records after the header and two comment records; with
        // the limit at 154 bytes no point fits, so the header's count must read 0.
        const std::int64_t whole = file.size() >= 3 * RECL ? (std::int64_t(file.size()) - 3 * RECL) / RECL : 0;
        EXPECT_LE(count, whole);
        // Every point the header counts must be on the file whole and unchanged.
        for (int p = 1; p <= count; ++p)
            ASSERT_EQ(file.substr(static_cast<std::size_t>(p + 2) * RECL, RECL), record_bytes(RECL, p + 3, 0)) << p;
    }
}

TEST(Console, KeyboardAtEndOfInputNeverBlocks) {
    {
        // With input exhausted the keyboard returns END_OF_FILE at once, with the line cleared, as
        // often as it is asked.
        testsupport::ConsoleCapture console("");
        std::string line = "junk";
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(platform::read_record(platform::KEYBOARD_UNIT, line), io::END_OF_FILE);
            EXPECT_EQ(line, "");
        }
    }
    {
        // CRLF and LF both end keyboard records, and the last line needs no newline.
        testsupport::ConsoleCapture console("yes\r\n\nno");
        std::string line;
        EXPECT_EQ(platform::read_record(platform::KEYBOARD_UNIT, line), io::OK);
        EXPECT_EQ(line, "yes");
        EXPECT_EQ(platform::read_record(platform::KEYBOARD_UNIT, line), io::OK);
        EXPECT_EQ(line, "");
        EXPECT_EQ(platform::read_record(platform::KEYBOARD_UNIT, line), io::OK);
        EXPECT_EQ(line, "no");
        EXPECT_EQ(platform::read_record(platform::KEYBOARD_UNIT, line), io::END_OF_FILE);
        EXPECT_EQ(platform::read_record(platform::KEYBOARD_UNIT, line), io::END_OF_FILE);
    }
}

// Screen records end with a bare LF. The screen cannot be read and the keyboard cannot be written.
TEST(Console, ScreenRecordsEndWithLf) {
    testsupport::ConsoleCapture console;
    EXPECT_EQ(platform::write_record(platform::SCREEN_UNIT, " Program KAVRO"), io::OK);
    EXPECT_EQ(platform::write_record(platform::SCREEN_UNIT, ""), io::OK);
    std::string line;
    EXPECT_EQ(platform::read_record(platform::SCREEN_UNIT, line), io::INCOMPATIBLE_ACCESS);
    EXPECT_EQ(platform::write_record(platform::KEYBOARD_UNIT, "x"), io::INCOMPATIBLE_ACCESS);
    EXPECT_EQ(console.output(), " Program KAVRO\n\n");
}

TEST(Console, ScreenWritesKeepTheirPlaceAmongOtherStandardOutput) {
    std::ostringstream captured;
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    // With no redirection the screen unit writes through std::cout, whose buffer the test has
    // replaced, so the order of its records among other output can be checked.
    platform::redirect_console(nullptr, nullptr);
    std::cout << "before\n";
    platform::write_record(platform::SCREEN_UNIT, "unit 6");
    std::cout << "after\n";
    // The unit's own buffer is flushed before cout's buffer is restored, so "unit 6" ends up in
    // the captured text.
    platform::flush_unit(platform::SCREEN_UNIT);
    std::cout.rdbuf(old);
    EXPECT_EQ(captured.str(), "before\nunit 6\nafter\n");
}

// The protocol guard: while another process holds a file exclusively, an
// exclusive open fails and leaves the other's file as it is.
TEST(ExclusiveOpen, FailsWhileAnotherProcessHoldsTheFile) {
    testsupport::TempDrive drive;
    const char* prot = "C:\\Kavro_win\\Kavro-output.dat";
    drive.write_file(prot, "the other copy's protocol\r\n");

    int to_parent[2];
    int to_child[2];
    ASSERT_EQ(::pipe(to_parent), 0);
    ASSERT_EQ(::pipe(to_child), 0);
    // Flushing before fork keeps the child from inheriting, and later writing out, a copy of
    // buffered output.
    std::cout.flush();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(to_parent[0]);
        ::close(to_child[1]);
        // The child takes the exclusive open, reports through to_parent, then blocks on to_child
        // until the parent writes or closes that pipe.
        OpenSpec spec = text_spec(prot, FileStatus::Unknown);
        spec.exclusive = true;
        char ok = platform::open_unit(26, spec) == io::OK ? 'y' : 'n';
        (void)!::write(to_parent[1], &ok, 1);
        char go;
        (void)!::read(to_child[0], &go, 1);
        ::_exit(0);  // the lock ends with the process; no flushing of the parent's state
    }
    // Only the child writes to_parent and reads to_child: should it die, the
    // parent's reads see the end instead of waiting for ever.
    ::close(to_parent[1]);
    ::close(to_child[0]);
    // Whatever way the test leaves, the child is told to go and is waited for.
    struct Child {
        pid_t pid;
        int go_fd;
        // Closing go_fd makes the child's read return, so the child exits and waitpid can collect
        // it. Resetting both fields makes a second call, such as the destructor's after an early
        // return, do nothing.
        int wait() {
            if (go_fd >= 0) ::close(go_fd);
            go_fd = -1;
            int wstatus = -1;
            if (pid > 0) ::waitpid(pid, &wstatus, 0);
            pid = -1;
            return wstatus;
        }
        ~Child() { wait(); }
    } child{pid, to_child[1]};
    struct CloseOnExit {
        int fd;
        ~CloseOnExit() { ::close(fd); }
    } reader{to_parent[0]};

    char ok = 0;
    // Reading the child's answer first means the exclusive open is in place before the parent
    // tries its own.
    ASSERT_EQ(::read(to_parent[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');

    // While the child holds the file, Replace and Unknown both fail with IN_USE; Replace does not
    // empty the other process's file first, as the read that follows shows.
    for (FileStatus status : {FileStatus::Replace, FileStatus::Unknown}) {
        OpenSpec spec = text_spec(prot, status);
        spec.exclusive = true;
        EXPECT_EQ(platform::open_unit(26, spec), io::IN_USE);
        EXPECT_FALSE(platform::unit_connected(26));
    }
    EXPECT_EQ(drive.read_file(prot), "the other copy's protocol\r\n");

    const int wstatus = child.wait();
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);

    // Once the other process has gone the file is free.
    OpenSpec spec = text_spec(prot, FileStatus::Replace);
    spec.exclusive = true;
    // Once the child has exited its lock is gone, so the same exclusive Replace open succeeds and
    // empties the file.
    ASSERT_EQ(platform::open_unit(26, spec), io::OK);
    EXPECT_EQ(platform::write_record(26, "mine"), io::OK);
    EXPECT_EQ(platform::close_unit(26), io::OK);
    EXPECT_EQ(drive.read_file(prot), "mine\r\n");
}

}  // namespace

}  // namespace units_test
