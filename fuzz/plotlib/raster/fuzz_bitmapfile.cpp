// Fuzz target of the library's own raster file: the bytes are read by the
// header reader (from memory) and its loadability check, then written as a
// file and loaded into an indexed and an RGBA page of a size taken from the
// header, a little smaller and a little larger (so both the direct and the
// converting row paths run). A load must give a status 0..3, never read past
// the data or write outside the page, and leave the page's size alone.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_drive.h"
#include "plotlib/core/state.h"
#include "plotlib/raster/bitmap_file.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/raster/raster_fills.h"
#include "plotlib/raster/raster_page.h"

namespace {

// The state of the run, released at exit (not by a static destructor, whose
// order against the exit handler is not fixed).
plotlib::LibraryState* runState = nullptr;

plotlib::LibraryState& libraryState() {
    if (runState == nullptr) runState = new plotlib::LibraryState{};
    return *runState;
}

void freeAtExit() {
    if (runState == nullptr) return;
    plotlib::qqvfree(*runState);
    plotlib::freeDriverState(plotlib::driverStateOf(*runState));
    delete runState;
    runState = nullptr;
}

void loadInto(int width, int height, int colourMode, int transparent) {
    plotlib::LibraryState& state = libraryState();
    int w = width, h = height, status = -1;
    plotlib::qqvopen(state, 2969, 2099, w, h, 1, colourMode == 1 ? 2 : 0, colourMode, status);
    if (status != 0) std::abort();
    plotlib::DriverState& ds = *plotlib::driverStateOf(state);
    ds.transparentColour = transparent;
    int loaded = -1;
    plotlib::qqvbmpio(state, nullptr, "fuzz.bmp", 1, loaded);
    if (loaded < 0 || loaded > 3) std::abort();
    if (ds.pixelWidth != width || ds.pixelHeight != height) std::abort();
    plotlib::qqvfree(state);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A scratch drive of the run, the working directory of the loads.
    fuzzsupport::make_drive("fuzz-bitmapfile");
    if (::chdir(fuzzsupport::drive_root().c_str()) != 0) std::abort();
    std::atexit(freeAtExit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int values[plotlib::kBitmapValues] = {};
    int headerRead = 1;
    if (size > 0) {
        std::FILE* memory = fmemopen(const_cast<uint8_t*>(data), size, "rb");
        if (memory == nullptr) std::abort();
        headerRead = plotlib::qqbmphdr(memory, values);
        std::fclose(memory);
    }
    if (headerRead != 0 && headerRead != 1) std::abort();
    int checked[plotlib::kBitmapValues];
    std::copy(values, values + plotlib::kBitmapValues, checked);
    if (headerRead == 0) {
        const int loadable = plotlib::checkBitmapHeader(checked);
        if (loadable != 0 && loadable != 3) std::abort();
        if (loadable == 0 && checked[plotlib::kBmpBitsPerPixel] == 32 &&
            (checked[plotlib::kBmpLayout] < 4 || checked[plotlib::kBmpLayout] > 7))
            std::abort();
    }

    std::FILE* file = std::fopen("fuzz.bmp", "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);

    // Pages of the header's size (kept small), and one pixel less and more.
    const int fw = checked[plotlib::kBmpWidth];
    const int fh = checked[plotlib::kBmpHeight];
    const int baseW = fw >= 2 && fw <= 64 ? fw : 8;
    const int baseH = fh >= 2 && fh <= 64 ? fh : 6;
    const int transparent = size > 0 ? (data[size - 1] < 128 ? -1 : data[size - 1] - 128) : -1;
    for (int colourMode : {0, 1}) {
        loadInto(baseW, baseH, colourMode, transparent);
        loadInto(baseW - 1, baseH + 1, colourMode, transparent);
        loadInto(baseW + 1, baseH - 1, colourMode, transparent);
    }
    return 0;
}
