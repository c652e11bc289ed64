/*
 * Draws into and reads from the raster page: rectangles, points, polygons, plot symbols, circle
 * outlines and flat triangles, single pixels and rows, and whole pages saved to or loaded from a
 * BitmapFile. Each public routine first flushes the buffered polyline through flushedDriver, so
 * earlier lines land on the page before its own pixels, then cuts its work to drawableBox or
 * pageBox and writes through pageRow. storedColour turns a ColourValue into the page's form once,
 * and putStored or the span helpers write it. Circles use a midpoint walk that jumps over
 * invisible steps for huge radii. Loading measures the file before any page byte changes.
 */
#include "plotlib/raster/raster_fills.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/drive_path.h"
#include "plotlib/raster/colour_helpers.h"
#include "plotlib/raster/bitmap_file.h"
#include "plotlib/raster/line_rasteriser.h"
#include "plotlib/raster/raster_page.h"
#include "plotlib/raster/wide_lines.h"
#include "plotlib/raster/edge_walk.h"

namespace plotlib {

namespace {

// The DriverState of a state after the flush that every page routine makes
// first; null when there is none.
DriverState* flushedDriver(LibraryState& state) {
    DriverState* ds = driverStateOf(state);
    // Flushing here, before the caller touches any pixel, keeps the drawing order: the pending
    // polyline is drawn under what the routine adds next.
    if (ds != nullptr) qqvflush(*ds);
    return ds;
}

// A colour as it is stored on the page: the index for indexed pages, red,
// green, blue (and alphaValue) for RGBA pages.
struct StoredColour {
    // index is only set when the page needs it: on an RGBA page an explicit colour leaves it 0.
    uint8_t index, red, green, blue;
};

StoredColour storedColour(const DriverState& ds, ColourValue colour) {
    StoredColour c{};
    // An explicit colour holds red in its low byte, then green, then blue: 0x01336699 gives red
    // 0x99, green 0x66, blue 0x33.
    if (isExplicitColour(colour)) {
        const uint32_t v = static_cast<uint32_t>(colour);
        c.red = static_cast<uint8_t>(v);
        c.green = static_cast<uint8_t>(v >> 8);
        c.blue = static_cast<uint8_t>(v >> 16);
        // Indexed pages cannot store RGB, so the nearest table entry chosen by qqwnear is kept
        // instead.
        if (!ds.alphaRgba) c.index = static_cast<uint8_t>(qqwnear(ds, c.red, c.green, c.blue));
    } else {
        // An index colour takes its RGB from the page's colour table, so the same StoredColour
        // serves both page kinds.
        c.index = static_cast<uint8_t>(colourIndexOf(colour));
        c.red = ds.red[c.index];
        c.green = ds.green[c.index];
        c.blue = ds.blue[c.index];
    }
    return c;
}

// Writes a stored colour into pixel (x, y). No test: inside the page.
inline void putStored(DriverState& ds, int x, int y, const StoredColour& c) {
    uint8_t* row = pageRow(ds, y);
    if (ds.alphaRgba) {
        // RGBA pages use four bytes per pixel; the ptrdiff_t cast keeps 4 * x from overflowing int
        // on wide pages.
        uint8_t* p = row + 4 * static_cast<std::ptrdiff_t>(x);
        p[0] = c.red;
        p[1] = c.green;
        p[2] = c.blue;
        p[3] = ds.alphaValue;
    } else {
        row[x] = c.index;
    }
}

// Pixel (x, y) of the circle and its penWidth - 1 neighbours +1, -1, +2, -2,
// ... along y (vertical) or x; the neighbours form the ranges +1..+ceil(m/2)
// and -1..-floor(m/2) for m = penWidth - 1, written where they are visible.
void circlePoint(DriverState& ds, const PixelBox& box, long long x, long long y, bool vertical) {
    // An invisible point can still have visible neighbours: with vertical set they share x, so
    // only an x outside the box rules them all out.
    if (x < box.x1 || x > box.x2 || y < box.y1 || y > box.y2) {
        // The point is not visible; its neighbours along one axis may be.
        if (vertical ? (x < box.x1 || x > box.x2) : (y < box.y1 || y > box.y2)) return;
    } else {
        putCurrentPixel(ds, static_cast<int>(x), static_cast<int>(y));
    }
    const long long more = static_cast<long long>(ds.penWidth) - 1;
    if (more <= 0) return;
    // With m = penWidth - 1 the pen adds up = ceil(m/2) pixels on one side and down = floor(m/2)
    // on the other; penWidth 4 gives m = 3, up = 2, down = 1, so y + 1, y + 2 and y - 1 join y.
    const long long up = (more + 1) / 2, down = more / 2;
    const long long centre = vertical ? y : x;
    const long long lo = vertical ? box.y1 : box.x1, hi = vertical ? box.y2 : box.x2;
    // Both loops clamp their ranges to lo..hi, so only visible neighbours are written, and long
    // long keeps centre + up from overflowing.
    for (long long k = std::max(centre + 1, lo); k <= std::min(centre + up, hi); ++k)
        vertical ? putCurrentPixel(ds, static_cast<int>(x), static_cast<int>(k))
                 : putCurrentPixel(ds, static_cast<int>(k), static_cast<int>(y));
    for (long long k = std::max(centre - down, lo); k <= std::min(centre - 1, hi); ++k)
        vertical ? putCurrentPixel(ds, static_cast<int>(x), static_cast<int>(k))
                 : putCurrentPixel(ds, static_cast<int>(k), static_cast<int>(y));
}

// The eight (or, for the upper half, four) points of one midpoint step.
void circleStep(DriverState& ds, const PixelBox& box, long long cx, long long cy, long long a,
                long long b, int half) {
    // Points at distance b from the centre along y lie where the curve runs flat, so their pen
    // pixels stack along y; those at distance b along x stack along x.
    circlePoint(ds, box, cx + a, cy - b, true);
    circlePoint(ds, box, cx - a, cy - b, true);
    circlePoint(ds, box, cx + b, cy - a, false);
    circlePoint(ds, box, cx - b, cy - a, false);
    // The four points above use cy - b and cy - a; half != 0 keeps only those.
    if (half != 0) return;
    circlePoint(ds, box, cx + a, cy + b, true);
    circlePoint(ds, box, cx - a, cy + b, true);
    circlePoint(ds, box, cx + b, cy + a, false);
    circlePoint(ds, box, cx - b, cy + a, false);
}

// b of the midpoint walk at step a: the largest b with a^2 + b^2 - b < r^2
// (the walk keeps d = (a + 1)^2 + b^2 - b - r^2 and lowers b when d >= 0).
long long circleB(long long r, long long a) {
    // Example r = 5, a = 3: target = 16, the root estimate gives int(0.5 + 4.03) = 4, 4*4 - 4 = 12
    // < 16 and 5*5 - 5 = 20 >= 16, so b = 4, which is the b the step-by-step walk reaches at a =
    // 3.
    const long long target = r * r - a * a;
    if (target <= 0) return 0;  // a step beyond the radius: no b (and no root to take)
    // The root only estimates b; the two loops below correct it by whole steps so rounding of the
    // double cannot change the result.
    long long b = static_cast<long long>(0.5 + std::sqrt(static_cast<double>(target) + 0.25));
    while (b > 0 && b * b - b >= target) --b;
    while ((b + 1) * (b + 1) - (b + 1) < target) ++b;
    return b;
}

// Radii up to this are walked step by step; larger circles jump over the
// steps whose points all lie outside the visible box.
constexpr long long kCircleWalkLimit = 1 << 16;
}  // namespace

// ---- rectangles, points, polygons ----

void qqvrect(LibraryState& state, int x1, int y1, int x2, int y2, ColourValue colour) {
    DriverState* dsp = flushedDriver(state);
    if (dsp == nullptr) return;
    DriverState& ds = *dsp;
    // Without clipping the callers keep the rectangle inside the page; it is
    // cut to the page all the same, so nothing outside is ever written.
    const PixelBox box = ds.clipSaved ? drawableBox(ds) : pageBox(ds);
    // Each edge is clamped on its own; a rectangle wholly outside ends with x2 < x1 or y2 < y1 and
    // returns below.
    if (x1 < box.x1) x1 = box.x1;
    if (y1 < box.y1) y1 = box.y1;
    if (x2 > box.x2) x2 = box.x2;
    if (y2 > box.y2) y2 = box.y2;
    if (x2 < x1 || y2 < y1) return;
    const StoredColour c = storedColour(ds, colour);
    // Indexed pages hold one byte per pixel, so each row of the rectangle is a single memset.
    if (!ds.alphaRgba) {
        for (int y = y1; y <= y2; ++y)
            std::memset(pageRow(ds, y) + x1, c.index, static_cast<std::size_t>(x2 - x1 + 1));
        return;
    }
    // One RGBA pixel is built once and copied four bytes at a time along each row.
    const uint8_t px[4] = {c.red, c.green, c.blue, ds.alphaValue};
    for (int y = y1; y <= y2; ++y) {
        uint8_t* p = pageRow(ds, y) + 4 * static_cast<std::ptrdiff_t>(x1);
        for (int x = x1; x <= x2; ++x, p += 4) std::memcpy(p, px, 4);
    }
}

void qqvpnt(LibraryState& state, int x, int y, ColourValue colour) {
    DriverState* dsp = flushedDriver(state);
    if (dsp == nullptr) return;
    // Unlike qqvrect, the point is always tested against drawableBox, whatever clipSaved holds.
    const PixelBox box = drawableBox(*dsp);
    if (x < box.x1 || x > box.x2 || y < box.y1 || y > box.y2) return;
    putStored(*dsp, x, y, storedColour(*dsp, colour));
}

void qqvpoly(LibraryState& state, const double* xs, const double* ys, int n, int& overflow) {
    // overflow is cleared first so a caller sees 0 also when there is no driver state.
    overflow = 0;
    DriverState* dsp = flushedDriver(state);
    if (dsp == nullptr) return;
    qqvfill(*dsp, xs, ys, n, overflow);
}

// ---- symbols and circles ----

void qqvcirc(DriverState& ds, int cx, int cy, int r, int half) {
    const PixelBox box = drawableBox(ds);
    // A negative radius draws nothing.
    if (box.empty() || r < 0) return;
    const long long CX = cx, CY = cy, R = r;
    // Every point lies within the penWidth of the circle's square; a circle
    // whose square misses the box draws nothing.
    const long long reach = R + std::max(0, ds.penWidth);
    if (CX + reach < box.x1 || CX - reach > box.x2 || CY + reach < box.y1 || CY - reach > box.y2)
        return;

    // d starts as 1 - R, the walk's value (a + 1)^2 + b^2 - b - R^2 for a = 0, b = R.
    long long a = 0, b = R, d = 1 - R;
    if (R <= kCircleWalkLimit) {
        for (;;) {
            circleStep(ds, box, CX, CY, a, b, half);
            // Each step draws all eight symmetric points, so the walk stops at the octant boundary
            // a >= b.
            if (a >= b) break;
            if (d < 0) {
                d += 2 * a + 3;
            } else {
                d += 2 * a + 5 - 2 * b;
                --b;
            }
            ++a;
        }
        return;
    }

    // A huge circle: a step can show a point only when cx +- a lies in the
    // box's columns or cy +- a in its rows (the other coordinate of that
    // point is +-b, its pen pixels run along the other axis). The walk jumps
    // to each such range of a, with b and d taken from their closed form.
    struct Range {
        long long from, to;
    };
    // The four ranges of a where cx + a or cx - a falls in the box's columns, or cy + a or cy - a
    // in its rows; a step outside all of them shows nothing.
    Range ranges[4] = {{box.x1 - CX, box.x2 - CX}, {CX - box.x2, CX - box.x1},
                       {box.y1 - CY, box.y2 - CY}, {CY - box.y2, CY - box.y1}};
    // Sorting by start lets the walk move only forward in a; next then skips steps an overlapping
    // range already drew.
    std::sort(ranges, ranges + 4, [](const Range& p, const Range& q) { return p.from < q.from; });
    long long next = 0;
    for (const Range& range : ranges) {
        long long from = std::max(range.from, next);
        const long long to = range.to;
        // A range that starts left of a = 0 begins at 0, the first step of the walk.
        if (from < 0) from = 0;
        if (from > to) continue;
        a = from;
        b = circleB(R, a);
        if (a > b) break;  // beyond the octant: the walk has ended
        // d is rebuilt from its closed form so the jumped-to walk continues exactly as the full
        // walk would: for R = 5, a = 3, b = 4 it gives 16 + 16 - 4 - 25 = 3.
        d = (a + 1) * (a + 1) + b * b - b - R * R;
        for (; a <= to; ++a) {
            circleStep(ds, box, CX, CY, a, b, half);
            // Reaching the octant boundary ends the whole circle, not just this range.
            if (a >= b) return;
            if (d < 0) {
                d += 2 * a + 3;
            } else {
                d += 2 * a + 5 - 2 * b;
                --b;
            }
        }
        next = to + 1;
    }
}

void qqvsymb(LibraryState& state, int symbol, int x, int y, int size) {
    DriverState* dsp = flushedDriver(state);
    // Symbols outside 0..23 return before clipping is changed.
    if (dsp == nullptr || symbol < 0 || symbol > 23) return;
    DriverState& ds = *dsp;
    const bool savedClip = ds.clipSaved;
    // Symbols are always clipped to the clip rectangle; the caller's setting is put back at the
    // end.
    ds.clipSaved = true;

    const int X = clampPixel(x), Y = clampPixel(y);
    // h is the half-size and q the octagon's corner cut: size 10 gives h = 5, q = 2.
    const int h = clampPixel(size / 2), q = h / 2;

    auto stroke = [&](std::initializer_list<int> coords, bool fill) {
        // Nine points hold the closed octagon, the longest vertex list; qqvfill gets the same
        // points as doubles.
        int xs[9], ys[9];
        double fx[9], fy[9];
        int n = 0;
        for (auto it = coords.begin(); it != coords.end(); it += 2, ++n) {
            xs[n] = it[0];
            ys[n] = it[1];
            fx[n] = it[0];
            fy[n] = it[1];
        }
        // The outline is drawn in every case; filled symbols are then filled over it.
        qqvpline(ds, xs, ys, n);
        if (fill) {
            int overflow = 0;
            qqvfill(ds, fx, fy, n, overflow);
        }
    };
    auto plus = [&] {
        stroke({X - h, Y, X + h, Y}, false);
        stroke({X, Y - h, X, Y + h}, false);
    };
    auto cross = [&] {
        stroke({X - h, Y - h, X + h, Y + h}, false);
        stroke({X - h, Y + h, X + h, Y - h}, false);
    };
    auto square = [&](bool fill) {
        stroke({X - h, Y - h, X + h, Y - h, X + h, Y + h, X - h, Y + h, X - h, Y - h}, fill);
    };
    auto octagon = [&](bool fill) {
        stroke({X - q, Y - h, X + q, Y - h, X + h, Y - q, X + h, Y + q, X + q, Y + h, X - q, Y + h,
                X - h, Y + q, X - h, Y - q, X - q, Y - h},
               fill);
    };
    auto triangleUp = [&](bool fill) { stroke({X, Y - h, X + h, Y + h, X - h, Y + h, X, Y - h}, fill); };
    auto triangleDown = [&](bool fill) { stroke({X, Y + h, X - h, Y - h, X + h, Y - h, X, Y + h}, fill); };
    auto diamond = [&](bool fill) { stroke({X, Y - h, X + h, Y, X, Y + h, X - h, Y, X, Y - h}, fill); };

    switch (symbol) {
        case 0: square(false); break;
        case 1: octagon(false); break;
        case 2: triangleUp(false); break;
        case 3: plus(); break;
        case 4: cross(); break;
        case 5: diamond(false); break;
        case 6: triangleDown(false); break;
        case 7: cross(); square(false); break;
        case 8: plus(); cross(); break;
        case 9: plus(); diamond(false); break;
        case 10: plus(); octagon(false); break;
        case 11: triangleUp(false); triangleDown(false); break;
        case 12: plus(); square(false); break;
        case 13: cross(); octagon(false); break;
        case 14: square(false); triangleUp(false); break;
        case 15: qqvcirc(ds, X, Y, h, 0); break;
        case 16: square(true); break;
        case 17: octagon(true); break;
        case 18: triangleUp(true); break;
        case 19: diamond(true); break;
        case 20: triangleDown(true); break;
        case 21: qqvdisc(ds, X, Y, h, 0); break;
        // The upper half circle is closed by its horizontal diameter, drawn with the span routine
        // of the page kind.
        case 22:
            qqvcirc(ds, X, Y, h, 1);
            if (ds.alphaRgba)
                qqvhspr(ds, X - h, Y, X + h);
            else
                qqvhspi(ds, X - h, Y, X + h);
            break;
        case 23: qqvdisc(ds, X, Y, h, 1); break;
        default: break;
    }
    ds.clipSaved = savedClip;
}

// ---- triangles ----

void qqvtri(LibraryState& state, const int* xs, const int* ys, ColourValue colour) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr || xs == nullptr || ys == nullptr) return;
    // qqvclr makes the colour current, so fillCurrentSpan below paints in it.
    qqvclr(state, colour);  // flushes first
    DriverState& ds = *dsp;
    const PixelBox box = drawableBox(ds);
    if (box.empty()) return;

    int t, m, b;
    // The walk treats ys[t] as the first row and ys[b] as the last, with ys[m] where the short
    // side turns.
    qqsort3i(ys, t, m, b);
    const long long yT = ys[t], yM = ys[m], yB = ys[b];

    // All three vertices share one row: the triangle is a single span from the leftmost to the
    // rightmost x.
    if (yT == yB) {
        if (yT < box.y1 || yT > box.y2) return;
        int l, c, r;
        qqsort3i(xs, l, c, r);
        long long x1 = xs[l], x2 = xs[r];
        if (x2 < box.x1 || x1 > box.x2) return;
        x1 = std::max<long long>(x1, box.x1);
        x2 = std::min<long long>(x2, box.x2);
        fillCurrentSpan(ds, static_cast<int>(x1), static_cast<int>(x2), static_cast<int>(yT));
        return;
    }

    const double xT = xs[t], xM = xs[m], xB = xs[b];
    EdgeWalk<1> longEdge{}, shortEdge{};
    // The long edge runs from T to B over every row; the short side is T to M, then M to B.
    longEdge.start(&xT, &xB, yB - yT);
    if (yT == yM)
        shortEdge.start(&xM, &xB, yB - yM);
    else
        shortEdge.start(&xT, &xM, yM - yT);

    const long long first = std::max<long long>(yT, box.y1);
    const long long last = std::min<long long>(yB, box.y2);
    if (first > last) return;
    const long long walkLimit = static_cast<long long>(ds.pixelHeight) + 2;
    // Rows cut off above the box are skipped by stepping both edges forward, at most walkLimit
    // steps.
    if (first > yT) {
        longEdge.steps(first - yT, walkLimit);
        // When the first visible row lies below M, the short edge is already on its M to B part
        // and is started there.
        if (yT != yM && first > yM) {
            shortEdge.start(&xM, &xB, yB - yM);
            shortEdge.steps(first - yM, walkLimit);
        } else {
            shortEdge.steps(first - yT, walkLimit);
        }
    }
    for (long long row = first;; ++row) {
        int a = pixelOf(longEdge.v[0]), c = pixelOf(shortEdge.v[0]);
        // Either edge can lie left, so the span is ordered before it is clipped.
        if (a > c) std::swap(a, c);
        if (c >= box.x1 && a <= box.x2)
            fillCurrentSpan(ds, std::max(a, box.x1), std::min(c, box.x2), static_cast<int>(row));
        if (row == last) break;
        longEdge.step();
        if (yT != yM && row == yM) {
            shortEdge.start(&xM, &xB, yB - yM);  // M->B, from one step below M
        }
        shortEdge.step();
    }
}

// ---- pixel and row access ----

void qqvwpix(LibraryState& state, int x, int y, ColourValue colour) {
    DriverState* dsp = flushedDriver(state);
    if (dsp == nullptr || !pageOpen(*dsp) || !insidePage(*dsp, x, y)) return;
    DriverState& ds = *dsp;
    const StoredColour c = storedColour(ds, colour);
    // A transparentColour of -1 means none; otherwise pixels in that colour are not written.
    if (ds.transparentColour != -1) {
        // Explicit colours are matched by their RGB bytes, index colours by their index.
        if (isExplicitColour(colour)) {
            if (c.red == ds.transparentRed && c.green == ds.transparentGreen && c.blue == ds.transparentBlue)
                return;
        } else if (colourIndexOf(colour) == ds.transparentColour) {
            return;
        }
    }
    putStored(ds, x, y, c);
}

void qqvrow(DriverState& ds, const uint8_t* data, int x, int y, int count, int rgb) {
    // The callers keep the row inside the page; what lies outside is dropped.
    if (data == nullptr || count <= 0 || !pageOpen(ds) || y < 0 || y >= ds.pixelHeight) return;
    // kFirst skips data left of column 0 and kEnd stops at the page's right edge: x = -3, count
    // 10, width 5 gives k = 3..7, columns 0..4.
    const long long kFirst = std::max(0LL, -static_cast<long long>(x));
    const long long kEnd = std::min<long long>(count, static_cast<long long>(ds.pixelWidth) - x);
    const bool transparent = ds.transparentColour != -1;
    uint8_t* row = pageRow(ds, y);
    for (long long k = kFirst; k < kEnd; ++k) {
        const long long px = x + k;
        StoredColour c{};
        if (rgb != 0) {
            // RGB data holds three bytes per pixel, so k-th pixel starts at 3 * k.
            const uint8_t* p = data + 3 * k;
            if (transparent && p[0] == ds.transparentRed && p[1] == ds.transparentGreen &&
                p[2] == ds.transparentBlue)
                continue;
            c.red = p[0];
            c.green = p[1];
            c.blue = p[2];
            if (!ds.alphaRgba) c.index = static_cast<uint8_t>(qqwnear(ds, c.red, c.green, c.blue));
        } else {
            const uint8_t v = data[k];
            // Index data is compared with the transparent index before the table lookup.
            if (transparent && v == ds.transparentColour) continue;
            c.index = v;
            c.red = ds.red[v];
            c.green = ds.green[v];
            c.blue = ds.blue[v];
        }
        if (ds.alphaRgba) {
            uint8_t* p = row + 4 * px;
            p[0] = c.red;
            p[1] = c.green;
            p[2] = c.blue;
            p[3] = ds.alphaValue;
        } else {
            row[px] = c.index;
        }
    }
}

void qqvwrow(LibraryState& state, const uint8_t* data, int x, int y, int count, int rgb) {
    DriverState* dsp = flushedDriver(state);
    if (dsp == nullptr) return;
    qqvrow(*dsp, data, x, y, count, rgb);
}

void qqvrpix(LibraryState& state, int x, int y, ColourValue& colour, int rgb) {
    // colour is set first so every early return reports 0.
    colour = 0;
    DriverState* dsp = flushedDriver(state);
    if (dsp == nullptr || !pageOpen(*dsp) || !insidePage(*dsp, x, y)) return;
    DriverState& ds = *dsp;
    const uint8_t* row = pageRow(ds, y);
    int r, g, b, index;
    if (ds.alphaRgba) {
        const uint8_t* p = row + 4 * static_cast<std::ptrdiff_t>(x);
        r = p[0];
        g = p[1];
        b = p[2];
        // An index asked from an RGBA page is the nearest table entry of the stored RGB.
        index = rgb != 0 ? 0 : qqwnear(ds, r, g, b);
    } else {
        index = row[x];
        r = ds.red[index];
        g = ds.green[index];
        b = ds.blue[index];
    }
    // An explicit result carries 0x01 in its top byte and blue, green, red in the lower three, the
    // same layout storedColour reads.
    colour = rgb != 0 ? static_cast<ColourValue>(0x01000000u | (static_cast<uint32_t>(b) << 16) |
                                                 (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(r))
                      : index;
}

void qqvrrow(LibraryState& state, uint8_t* data, int x, int y, int count, int rows, int rgb) {
    DriverState* dsp = flushedDriver(state);
    if (dsp == nullptr || data == nullptr || count <= 0 || rows == 0) return;
    DriverState& ds = *dsp;
    // Negative rows read upwards from y; the count of rows is its absolute value.
    const long long n = rows < 0 ? -static_cast<long long>(rows) : rows;
    const int out = rgb != 0 ? 3 : 1;
    // data must hold abs(rows) * count * out bytes; each output row starts rowBytes after the
    // last.
    const long long rowBytes = static_cast<long long>(count) * out;
    // Pixels of the asked rectangle that lie outside the page read as zero
    // bytes; the callers keep it inside, so this only guards the memory.
    const long long kFirst = std::max(0LL, -static_cast<long long>(x));
    const long long kEnd =
        pageOpen(ds) ? std::min<long long>(count, static_cast<long long>(ds.pixelWidth) - x) : 0;
    for (long long j = 0; j < n; ++j) {
        uint8_t* dst = data + j * rowBytes;
        const long long yy = rows > 0 ? y + j : y - j;
        // Rows wholly outside the page, or a column range that misses it, come back as zeros.
        if (!pageOpen(ds) || yy < 0 || yy >= ds.pixelHeight || kFirst >= kEnd) {
            std::memset(dst, 0, static_cast<std::size_t>(rowBytes));
            continue;
        }
        // Only the columns left of 0 and right of the page are zeroed; the rest is copied from the
        // page below.
        if (kFirst > 0) std::memset(dst, 0, static_cast<std::size_t>(kFirst * out));
        if (kEnd < count)
            std::memset(dst + kEnd * out, 0, static_cast<std::size_t>((count - kEnd) * out));
        const uint8_t* row = pageRow(ds, static_cast<int>(yy));
        // Indexed page, indices asked: the page bytes are the answer, so the row is copied as it
        // stands.
        if (!ds.alphaRgba && rgb == 0) {
            // Indices of an indexed page are the page's own bytes.
            std::memcpy(dst + kFirst, row + x + kFirst, static_cast<std::size_t>(kEnd - kFirst));
            continue;
        }
        for (long long k = kFirst; k < kEnd; ++k) {
            const long long px = x + k;
            if (ds.alphaRgba) {
                const uint8_t* p = row + 4 * px;
                if (rgb != 0) {
                    dst[3 * k] = p[0];
                    dst[3 * k + 1] = p[1];
                    dst[3 * k + 2] = p[2];
                } else {
                    dst[k] = static_cast<uint8_t>(qqwnear(ds, p[0], p[1], p[2]));
                }
            } else {
                const uint8_t v = row[px];
                if (rgb != 0) {
                    dst[3 * k] = ds.red[v];
                    dst[3 * k + 1] = ds.green[v];
                    dst[3 * k + 2] = ds.blue[v];
                } else {
                    dst[k] = v;
                }
            }
        }
    }
}

// ---- BitmapFile ----

namespace {

void saveBitmap(DriverState& ds, std::FILE* file, int& status) {
    const int w = ds.pixelWidth, h = ds.pixelHeight;
    const bool rgba = ds.alphaRgba;
    // The header values differ only by page kind: RGBA pages are written as RGB rows of 3 * w
    // bytes, indexed pages as one byte per pixel.
    const int values[kBitmapValues] = {w, h, rgba ? 24 : 8, rgba ? 3 * w : w, rgba ? 24 : 8, 32, 0,
                                       rgba ? 5 : 1, 0};
    qqbmphdw(file, values, kBitmapVirt);
    if (!rgba) {
        const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        // status 0 when every byte was written, 1 on a short write.
        status = std::fwrite(ds.pixelBits, 1, bytes, file) == bytes ? 0 : 1;
        return;
    }
    // One row buffer drops each RGBA pixel's alpha byte before writing; status 2 when it cannot be
    // had.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[3 * static_cast<std::size_t>(w)]);
    if (!buffer) {
        status = 2;
        return;
    }
    for (int y = 0; y < h; ++y) {
        const uint8_t* p = pageRow(ds, y);
        uint8_t* q = buffer.get();
        for (int x = 0; x < w; ++x, p += 4, q += 3) {
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
        }
        if (std::fwrite(buffer.get(), 1, 3 * static_cast<std::size_t>(w), file) !=
            3 * static_cast<std::size_t>(w)) {
            status = 1;
            return;
        }
    }
    status = 0;
}

// A layout-0 index (a palette display's byte) as a colour index.
inline uint8_t paletteIndex(uint8_t v, int offset) {
    // A damaged file may hold any offset: form the index in 64 bits and keep
    // its low byte, as the palette arithmetic of an 8-bit display would.
    return v == offset ? 0 : static_cast<uint8_t>(2 * (static_cast<int64_t>(v) - offset) - 1);
}

void remapRow(uint8_t* p, long long n, int layout, int offset) {
    // Only layout 0 holds palette bytes; other layouts are left as read.
    if (layout != 0) return;
    for (long long i = 0; i < n; ++i) p[i] = paletteIndex(p[i], offset);
}

struct FileCloser {
    // Holding the file in a unique_ptr with this deleter closes it on every return of loadBitmap.
    void operator()(std::FILE* f) const { std::fclose(f); }
};

void loadBitmap(DriverState& ds, const char* name, int& status) {
    // A null name is treated as an empty one before the host path is formed.
    const std::string path = platform::host_path(name != nullptr ? name : "");
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        status = 1;
        return;
    }
    int values[kBitmapValues] = {};
    // status 3 when the header cannot be read or is refused by checkBitmapHeader.
    if (qqbmphdr(file.get(), values) != 0 || checkBitmapHeader(values) != 0) {
        status = 3;
        return;
    }
    const int fw = values[kBmpWidth], fh = values[kBmpHeight];
    const long long rowBytes = values[kBmpRowBytes];
    const int bits = values[kBmpBitsPerPixel];
    const int layout = values[kBmpLayout];
    const int offset = values[kBmpPaletteOffset];
    const int pw = ds.pixelWidth, ph = ds.pixelHeight;
    const long long pageRowBytes = ds.alphaRowBytes;

    // When the file's rows match the page's byte for byte and the page is indexed, the whole image
    // is read in one fread.
    const bool fast = rowBytes == pageRowBytes && fh == ph && bits == 8 && !ds.alphaRgba;
    // Otherwise only min(fh, ph) rows are loaded; extra file rows are ignored and page rows past
    // fh keep their pixels.
    const long long rows = fast ? fh : std::min(fh, ph);

    // The rows read must all be there: a short file is refused before the
    // page is touched.
    const long long dataStart = std::ftell(file.get());
    // The remaining length is measured with ftell and fseek to the end, then the position is put
    // back at dataStart.
    if (dataStart < 0 || std::fseek(file.get(), 0, SEEK_END) != 0) {
        status = 3;
        return;
    }
    const long long fileEnd = std::ftell(file.get());
    if (fileEnd < 0 || std::fseek(file.get(), dataStart, SEEK_SET) != 0 ||
        fileEnd - dataStart < rows * rowBytes) {
        status = 3;
        return;
    }

    if (fast) {
        const std::size_t bytes = static_cast<std::size_t>(rows * rowBytes);
        if (std::fread(ds.pixelBits, 1, bytes, file.get()) != bytes) {
            status = 3;
            return;
        }
        // Layout-0 bytes are turned into colour indices after the read, over the whole image.
        remapRow(ds.pixelBits, static_cast<long long>(bytes), layout, offset);
        status = 0;
        return;
    }

    // Only the columns both the file and the page have are used.
    const int perRow = std::min(fw, pw);
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[static_cast<std::size_t>(rowBytes)]);
    if (!buffer) {
        status = 2;
        return;
    }
    std::unique_ptr<uint8_t[]> triples;
    if (bits == 32) {
        // 32-bit rows go through qqpx4to3 into RGB triples held in this buffer.
        triples.reset(new (std::nothrow) uint8_t[3 * static_cast<std::size_t>(perRow) + 1]);
        if (!triples) {
            status = 2;
            return;
        }
    }
    for (long long r = 0; r < rows; ++r) {
        if (std::fread(buffer.get(), 1, static_cast<std::size_t>(rowBytes), file.get()) !=
            static_cast<std::size_t>(rowBytes)) {
            status = 3;
            return;
        }
        uint8_t* dst = pageRow(ds, static_cast<int>(r));
        // Direct copy needs the file format to match the page kind and the file row to fit the
        // page; anything else goes through qqvrow.
        const bool direct = ((bits == 8 && !ds.alphaRgba) || (bits == 24 && ds.alphaRgba)) && fw <= pw;
        if (direct) {
            if (bits == 8) {
                std::memcpy(dst, buffer.get(), static_cast<std::size_t>(perRow));
                remapRow(dst, perRow, layout, offset);
            } else {
                const uint8_t* p = buffer.get();
                for (int x = 0; x < perRow; ++x, p += 3, dst += 4) {
                    dst[0] = p[0];
                    dst[1] = p[1];
                    dst[2] = p[2];
                    dst[3] = ds.alphaValue;
                }
            }
        } else if (bits == 8) {
            // Through qqvrow, indices get the table's RGB on RGBA pages and the transparent colour
            // is skipped.
            remapRow(buffer.get(), perRow, layout, offset);
            qqvrow(ds, buffer.get(), 0, static_cast<int>(r), perRow, 0);
        } else if (bits == 24) {
            qqvrow(ds, buffer.get(), 0, static_cast<int>(r), perRow, 1);
        } else {
            qqpx4to3(buffer.get(), triples.get(), perRow, layout);
            qqvrow(ds, triples.get(), 0, static_cast<int>(r), perRow, 1);
        }
    }
    status = 0;
}

}  // namespace

void qqvbmpio(LibraryState& state, std::FILE* file, const char* name, int load, int& status) {
    DriverState* dsp = flushedDriver(state);
    // Without a page there is nothing to save from or load into: the page's
    // memory is missing.
    if (dsp == nullptr || !pageOpen(*dsp)) {
        status = 2;
        return;
    }
    // Loading opens the file by name, so file is only needed for saving.
    if (load != 0) {
        loadBitmap(*dsp, name, status);
        return;
    }
    // status 1 when there is no open file to save into.
    if (file == nullptr) {
        status = 1;
        return;
    }
    saveBitmap(*dsp, file, status);
}

}  // namespace plotlib
