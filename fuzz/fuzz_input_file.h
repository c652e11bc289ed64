// What the fuzz targets of the file readers share: the input written as a
// file of their own (removed at exit), an open raster page to draw on, and
// the round of a picture reader into the read buffer and onto the page.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/files/image_buffer.h"
#include "plotlib/gravex.h"

namespace fuzzsupport {

inline std::string& input_path() {
    static std::string path;
    return path;
}

inline void remove_input() { std::remove(input_path().c_str()); }

// Writes the input into the target's file (made on the first call, named
// after `stem`); standard output, where warnings go, is silenced. Returns
// the file's name.
inline const char* write_input(const char* stem, const uint8_t* data, size_t size) {
    if (input_path().empty()) {
        std::string name = std::string("/tmp/fuzz-") + stem + "-XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd < 0) std::abort();
        close(fd);
        input_path() = name;
        std::atexit(remove_input);
        if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    }
    std::FILE* f = std::fopen(input_path().c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return input_path().c_str();
}

// The in-memory raster page of width x height pixels, opened once.
inline plotlib::LibraryState& raster_page(int width, int height) {
    static plotlib::LibraryState* state = nullptr;
    if (state != nullptr) return *state;
    plotlib::metafl("VIRT");
    plotlib::window(0, 0, width, height);
    plotlib::grvini();
    state = plotlib::qqthrst();
    if (state == nullptr || state->level != 1) std::abort();
    return *state;
}

using PictureReader = void (*)(plotlib::LibraryState&, const char*, int, int, int, int, int, int&);

// The kind test, then the reader into the read buffer (cut, resampled and
// drawn partly off the page) and straight onto the page at a place that
// leaves part of the picture outside, then ldimg of the file. The buffer is
// always consumed or freed; a leftover one is a finding.
inline void read_both_ways(plotlib::LibraryState& state, const char* path, PictureReader read) {
    int width = 0, height = 0;
    plotlib::qqfiltyp(state, path, width, height);
    const int pageWidth = state.windowWidth, pageHeight = state.windowHeight;
    int status = 0;
    read(state, path, 0, pageWidth, pageHeight, 0, 0, status);
    if (status == 0) {
        int cut = 0;
        plotlib::qqimgcut(state, 0, 0, 1, 1, cut);
        plotlib::qqimgout(state, state.deviceCode, -3, pageHeight - 10, 7, 5, cut);
    }
    if (plotlib::imageBufferOf(state) != nullptr) std::abort();
    read(state, path, state.deviceCode, pageWidth, pageHeight, -5, pageHeight - 10, status);
    if (plotlib::imageBufferOf(state) != nullptr) std::abort();
    // ldimg on the same file: the size it asks for from the header, then the
    // loading into an array of that size when it is small.
    for (int mode : {-1, 0, 2}) {
        const int needed = plotlib::ldimg(path, nullptr, 0, mode);
        if (needed < 0) std::abort();
        if (needed == 0 || needed > (1 << 16)) continue;
        std::vector<short> array(static_cast<size_t>(needed));
        plotlib::ldimg(path, array.data(), needed, mode);
        if (plotlib::imageBufferOf(state) != nullptr) std::abort();
    }
}

}  // namespace fuzzsupport
