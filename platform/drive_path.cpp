#include "platform/drive_path.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace platform {

namespace {

// The directory that stands for drive C. The environment is read on every call
// so that a test (or a wrapper script) can move the drive at any time.
std::string drive_c_root() {
    std::string root;
    if (const char* drive = std::getenv("KAVRO_DRIVE_C"); drive != nullptr && *drive != '\0') {
        root = drive;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        root = home;
    } else if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        root = pw->pw_dir;
    } else {
        root.clear();  // the host's root, "/" without its slash
    }
    // No doubled slash when the root is given with a trailing one; "/" itself
    // becomes "" so that "/" + rest stays a path from the host's root.
    while (!root.empty() && root.back() == '/') root.pop_back();
    return root;
}

std::string with_slashes(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The entry of dir that is named like name whatever the case of its letters
// (the exact spelling first); name itself when there is none, so that a new
// file gets the name as the program spells it.
std::string entry_ignoring_case(const std::string& dir, const std::string& name) {
    struct stat st {};
    if (name.empty() || name == "." || name == ".." || lstat((dir + "/" + name).c_str(), &st) == 0) return name;
    std::string found = name;
    if (DIR* d = opendir(dir.empty() ? "/" : dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            if (same_ignoring_case(e->d_name, name)) {
                found = e->d_name;
                break;
            }
        }
        closedir(d);
    }
    return found;
}

// The programs' names come from a file system that ignores the case of names
// (one program writes "Datpt.dat", another reads "DATPT.DAT"): each component
// below the drive root is matched to an existing entry whatever its case.
std::string on_drive(const std::string& rest) {
    std::string path = drive_c_root();
    std::size_t pos = 0;
    while (pos < rest.size()) {
        std::size_t next = rest.find('/', pos);
        if (next == std::string::npos) next = rest.size();
        const std::string part = rest.substr(pos, next - pos);
        if (!part.empty()) {
            const std::string entry = entry_ignoring_case(path, part);
            path.append(1, '/').append(entry);
        }
        pos = next + 1;
    }
    if (!rest.empty() && rest.back() == '/') path += '/';
    return path;
}

}  // namespace

std::string host_path(std::string_view windows_name) {
    // The programs keep names in fixed-length texts: trailing blanks are padding,
    // not part of the name.
    while (!windows_name.empty() && windows_name.back() == ' ') windows_name.remove_suffix(1);

    if (windows_name.size() >= 2 && windows_name[1] == ':' && is_letter(windows_name[0])) {
        // Only drive C exists. Any other drive maps to nothing, so that an open
        // fails instead of reaching somewhere outside the drive.
        if (windows_name[0] != 'C' && windows_name[0] != 'c') return {};
        std::string rest = with_slashes(windows_name.substr(2));
        if (rest.empty() || rest.front() != '/') rest.insert(rest.begin(), '/');
        return on_drive(rest);
    }
    if (!windows_name.empty() && windows_name.front() == '\\') {
        // "\dir\file" is the root of the current drive, which is always C.
        return on_drive(with_slashes(windows_name));
    }
    return with_slashes(windows_name);
}

}  // namespace platform
