#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace platform {

namespace {

// The process's file-creation mask, read without changing it for longer than
// the two calls (umask has no query form).
mode_t creation_mask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

int open_retrying(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Syncs and closes the descriptor: 0, or the errno of a failed sync. A file
// system that cannot sync (EINVAL, EROFS) has nothing to bring to a disk.
int sync_and_close(int fd) {
    int err = 0;
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        if (errno != EINVAL && errno != EROFS) err = errno;
        break;
    }
    ::close(fd);
    return err;
}

// Brings what was written to the file at path onto the disk. 0, or the errno
// of the failure. The file is opened again for this, which reaches the data
// of every descriptor that wrote it; one that the permissions keep from
// reading is opened for writing, without cutting it.
int sync_file(const std::string& path) {
    int fd = open_retrying(path, O_RDONLY);
    if (fd < 0 && errno == EACCES) fd = open_retrying(path, O_WRONLY);
    return fd < 0 ? errno : sync_and_close(fd);
}

// Brings the entries of the folder of path onto the disk, so that a rename in
// it survives a crash of the machine. Where the folder cannot be opened or
// synced there is nothing more to do: the file is under its name already.
void sync_folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open_retrying(folder, O_RDONLY | O_DIRECTORY);
    if (fd >= 0) sync_and_close(fd);
}

}  // namespace

int create_whole_file_temp(const std::string& path, std::string& temp_path) {
    temp_path.clear();
    // The temporary name starts with the final one, so that a user who finds a
    // leftover after a kill sees what it was going to be; a final name that
    // leaves no room for the suffix is cut, so that every name a file may
    // have can be written.
    static constexpr char kSuffix[] = ".partial-XXXXXX";
    constexpr std::size_t kSuffixLength = sizeof kSuffix - 1;
    std::string pattern = path;
    const std::size_t slash = pattern.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    if (pattern.size() - base + kSuffixLength > NAME_MAX) pattern.resize(base + (NAME_MAX - kSuffixLength));
    pattern += kSuffix;
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd;
    do {
        fd = ::mkostemp(buf.data(), O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    // mkostemp creates the file readable by its owner only; the finished file
    // gets the permissions any new file of the program gets.
    if (::fchmod(fd, 0666 & ~creation_mask()) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(buf.data());
        errno = err;
        return -1;
    }
    temp_path.assign(buf.data());
    return fd;
}

int commit_whole_file(const std::string& temp_path, const std::string& path) {
    // The data reach the disk before the name does: after a crash of the
    // machine the name holds the old file or the new one whole, never a file
    // whose blocks were not written yet.
    int err = sync_file(temp_path);
    if (err == 0) {
        if (::rename(temp_path.c_str(), path.c_str()) == 0) {
            sync_folder_of(path);
            return 0;
        }
        err = errno != 0 ? errno : EIO;
    }
    ::unlink(temp_path.c_str());
    return err;
}

void discard_whole_file(const std::string& temp_path) {
    if (!temp_path.empty()) ::unlink(temp_path.c_str());
}

std::FILE* fopen_whole(const std::string& path, const char* mode, std::string& temp_path) {
    const int fd = create_whole_file_temp(path, temp_path);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, mode);
    if (file == nullptr) {
        const int err = errno;
        ::close(fd);
        discard_whole_file(temp_path);
        temp_path.clear();
        errno = err;
    }
    return file;
}

int fclose_whole(std::FILE* file, const std::string& temp_path, const std::string& path, bool keep) {
    int err = 0;
    if (file != nullptr) {
        // A write that failed earlier leaves the error flag; errno may be gone
        // by now, so a failure without a reason counts as an I/O error.
        if (std::fflush(file) != 0) err = errno != 0 ? errno : EIO;
        if (err == 0 && std::ferror(file) != 0) err = EIO;
        errno = 0;
        if (std::fclose(file) != 0 && err == 0) err = errno != 0 ? errno : EIO;
    }
    if (!keep || err != 0) {
        discard_whole_file(temp_path);
        return err;
    }
    return commit_whole_file(temp_path, path);
}

}  // namespace platform
