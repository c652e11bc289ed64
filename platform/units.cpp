#include "platform/units.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/drive_path.h"
#include "platform/iostat.h"
#include "platform/whole_file.h"

// Direct-access records hold the callers' doubles and 32-bit integers as raw
// bytes; the files are exchanged with programs that write them little-endian.
static_assert(std::endian::native == std::endian::little,
              "direct-access records are stored in little-endian byte order");

namespace platform {

namespace {

constexpr std::size_t READ_CHUNK = 64 * 1024;
constexpr std::size_t WRITE_FLUSH_AT = 64 * 1024;

// Direct-access writes are held back, as a few extents, until one of these
// limits is reached (or something needs the file as it is): the simulator
// writes two small records per time step, and a system call for each costs
// more than the step's share of the file.
constexpr std::size_t PENDING_EXTENTS_MAX = 8;
constexpr std::size_t PENDING_BYTES_MAX = 64 * 1024;
// A watcher of the file, or a killed program, misses at most this much.
constexpr std::int64_t PENDING_AGE_MAX_NS = 500'000'000;

// Bytes of a direct-access unit written by the program but not yet to the file.
struct PendingExtent {
    std::int64_t off = 0;
    std::string bytes;
    std::int64_t end() const { return off + static_cast<std::int64_t>(bytes.size()); }
};

struct UnitRecord {
    int fd = -1;
    std::string name;  // Windows name as opened ("" for a scratch file)
    std::string path;  // host path ("" for a scratch file: it has none)
    // A whole file: the temporary file the unit writes until it is closed
    // ("" for any other file).
    std::string temp_path;
    FileAccess access = FileAccess::Sequential;
    FileForm form = FileForm::Formatted;
    FileAction action = FileAction::ReadWrite;
    int recl = 0;
    bool regular = true;  // a regular file: can be truncated and sized
    // The file itself, to find the other units connected to it.
    dev_t dev = 0;
    ino_t ino = 0;

    // Sequential position: the byte offset of the next record.
    std::int64_t pos = 0;
    // Read buffer: file bytes from rbuf_off on. A sequential unit drops it
    // when it starts writing; a direct unit's writes go into it as well.
    std::string rbuf;
    std::int64_t rbuf_off = 0;
    // Write mode: the file was cut at the first write position and the records
    // written since are buffered in wbuf, which belongs at wbuf_off.
    bool writing = false;
    std::string wbuf;
    std::int64_t wbuf_off = 0;

    // Direct access: a size the file is known to have at least (it only grows
    // through this program's direct writes), so that a record within it needs
    // no fstat to be found or written whole; -1 until measured.
    std::int64_t size_at_least = -1;

    // Direct access, regular files: writes not yet in the file, disjoint;
    // pending_bytes is their total and
    // pending_since the time of the oldest. complete_to: the file must reach
    // at least this size once they are written (a short write of a new record
    // makes the whole record, its rest zero); 0 for nothing to do.
    std::vector<PendingExtent> pending;
    std::size_t pending_bytes = 0;
    std::int64_t pending_since = 0;
    std::int64_t complete_to = 0;
};

std::istream* g_keyboard = nullptr;
std::ostream* g_screen = nullptr;

std::istream& keyboard() { return g_keyboard != nullptr ? *g_keyboard : std::cin; }
std::ostream& screen() { return g_screen != nullptr ? *g_screen : std::cout; }

void close_all_at_exit() { close_all_units(); }

std::map<int, UnitRecord>& table() {
    // Never destroyed: units may still be used from other static destructors.
    // Buffered records reach their files at normal program end all the same.
    static std::map<int, UnitRecord>* units = [] {
        auto* t = new std::map<int, UnitRecord>();
        std::atexit(close_all_at_exit);
        return t;
    }();
    return *units;
}

UnitRecord* find_unit(int unit) {
    auto& units = table();
    auto it = units.find(unit);
    return it == units.end() ? nullptr : &it->second;
}

bool is_console(int unit) { return unit == KEYBOARD_UNIT || unit == SCREEN_UNIT; }

// Writes all bytes at the offset; on failure `written` tells how far it got.
int write_all(int fd, const char* data, std::size_t bytes, std::int64_t offset,
              std::size_t& written) {
    written = 0;
    while (written < bytes) {
        ssize_t n = ::pwrite(fd, data + written, bytes - written,
                             static_cast<off_t>(offset + static_cast<std::int64_t>(written)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return iostat::from_errno(errno);
        }
        if (n == 0) return iostat::DISK_FULL;
        written += static_cast<std::size_t>(n);
    }
    return iostat::OK;
}

// Reads up to bytes at the offset; fewer only at the end of the file.
ssize_t read_all(int fd, char* data, std::size_t bytes, std::int64_t offset) {
    std::size_t got = 0;
    while (got < bytes) {
        ssize_t n = ::pread(fd, data + got, bytes - got,
                            static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

int flush_writes(UnitRecord& u) {
    if (u.wbuf.empty()) return iostat::OK;
    std::size_t written = 0;
    int status = write_all(u.fd, u.wbuf.data(), u.wbuf.size(), u.wbuf_off, written);
    // What did reach the file is not written twice; the rest stays buffered.
    u.wbuf.erase(0, written);
    u.wbuf_off += static_cast<std::int64_t>(written);
    return status;
}

std::int64_t monotonic_ns() {
    // The coarse clock is read without entering the kernel.
    struct timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The end of the record that holds the byte before `end`.
std::int64_t record_end(const UnitRecord& u, std::int64_t end) {
    const std::int64_t recl = u.recl;
    return (end + recl - 1) / recl * recl;
}

// Writes the pending extents of a direct unit from the end of the file to its
// start. A file's header comes first in it and is rewritten after the records
// it counts, often while they are still held back with it: written last, it
// never reaches the file ahead of them, neither when a write of theirs fails
// nor when the program is killed between two writes. On a failure
// what reached the file is dropped from them and the rest stays pending, so
// that nothing is written twice and nothing is lost unreported.
int flush_pending(UnitRecord& u) {
    std::sort(u.pending.begin(), u.pending.end(),
              [](const PendingExtent& a, const PendingExtent& b) { return a.off > b.off; });
    std::size_t done = 0;
    int status = iostat::OK;
    for (; done < u.pending.size(); ++done) {
        PendingExtent& e = u.pending[done];
        std::size_t written = 0;
        status = write_all(u.fd, e.bytes.data(), e.bytes.size(), e.off, written);
        const std::int64_t end = e.off + static_cast<std::int64_t>(written);
        u.size_at_least = std::max(u.size_at_least, end);
        if (status != iostat::OK) {
            e.bytes.erase(0, written);
            e.off = end;
            u.pending_bytes -= written;
            break;
        }
        if (u.regular && end % u.recl != 0) u.complete_to = std::max(u.complete_to, record_end(u, end));
        u.pending_bytes -= written;
    }
    u.pending.erase(u.pending.begin(), u.pending.begin() + static_cast<std::ptrdiff_t>(done));
    if (status != iostat::OK) return status;

    // A short write of a new record: the record still exists whole, its rest
    // zero, so that reading it back does not fail. Only the last such record
    // can lie beyond the file's end once every extent is written.
    if (u.complete_to > u.size_at_least) {
        struct stat st {};
        if (::fstat(u.fd, &st) != 0) return iostat::from_errno(errno);
        if (static_cast<std::int64_t>(st.st_size) < u.complete_to) {
            while (::ftruncate(u.fd, static_cast<off_t>(u.complete_to)) != 0) {
                if (errno != EINTR) return iostat::from_errno(errno);
            }
        }
        u.size_at_least = std::max(static_cast<std::int64_t>(st.st_size), u.complete_to);
    }
    u.complete_to = 0;
    return iostat::OK;
}

// Everything a unit holds back, sequential or direct, to its file.
int flush_held(UnitRecord& u) {
    const int status = flush_writes(u);
    const int direct = flush_pending(u);
    return status != iostat::OK ? status : direct;
}

bool same_file(const UnitRecord& a, const UnitRecord& b) {
    return &a != &b && a.dev == b.dev && a.ino == b.ino;
}

// Before the file of a unit is read or measured, what this program has
// written to it through any unit must be in it.
int flush_file(UnitRecord& u);

// A unit cut the file: what the other units on it have read ahead, and what
// they know of its size, is stale.
void forget_file_contents(const UnitRecord& u);

// Leaves write mode before the position is used for reading or moved.
int end_writing(UnitRecord& u) {
    int status = flush_writes(u);
    if (status == iostat::OK) u.writing = false;
    return status;
}

// A sequential write ends the file after the record written: the file is cut
// at the first write position, and the records follow one another from there.
int begin_writing(UnitRecord& u) {
    if (u.writing) return iostat::OK;
    if (u.regular) {
        while (::ftruncate(u.fd, static_cast<off_t>(u.pos)) != 0) {
            if (errno != EINTR) return iostat::from_errno(errno);
        }
    }
    u.rbuf.clear();
    u.size_at_least = -1;
    forget_file_contents(u);
    u.writing = true;
    u.wbuf_off = u.pos;
    return iostat::OK;
}

std::string parent_dir(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The status of a failed open of path: a missing folder is told apart from
// a missing file.
int open_failure(const std::string& path, int err) {
    if (err == ENOENT && !is_directory(parent_dir(path))) return iostat::PATH_NOT_FOUND;
    return iostat::from_errno(err);
}

// An unnamed file in the temporary directory: it has no name from the start,
// so it vanishes at close and even when the program dies.
int open_scratch_fd() {
    std::string dir = "/tmp";
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') dir = tmp;
    int fd;
    do {
        fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) return fd;
    // File systems without unnamed files: create a named one and unlink it at once.
    std::string pattern = dir + "/kavro-scratch-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    ::unlink(buf.data());
    return fd;
}

int close_record(UnitRecord& u, bool remove) {
    int status = flush_held(u);
    if (!u.temp_path.empty()) {
        // A whole file: it takes its name only when all of it is there.
        if (::close(u.fd) != 0 && errno != EINTR && status == iostat::OK) {
            status = iostat::from_errno(errno);
        }
        u.fd = -1;
        if (remove || status != iostat::OK) {
            discard_whole_file(u.temp_path);
        } else if (int err = commit_whole_file(u.temp_path, u.path); err != 0) {
            status = iostat::from_errno(err);
        }
        u.temp_path.clear();
        return status;
    }
    // Deleted while still held, so that no other process can take the file
    // between the release of the lock and the deletion.
    if (remove && !u.path.empty()) {
        if (::unlink(u.path.c_str()) != 0 && status == iostat::OK) {
            status = iostat::from_errno(errno);
        }
    }
    if (::close(u.fd) != 0 && errno != EINTR && status == iostat::OK) {
        status = iostat::from_errno(errno);
    }
    u.fd = -1;
    return status;
}

bool sequential_formatted(const UnitRecord& u) {
    return u.access == FileAccess::Sequential && u.form == FileForm::Formatted;
}

int read_file_record(UnitRecord& u, std::string& line) {
    if (!sequential_formatted(u) || u.action == FileAction::Write) return iostat::INCOMPATIBLE_ACCESS;
    if (u.writing) {
        // The file ends after the last record written: nothing follows it.
        if (int status = end_writing(u); status != iostat::OK) return status;
    }
    for (;;) {
        std::int64_t buffered_end = u.rbuf_off + static_cast<std::int64_t>(u.rbuf.size());
        if (u.pos < u.rbuf_off || u.pos >= buffered_end) {
            if (int status = flush_file(u); status != iostat::OK) {
                line.clear();
                return status;
            }
            u.rbuf.resize(READ_CHUNK);
            ssize_t n = read_all(u.fd, u.rbuf.data(), READ_CHUNK, u.pos);
            if (n < 0) {
                int err = errno;
                u.rbuf.clear();
                line.clear();
                return iostat::from_errno(err);
            }
            u.rbuf.resize(static_cast<std::size_t>(n));
            u.rbuf_off = u.pos;
            if (n == 0) break;
        }
        const char* begin = u.rbuf.data() + (u.pos - u.rbuf_off);
        const std::size_t avail = u.rbuf.size() - static_cast<std::size_t>(u.pos - u.rbuf_off);
        const void* lf = std::memchr(begin, '\n', avail);
        if (lf != nullptr) {
            std::size_t len = static_cast<std::size_t>(static_cast<const char*>(lf) - begin);
            line.append(begin, len);
            u.pos += static_cast<std::int64_t>(len) + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return iostat::OK;
        }
        line.append(begin, avail);
        u.pos += static_cast<std::int64_t>(avail);
    }
    // End of file: a last line without LF is still a record.
    if (line.empty()) return iostat::END_OF_FILE;
    if (line.back() == '\r') line.pop_back();
    return iostat::OK;
}

int flush_file(UnitRecord& u) {
    int status = flush_held(u);
    for (auto& [unit, other] : table()) {
        if (!same_file(u, other)) continue;
        if (int s = flush_held(other); status == iostat::OK) status = s;
    }
    return status;
}

void forget_file_contents(const UnitRecord& u) {
    for (auto& [unit, other] : table()) {
        if (!same_file(u, other)) continue;
        other.rbuf.clear();
        if (other.access == FileAccess::Direct) other.size_at_least = -1;
    }
}

}  // namespace

int open_unit(int unit, const OpenSpec& spec) {
    if (unit < 0 || is_console(unit)) return iostat::INVALID_UNIT;
    if (spec.access == FileAccess::Direct && spec.recl <= 0) return iostat::INVALID_RECL;
    if (spec.action == FileAction::Read &&
        (spec.status == FileStatus::Replace || spec.status == FileStatus::Scratch)) {
        return iostat::INCOMPATIBLE_ACCESS;
    }

    // A unit that is connected already is disconnected first, keeping its file:
    // this is how a file is re-opened with another record length.
    if (find_unit(unit) != nullptr) close_unit(unit, false);
    // The file may be one that another unit has written to: what those units
    // hold back is written first, so that this one finds it there. A failure
    // stays with the other unit, which reports it when it flushes again.
    for (auto& [other_unit, other] : table()) flush_held(other);

    UnitRecord u;
    u.access = spec.access;
    u.form = spec.form;
    u.action = spec.action;
    u.recl = spec.recl;

    if (spec.status == FileStatus::Scratch) {
        u.fd = open_scratch_fd();
        if (u.fd < 0) return iostat::from_errno(errno);
        struct stat st {};
        if (::fstat(u.fd, &st) != 0) {
            int err = errno;
            ::close(u.fd);
            return iostat::from_errno(err);
        }
        u.dev = st.st_dev;
        u.ino = st.st_ino;
    } else {
        std::string_view name = spec.name;
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (name.empty() || name.find('\0') != std::string_view::npos) return iostat::BAD_NAME;
        u.name = spec.name;
        u.path = host_path(name);
        if (u.path.empty()) return iostat::PATH_NOT_FOUND;  // a drive that does not exist

        if (spec.whole) {
            if (spec.status == FileStatus::Old || spec.action == FileAction::Read || spec.append) {
                return iostat::INCOMPATIBLE_ACCESS;
            }
            if (spec.status == FileStatus::New && ::access(u.path.c_str(), F_OK) == 0) {
                return iostat::ALREADY_EXISTS;
            }
            if (is_directory(u.path)) return iostat::IS_DIRECTORY;
            u.fd = create_whole_file_temp(u.path, u.temp_path);
            if (u.fd < 0) return open_failure(u.path, errno);
            struct stat st {};
            if (::fstat(u.fd, &st) != 0) {
                int err = errno;
                ::close(u.fd);
                discard_whole_file(u.temp_path);
                return iostat::from_errno(err);
            }
            u.dev = st.st_dev;
            u.ino = st.st_ino;
            table()[unit] = std::move(u);
            return iostat::OK;
        }

        int flags = O_CLOEXEC;
        switch (spec.action) {
            case FileAction::ReadWrite: flags |= O_RDWR; break;
            case FileAction::Read: flags |= O_RDONLY; break;
            case FileAction::Write: flags |= O_WRONLY; break;
        }
        switch (spec.status) {
            case FileStatus::Unknown: flags |= O_CREAT; break;
            case FileStatus::Old: break;
            case FileStatus::New: flags |= O_CREAT | O_EXCL; break;
            // Never O_TRUNC: the file is cut only once it is known to be ours
            // (after the lock of an exclusive open).
            case FileStatus::Replace: flags |= O_CREAT; break;
            case FileStatus::Scratch: break;
        }
        do {
            u.fd = ::open(u.path.c_str(), flags, 0666);
        } while (u.fd < 0 && errno == EINTR);
        if (u.fd < 0) return open_failure(u.path, errno);
        struct stat st {};
        if (::fstat(u.fd, &st) != 0) {
            int err = errno;
            ::close(u.fd);
            return iostat::from_errno(err);
        }
        if (S_ISDIR(st.st_mode)) {
            ::close(u.fd);
            return iostat::IS_DIRECTORY;
        }
        u.regular = S_ISREG(st.st_mode);
        u.dev = st.st_dev;
        u.ino = st.st_ino;

        if (spec.exclusive) {
            int rc;
            do {
                rc = ::flock(u.fd, LOCK_EX | LOCK_NB);
            } while (rc != 0 && errno == EINTR);
            if (rc != 0) {
                int err = errno;
                ::close(u.fd);
                return iostat::from_errno(err);
            }
        }
        if (spec.status == FileStatus::Replace && u.regular) {
            if (::ftruncate(u.fd, 0) != 0) {
                int err = errno;
                ::close(u.fd);
                return iostat::from_errno(err);
            }
        } else if (spec.append && spec.access == FileAccess::Sequential) {
            // Measured again: with an exclusive open the size is only final
            // once the lock is held.
            if (::fstat(u.fd, &st) != 0) {
                int err = errno;
                ::close(u.fd);
                return iostat::from_errno(err);
            }
            u.pos = static_cast<std::int64_t>(st.st_size);
        }
    }

    if (spec.status == FileStatus::Replace) forget_file_contents(u);
    table()[unit] = std::move(u);
    return iostat::OK;
}

int close_unit(int unit, bool remove) {
    if (is_console(unit)) {
        if (unit == SCREEN_UNIT) screen().flush();
        return iostat::OK;
    }
    auto& units = table();
    auto it = units.find(unit);
    if (it == units.end()) return iostat::OK;
    int status = close_record(it->second, remove);
    units.erase(it);
    return status;
}

void close_all_units() {
    auto& units = table();
    // A whole file still open here was not finished by its writer.
    for (auto& [unit, u] : units) close_record(u, !u.temp_path.empty());
    units.clear();
    screen().flush();
}

bool unit_connected(int unit) { return is_console(unit) || find_unit(unit) != nullptr; }

std::string unit_name(int unit) {
    const UnitRecord* u = find_unit(unit);
    return u != nullptr ? u->name : std::string();
}

std::int64_t unit_size(int unit) {
    if (is_console(unit)) return 0;
    UnitRecord* u = find_unit(unit);
    if (u == nullptr) return -1;
    flush_file(*u);
    struct stat st {};
    if (::fstat(u->fd, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool file_exists(std::string_view windows_name) {
    std::string path = host_path(windows_name);
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int write_record(int unit, std::string_view line) {
    if (unit == SCREEN_UNIT) {
        std::ostream& out = screen();
        out << line << '\n';
        return out ? iostat::OK : iostat::SYSTEM_ERROR;
    }
    if (unit == KEYBOARD_UNIT) return iostat::INCOMPATIBLE_ACCESS;
    UnitRecord* u = find_unit(unit);
    if (u == nullptr) return iostat::NOT_CONNECTED;
    if (!sequential_formatted(*u)) return iostat::INCOMPATIBLE_ACCESS;
    if (u->action == FileAction::Read) return iostat::READ_ONLY;
    if (int status = begin_writing(*u); status != iostat::OK) return status;
    u->wbuf.append(line);
    u->wbuf.append("\r\n");
    u->pos += static_cast<std::int64_t>(line.size()) + 2;
    if (u->wbuf.size() >= WRITE_FLUSH_AT) return flush_writes(*u);
    return iostat::OK;
}

namespace {
void (*keyboardWaitHook)() = nullptr;
}  // namespace

void set_keyboard_wait_hook(void (*hook)()) { keyboardWaitHook = hook; }

int read_record(int unit, std::string& line) {
    line.clear();
    if (unit == KEYBOARD_UNIT) {
        // The windows' pictures and the question on the screen must be
        // visible before the answer is read: the pictures first, so that
        // whoever sees the question sees the windows as they are.
        if (keyboardWaitHook != nullptr) keyboardWaitHook();
        // So are the files: while the program waits for its user, another
        // program may read them. A failure stays with its unit, which
        // reports it when it writes or closes.
        for (auto& [file_unit, u] : table()) flush_held(u);
        screen().flush();
        std::istream& in = keyboard();
        // Once the input has ended (or broken) every further read reports the
        // end at once: a program waiting for ENTER must not hang or spin.
        if (!in.good()) return iostat::END_OF_FILE;
        if (!std::getline(in, line)) {
            line.clear();
            return iostat::END_OF_FILE;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return iostat::OK;
    }
    if (unit == SCREEN_UNIT) return iostat::INCOMPATIBLE_ACCESS;
    UnitRecord* u = find_unit(unit);
    if (u == nullptr) return iostat::NOT_CONNECTED;
    return read_file_record(*u, line);
}

int rewind_unit(int unit) {
    if (is_console(unit)) return iostat::OK;
    UnitRecord* u = find_unit(unit);
    if (u == nullptr) return iostat::NOT_CONNECTED;
    if (u->access != FileAccess::Sequential) return iostat::INCOMPATIBLE_ACCESS;
    if (int status = end_writing(*u); status != iostat::OK) return status;
    u->pos = 0;
    return iostat::OK;
}

namespace {

// Whether a write of [off, end) overlaps a pending extent or continues it.
bool touches(const PendingExtent& e, std::int64_t off, std::int64_t end) {
    return (e.off < end && e.end() > off) || e.end() == off;
}

// Takes a direct write into the pending extents. It joins every extent it
// touches (their union is one range, since each touches the write): a header
// rewritten at every step stays one extent, and records written one after
// another grow one extent.
void add_pending(UnitRecord& u, std::int64_t off, const char* data, std::size_t bytes) {
    const std::int64_t end = off + static_cast<std::int64_t>(bytes);
    std::size_t first = u.pending.size();
    std::size_t touched = 0;
    std::int64_t lo = off;
    std::int64_t hi = end;
    for (std::size_t i = 0; i < u.pending.size(); ++i) {
        const PendingExtent& e = u.pending[i];
        if (!touches(e, off, end)) continue;
        ++touched;
        if (first == u.pending.size()) first = i;
        lo = std::min(lo, e.off);
        hi = std::max(hi, e.end());
    }
    if (touched == 0) {
        u.pending.push_back({off, std::string(data, bytes)});
        u.pending_bytes += bytes;
        return;
    }
    PendingExtent& target = u.pending[first];
    if (touched == 1 && target.off == lo) {
        // Within one extent or beyond its end (the header again, a short
        // write onto a pending record, the next record): the extent keeps its
        // other bytes and grows in place, without a copy of what it holds.
        const std::size_t before = target.bytes.size();
        target.bytes.resize(static_cast<std::size_t>(hi - lo));
        std::memcpy(target.bytes.data() + (off - lo), data, bytes);
        u.pending_bytes += target.bytes.size() - before;
        return;
    }
    std::string merged(static_cast<std::size_t>(hi - lo), '\0');
    std::size_t kept = 0;
    for (std::size_t i = first; i < u.pending.size();) {
        const PendingExtent& e = u.pending[i];
        if (touches(e, off, end)) {
            std::memcpy(merged.data() + (e.off - lo), e.bytes.data(), e.bytes.size());
            kept += e.bytes.size();
            if (i != first) {
                u.pending.erase(u.pending.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
        }
        ++i;
    }
    std::memcpy(merged.data() + (off - lo), data, bytes);
    u.pending_bytes = u.pending_bytes - kept + merged.size();
    u.pending[first].off = lo;
    u.pending[first].bytes = std::move(merged);
}

// Whether a write at off would need an extent of its own.
bool needs_new_extent(const UnitRecord& u, std::int64_t off, std::size_t bytes) {
    const std::int64_t end = off + static_cast<std::int64_t>(bytes);
    for (const PendingExtent& e : u.pending)
        if (touches(e, off, end)) return false;
    return true;
}

}  // namespace

int write_direct(int unit, int rec, const void* data, std::size_t bytes) {
    if (is_console(unit)) return iostat::INCOMPATIBLE_ACCESS;
    UnitRecord* u = find_unit(unit);
    if (u == nullptr) return iostat::NOT_CONNECTED;
    if (u->access != FileAccess::Direct) return iostat::INCOMPATIBLE_ACCESS;
    if (u->action == FileAction::Read) return iostat::READ_ONLY;
    if (rec < 1) return iostat::NO_SUCH_RECORD;
    if (bytes > static_cast<std::size_t>(u->recl)) return iostat::RECL_MISMATCH;
    const std::int64_t offset = static_cast<std::int64_t>(rec - 1) * u->recl;
    const char* bytes_in = static_cast<const char*>(data);

    // Only one unit on a file holds writes back at a time, so that they reach
    // it in the order they were made.
    for (auto& [other_unit, other] : table()) {
        if (!same_file(*u, other)) continue;
        other.rbuf.clear();
        if (int status = flush_held(other); status != iostat::OK) return status;
    }

    const std::int64_t now = monotonic_ns();
    if (!u->pending.empty() &&
        (now - u->pending_since >= PENDING_AGE_MAX_NS || u->pending_bytes >= PENDING_BYTES_MAX ||
         (u->pending.size() >= PENDING_EXTENTS_MAX && needs_new_extent(*u, offset, bytes)))) {
        // A failure here leaves this write undone: the caller learns of it,
        // and what is pending does not grow without bound.
        if (int status = flush_pending(*u); status != iostat::OK) return status;
    }
    if (bytes == 0) {
        // Nothing to write, but the record exists from now on, zero when new.
        if (u->regular) u->complete_to = std::max(u->complete_to, offset + u->recl);
        return iostat::OK;
    }
    if (u->pending.empty()) u->pending_since = now;
    add_pending(*u, offset, bytes_in, bytes);

    // What was read ahead sees the write at once; the other units on the file
    // read it again once this unit has flushed it for them.
    const std::int64_t buf_end = u->rbuf_off + static_cast<std::int64_t>(u->rbuf.size());
    const std::int64_t end = offset + static_cast<std::int64_t>(bytes);
    if (offset < buf_end && end > u->rbuf_off) {
        const std::int64_t from = std::max(offset, u->rbuf_off);
        const std::int64_t to = std::min(end, buf_end);
        std::memcpy(u->rbuf.data() + (from - u->rbuf_off), bytes_in + (from - offset),
                    static_cast<std::size_t>(to - from));
    }

    // A device or pipe is written at once: there is no file to come back to.
    if (!u->regular || u->pending_bytes >= PENDING_BYTES_MAX) return flush_pending(*u);
    return iostat::OK;
}

int read_direct(int unit, int rec, void* data, std::size_t bytes) {
    if (is_console(unit)) return iostat::INCOMPATIBLE_ACCESS;
    UnitRecord* u = find_unit(unit);
    if (u == nullptr) return iostat::NOT_CONNECTED;
    if (u->access != FileAccess::Direct || u->action == FileAction::Write) {
        return iostat::INCOMPATIBLE_ACCESS;
    }
    if (rec < 1) return iostat::NO_SUCH_RECORD;
    if (bytes > static_cast<std::size_t>(u->recl)) return iostat::RECL_MISMATCH;
    if (int status = flush_file(*u); status != iostat::OK) return status;
    const std::int64_t offset = static_cast<std::int64_t>(rec - 1) * u->recl;
    if (u->regular && offset + u->recl > u->size_at_least) {
        // Only a record that lies whole within the file exists.
        struct stat st {};
        if (::fstat(u->fd, &st) != 0) return iostat::from_errno(errno);
        u->size_at_least = static_cast<std::int64_t>(st.st_size);
        if (offset + u->recl > u->size_at_least) return iostat::NO_SUCH_RECORD;
    }
    char* out = static_cast<char*>(data);
    if (!u->regular || bytes >= READ_CHUNK) {
        // Devices are read as asked; large records need no second copy.
        ssize_t n = read_all(u->fd, out, bytes, offset);
        if (n < 0) return iostat::from_errno(errno);
        if (static_cast<std::size_t>(n) < bytes) return iostat::NO_SUCH_RECORD;
        return iostat::OK;
    }
    const std::int64_t end = offset + static_cast<std::int64_t>(bytes);
    if (offset < u->rbuf_off || end > u->rbuf_off + static_cast<std::int64_t>(u->rbuf.size())) {
        // The records from this one on, read ahead in one go. A file grown
        // since the last fill is read again here.
        u->rbuf.resize(READ_CHUNK);
        ssize_t n = read_all(u->fd, u->rbuf.data(), READ_CHUNK, offset);
        if (n < 0) {
            int err = errno;
            u->rbuf.clear();
            return iostat::from_errno(err);
        }
        u->rbuf.resize(static_cast<std::size_t>(n));
        u->rbuf_off = offset;
        if (static_cast<std::size_t>(n) < bytes) return iostat::NO_SUCH_RECORD;
    }
    if (bytes > 0) std::memcpy(out, u->rbuf.data() + (offset - u->rbuf_off), bytes);
    return iostat::OK;
}

int flush_unit(int unit) {
    if (unit == SCREEN_UNIT) {
        screen().flush();
        return screen() ? iostat::OK : iostat::SYSTEM_ERROR;
    }
    UnitRecord* u = find_unit(unit);
    return u != nullptr ? flush_held(*u) : iostat::OK;
}

int sync_unit(int unit) {
    if (is_console(unit)) return iostat::INCOMPATIBLE_ACCESS;
    UnitRecord* u = find_unit(unit);
    if (u == nullptr) return iostat::NOT_CONNECTED;
    if (int status = flush_held(*u); status != iostat::OK) return status;
    while (::fsync(u->fd) != 0) {
        // A file that cannot be synced (a pipe, a terminal) has nothing to bring to a disk.
        if (errno == EINVAL || errno == EROFS) break;
        if (errno != EINTR) return iostat::from_errno(errno);
    }
    return iostat::OK;
}

void redirect_console(std::istream* in, std::ostream* out) {
    screen().flush();
    g_keyboard = in;
    g_screen = out;
}

}  // namespace platform
