/*
 * Draws curves given as longitude/latitude pairs on the current map axis system. curvmp checks the
 * input, applies colour and line style cycling, the legend and the window clip, plots symbols, and
 * then strokes the polyline once or several times for thickness. Each segment goes through
 * qqmapln, which draws it straight, in one-degree steps or along a great circle, and every point
 * reaches qqmapdrw, which clips azimuthal maps against the angular radius. lastMapPoint holds the
 * previous longitude/latitude, so each stroke must begin with qqmapmov before its qqmapln calls.
 */
#include "plotlib/axes/map_curves.h"

#include <cmath>
#include <cstring>

#include "plotlib/axes/axis_clipping.h"
#include "plotlib/axes/axis_coordinates.h"
#include "plotlib/axes/axis_system.h"
#include "plotlib/axes/curves.h"
#include "plotlib/axes/map_projections.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/draw/symbols.h"
#include "plotlib/gravex.h"

namespace plotlib {

namespace {

using Axis = LibraryState::AxisSystem;

// A segment interpolated in steps of one degree gets at most this many
// steps (one degree each up to ten full turns); longer ones take longer
// steps, so that a far-off longitude cannot hold the line for ever.
constexpr int kMaxDegreeSteps = 3600;

// Projection codes 30 to 39 count as azimuthal and 10 to 19 as world maps; curvmp skips the window
// clip for world maps.
bool azimuthal(int code) { return code >= 30 && code <= 39; }
bool world(int code) { return code >= 10 && code <= 19; }

// Plot point of an azimuthal direction A and angular distance c.
void azimuthal_point(LibraryState& s, double a, double c, double& px, double& py) {
    // The angular distance becomes a plot radius through qqazirad scaled by yFactor, and the
    // direction sets where that radius points from the plot origin.
    const double r = s.axis.yFactor * qqazirad(s, c);
    px = s.axis.plotOriginX + std::cos(a) * r;
    py = s.axis.plotOriginY - std::sin(a) * r;
}

}  // namespace

// The point is recorded as the first end of the next segment, because qqmapln and qqmapdrw read
// lastMapPoint as that end.
void qqmapmov(LibraryState& state, double lon, double lat) {
    state.axis.lastMapPoint[0] = lon;
    state.axis.lastMapPoint[1] = lat;
    double px = 0.0, py = 0.0;
    qqtrf2d(state, lon, lat, px, py);
    curveMoveTo(state, px, py);
}

// Returns 0 when clipping is off or both distances lie within angularRadius, and -1 when both lie
// outside, so the segment is dropped. Returns 1 after pulling the one outside end onto the radius:
// with radius 90, c0 40 and c1 120 give c1 90.
int qqradclp(const LibraryState& state, double& c0, double& c1) {
    const Axis& a = state.axis;
    if (a.radiusClipOff == 1) return 0;
    const double g = a.angularRadius;
    const bool out0 = c0 > g, out1 = c1 > g;
    if (!out0 && !out1) return 0;
    if (out0 && out1) return -1;
    if (out1) c1 = g;
    else c0 = g;
    return 1;
}

void qqmapdrw(LibraryState& state, double lon, double lat) {
    Axis& a = state.axis;
    double px = 0.0, py = 0.0;
    // Non-azimuthal projections draw straight to the projected point and leave lastMapPoint
    // unchanged.
    if (!azimuthal(a.projectionCode)) {
        qqtrf2d(state, lon, lat, px, py);
        curveDrawTo(state, px, py);
        return;
    }
    // Both ends are converted by qqprjazi into the direction and angular distance that
    // azimuthal_point takes; lastMapPoint is updated first so the next call starts from here.
    double a0 = a.lastMapPoint[0], c0 = a.lastMapPoint[1];
    double a1 = lon, c1 = lat;
    a.lastMapPoint[0] = lon;
    a.lastMapPoint[1] = lat;
    qqprjazi(state, a0, c0);
    qqprjazi(state, a1, c1);
    const int r = qqradclp(state, c0, c1);
    if (r == -1) return;
    // After a clamp the pen is moved to the possibly clamped first end before drawing.
    if (r == 1) {
        azimuthal_point(state, a0, c0, px, py);
        curveMoveTo(state, px, py);
    }
    azimuthal_point(state, a1, c1, px, py);
    curveDrawTo(state, px, py);
}

void qqmapln(LibraryState& state, double lon, double lat) {
    Axis& a = state.axis;
    const int mode = a.mapLineMode;
    // Mode 0 draws one straight segment, and so does having no projection unless mode 2 is set. On
    // a projected map, modes other than 0, 1 and 2 draw nothing.
    if ((a.projectionCode == 0 && mode != 2) || mode == 0) {
        qqmapdrw(state, lon, lat);
        return;
    }
    const double lon0 = a.lastMapPoint[0], lat0 = a.lastMapPoint[1];
    if (mode == 1) {
        // Mode 1 splits the segment into steps of about one degree in the longitude/latitude
        // plane. From (0,0) to (10,5) the distance 11.18 gives m = 11 steps of 10/11 and 5/11
        // degrees, and the last step lands on the end point.
        const double dist = std::sqrt((lon0 - lon) * (lon0 - lon) + (lat0 - lat) * (lat0 - lat));
        int m = 0;
        if (std::isfinite(dist)) m = dist >= kMaxDegreeSteps ? kMaxDegreeSteps : static_cast<int>(dist);
        // Segments shorter than one degree, and those with a non-finite distance, are drawn
        // directly.
        if (m == 0) {
            qqmapdrw(state, lon, lat);
            a.lastMapPoint[0] = lon;
            a.lastMapPoint[1] = lat;
            return;
        }
        const double dl = (lon - lon0) / m, db = (lat - lat0) / m;
        double xl = lon0, xb = lat0;
        for (int i = 0; i < m; ++i) {
            xl += dl;
            xb += db;
            qqmapdrw(state, xl, xb);
        }
        a.lastMapPoint[0] = lon;
        a.lastMapPoint[1] = lat;
        qqmapdrw(state, lon, lat);
        return;
    }
    if (mode != 2) return;
    const double d = state.degToRad;
    const double p0 = lat0 * d, l0 = lon0 * d, p1 = lat * d, l1 = lon * d;
    // Mode 2 takes the central angle e in radians by the haversine formula and places one point
    // per 0.01 radian.
    const double sp = std::sin((p0 - p1) / 2.0), sl = std::sin((l0 - l1) / 2.0);
    const double e = 2.0 * std::asin(std::sqrt(sp * sp + std::cos(p0) * std::cos(p1) * sl * sl));
    // e lies in 0..pi, so m stays below 315.
    const int m = std::isfinite(e) ? static_cast<int>(e / 0.01) : 0;
    // Only angles of at least 0.03 radian get intermediate points. The points sit at fractions
    // i/(m-1) for i from 1 to m-2 and are blended on the sphere with weights sin((1-f)e)/sin e and
    // sin(fe)/sin e; the end itself is left to the final draw.
    if (m > 2) {
        const double se = std::sin(e);
        for (int i = 1; i <= m - 2; ++i) {
            const double f = static_cast<double>(i) / (m - 1);
            const double ca = std::sin((1.0 - f) * e) / se, cb = std::sin(f * e) / se;
            const double gx = ca * std::cos(p0) * std::cos(l0) + cb * std::cos(p1) * std::cos(l1);
            const double gy = ca * std::cos(p0) * std::sin(l0) + cb * std::cos(p1) * std::sin(l1);
            const double gz = ca * std::sin(p0) + cb * std::sin(p1);
            const double lat2 = std::atan2(gz, std::sqrt(gx * gx + gy * gy)) / d;
            double lon2 = std::atan2(gy, gx) / d;
            const double ref = a.lastMapPoint[0];
            // Longitudes are shifted by 360 to stay within 180 degrees of the stored longitude, so
            // a path across the date line is not drawn the long way: ref 170 and lon2 -175 give
            // 185.
            if (lon2 - ref > 180.0) lon2 -= 360.0;
            else if (ref - lon2 > 180.0) lon2 += 360.0;
            qqmapdrw(state, lon2, lat2);
        }
    }
    qqmapdrw(state, lon, lat);
    a.lastMapPoint[0] = lon;
    a.lastMapPoint[1] = lat;
}

void curvmp(const double* x, const double* y, int n) {
    LibraryState* sp = qqlevel(2, 3, "curvmp");
    if (sp == nullptr) return;
    LibraryState& s = *sp;
    Axis& a = s.axis;
    a.legendFill = 0;
    if (n <= 0 || x == nullptr || y == nullptr) {
        qqwarni(s, 2, n);
        return;
    }
    if (qqcrvlog(s, x, y, n) != 0) return;

    // Check mode, colour and line style are saved here and restored after drawing, so this curve's
    // cycling does not carry over to later output.
    const int savedCheck = s.checkMode;
    const ColourValue savedColour = s.currentColour;
    LineStyleCopy savedStyle;
    savedStyle.save(s);
    const int slot = curveCycleSlot(s);
    if (a.cycleMode == 1 || a.cycleMode == 3) qqsetclr(s, s.curveColours[slot]);
    if (a.cycleMode == 2 || a.cycleMode == 3) curveLineStyle(s, a.styleCycle[slot]);
    if (s.legendPending == 1) {
        qqlegrec(s, a.curveCount);
        s.legendPending = 0;
    }
    qqcrvchk(s, x, y, n);
    // Only non-world maps get the window clip, and it is undone by qqclpwin(s, 1) at the end.
    const bool clip = !world(a.projectionCode);
    if (clip) qqclpwin(s, 0);
    s.checkMode = 0;

    if (a.symbolStep != 0) {
        // The step is widened to long long, so negating the most negative int and advancing i past
        // n cannot overflow. A negative step plots every |step|-th point as a symbol and draws no
        // line.
        const long long step = a.symbolStep < 0 ? -static_cast<long long>(a.symbolStep) : a.symbolStep;
        for (long long i = 0; i < n; i += step) {
            double px = 0.0, py = 0.0;
            qqtrf2d(s, x[i], y[i], px, py);
            if (!std::isfinite(px) || !std::isfinite(py)) continue;
            qqsymb(s, s.symbolNumber, qqnint(px), qqnint(py));
        }
    }

    if (a.symbolStep >= 0) {
        const double thick = a.curveThickness * a.strokeFactor + 0.5;
        // The curve is stroked k times, with k the thickness times strokeFactor rounded and held
        // within 1..1000. Pass c is offset by 0, 1, -1, 2, -2 and so on, divided by strokeFactor.
        const int k = thick < 1.0 ? 1 : thick > 1000.0 ? 1000 : static_cast<int>(thick);
        for (int c = 1; c <= k; ++c) {
            const int o = c % 2 == 0 ? c / 2 : -(c / 2);
            s.lineOffset = o / a.strokeFactor;
            // Each pass restarts the dash pattern and begins with a move to the first point.
            qqdshrst(s);
            if (a.curveMode != 0) qqwarn(s, 14);
            qqmapmov(s, x[0], y[0]);
            for (int i = 1; i < n; ++i) {
                // Where qqgapchk reports a gap between neighbouring points, the pen moves instead
                // of drawing.
                if (qqgapchk(s, x[i], x[i - 1], y[i], y[i - 1]) == 1) qqmapmov(s, x[i], y[i]);
                else qqmapln(s, x[i], y[i]);
            }
        }
        s.lineOffset = 0.0;
    }

    if (s.currentColour != savedColour) qqsetclr(s, savedColour);
    if (a.cycleMode == 2 || a.cycleMode == 3) savedStyle.restore(s);
    s.checkMode = savedCheck;

    // The counter starts at 0, so qqcrvnxt advances the cycle once curvesPerCycle+1 curves have
    // been drawn since the last reset.
    if (s.cycleCounter == a.curvesPerCycle) {
        s.cycleCounter = 0;
        qqcrvnxt(s);
    } else {
        ++s.cycleCounter;
    }
    if (clip) qqclpwin(s, 1);
}

}  // namespace plotlib
