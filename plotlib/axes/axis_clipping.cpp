/*
 * Narrows the clipping area to the axis window, or to a circle, while curves and maps are drawn,
 * and widens it again afterwards. It also passes the area to the output device and tests point
 * sets for visibility. qqclpwin saves the rectangle in axis.savedClipRect in mode 0 and copies it
 * back in mode 1, so the two modes go in that order. The result reaches screen and raster drivers
 * as driver options, and metafiles, PostScript and PDF through qqclpdev. qqazichk and qqcelbox
 * count points on each side of a limit and report all inside, all outside or mixed.
 */
#include "plotlib/axes/axis_clipping.h"

#include <algorithm>
#include <cstdio>

#include "plotlib/axes/map_projections.h"
#include "plotlib/core/device_codes.h"
#include "plotlib/core/text_formats.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/files/ps_writer.h"

namespace plotlib {

namespace {

// Pages are drawn on every device as they are laid out: no device here turns
// them (x and y exchanged) on its own.
constexpr int kPageTurned = 0;

// Rounds half up for non-negative values; a negative value rounds toward zero after adding 0.5,
// e.g. -1.7 gives -1.
int round_unit(double v) { return static_cast<int>(v + 0.5); }

// Sends the edges left, top, right, bottom under option codes 11 to 14, then the mode under code
// 33.
void driver_rect(LibraryState& state, int l, int t, int r, int b, int mode) {
    int codes[5] = {11, 12, 13, 14, 33};
    int values[5] = {l, t, r, b, mode};
    for (int i = 0; i < 5; ++i) qqdevopt(state, codes[i], values[i]);
}

}  // namespace

void qqclpwin(LibraryState& state, int mode) {
    qqflush(state);
    LibraryState::AxisSystem& a = state.axis;
    // While clipHold is 2 or an axis plane is active, both modes return at once. Mode 0 then saves
    // nothing and mode 1 restores nothing.
    if (state.clipHold == 2 || a.d3.planeActive != 0) return;
    // Pointers in the order left, top, right, bottom, matching savedClipRect and axisWindow.
    int* clip[4] = {&state.clipXMin, &state.clipYMin, &state.clipXMax, &state.clipYMax};
    if (mode == 0) {
        for (int i = 0; i < 4; ++i) a.savedClipRect[i] = *clip[i];
        // clipShape 1 keeps the current rectangle: it is saved, but neither narrowed nor sent to
        // the device.
        if (state.clipShape == 1) return;
        bool circle = state.clipShape == 2 || a.axisKind == 1;
        // With clipShape 0, projection codes 30..39 that have an outline frame are clipped by the
        // circle too.
        if (!circle && a.projectionCode >= 30 && a.projectionCode <= 39 && a.outlineFrame == 1 &&
            state.clipShape == 0)
            circle = true;
        if (circle) {
            state.circleClip = 1;
            state.clipCentreX = a.circleX;
            state.clipCentreY = a.circleY;
            state.clipRadius = a.circleRadius;
        } else {
            state.circleClip = 0;
            const int* w = state.axisWindow;
            // Intersection with the axis window, so the rectangle can only shrink; e.g. clip x
            // 0..1000 and window 100..800 give 100..800.
            state.clipXMin = std::max(state.clipXMin, w[0]);
            state.clipYMin = std::max(state.clipYMin, w[1]);
            state.clipXMax = std::min(state.clipXMax, w[2]);
            state.clipYMax = std::min(state.clipYMax, w[3]);
        }
    } else {
        if (state.clipShape == 1) return;
        state.circleClip = 0;
        for (int i = 0; i < 4; ++i) *clip[i] = a.savedClipRect[i];
    }
    const int l = state.clipXMin, t = state.clipYMin, r = state.clipXMax, b = state.clipYMax;
    const int code = state.deviceCode;
    // Devices below kPaletteScreenLast and the raster range take the rectangle as driver options.
    // Metafiles and PostScript go through qqclpdev, and other devices get nothing here.
    if (code < kPaletteScreenLast || (code >= kRasterFirst && code <= kRasterLast)) {
        const double s = state.deviceScale;
        // When setting clipping with activeClipMargin -1, e widens the rectangle by one plot unit
        // on each side before scaling, and one device unit is taken back afterwards. E.g. l 100, e
        // 1, s 2 give dl 198 and a left edge of 199.
        const int e = mode == 0 && a.activeClipMargin == -1 ? 1 : 0;
        const int w = state.pageWidthDev;
        int dl, dt, dr, db;
        if (kPageTurned == 1) {
            dl = round_unit((t - e) * s);
            dt = round_unit((w - (l - e)) * s);
            dr = round_unit((b + e) * s);
            db = round_unit((w - (r + e)) * s);
        } else {
            dl = round_unit((l - e) * s);
            dt = round_unit((t - e) * s);
            dr = round_unit((r + e) * s);
            db = round_unit((b + e) * s);
        }
        driver_rect(state, dl + e, dt + e, dr - e, db - e, mode);
    } else if (code == kWmf || code == kEmf ||
               (code >= kPostScriptFirst && code <= kPostScriptLast)) {
        qqclpdev(state, l, t, r, b, mode);
    }
}

void qqclpdev(LibraryState& state, int l, int t, int r, int b, int mode) {
    const int code = state.deviceCode;
    const double s = state.deviceScale;
    const int w = state.pageWidthDev, h = state.pageHeightDev;
    // PDF gets both corners and a closing call through qqdrwlin codes 16, 17 and 18; mode 1 sends
    // only code 18 with 1/s in both coordinates.
    if (code == kPdf) {
        if (mode == 0) {
            qqdrwlin(state, l, t, 16);
            qqdrwlin(state, r, b, 17);
            qqdrwlin(state, 0.0, 0.0, 18);
        } else {
            qqdrwlin(state, 1.0 / s, 1.0 / s, 18);
        }
    } else if (code >= kPostScriptFirst && code <= kPostScriptLast) {
        qqpsop(state, 0.0, 0.0, 9);
        if (mode == 1) {
            // Mode 1 writes only initclip, which resets PostScript clipping to the whole page.
            qqtxtbuf(state, "initclip ", 9);
            return;
        }
        int v[4];
        // On a page wider than high, x and y are exchanged. Otherwise y is measured from the
        // bottom as PostScript expects, e.g. h 2000, t 100, s 1 give 1900.
        if (w > h && kPageTurned != 2) {
            v[0] = round_unit(t * s);
            v[1] = round_unit(l * s);
            v[2] = round_unit(b * s);
            v[3] = round_unit(r * s);
        } else {
            v[0] = round_unit(l * s);
            v[1] = round_unit((h - t) * s);
            v[2] = round_unit(r * s);
            v[3] = round_unit((h - b) * s);
        }
        char text[80];
        const int n = std::snprintf(text, sizeof text, "initclip %d %d %d %d clp ", v[0], v[1], v[2], v[3]);
        // The length that snprintf returns is passed as the text length.
        qqtxtbuf(state, text, n);
    } else {
        // Metafiles and the screen and raster drivers take the rectangle in
        // device units through the driver options.
        if (kPageTurned == 1)
            driver_rect(state, round_unit(t * s), round_unit((w - l) * s), round_unit(b * s),
                        round_unit((w - r) * s), mode);
        else
            driver_rect(state, round_unit(l * s), round_unit(t * s), round_unit(r * s),
                        round_unit(b * s), mode);
    }
}

// Each point is projected on a local copy, so xs and ys are not changed; a projected y above
// angularRadius counts as outside.
int qqazichk(LibraryState& state, const double* xs, const double* ys, int n) {
    int inside = 0, outside = 0;
    for (int i = 0; i < n; ++i) {
        double x = xs[i], y = ys[i];
        qqprjazi(state, x, y);
        if (y > state.axis.angularRadius) ++outside;
        else ++inside;
    }
    if (inside > 0 && outside == 0) return 0;
    if (outside > 0 && inside == 0) return 1;
    return 2;
}

int qqcelbox(const double* xs, const double* ys, int n, double xmin, double xmax, double ymin,
             double ymax) {
    int left = 0, right = 0, below = 0, above = 0;
    for (int i = 0; i < n; ++i) {
        // Each point counts at most once horizontally and once vertically. n 0 leaves all counts 0
        // and returns 0.
        if (xs[i] < xmin) ++left;
        else if (xs[i] > xmax) ++right;
        if (ys[i] < ymin) ++below;
        else if (ys[i] > ymax) ++above;
    }
    if (left + right + below + above == 0) return 0;
    // Returns 1 only when all n points lie beyond the same edge. Points outside different edges
    // with none inside, e.g. one left and one right, give -1.
    if (left == n || right == n || below == n || above == n) return 1;
    return -1;
}

}  // namespace plotlib
