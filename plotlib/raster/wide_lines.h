// Filled shapes of the raster page: lines of width 4 and more (a quadrilateral
// per segment, joins and caps), the filled disc behind round caps, joins,
// points and disc symbols, the line intersection of miter joins, and the
// even-odd polygon scan conversion that fills every polygon of the page.
//
// Every routine here writes only pixels inside both the clip rectangle and
// the page, whatever coordinates it is given (huge, NaN, far outside).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "plotlib/raster/driver_state.h"

namespace plotlib {

// ---- shared by the fills of the raster page ----

// Pixel coordinates beyond this magnitude lie far outside any page; doubles
// are clamped to it before they become ints, so sums of a few of them
// cannot overflow.
constexpr int kPixelLimit = 1 << 29;

// A double pixel coordinate as an int: add 0.5 and truncate toward zero,
// after clamping (NaN counts as far negative).
inline int pixelOf(double v) {
    if (!(v > -kPixelLimit)) return -kPixelLimit;
    if (v > kPixelLimit) return kPixelLimit;
    return static_cast<int>(v + 0.5);
}

// An int clamped to the pixel range.
inline int clampPixel(long long v) {
    return v < -kPixelLimit ? -kPixelLimit : (v > kPixelLimit ? kPixelLimit : static_cast<int>(v));
}

// The pixels that may be written: the clip rectangle cut to the page. Empty
// (x1 > x2 or y1 > y2) when there is no page.
struct PixelBox {
    int x1, y1, x2, y2;
    bool empty() const { return x1 > x2 || y1 > y2; }
};

inline PixelBox drawableBox(const DriverState& ds) {
    if (ds.pixelBits == nullptr) return {0, 0, -1, -1};
    PixelBox b{ds.clipX1, ds.clipY1, ds.clipX2, ds.clipY2};
    if (b.x1 < 0) b.x1 = 0;
    if (b.y1 < 0) b.y1 = 0;
    if (b.x2 > ds.pixelWidth - 1) b.x2 = ds.pixelWidth - 1;
    if (b.y2 > ds.pixelHeight - 1) b.y2 = ds.pixelHeight - 1;
    return b;
}

// The whole page as a box (empty without a page).
inline PixelBox pageBox(const DriverState& ds) {
    if (ds.pixelBits == nullptr) return {0, 0, -1, -1};
    return {0, 0, ds.pixelWidth - 1, ds.pixelHeight - 1};
}

// Writes the current colour into x1..x2 of row y. No test: the span must lie
// inside the page.
inline void fillCurrentSpan(DriverState& ds, int x1, int x2, int y) {
    if (x1 > x2) return;
    uint8_t* row = ds.pixelBits + static_cast<std::ptrdiff_t>(y) * ds.alphaRowBytes;
    if (!ds.alphaRgba) {
        std::memset(row + x1, ds.pageIndex, static_cast<std::size_t>(x2 - x1 + 1));
        return;
    }
    const uint8_t px[4] = {ds.currentRed, ds.currentGreen, ds.currentBlue, ds.alphaValue};
    uint32_t word;
    std::memcpy(&word, px, 4);
    // RGBA rows hold whole 4-byte pixels of malloc'd memory: written as
    // words; a long span copies its own start forward (the library's block
    // copy is wider than the word loop).
    uint32_t* p = reinterpret_cast<uint32_t*>(row) + x1;
    const std::size_t n = static_cast<std::size_t>(x2 - x1 + 1);
    constexpr std::size_t kSeed = 16;
    if (n < 4 * kSeed) {
        std::fill_n(p, n, word);
        return;
    }
    std::fill_n(p, kSeed, word);
    for (std::size_t done = kSeed; done < n;) {
        const std::size_t chunk = std::min(done, n - done);
        std::memcpy(p + done, p, chunk * 4);
        done += chunk;
    }
}

// ---- the routines ----

// Crossings kept per scan row by qqvfill; one more sets the overflow flag.
constexpr int kFillCrossings = 99;

// The wide path of qqvpline: n >= 2 integer points with penWidth >= 4, drawn
// with the driver's lineCap and lineJoin in the current colour.
void qqvwide(DriverState& ds, const int* xs, const int* ys, int n);

// Fills the polygon of n vertices (closed implicitly) by the even-odd rule in
// the current colour, always clipped to the clip rectangle. overflow becomes
// 1 when a row met more than kFillCrossings edges (the first ones are used).
void qqvfill(DriverState& ds, const double* xs, const double* ys, int n, int& overflow);

// Fills the disc of radius r around pixel (cx, cy); half != 0 only the upper
// half (rows cy - r .. cy).
void qqvdisc(DriverState& ds, int cx, int cy, int r, int half);

// Intersection of the line through (x1, y1), (x2, y2) with the line through
// (x3, y3), (x4, y4): 1 and (ix, iy), or 0 when they count as parallel.
int qqlnisec(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
             double y4, double& ix, double& iy);

}  // namespace plotlib
