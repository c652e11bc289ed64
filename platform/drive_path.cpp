#include "platform/drive_path.h"

#include <pwd.h>
#include <unistd.h>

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
        root = "/";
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
        return drive_c_root() + rest;
    }
    if (!windows_name.empty() && windows_name.front() == '\\') {
        // "\dir\file" is the root of the current drive, which is always C.
        return drive_c_root() + with_slashes(windows_name);
    }
    return with_slashes(windows_name);
}

}  // namespace platform
