// Fuzz target of the screen window's bitmap loader: the bytes are written as
// a file and loaded, under direct pixel access, into the back buffer of a
// headless screen of each depth the window layer offers (32, 8 and 4 bits),
// once with the back buffer sized from the file's header (so whole-piece
// loads run) and once with a fixed size (so the converting row paths run).
// Every load must give a result 0..4, never read past the file or write
// outside the copy, and the picture must then read back row by row.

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
#include "platform/window/internal.h"
#include "platform/window/window.h"
#include "plotlib/core/state.h"
#include "plotlib/raster/bitmap_file.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/screen/pixel_access.h"
#include "plotlib/screen/window_table.h"

namespace {

namespace wl = winlayer;

// A screen of the given depth with the driver records of a fresh state and a
// back buffer of width x height as the current window's, as an opened window
// leaves them.
struct Window {
    plotlib::LibraryState state{};
    plotlib::DriverState* ds = nullptr;
    wl::HDC dc = nullptr;
    wl::HBITMAP bitmap = nullptr;
    wl::HGDIOBJ initialBitmap = nullptr;

    Window(int depth, int width, int height, int tableKind) {
        ds = &plotlib::ensureWindowTable(state);
        plotlib::WindowTable& t = *ds->windowTable;
        ds->bitsPerPixel = depth;
        ds->pixelWidth = width;
        ds->pixelHeight = height;
        ds->clipX1 = ds->clipY1 = 0;
        ds->clipX2 = width - 1;
        ds->clipY2 = height - 1;
        ds->driverTableKind = static_cast<uint8_t>(tableKind);
        for (int i = 0; i < 256; ++i) {
            ds->red[i] = static_cast<uint8_t>(i);
            ds->green[i] = static_cast<uint8_t>(255 - i);
            ds->blue[i] = static_cast<uint8_t>(7 * i);
            t.paletteEntries[i] = wl::PALETTEENTRY{ds->red[i], ds->green[i], ds->blue[i], 0};
        }
        t.paletteKind = depth == 8 ? 1 : depth == 4 ? 2 : 3;
        t.paletteSize = depth == 8 ? 129 : depth == 4 ? 16 : 256;
        dc = wl::CreateCompatibleDC(nullptr);
        bitmap = wl::CreateCompatibleBitmap(dc, width, height);
        if (dc == nullptr || bitmap == nullptr) std::abort();
        initialBitmap = wl::SelectObject(dc, bitmap);
        t.drawContext = dc;
        t.currentBitmap = bitmap;
    }
    ~Window() {
        wl::SelectObject(dc, initialBitmap);
        wl::DeleteDC(dc);
        wl::DeleteObject(bitmap);
        plotlib::WindowTable* t = ds->windowTable;
        std::free(t->pixelCopy);
        t->pixelCopy = nullptr;
        plotlib::deleteWindowTable(t);
        ds->windowTable = nullptr;
        plotlib::freeDriverState(ds);
        state.driverRecords[plotlib::kDriverState] = nullptr;
    }
};

void loadInto(const std::string& path, int depth, int width, int height, int tableKind) {
    Window w(depth, width, height, tableKind);
    int error = -1;
    plotlib::qqwimage(w.state, 0, error);
    if (error != 0) std::abort();
    plotlib::qqwbmpio(w.state, nullptr, path.c_str(), 1, error);
    if (error < 0 || error > 4) std::abort();
    // What the window holds now reads back in both forms.
    std::vector<uint8_t> rows(static_cast<std::size_t>(width) * 3 * 2);
    plotlib::qqwrrow(w.state, rows.data(), 0, height - 1, width, -2, 1);
    plotlib::qqwrrow(w.state, rows.data(), 0, 0, width, 2, 0);
    plotlib::qqwimage(w.state, 1, error);
    if (error != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("KAVRO_HEADLESS", "1", 1);
    fuzzsupport::make_drive("fuzz-window-bitmap");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::drive_root() + "/window.bmp";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    // The header's size, kept small so that a run stays fast.
    int values[plotlib::kBitmapValues] = {};
    int width = 16, height = 9;
    f = std::fopen(path.c_str(), "rb");
    if (plotlib::qqbmphdr(f, values) == 0) {
        width = std::clamp(values[plotlib::kBmpWidth], 1, 300);
        height = std::clamp(values[plotlib::kBmpHeight], 1, 300);
    }
    std::fclose(f);
    const int tableKind = size > 0 ? (data[size - 1] % 3 == 0 ? 0 : data[size - 1] % 3 == 1 ? 7 : 1) : 1;

    for (const char* screen : {"640x480x32", "640x480x8", "640x480x4"}) {
        ::setenv("KAVRO_SCREEN", screen, 1);
        if (!wl::reloadScreen()) std::abort();
        const int depth = wl::screenInfo().bitsPerPixel;
        loadInto(path, depth, width, height, tableKind);
        loadInto(path, depth, 13, 7, tableKind);
    }
    return 0;
}
