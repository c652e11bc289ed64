/*
 * Draws plot symbols and rectangular frames. Symbol n, from 0 to 23, goes whole to the device's
 * own symbol routine when nothing needs the general path. Otherwise it is built from the shape
 * table: each shape is up to four strokes on a -50..50 grid, scaled by symbolSize / 100, rotated,
 * moved to the page point and drawn as a polyline, and filled shapes are also passed to qqfilply
 * under pattern 16. qqframe likewise draws nested rings either as device rectangles or as page
 * polylines. With automatic SYMB shielding on, qqsymb stores the square around each symbol as a
 * shielded region.
 */
#include "plotlib/draw/symbols.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "plotlib/core/utilities.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/fills.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/draw/shields.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/raster/line_rasteriser.h"
#include "plotlib/raster/raster_fills.h"
#include "plotlib/screen/screen_drawing.h"

namespace plotlib {

namespace {

// count is the number of points, half the array's length; draw_symbol's buffers hold 19, the
// length of kCircle and the longest stroke.
struct Stroke {
    const signed char* points;  // x, y pairs on the grid -50..50, y down
    int count;
};

constexpr signed char kOctagon[] = {-20, -50, -50, -20, -50, 20, -20, 50, 20,
                                    50,  50,  20,  50,  -20, 20, -50, -20, -50};
constexpr signed char kCircle[] = {49,  0,   49,  -9,  42,  -27, 27,  -42, 9,   -49, -9,  -49, -27,
                                   -42, -42, -27, -49, -9,  -49, 0,   -49, 9,   -42, 27,  -27, 42,
                                   -9,  49,  9,   49,  27,  42,  42,  27,  49,  9,   49,  -9};
// The upper half of the circle, closed by its first point.
constexpr signed char kHalfDisc[] = {49,  0,   49,  -9,  42,  -27, 27,  -42, 9,  -49, -9,
                                     -49, -27, -42, -42, -27, -49, -9,  -49, 0,  49,  0};
constexpr signed char kSquare[] = {-50, -50, -50, 50, 50, 50, 50, -50, -50, -50};
constexpr signed char kTriangleUp[] = {0, -50, 50, 50, -50, 50, 0, -50};
constexpr signed char kTriangleDown[] = {-50, -50, 0, 50, 50, -50, -50, -50};
constexpr signed char kDiamond[] = {0, -50, 50, 0, 0, 50, -50, 0, 0, -50};
constexpr signed char kHorizontal[] = {-50, 0, 50, 0};
constexpr signed char kVertical[] = {0, -50, 0, 50};
constexpr signed char kCross1[] = {-50, -50, 50, 50};
constexpr signed char kCross2[] = {50, -50, -50, 50};

constexpr Stroke O{kOctagon, 9};
constexpr Stroke C{kCircle, 19};
constexpr Stroke S{kSquare, 5};
constexpr Stroke Tu{kTriangleUp, 4};
constexpr Stroke Td{kTriangleDown, 4};
constexpr Stroke D{kDiamond, 5};
constexpr Stroke H{kHorizontal, 2};
constexpr Stroke V{kVertical, 2};
constexpr Stroke X1{kCross1, 2};
constexpr Stroke X2{kCross2, 2};
constexpr Stroke Half{kHalfDisc, 11};

// Strokes are drawn one after the other and only the first count are used; filled fills each
// stroke as a polygon of its own.
struct Shape {
    Stroke strokes[4];
    int count;
    bool filled;
};

// Indexed by symbol number: 0 to 15 are outlines; 16 to 21 fill square, octagon, up triangle,
// diamond, down triangle and circle; 22 and 23 are the half disc outlined and filled.
constexpr Shape kShapes[24] = {
    {{S}, 1, false},          {{O}, 1, false},          {{Tu}, 1, false},
    {{H, V}, 2, false},       {{X1, X2}, 2, false},     {{D}, 1, false},
    {{Td}, 1, false},         {{S, X1, X2}, 3, false},  {{H, V, X1, X2}, 4, false},
    {{D, H, V}, 3, false},    {{O, H, V}, 3, false},    {{Td, Tu}, 2, false},
    {{S, H, V}, 3, false},    {{O, X1, X2}, 3, false},  {{S, Tu}, 2, false},
    {{C}, 1, false},          {{S}, 1, true},           {{O}, 1, true},
    {{Tu}, 1, true},          {{D}, 1, true},           {{Td}, 1, true},
    {{C}, 1, true},           {{Half}, 1, false},       {{Half}, 1, true},
};

// Device codes for which the fast paths of qqframe and draw_symbol may be taken.
bool fast_device(int code) { return code < 100 || (code >= 601 && code <= 700); }


// One closed rectangle into the device's own polyline buffer.
void device_ring(LibraryState& state, int x1, int y1, int x2, int y2) {
    // Five points bring the ring back to its start: one move, then four draws, counted as four
    // vectors.
    const int xs[5] = {x1, x2, x2, x1, x1};
    const int ys[5] = {y1, y1, y2, y2, y1};
    // Codes from 601 up go to the raster buffer through qqvline, lower codes to qqwline.
    const bool raster = state.deviceCode >= 601;
    for (int i = 0; i < 5; ++i) {
        const int op = i == 0 ? kPathMoveTo : kPathDrawTo;
        if (raster) qqvline(state, xs[i], ys[i], op);
        else qqwline(state, xs[i], ys[i], op);
    }
    state.vectorCount += 4;
}

}  // namespace

void qqsymdef(LibraryState& state) {
    // -1 means frames keep the current colour (see qqframe).
    state.frameColour = -1;
    state.symbolSize = qqdevu(state, 36);
    state.symbolAngle = 0.0;
}

void qqframe(LibraryState& state, int nx, int ny, int nw, int nh, int t, double angle) {
    // Thickness 0 draws nothing; positive t grows rings outwards, negative t inwards.
    if (t == 0) return;
    const ColourValue kept = state.currentColour;
    if (state.frameColour != -1) qqsetclr(state, state.frameColour);
    const double x = static_cast<double>(nx) + state.originX;
    const double y = static_cast<double>(ny) + state.originY;
    // tw is how far the last ring reaches past the box: t = 3 gives 2, t = -3 gives -2, and t = 1
    // or -1 gives 0.
    const double tw = t >= 1 ? t - 1.0 : t + 1.0;
    const int code = state.deviceCode;
    const bool inside = x - tw >= state.clipXMin && x + nw - 1 + tw <= state.clipXMax &&
                        y - tw >= state.clipYMin && y + nh - 1 + tw <= state.clipYMax;
    // The fast path is taken only with no rotation, transformation, projection or shielded
    // regions, and with every ring inside the clipping window.
    if (std::fabs(angle) < 0.001 && fast_device(code) && code != 81 && state.axis.d3.planeActive == 0 &&
        state.userTransform == 0 && state.shields.shieldRegionCount == 0 && inside) {
        qqflush(state);
        int x1, y1, x2, y2;
        qqdevpnt(state, x, y, x1, y1);
        qqdevpnt(state, x + nw - 1, y + nh - 1, x2, y2);
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
        // Ring count in device units: with deviceScale 1, x = 100 and t = 3 it is qqrndint(102) -
        // qqrndint(100) + 1 = 3.
        const long long k = static_cast<long long>(qqrndint((std::abs(static_cast<double>(t)) + x - 1) * state.deviceScale)) -
                            qqrndint(x * state.deviceScale) + 1;
        for (long long i = 0; i < k; ++i) {
            // Each ring moves one device unit further out, or further in for negative t.
            const int u = static_cast<int>(t < 0 ? -i : i);
            device_ring(state, x1 - u, y1 - u, x2 + u, y2 + u);
        }
        if (code >= 601) qqvflush(ensureDriverState(state));
        else qqwflush(state, 1);
    } else {
        // Ring count in page steps: |t| times unitScale, rounded, and never below one.
        long long k = static_cast<long long>(std::abs(static_cast<double>(t)) * state.unitScale + 0.5);
        if (k < 1) k = 1;
        // Rings further out than the clipping window's farthest corner (or,
        // inwards, turned inside out that far) cannot show: no more are made.
        double reach = 100000.0;
        if (state.axis.d3.planeActive == 0 && state.userTransform == 0) {
            const double dx = std::fmax(std::fabs(x - state.clipXMin), std::fabs(x - state.clipXMax));
            const double dy = std::fmax(std::fabs(y - state.clipYMin), std::fabs(y - state.clipYMax));
            reach = std::sqrt(dx * dx + dy * dy) + std::fabs(static_cast<double>(nw)) +
                    std::fabs(static_cast<double>(nh)) + 2.0;
        }
        if (static_cast<double>(k) > reach) k = static_cast<long long>(reach);
        const double s = -std::sin(angle * state.degToRad);
        const double c = std::cos(angle * state.degToRad);
        for (long long i = 0; i < k; ++i) {
            const double u = t < 0 ? -static_cast<double>(i) : static_cast<double>(i);
            // Ring i is the box pushed u units out, or in for negative t, with its corners taken
            // relative to x, y; the fifth point repeats the first to close the ring.
            double xs[4] = {-u, nw - 1 + u, nw - 1 + u, -u};
            double ys[4] = {-u, -u, nh - 1 + u, nh - 1 + u};
            if (std::fabs(angle) >= 0.001) qqrotpts(xs, ys, 4, s, c);
            qqpline(state, xs[0] + x, ys[0] + y);
            for (int j = 1; j < 4; ++j) qqpadd(state, xs[j] + x, ys[j] + y);
            qqpadd(state, xs[0] + x, ys[0] + y);
        }
        qqflush(state);
    }
    // The colour is set back only if the frame changed it.
    if (state.currentColour != kept) qqsetclr(state, kept);
}

namespace {

void draw_symbol(LibraryState& state, int n, int nx, int ny);

}  // namespace

void qqsymb(LibraryState& state, int n, int nx, int ny) {
    // Numbers outside the 24 table entries are ignored.
    if (n < 0 || n > 23) return;
    draw_symbol(state, n, nx, ny);
    if (state.shields.autoShield[kShieldSymb - 1] == 0) return;
    // The square the symbol covers becomes a region of its own kind, so
    // that later lines pass behind it.
    const int side = static_cast<int>(state.symbolSize * 1.2);
    const int m = static_cast<int>(state.symbolSize * 0.6);
    // shieldAutoKind marks the new header with object SYMB and stops region_frame from framing it;
    // afterwards it is set to user, not to any earlier value.
    state.shields.shieldAutoKind = kShieldSymb;
    shlrct(nx - m, qqyflip(state, ny - m), side, side, 0.0);
    state.shields.shieldAutoKind = kShieldUser;
}

namespace {

void draw_symbol(LibraryState& state, int n, int nx, int ny) {
    const double px = static_cast<double>(nx) + state.originX;
    const double py = static_cast<double>(ny) + state.originY;
    const bool rotated = std::fabs(state.symbolAngle) > 0.001;
    const int code = state.deviceCode;
    // Device 81 takes the general path for the circle and half-disc shapes 15, 21, 22 and 23.
    const bool glGeneral = code == 81 && (n == 15 || n == 21 || n == 22 || n == 23);
    if (!rotated && state.axis.d3.planeActive == 0 && state.userTransform == 0 &&
        state.shields.shieldRegionCount == 0 && fast_device(code) && !glGeneral) {
        int dx, dy;
        qqdevpnt(state, px, py, dx, dy);
        // The device routine gets the size in device units.
        const int size = qqrndint(state.symbolSize * state.deviceScale);
        qqflush(state);
        if (code >= 601) qqvsymb(state, n, dx, dy, size);
        else qqwsymb(state, n, dx, dy, size);
        return;
    }
    // The grid spans 100 units, so this scale maps it onto symbolSize.
    const double scale = state.symbolSize / 100.0;
    const double a = -state.symbolAngle * 3.1415927 / 180.0;
    const double s = std::sin(a), c = std::cos(a);
    const Shape& shape = kShapes[n];
    for (int k = 0; k < shape.count; ++k) {
        const Stroke& stroke = shape.strokes[k];
        // 19 points fit the longest stroke, and unused entries stay zero.
        double xs[19] = {}, ys[19] = {};
        for (int i = 0; i < stroke.count; ++i) {
            xs[i] = stroke.points[2 * i] * scale;
            ys[i] = stroke.points[2 * i + 1] * scale;
        }
        if (rotated) qqrotpts(xs, ys, stroke.count, s, c);
        for (int i = 0; i < stroke.count; ++i) {
            xs[i] += px;
            ys[i] += py;
        }
        qqpline(state, xs[0], ys[0]);
        for (int i = 1; i < stroke.count; ++i) qqpadd(state, xs[i], ys[i]);
        // Each stroke is flushed as a polyline of its own before it is filled.
        qqflush(state);
        if (shape.filled) {
            // The fill uses pattern 16 only for this symbol, and the caller's pattern is selected
            // again afterwards.
            const int kept = state.fillPattern;
            if (kept != 16) qqselpat(state, 16);
            // qqfilply adds the page origin itself.
            for (int i = 0; i < stroke.count; ++i) {
                xs[i] -= state.originX;
                ys[i] -= state.originY;
            }
            qqfilply(state, xs, ys, stroke.count);
            if (kept != 16) qqselpat(state, kept);
        }
    }
}

}  // namespace

}  // namespace plotlib
