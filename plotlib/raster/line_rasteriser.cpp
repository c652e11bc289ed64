#include "plotlib/raster/line_rasteriser.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "plotlib/raster/raster_page.h"
#include "plotlib/raster/wide_lines.h"

namespace plotlib {

namespace {

using Wide = __int128;

uint32_t rgbaPattern(const DriverState& ds) {
    const uint8_t pixel[4] = {ds.currentRed, ds.currentGreen, ds.currentBlue, ds.alphaValue};
    uint32_t pattern;
    std::memcpy(&pattern, pixel, 4);
    return pattern;
}

// Current colour into x1..x2 of row y; all inside the page.
void fillRowRange(DriverState& ds, int y, int x1, int x2) {
    uint8_t* row = pageRow(ds, y);
    if (!ds.alphaRgba) {
        std::memset(row + x1, ds.pageIndex, static_cast<size_t>(x2 - x1 + 1));
        return;
    }
    const uint32_t pattern = rgbaPattern(ds);
    uint8_t* p = row + 4 * static_cast<std::ptrdiff_t>(x1);
    for (int x = x1; x <= x2; ++x, p += 4) std::memcpy(p, &pattern, 4);
}

// Current colour into rows y1..y2 of column x; all inside the page.
void fillColumnRange(DriverState& ds, int x, int y1, int y2) {
    const std::ptrdiff_t stride = ds.alphaRowBytes;
    if (!ds.alphaRgba) {
        uint8_t* p = pageRow(ds, y1) + x;
        for (int y = y1; y <= y2; ++y, p += stride) *p = ds.pageIndex;
        return;
    }
    const uint32_t pattern = rgbaPattern(ds);
    uint8_t* p = pageRow(ds, y1) + 4 * static_cast<std::ptrdiff_t>(x);
    for (int y = y1; y <= y2; ++y, p += stride) std::memcpy(p, &pattern, 4);
}

bool insideClipAndPage(const DriverState& ds, int64_t x, int64_t y) {
    return x >= ds.clipX1 && x <= ds.clipX2 && y >= ds.clipY1 && y <= ds.clipY2 && x >= 0 && y >= 0 &&
           x < ds.pixelWidth && y < ds.pixelHeight;
}

// The further rows (or columns) of a span of `width` pixels around line p
// on an axis of `size` pixels: the i-th (i = 2..width) lies at p + (i / 2)
// for even i and p - (i / 2) for odd i. Only those inside 0..size-1 are
// visited, so a huge width or a line far off the page cannot spin.
template <typename Visit>
void forEachFurtherLine(int64_t p, int size, int width, Visit visit) {
    const int64_t plusLast = std::min<int64_t>(size - 1 - p, width / 2);
    for (int64_t k = std::max<int64_t>(1, -p); k <= plusLast; ++k) visit(p + k);
    const int64_t minusLast = std::min<int64_t>(p, (static_cast<int64_t>(width) - 1) / 2);
    for (int64_t k = std::max<int64_t>(1, p - size + 1); k <= minusLast; ++k) visit(p - k);
}

// The horizontal span of both page formats: ends ordered, clamped to the
// clip rectangle when clipping is on, then to the page (one test for the
// call; a span inside the page loses nothing).
void horizontalSpan(DriverState& ds, int x1, int y, int x2) {
    if (!pageOpen(ds)) return;
    if (x1 > x2) std::swap(x1, x2);
    if (ds.clipSaved) {
        if (y < ds.clipY1 || y > ds.clipY2) return;
        x1 = std::max(x1, ds.clipX1);
        x2 = std::min(x2, ds.clipX2);
    }
    x1 = std::max(x1, 0);
    x2 = std::min(x2, ds.pixelWidth - 1);
    if (x1 > x2) return;
    if (y >= 0 && y < ds.pixelHeight) fillRowRange(ds, y, x1, x2);
    if (ds.penWidth <= 1) return;
    forEachFurtherLine(y, ds.pixelHeight, ds.penWidth, [&](int64_t row) {
        if (row >= ds.clipY1 && row <= ds.clipY2) fillRowRange(ds, static_cast<int>(row), x1, x2);
    });
}

void verticalSpan(DriverState& ds, int x, int y1, int y2) {
    if (!pageOpen(ds)) return;
    if (y1 > y2) std::swap(y1, y2);
    if (ds.clipSaved) {
        if (x < ds.clipX1 || x > ds.clipX2) return;
        y1 = std::max(y1, ds.clipY1);
        y2 = std::min(y2, ds.clipY2);
    }
    y1 = std::max(y1, 0);
    y2 = std::min(y2, ds.pixelHeight - 1);
    if (y1 > y2) return;
    if (x >= 0 && x < ds.pixelWidth) fillColumnRange(ds, x, y1, y2);
    if (ds.penWidth <= 1) return;
    forEachFurtherLine(x, ds.pixelWidth, ds.penWidth, [&](int64_t column) {
        if (column >= ds.clipX1 && column <= ds.clipX2) fillColumnRange(ds, static_cast<int>(column), y1, y2);
    });
}

// Bresenham walk of the thin path with both ends inside the page: no test
// at all, integer steps, the minor step taken without a branch.
template <bool Rgba>
void thinInPage(DriverState& ds, int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    constexpr std::ptrdiff_t bpp = Rgba ? 4 : 1;
    const std::ptrdiff_t stride = ds.alphaRowBytes;
    const std::ptrdiff_t stepX = (x1 >= x0 ? 1 : -1) * bpp;
    const std::ptrdiff_t stepY = (y1 >= y0 ? 1 : -1) * stride;
    std::ptrdiff_t stepMajor, stepMinor;
    int major, minor;
    if (dy >= dx) {
        major = dy;
        minor = dx;
        stepMajor = stepY;
        stepMinor = stepX;
    } else {
        major = dx;
        minor = dy;
        stepMajor = stepX;
        stepMinor = stepY;
    }
    uint8_t* bits = ds.pixelBits;
    std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(y0) * stride + x0 * bpp;
    int error = -(major / 2);
    if constexpr (Rgba) {
        const uint32_t pattern = rgbaPattern(ds);
        for (int i = 0; i <= major; ++i) {
            std::memcpy(bits + offset, &pattern, 4);
            error += minor;
            const std::ptrdiff_t take = -static_cast<std::ptrdiff_t>(error >= 1);
            offset += stepMajor + (stepMinor & take);
            error -= major & static_cast<int>(take);
        }
    } else {
        const uint8_t index = ds.pageIndex;
        for (int i = 0; i <= major; ++i) {
            bits[offset] = index;
            error += minor;
            const std::ptrdiff_t take = -static_cast<std::ptrdiff_t>(error >= 1);
            offset += stepMajor + (stepMinor & take);
            error -= major & static_cast<int>(take);
        }
    }
}

// One Bresenham walk from (a, b) (major, minor) over `major` steps of
// sMajor, taking a minor step of sMinor whenever the error (starting at
// -(major / 2)) reaches 1. Only the steps whose major coordinate lies in
// lo..hi are visited: the state at the first of them is computed directly
// (after k steps the minor coordinate has moved ceil((e0 + k*minor) / major)
// times), so a segment far outside the page costs nothing and the pixels
// are those of the full walk. plot(major, minor) gets every visited pixel.
template <typename Plot>
void walkSegment(int64_t a, int64_t b, int64_t majorLen, int64_t minorLen, int sMajor, int sMinor,
                 int64_t lo, int64_t hi, Plot plot) {
    int64_t kFirst, kLast;
    if (sMajor > 0) {
        kFirst = lo - a;
        kLast = hi - a;
    } else {
        kFirst = a - hi;
        kLast = a - lo;
    }
    kFirst = std::max<int64_t>(kFirst, 0);
    kLast = std::min<int64_t>(kLast, majorLen);
    if (kFirst > kLast) return;
    const int64_t e0 = -(majorLen / 2);
    int64_t minorSteps = 0;
    int64_t error = e0;
    if (majorLen > 0 && kFirst > 0) {
        const Wide n = static_cast<Wide>(e0) + static_cast<Wide>(kFirst) * minorLen;
        const Wide m = n >= 0 ? (n + majorLen - 1) / majorLen : -((-n) / majorLen);
        minorSteps = static_cast<int64_t>(m);
        error = static_cast<int64_t>(n - m * majorLen);
    }
    int64_t major = a + kFirst * sMajor;
    int64_t minor = b + minorSteps * sMinor;
    for (int64_t k = kFirst; k <= kLast; ++k) {
        plot(major, minor);
        error += minorLen;
        major += sMajor;
        if (error >= 1) {
            error -= majorLen;
            minor += sMinor;
        }
    }
}

// Thin segment without clipping, from point (x0, y0) to (x1, y1).
void thinSegment(DriverState& ds, int x0, int y0, int x1, int y1) {
    if (y0 == y1) {
        horizontalSpan(ds, x0, y0, x1);
        return;
    }
    if (x0 == x1) {
        verticalSpan(ds, x0, y0, y1);
        return;
    }
    if (insidePage(ds, x0, y0) && insidePage(ds, x1, y1)) {
        if (ds.alphaRgba) {
            thinInPage<true>(ds, x0, y0, x1, y1);
        } else {
            thinInPage<false>(ds, x0, y0, x1, y1);
        }
        return;
    }
    // A segment leaving the page: the same walk, cut to the page.
    const int64_t dx = std::abs(static_cast<int64_t>(x1) - x0);
    const int64_t dy = std::abs(static_cast<int64_t>(y1) - y0);
    const int sx = x1 >= x0 ? 1 : -1;
    const int sy = y1 >= y0 ? 1 : -1;
    if (dy >= dx) {
        walkSegment(y0, x0, dy, dx, sy, sx, 0, ds.pixelHeight - 1, [&](int64_t y, int64_t x) {
            if (x >= 0 && x < ds.pixelWidth) putCurrentPixel(ds, static_cast<int>(x), static_cast<int>(y));
        });
    } else {
        walkSegment(x0, y0, dx, dy, sx, sy, 0, ds.pixelWidth - 1, [&](int64_t x, int64_t y) {
            if (y >= 0 && y < ds.pixelHeight) putCurrentPixel(ds, static_cast<int>(x), static_cast<int>(y));
        });
    }
}

// Segment of the clipped path: Bresenham over the increasing major axis,
// each position inside the clip range drawing its centre pixel and
// penWidth - 1 pixels displaced along the minor axis by +1, -1, +2, ...
void clippedSegment(DriverState& ds, int x0, int y0, int x1, int y1) {
    if (y0 == y1) {
        horizontalSpan(ds, x0, y0, x1);
        return;
    }
    if (x0 == x1) {
        verticalSpan(ds, x0, y0, y1);
        return;
    }
    const int64_t dx = std::abs(static_cast<int64_t>(x1) - x0);
    const int64_t dy = std::abs(static_cast<int64_t>(y1) - y0);
    const bool xMajor = dx > dy;
    int64_t a0, b0, a1, b1;  // major, minor of both ends
    if (xMajor) {
        a0 = x0; b0 = y0; a1 = x1; b1 = y1;
    } else {
        a0 = y0; b0 = x0; a1 = y1; b1 = x1;
    }
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const int sMinor = b1 >= b0 ? 1 : -1;
    const int64_t majorLen = a1 - a0;
    const int64_t minorLen = b1 > b0 ? b1 - b0 : b0 - b1;
    // Positions whose major coordinate lies outside the clip range draw
    // nothing; the page limits them further.
    const int64_t lo = std::max<int64_t>(xMajor ? ds.clipX1 : ds.clipY1, 0);
    const int64_t hi = std::min<int64_t>(xMajor ? ds.clipX2 : ds.clipY2,
                                         (xMajor ? ds.pixelWidth : ds.pixelHeight) - 1);
    const int width = ds.penWidth;
    auto put = [&](int64_t major, int64_t minor) {
        const int64_t x = xMajor ? major : minor;
        const int64_t y = xMajor ? minor : major;
        if (insideClipAndPage(ds, x, y)) putCurrentPixel(ds, static_cast<int>(x), static_cast<int>(y));
    };
    walkSegment(a0, b0, majorLen, minorLen, 1, sMinor, lo, hi, [&](int64_t major, int64_t minor) {
        put(major, minor);
        int sign = 1;
        for (int j = 1; j < width; ++j) {
            put(major, minor + static_cast<int64_t>((j + 1) / 2) * sign);
            sign = -sign;
        }
    });
}

// Blends the current colour with weight w into pixel (x, y) when it lies
// inside the clip rectangle and the page; the alpha byte becomes alphaValue.
void blendPixel(DriverState& ds, int64_t x, int64_t y, double w) {
    if (!insideClipAndPage(ds, x, y)) return;
    uint8_t* p = pageRow(ds, static_cast<int>(y)) + 4 * x;
    const uint8_t colour[3] = {ds.currentRed, ds.currentGreen, ds.currentBlue};
    for (int c = 0; c < 3; ++c) {
        const double old = p[c];
        p[c] = static_cast<uint8_t>(static_cast<int>((colour[c] - old) * w + old + 0.5));
    }
    p[3] = ds.alphaValue;
}

// Anti-aliased segment (RGBA page, width 1).
void smoothSegment(DriverState& ds, int x0, int y0, int x1, int y1) {
    if (y0 == y1) {
        qqvhspr(ds, x0, y0, x1);
        return;
    }
    if (x0 == x1) {
        qqvvspr(ds, x0, y0, y1);
        return;
    }
    const int64_t dx = static_cast<int64_t>(x1) - x0;
    const int64_t dy = static_cast<int64_t>(y1) - y0;
    if (std::abs(dx) == std::abs(dy)) {
        qqvdiag(ds, x0, y0, x1, y1);
        return;
    }
    if (insideClipAndPage(ds, x1, y1)) putCurrentPixel(ds, x1, y1);
    if (insideClipAndPage(ds, x0, y0)) putCurrentPixel(ds, x0, y0);
    const bool xMajor = std::abs(dx) > std::abs(dy);
    int64_t a0, b0, a1, b1;
    if (xMajor) {
        a0 = x0; b0 = y0; a1 = x1; b1 = y1;
    } else {
        a0 = y0; b0 = x0; a1 = y1; b1 = x1;
    }
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const double slope = static_cast<double>(b1 - b0) / static_cast<double>(a1 - a0);
    auto blendAt = [&](int64_t major, double m) {
        const int64_t i = static_cast<int64_t>(m);
        const double f = m - static_cast<double>(i);
        if (xMajor) {
            blendPixel(ds, major, i + 1, f);
            blendPixel(ds, major, i, 1.0 - f);
        } else {
            blendPixel(ds, i + 1, major, f);
            blendPixel(ds, i, major, 1.0 - f);
        }
    };
    if (insidePage(ds, x0, y0) && insidePage(ds, x1, y1)) {
        double m = static_cast<double>(b0);
        for (int64_t j = a0 + 1; j < a1; ++j) {
            m += slope;
            blendAt(j, m);
        }
        return;
    }
    // Leaving the page: only the positions that can reach the page.
    const int64_t lo = std::max<int64_t>(a0 + 1, 0);
    const int64_t hi = std::min<int64_t>(a1 - 1, (xMajor ? ds.pixelWidth : ds.pixelHeight) - 1);
    for (int64_t j = lo; j <= hi; ++j) blendAt(j, static_cast<double>(b0) + static_cast<double>(j - a0) * slope);
}

// A one-point polyline: a square or disc of the pen width with a cap, else
// one pixel.
void pointPath(DriverState& ds, int x, int y) {
    const int w = ds.penWidth;
    if (w != 1 && ds.lineCap != 0) {
        if (ds.lineCap == 2) {
            const int64_t left = static_cast<int64_t>(x) - w / 2;
            const int64_t top = static_cast<int64_t>(y) - w / 2;
            const int64_t x1 = std::max<int64_t>({left, ds.clipX1, 0});
            const int64_t y1 = std::max<int64_t>({top, ds.clipY1, 0});
            const int64_t x2 = std::min<int64_t>({left + w - 1, ds.clipX2, ds.pixelWidth - 1});
            const int64_t y2 = std::min<int64_t>({top + w - 1, ds.clipY2, ds.pixelHeight - 1});
            if (x1 > x2) return;
            for (int64_t row = y1; row <= y2; ++row)
                fillRowRange(ds, static_cast<int>(row), static_cast<int>(x1), static_cast<int>(x2));
        } else {
            qqvdisc(ds, x, y, w / 2, 0);
        }
        return;
    }
    if (insideClipAndPage(ds, x, y)) putCurrentPixel(ds, x, y);
}

}  // namespace

void qqvhspi(DriverState& ds, int x1, int y, int x2) { horizontalSpan(ds, x1, y, x2); }
void qqvhspr(DriverState& ds, int x1, int y, int x2) { horizontalSpan(ds, x1, y, x2); }
void qqvvspi(DriverState& ds, int x, int y1, int y2) { verticalSpan(ds, x, y1, y2); }
void qqvvspr(DriverState& ds, int x, int y1, int y2) { verticalSpan(ds, x, y1, y2); }

void qqvdiag(DriverState& ds, int x1, int y1, int x2, int y2) {
    if (!pageOpen(ds)) return;
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int step = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
    const int64_t lo = std::max<int64_t>({x1, ds.clipX1, 0});
    const int64_t hi = std::min<int64_t>({x2, ds.clipX2, ds.pixelWidth - 1});
    for (int64_t x = lo; x <= hi; ++x) {
        const int64_t y = y1 + (x - x1) * step;
        if (insideClipAndPage(ds, x, y)) putCurrentPixel(ds, static_cast<int>(x), static_cast<int>(y));
    }
}

void qqvpline(DriverState& ds, const int* xs, const int* ys, int n) {
    if (n < 1 || !pageOpen(ds)) return;
    if (ds.penWidth > 3 && n > 1) {
        qqvwide(ds, xs, ys, n);
        return;
    }
    if (n == 1) {
        pointPath(ds, xs[0], ys[0]);
        return;
    }
    void (*segment)(DriverState&, int, int, int, int) = thinSegment;
    if (ds.alphaRgba && ds.smoothLines && ds.penWidth == 1) {
        segment = smoothSegment;
    } else if (ds.clipSaved || ds.penWidth > 1) {
        segment = clippedSegment;
    }
    for (int k = 1; k < n; ++k) segment(ds, xs[k - 1], ys[k - 1], xs[k], ys[k]);
}

void qqvflush(DriverState& ds) {
    const int count = ds.rasterCount;
    if (count > 1 || (count == 1 && !ds.rasterPending)) {
        qqvpline(ds, ds.rasterX, ds.rasterY, count);
        ds.rasterX[0] = ds.rasterX[count - 1];
        ds.rasterY[0] = ds.rasterY[count - 1];
        ds.rasterCount = 1;
        ds.rasterPending = true;
    }
}

void qqvline(LibraryState& state, int x, int y, int op) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr) return;
    DriverState& ds = *dsp;
    if (op == 2) {
        const int count = ds.rasterCount;
        if (count > 0 && (x != ds.rasterX[count - 1] || y != ds.rasterY[count - 1])) {
            ds.rasterX[count] = x;
            ds.rasterY[count] = y;
            ds.rasterCount = count + 1;
        }
        ds.rasterPending = false;
        if (ds.rasterCount < kRasterPoints) return;
    }
    const int count = ds.rasterCount;
    if (count > 1 || (count == 1 && !ds.rasterPending)) qqvpline(ds, ds.rasterX, ds.rasterY, count);
    ds.rasterX[0] = x;
    ds.rasterY[0] = y;
    ds.rasterCount = 1;
    ds.rasterPending = true;
}

}  // namespace plotlib
