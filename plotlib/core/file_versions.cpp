/*
 * Applies the existing-file rule to a plot file name. A name with no readable file passes
 * unchanged. Otherwise fileExistsMode 1 deletes the file, 2 refuses, and any other mode searches
 * for the first free versioned name, with mode 0 keeping base, separator and version within 8
 * characters. Each failure records an errno through qqoutflt and a text through qqerrtxt, and
 * returns its warning number.
 */
#include "plotlib/core/file_versions.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/drive_path.h"
#include "plotlib/core/output_file.h"
#include "plotlib/core/warnings.h"

namespace plotlib {

namespace {

// Existence is tested by opening the file for reading, so a file that exists but cannot be read
// counts as absent.
bool can_read(const char* name) {
    const std::string path = platform::host_path(name);
    if (path.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

}  // namespace

int qqfilver(LibraryState& state, char* name) {
    if (!can_read(name)) return 0;
    switch (state.fileExistsMode) {
        case 1: {
            const std::string path = platform::host_path(name);
            if (std::remove(path.c_str()) != 0) {
                qqoutflt(state, errno);
                qqerrtxt(state, "Plotfile cannot be deleted");
                return 168;
            }
            return 0;
        }
        case 2:
            qqoutflt(state, EEXIST);
            qqerrtxt(state, "Plotfile does exist");
            return 169;
        default:
            break;
    }

    // COUN and VERS: a version number goes between the base name and the
    // extension. The base name starts after the last directory separator.
    const std::string original(name);
    // For "dir/plot.ps" this gives directory "dir/", base "plot" and extension ".ps". With no dot,
    // or a dot only in the directory part, the trailing blanks go after the version.
    std::size_t baseStart = 0;
    for (std::size_t i = 0; i < original.size(); ++i)
        if (original[i] == '\\' || original[i] == '/') baseStart = i + 1;
    std::size_t extStart = original.rfind('.');
    if (extStart == std::string::npos || extStart < baseStart) {
        extStart = original.size();
        while (extStart > baseStart && original[extStart - 1] == ' ') --extStart;
    }
    const std::string directory = original.substr(0, baseStart);
    const std::string base = original.substr(baseStart, extStart - baseStart);
    const std::string extension = original.substr(extStart);
    // versionSeparator 0 gives "_", 1 gives "-", and any other value gives no separator.
    const char* separator = state.versionSeparator == 0 ? "_" : state.versionSeparator == 1 ? "-" : "";
    const int sepLength = static_cast<int>(std::strlen(separator));
    // Digits are clamped to 1..9. With the default 4, versions 1 to 9999 are tried before warning
    // 170.
    const int digits = std::clamp<int>(state.versionDigits, 1, 9);
    int64_t limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;

    for (int64_t j = 1;; ++j) {
        if (j >= limit) {
            qqoutflt(state, EEXIST);
            qqerrtxt(state, "Too many file versions");
            return 170;
        }
        char version[24];
        // With zero fill and 4 digits, version 7 is written "0007"; without it, "7".
        if (state.versionZeroFill != 0)
            std::snprintf(version, sizeof version, "%0*lld", digits, static_cast<long long>(j));
        else
            std::snprintf(version, sizeof version, "%lld", static_cast<long long>(j));
        std::string stem = base;
        if (state.fileExistsMode == 0) {
            // COUN keeps base, separator and version within 8 characters.
            const int room = 8 - sepLength - static_cast<int>(std::strlen(version));
            if (static_cast<int>(stem.size()) > room) stem.resize(static_cast<std::size_t>(std::max(room, 0)));
        }
        std::string candidate = directory + stem + separator + version + extension;
        // The name is kept to its 256 characters before it is tested, so the
        // file tested is the file that will be written.
        if (candidate.size() > static_cast<std::size_t>(kPlotFileNameMax)) candidate.resize(kPlotFileNameMax);
        if (!can_read(candidate.c_str())) {
            // The candidate is at most 256 characters, so it and its terminator fit the buffer the
            // caller must supply.
            std::memcpy(name, candidate.c_str(), candidate.size() + 1);
            return 0;
        }
    }
}

}  // namespace plotlib
