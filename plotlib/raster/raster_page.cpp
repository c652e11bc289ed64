#include "plotlib/raster/raster_page.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "plotlib/raster/colour_helpers.h"

namespace plotlib {

namespace {

// Bytes of a page of width x height pixels, computed in 64 bits; -1 when the
// size is not positive or the page would not fit the library's int sizes
// (row length, byte counts of the BitmapFile and the exports).
int64_t pageByteCount(int64_t width, int64_t height, int bytesPerPixel) {
    if (width < 1 || height < 1) return -1;
    const int64_t rowBytes = width * bytesPerPixel;
    if (rowBytes > INT_MAX) return -1;
    const int64_t total = rowBytes * height;
    if (total > INT_MAX) return -1;
    return total;
}

// Background value of the colour components: 255 for a white RGBA page.
int backgroundValue(const DriverState& ds) { return (ds.alphaRgba && ds.whiteBackground) ? 255 : 0; }

}  // namespace

void fillPageBackground(DriverState& ds) {
    if (ds.pageBits == nullptr) return;
    const int64_t bytes = pageByteCount(ds.pixelWidth, ds.pixelHeight, pageBytesPerPixel(ds));
    if (bytes <= 0) return;
    if (ds.alphaRgba && ds.whiteBackground) {
        // White with alpha 0: nothing drawn yet, but white when shown.
        // A four-byte pattern: wmemset (wchar_t is four bytes here) takes the
        // C library's widest stores, as memset does for the black page.
        static_assert(sizeof(wchar_t) == 4, "wchar_t must be four bytes");
        const uint8_t pixel[4] = {255, 255, 255, 0};
        wchar_t pattern;
        std::memcpy(&pattern, pixel, 4);
        std::wmemset(reinterpret_cast<wchar_t*>(ds.pageBits), pattern, static_cast<size_t>(bytes / 4));
    } else {
        std::memset(ds.pageBits, 0, static_cast<size_t>(bytes));
    }
}

void qqvopen(LibraryState& state, int pageWidth, int pageHeight, int& width, int& height,
             int sizeGiven, int background, int colourMode, int& status) {
    DriverState& ds = ensureDriverState(state);
    ds.screenOpen = false;
    status = 0;
    ds.alphaRgba = colourMode != 0 && colourMode != 2;
    const int bytesPerPixel = pageBytesPerPixel(ds);
    ds.whiteBackground = background == 2;
    if (sizeGiven == 0) {
        if (pageHeight < pageWidth) {
            width = 853;
            height = 603;
        } else {
            width = 603;
            height = 853;
        }
    }
    // A page left open by an earlier plot is replaced, not leaked.
    if (ds.pixelBits == ds.pageBits) ds.pixelBits = nullptr;
    std::free(ds.pageBits);
    ds.pageBits = nullptr;

    const int64_t bytes = pageByteCount(width, height, bytesPerPixel);
    uint8_t* memory = bytes > 0 ? static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes))) : nullptr;
    if (memory == nullptr) {
        // No page: no pixels and an empty clip rectangle, so that every
        // drawing routine finds nothing to draw on.
        ds.pixelWidth = 0;
        ds.pixelHeight = 0;
        ds.alphaRowBytes = 0;
        ds.pixelBits = nullptr;
        ds.clipX1 = 0;
        ds.clipY1 = 0;
        ds.clipX2 = -1;
        ds.clipY2 = -1;
        status = 1;
        return;
    }
    ds.pixelWidth = width;
    ds.pixelHeight = height;
    ds.alphaRowBytes = width * bytesPerPixel;
    ds.pageBits = memory;
    ds.pixelBits = memory;
    ds.drawTarget = 1;
    fillPageBackground(ds);
    ds.clipX1 = 0;
    ds.clipY1 = 0;
    ds.clipX2 = width - 1;
    ds.clipY2 = height - 1;
}

void qqvcrop(LibraryState& state, int x, int y, int w, int h, int& status) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr) {
        status = -3;
        return;
    }
    DriverState& ds = *dsp;
    qqvflush(ds);
    const int64_t x64 = x, y64 = y, w64 = w, h64 = h;
    // An empty or negative rectangle does not lie inside the page either.
    if (ds.pageBits == nullptr || x64 < 0 || y64 < 0 || w64 < 1 || h64 < 1 || x64 >= ds.pixelWidth ||
        y64 >= ds.pixelHeight || x64 + w64 > ds.pixelWidth || y64 + h64 > ds.pixelHeight) {
        status = -3;
        return;
    }
    const int bytesPerPixel = pageBytesPerPixel(ds);
    const int64_t bytes = pageByteCount(w, h, bytesPerPixel);
    uint8_t* memory = bytes > 0 ? static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes))) : nullptr;
    if (memory == nullptr) {
        status = -2;
        return;
    }
    const size_t newRow = static_cast<size_t>(w) * bytesPerPixel;
    for (int r = 0; r < h; ++r) {
        const uint8_t* from = ds.pageBits + static_cast<int64_t>(y + r) * ds.alphaRowBytes + x64 * bytesPerPixel;
        std::memcpy(memory + static_cast<size_t>(r) * newRow, from, newRow);
    }
    std::free(ds.pageBits);
    ds.pageBits = memory;
    ds.pixelBits = memory;
    ds.pixelWidth = w;
    ds.pixelHeight = h;
    ds.alphaRowBytes = static_cast<int>(newRow);
    ds.clipX1 = 0;
    ds.clipY1 = 0;
    ds.clipX2 = w - 1;
    ds.clipY2 = h - 1;
    status = 0;
}

void qqvbbox(LibraryState& state, int& x1, int& y1, int& x2, int& y2) {
    DriverState* dsp = driverStateOf(state);
    x1 = 0;
    y1 = 0;
    x2 = -1;
    y2 = -1;
    if (dsp == nullptr) return;
    DriverState& ds = *dsp;
    qqvflush(ds);
    const int width = ds.pixelWidth;
    const int height = ds.pixelHeight;
    x1 = width;
    y1 = height;
    if (!pageOpen(ds)) return;
    const int b = backgroundValue(ds);
    auto differs = [&](const uint8_t* row, int x) {
        if (!ds.alphaRgba) return row[x] != b;
        const uint8_t* p = row + 4 * x;
        return p[0] != b || p[1] != b || p[2] != b;
    };
    // From the top: the left-most pixel and the first row holding one; a
    // row is searched only left of the bound found so far.
    for (int y = 0; y < height && x1 > 0; ++y) {
        const uint8_t* row = pageRow(ds, y);
        for (int x = 0; x < x1; ++x) {
            if (differs(row, x)) {
                x1 = x;
                if (y1 == height) y1 = y;
                break;
            }
        }
    }
    if (y1 == height) return;  // nothing drawn
    // From the bottom, each row from its right end: the right-most pixel and
    // the last row holding one.
    for (int y = height - 1; y >= 0 && x2 < width - 1; --y) {
        const uint8_t* row = pageRow(ds, y);
        for (int x = width - 1; x > x2; --x) {
            if (differs(row, x)) {
                x2 = x;
                if (y2 == -1) y2 = y;
                break;
            }
        }
    }
}

void qqverase(LibraryState& state) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr) return;
    qqvflush(*dsp);
    fillPageBackground(*dsp);
}

void qqvclr(LibraryState& state, ColourValue colour) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr) return;
    DriverState& ds = *dsp;
    qqvflush(ds);
    ds.currentColour = colour;
    int index;
    if (isExplicitColour(colour)) {
        const uint32_t c = static_cast<uint32_t>(colour);
        ds.currentRed = static_cast<uint8_t>(c & 0xFFu);
        ds.currentGreen = static_cast<uint8_t>((c >> 8) & 0xFFu);
        ds.currentBlue = static_cast<uint8_t>((c >> 16) & 0xFFu);
        if (ds.alphaRgba) return;
        index = qqwnear(ds, ds.currentRed, ds.currentGreen, ds.currentBlue);
    } else {
        index = colourIndexOf(colour);
    }
    ds.pageIndex = static_cast<uint8_t>(index);
    ds.currentRed = ds.red[index];
    ds.currentGreen = ds.green[index];
    ds.currentBlue = ds.blue[index];
}

void qqvvlt(LibraryState& state, int kind, const int32_t* table) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr || table == nullptr) return;
    DriverState& ds = *dsp;
    qqvflush(ds);
    ds.driverTableKind = static_cast<uint8_t>(kind);
    const int n = kind == 0 ? 9 : (kind == 7 ? 16 : 256);
    for (int i = 0; i < n; ++i) {
        const uint32_t v = static_cast<uint32_t>(table[i]);
        ds.red[i] = static_cast<uint8_t>((v >> 16) & 0xFFu);
        ds.green[i] = static_cast<uint8_t>((v >> 8) & 0xFFu);
        ds.blue[i] = static_cast<uint8_t>(v & 0xFFu);
    }
}

void qqvfree(LibraryState& state) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr) return;
    DriverState& ds = *dsp;
    // Drawing after the free must find no pixels rather than freed memory.
    if (ds.pixelBits == ds.pageBits || ds.pixelBits == ds.alphaBuffer) ds.pixelBits = nullptr;
    std::free(ds.pageBits);
    std::free(ds.alphaBuffer);
    ds.pageBits = nullptr;
    ds.alphaBuffer = nullptr;
    // Points still waiting for the freed page go with it: the driver record
    // outlives the plot, and the next page must not receive them.
    ds.rasterCount = 0;
    ds.rasterPending = false;
}

uint8_t* qqvbits(LibraryState& state) {
    DriverState* dsp = driverStateOf(state);
    return dsp == nullptr ? nullptr : dsp->pixelBits;
}

}  // namespace plotlib
