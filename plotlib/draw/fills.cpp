/*
 * Fills polygons, rectangles and single points for the device codes, falling back to scan-line
 * hatching where a device has no fill for the case. qqfilply first tries device_fill with page
 * coordinates for the solid pattern. Otherwise it outlines a solid polygon and runs hatch_pass
 * once, or twice for a cross-hatch, with qqscnfil given qqhatlin to draw the spans. Pattern
 * numbers become codes holding angle, type, density and cross flag, which qqpatset turns into a
 * hatch spacing and mode. Callers pass points without the page origin, which these functions add
 * before device calls and qqmove adds for drawn lines; line style, dashes and colour changed
 * during a fill are restored before return.
 */
#include "plotlib/draw/fills.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "plotlib/core/text_formats.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/clipping.h"
#include "plotlib/draw/offscreen_buffer.h"
#include "plotlib/draw/plane_mapping.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/draw/scan_filler.h"
#include "plotlib/files/ipe_writer.h"
#include "plotlib/files/pdf_writer.h"
#include "plotlib/files/svg_writer.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/raster_fills.h"
#include "plotlib/screen/screen_drawing.h"

namespace plotlib {

namespace {

// Pattern n from 0 to 17 maps to a code read as angle × 1000 + type × 100 + density × 10 + cross,
// the cross flag being the parity. For example, 45150 is angle 45, type 1, density 5 with no
// cross, and 45151 is the same crossed.
constexpr int kPatternCodes[18] = {0,     45150, 150450, 135150, 45450, 45151, 135210, 45451, 30140,
                                   45211, 151,   45310,  70470,  45311, 451,   45210,  100,    550};

// Pattern 16, code 100: angle 0, type 1, density 0, the pattern that the device and rectangle
// fills treat as solid.
constexpr int kSolidPattern = 16;

bool is_screen(int code) { return code <= 200; }
bool is_raster(int code) { return code >= 601 && code <= 700; }

// Red, green and blue bytes of a ColourValue.
void colour_bytes(const LibraryState& state, ColourValue colour, int& r, int& g, int& b) {
    // A top byte of 1 marks a direct colour with red in the low byte and blue in the third;
    // anything else indexes the colour table by its low byte.
    if (((colour >> 24) & 0xff) == 1) {
        r = colour & 0xff;
        g = (colour >> 8) & 0xff;
        b = (colour >> 16) & 0xff;
    } else {
        qqclrbyt(state.colourTable[colour & 0xff], r, g, b);
    }
}

// PostScript device units of a page point: y from the bottom on an upright
// page, x and y exchanged on a landscape one.
void postscript_point(const LibraryState& state, double x, double y, int& px, int& py) {
    // Rotation code 2 counts as upright whatever the page shape.
    const bool upright = state.pageHeightDev >= state.pageWidthDev || state.pageRotation == 2;
    if (upright) {
        px = qqrndint(x * state.deviceScale);
        py = qqrndint((state.pageHeightDev - y) * state.deviceScale);
    } else {
        px = qqrndint(y * state.deviceScale);
        py = qqrndint(x * state.deviceScale);
    }
}

// Writes each value with a leading space, then the tail, into one 160-byte line for the text
// buffer; seven values take at most 84 characters.
void postscript_words(LibraryState& state, const int* values, int count, const char* tail) {
    char text[160];
    int len = 0;
    for (int i = 0; i < count; ++i)
        len += std::snprintf(text + len, sizeof text - static_cast<size_t>(len), " %d", values[i]);
    std::snprintf(text + len, sizeof text - static_cast<size_t>(len), "%s", tail);
    qqtxtbuf(state, text, static_cast<int>(std::strlen(text)));
}

// Filled rectangle of horizontal lines on the devices without a fill.
void line_fill(LibraryState& state, double x1, double y1, double x2, double y2) {
    // The rectangle is already cut to the clipping window, so the rows are
    // few.
    const double step = 1.4 / state.unitScale;
    // Rows run upward from y1, and the extra row at y2 covers the top edge when the step misses
    // it: y1 = 0, y2 = 3 with a step of 1.4 gives rows 0, 1.4, 2.8 and 3.
    for (double y = y1; y <= y2; y += step) {
        qqdrwlin(state, x1, y, kPathMoveTo);
        qqdrwlin(state, x2, y, kPathDrawTo);
    }
    qqdrwlin(state, x1, y2, kPathMoveTo);
    qqdrwlin(state, x2, y2, kPathDrawTo);
}

// Device fill of a polygon of page points (origin added); false when the
// device has none for it and the general fill must be used.
bool device_fill(LibraryState& state, double* xs, double* ys, int n) {
    const int code = state.deviceCode;
    // Codes below 100 and the raster codes take device pixels, written back into the same arrays;
    // a failing polygon call still counts as done after its warning.
    if (code < 100 || is_raster(code)) {
        for (int i = 0; i < n; ++i) {
            int dx, dy;
            qqdevpnt(state, xs[i], ys[i], dx, dy);
            xs[i] = dx;
            ys[i] = dy;
        }
        int error = 0;
        if (is_raster(code)) {
            qqvpoly(state, xs, ys, n, error);
            if (error != 0) qqwarn(state, 26);
        } else {
            qqwpoly(state, xs, ys, n, error);
            if (error != 0) qqwarn(state, 53);
        }
        return true;
    }
    if (code == 221 || code == 231) {
        qqwmfply(state, xs, ys, n);
        return true;
    }
    // Looping to n with i % n closes the path on the first point; the first point is followed by
    // u, the rest by d, and eofill fills with the even-odd rule.
    if (code >= 501 && code <= 600 && code != 511) {
        for (int i = 0; i <= n; ++i) {
            int p[2];
            postscript_point(state, xs[i % n], ys[i % n], p[0], p[1]);
            postscript_words(state, p, 2, i == 0 ? " u " : " d ");
        }
        qqtxtbuf(state, "eofill ", 7);
        return true;
    }
    if (code == 511) {
        qqpdfply(state, xs, ys, n);
        return true;
    }
    if ((code == 801 || code == 802) && state.axis.d3.planeActive == 0) {
        // One polygon element only when it lies wholly inside the clipping
        // window; any other polygon takes the general fill.
        for (int i = 0; i < n; ++i) {
            const int ix = qqnint(xs[i]);
            const int iy = qqnint(ys[i]);
            if (ix < state.clipXMin || ix > state.clipXMax || iy < state.clipYMin || iy > state.clipYMax)
                return false;
        }
        if (code == 801)
            qqsvgply(state, xs, ys, n);
        else
            qqipeply(state, xs, ys, n);
        return true;
    }
    // Every other code, the screen codes from 100 to 200 among them, returns false.
    return false;
}

// The dashed hatch styles of the pattern types 5, 6 and 7.
int hatch_style(int type) {
    switch (type) {
        case 5: return 6;
        case 6: return 5;
        case 7: return 4;
        default: return 0;
    }
}

void hatch_pass(LibraryState& state, double* xs, double* ys, int n, int* links, int capacity,
                double* crossings) {
    // The polygon is rotated in place by the hatch angle, and the sine and cosine are kept in the
    // state so that qqhatlin can turn each span back.
    const int angle = state.hatchRotation;
    if (angle != 0) {
        const double a = angle * state.degToRad;
        state.hatchSin = std::sin(a);
        state.hatchCos = std::cos(a);
        qqrotpts(xs, ys, n, state.hatchSin, state.hatchCos);
    }
    // The scan lines that can show: the clipping window (less the page
    // origin, which qqmove adds) turned like the polygon.
    double cx[4] = {static_cast<double>(state.clipXMin), static_cast<double>(state.clipXMax),
                    static_cast<double>(state.clipXMax), static_cast<double>(state.clipXMin)};
    double cy[4] = {static_cast<double>(state.clipYMin), static_cast<double>(state.clipYMin),
                    static_cast<double>(state.clipYMax), static_cast<double>(state.clipYMax)};
    // A circular window is bounded by its enclosing square.
    if (state.circleClip == 1) {
        cx[0] = cx[3] = state.clipCentreX - state.clipRadius;
        cx[1] = cx[2] = state.clipCentreX + state.clipRadius;
        cy[0] = cy[1] = state.clipCentreY - state.clipRadius;
        cy[2] = cy[3] = state.clipCentreY + state.clipRadius;
    }
    // With a 3-D plane or user transform active the scan range stays unbounded; otherwise it is
    // the rotated window's y extent widened by 2 on each side.
    double low = -1.0e300, high = 1.0e300;
    if (state.axis.d3.planeActive != 1 && state.userTransform != 1) {
        for (int i = 0; i < 4; ++i) {
            cx[i] -= state.originX;
            cy[i] -= state.originY;
        }
        if (angle != 0) qqrotpts(cx, cy, 4, state.hatchSin, state.hatchCos);
        low = qqdmin(cy, 4) - 2.0;
        high = qqdmax(cy, 4) + 2.0;
    }
    // Hands the rotated polygon, the hatch spacing, the work arrays and qqhatlin to qqscnfil,
    // limited to low through high.
    qqscnfil(state, n, xs, ys, state.hatchSpacing, links, capacity, crossings, qqhatlin, low, high);
}

}  // namespace

// Numbers 0 to 17 map through the table; any other number is itself taken as a code, e.g. 30141.
int qqpatcod(int n) { return n >= 0 && n <= 17 ? kPatternCodes[n] : n; }

// Defaults: pattern scale 1, outline drawn, no off-screen fill, native device fills on, and no
// hatch rotation, skipping or scan fill.
void qqfildef(LibraryState& state) {
    state.patternScale = 1.0;
    state.outlineOn = 1;
    state.offscreenFill = 0;
    state.offscreenLevel = 255;
    state.nativeFills = 1;
    state.hatchRotation = 0;
    state.hatchSkip = 0;
    state.scanFillActive = 0;
}

void qqpatset(LibraryState& state, int angle, int type, int density, int cross) {
    state.hatchAngle = angle;
    state.crossHatch = cross;
    state.patternType = type;
    state.patternDensity = density;
    // fillPattern first gets the composed code; qqselpat then overwrites it with the pattern
    // number.
    state.fillPattern = cross + 10 * density + 100 * type + 1000 * angle;
    double s;
    // Types 2 and 3 use a base of 20 and 15 and take their step from the density, and type 4 uses
    // a base of 1 with a step of 5 × density + 4. Other types space lines by just under 5 ×
    // density + 2, or just under 1 for density 0 (0.4 on code 221); density 5 gives 26.9999 before
    // it is scaled by patternScale and divided by unitScale.
    switch (type) {
        case 2:
            s = 20.0;
            state.hatchMode = 2;
            state.hatchStep = static_cast<int>(density + 0.9999);
            break;
        case 3:
            s = 15.0;
            state.hatchMode = 3;
            state.hatchStep = static_cast<int>(density + 0.9999);
            break;
        case 4:
            s = 1.0;
            state.hatchMode = 8;
            state.hatchStep = static_cast<int>(5 * density + 4.9999);
            break;
        default:
            if (density == 0) s = state.deviceCode == 221 ? 0.39999 : 0.99999;
            else s = 5 * density + static_cast<double>(1.9999f);
            break;
    }
    state.hatchSpacing = state.patternScale * s / state.unitScale;
}

// A negative number gives warning 2 and changes nothing.
void qqselpat(LibraryState& state, int n) {
    if (n < 0) {
        qqwarni(state, 2, n);
        return;
    }
    const int code = qqpatcod(n);
    qqpatset(state, code / 1000, (code % 1000) / 100, (code % 100) / 10, code % 2);
    state.fillPattern = n;
}

// Turns a scan span back by the inverse rotation (sine negated), draws it and restores the colour
// if drawing changed it; nothing is drawn while hatchSkip is set.
void qqhatlin(LibraryState& state, const double* xs, const double* ys) {
    if (state.hatchSkip != 0) return;
    double x[2] = {xs[0], xs[1]};
    double y[2] = {ys[0], ys[1]};
    if (state.hatchRotation != 0) qqrotpts(x, y, 2, -state.hatchSin, state.hatchCos);
    const ColourValue kept = state.currentColour;
    qqmove(state, x[0], y[0]);
    qqdraw(state, x[1], y[1]);
    if (state.currentColour != kept) qqsetclr(state, kept);
}

void qqfilrct(LibraryState& state, double x1, double y1, double x2, double y2, ColourValue colour) {
    // The clipping window below is compared with these shifted corners.
    x1 += state.originX;
    y1 += state.originY;
    x2 += state.originX;
    y2 += state.originY;
    // With a 3-D plane active the rectangle becomes a mapped quadrilateral, filled solid in the
    // given colour through qqfilply, with pattern and colour restored afterwards. planeActive is 2
    // during that fill, or 3 when a mapped corner lies outside the window, and 1 again afterwards;
    // the origin is taken off because qqfilply adds it.
    if (state.axis.d3.planeActive == 1) {
        state.axis.d3.planeActive = 2;
        double xs[4] = {x1, x2, x2, x1};
        double ys[4] = {y1, y1, y2, y2};
        for (int i = 0; i < 4; ++i) {
            qqplane3(state, xs[i], ys[i]);
            if (qqoutsid(state, xs[i], ys[i]) != 0) state.axis.d3.planeActive = 3;
        }
        for (int i = 0; i < 4; ++i) {
            xs[i] -= state.originX;
            ys[i] -= state.originY;
        }
        const int keptPattern = state.fillPattern;
        const ColourValue keptColour = state.currentColour;
        if (keptPattern != kSolidPattern) qqselpat(state, kSolidPattern);
        qqsetclr(state, colour);
        qqfilply(state, xs, ys, 4);
        if (keptPattern != kSolidPattern) qqselpat(state, keptPattern);
        if (state.currentColour != keptColour) qqsetclr(state, keptColour);
        state.axis.d3.planeActive = 1;
        return;
    }
    // The negated tests also replace NaN corners with the window edge; a rectangle wholly outside
    // ends with x1 > x2 or y1 > y2 and draws nothing.
    if (!(x1 >= state.clipXMin)) x1 = state.clipXMin;
    if (!(y1 >= state.clipYMin)) y1 = state.clipYMin;
    if (!(x2 <= state.clipXMax)) x2 = state.clipXMax;
    if (!(y2 <= state.clipYMax)) y2 = state.clipYMax;
    if (x1 > x2 || y1 > y2) return;
    const int code = state.deviceCode;
    if (is_screen(code) || is_raster(code) || code == 701) {
        int dx1, dy1, dx2, dy2;
        qqdevpnt(state, x1, y1, dx1, dy1);
        qqdevpnt(state, x2, y2, dx2, dy2);
        // Device y may run the other way, so the corners are sorted; the screen width counts both
        // edge pixels, e.g. 10 to 14 gives 5.
        if (dx1 > dx2) std::swap(dx1, dx2);
        if (dy1 > dy2) std::swap(dy1, dy2);
        if (is_screen(code)) {
            qqflush(state);
            qqwrect(state, dx1, dy1, dx2 - dx1 + 1, dy2 - dy1 + 1, colour);
        } else if (is_raster(code)) {
            qqflush(state);
            qqvrect(state, dx1, dy1, dx2, dy2, colour);
        } else {
            // Code 701 writes a fillRect statement as text to the plot file, when one is open.
            qqsetclr(state, colour);
            if (state.plotFile != nullptr)
                std::fprintf(state.plotFile, "  g.fillRect (%d,%d,%d,%d);\n", dx1, dy1,
                             dx2 - dx1 + 1, dy2 - dy1 + 1);
        }
        return;
    }
    if (code == 201 || code == 211 || (code >= 401 && code <= 500)) {
        qqsetclr(state, colour);
        line_fill(state, x1, y1, x2, y2);
        return;
    }
    // The remaining devices need the colour as bytes.
    int r, g, b;
    colour_bytes(state, colour, r, g, b);
    if (code == 221 || code == 231) {
        qqflush(state);
        const ColourValue kept = state.currentColour;
        // The polygon takes a direct colour rebuilt from the bytes, red in the low byte.
        qqsetclr(state, 0x01000000 | (b << 16) | (g << 8) | r);
        double xs[4] = {x1, x2, x2, x1};
        double ys[4] = {y1, y1, y2, y2};
        qqwmfply(state, xs, ys, 4);
        if (state.currentColour != kept) qqsetclr(state, kept);
    } else if (code >= 501 && code <= 600 && code != 511) {
        int v[7];
        postscript_point(state, x1, y1, v[0], v[1]);
        postscript_point(state, x2, y2, v[2], v[3]);
        // A rectangle collapsed to one device unit is widened by 2 on each side so that it still
        // shows; the seven values are the corners and the colour bytes, followed by e.
        if (v[0] == v[2]) {
            v[0] -= 2;
            v[2] += 2;
        }
        if (v[1] == v[3]) {
            v[1] -= 2;
            v[3] += 2;
        }
        v[4] = r;
        v[5] = g;
        v[6] = b;
        postscript_words(state, v, 7, " e ");
    } else if (code == 511) {
        qqflush(state);
        qqpdffrc(state, x1, y1, x2, y2, r, g, b);
    } else if (code == 801) {
        qqflush(state);
        const double s = state.deviceScale;
        // Corners are scaled to device units, and width and height each get 1 added.
        qqsvgrct(state, x1 * s, y1 * s, (x2 - x1) * s + 1.0, (y2 - y1) * s + 1.0, r, g, b);
    } else if (code == 802) {
        // y measured from the bottom of the page.
        qqflush(state);
        const double s = state.deviceScale;
        const double h = state.pageHeightDev;
        qqiperct(state, x1 * s, (h - y1) * s, x2 * s, (h - y2) * s, r, g, b);
    } else {
        // Any other code draws horizontal lines as for the line devices above.
        qqsetclr(state, colour);
        line_fill(state, x1, y1, x2, y2);
    }
}

void qqfilply(LibraryState& state, double* xs, double* ys, int n) {
    // Pending output is flushed first, even when n < 1.
    qqflush(state);
    if (n < 1) return;
    // The device fill is tried only for the solid pattern, with native fills on, no shielded
    // regions, no active 3-D plane and a projection code under 30. One allocation holds x then y
    // with the origin added, so xs and ys are left as given.
    if (state.nativeFills == 1 && state.fillPattern == kSolidPattern &&
        state.shields.shieldRegionCount == 0 && state.axis.d3.planeActive != 1 &&
        state.axis.projectionCode < 30) {
        double* px = static_cast<double*>(std::malloc(sizeof(double) * 2 * static_cast<size_t>(n)));
        if (px == nullptr) {
            qqwarn(state, 53);
            return;
        }
        double* py = px + n;
        for (int i = 0; i < n; ++i) {
            px[i] = xs[i] + state.originX;
            py[i] = ys[i] + state.originY;
        }
        const bool done = device_fill(state, px, py, n);
        std::free(px);
        if (done) return;
    }
    // A solid fill also gets its outline, closed back to the first point, before the scan-line
    // fill over it.
    if (state.fillPattern == kSolidPattern) {
        const ColourValue kept = state.currentColour;
        qqmove(state, xs[0], ys[0]);
        for (int i = 1; i < n; ++i) qqdraw(state, xs[i], ys[i]);
        qqdraw(state, xs[0], ys[0]);
        if (state.currentColour != kept) qqsetclr(state, kept);
    }
    // Work space: the vertex links and the crossings of one scan line (an
    // outline of n edges crosses a line at most n times).
    const size_t count = static_cast<size_t>(n);
    const int capacity = n + 2;
    int* links = static_cast<int*>(std::malloc(sizeof(int) * (count + 1)));
    double* crossings = static_cast<double*>(std::malloc(sizeof(double) * (count + 2)));
    if (links == nullptr || crossings == nullptr) {
        std::free(links);
        std::free(crossings);
        qqwarn(state, 53);
        return;
    }
    // Pattern types 5 to 7 hatch with a dashed style; the style and ten dash lengths are saved,
    // and restored only if the style was changed.
    const int style = hatch_style(state.patternType);
    const int keptStyle = state.lineStyle;
    const int keptCount = state.dashCount;
    int keptLengths[10];
    std::memcpy(keptLengths, state.dashLength, sizeof keptLengths);
    const bool restyle = style != state.lineStyle;
    if (restyle) lintyp(style);
    state.hatchRotation = state.hatchAngle;
    hatch_pass(state, xs, ys, n, links, capacity, crossings);
    // hatch_pass rotates xs and ys in place, so for a cross-hatch the first rotation is undone
    // before the second angle is used: 45 gives 135, 0 gives 90 and 120 gives 60.
    if (state.crossHatch == 1) {
        if (state.hatchRotation != 0) qqrotpts(xs, ys, n, -state.hatchSin, state.hatchCos);
        const int a = state.hatchAngle;
        state.hatchRotation = a > 89 ? 180 - a : a + 90;
        hatch_pass(state, xs, ys, n, links, capacity, crossings);
    }
    state.hatchRotation = 0;
    qqflush(state);
    if (restyle) {
        state.lineStyle = keptStyle;
        myline(keptLengths, keptCount);
    }
    std::free(links);
    std::free(crossings);
}

// Maps through the 3-D plane when it is active, skips points that are then not finite, and sets
// one device pixel: through qqvpnt for codes above 200, else through qqwpnt.
void qqsetpnt(LibraryState& state, double x, double y, ColourValue colour) {
    x += state.originX;
    y += state.originY;
    if (state.axis.d3.planeActive == 1) qqplane3(state, x, y);
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    int dx, dy;
    qqdevpnt(state, x, y, dx, dy);
    if (state.deviceCode > 200) qqvpnt(state, dx, dy, colour);
    else qqwpnt(state, dx, dy, colour);
}

void areaf(const int* nx, const int* ny, int n) {
    LibraryState* sp = qqlevel(1, 3, "areaf");
    if (sp == nullptr) return;
    LibraryState& state = *sp;
    if (n < 1) {
        qqwarni(state, 2, n);
        return;
    }
    // Up to eight vertices use this stack array (x in the first n, y in the next n); more take a
    // heap array of 2n doubles, freed at the end.
    double local[16];
    double* xs = local;
    if (n > 8) {
        xs = static_cast<double*>(std::malloc(sizeof(double) * 2 * static_cast<size_t>(n)));
        if (xs == nullptr) {
            qqwarn(state, 53);
            return;
        }
    }
    double* ys = xs + n;
    // When all vertices are equal the polygon is drawn as a dot, and only if the outline or a fill
    // is on.
    bool same = true;
    for (int i = 0; i < n; ++i) {
        xs[i] = nx[i];
        ys[i] = qqyflip(state, ny[i]);
        if (xs[i] != xs[0] || ys[i] != ys[0]) same = false;
    }
    // Off-screen filling wraps outline and fill in qqoffbuf 1 and 2, unless the level is 255.
    const bool offscreen = state.offscreenFill == 1 && state.offscreenLevel != 255;
    if (offscreen) qqoffbuf(state, 1);
    if (same) {
        if (state.outlineOn == 1 || state.patternType != 0) {
            qqmove(state, xs[0], ys[0]);
            qqdraw(state, xs[0], ys[0]);
        }
    } else {
        if (state.outlineOn == 1) qqpolout(state, xs, ys, n);
        // Pattern type 0 draws the outline only, with no fill.
        if (state.patternType != 0) qqfilply(state, xs, ys, n);
    }
    if (offscreen) qqoffbuf(state, 2);
    if (xs != local) std::free(xs);
}

}  // namespace plotlib
