/*
 * Clips line segments against a rectangle or a circle and hands the kept pieces to qqclpout, which
 * sends them to the device, to the hidden-line horizon or to the shield clipper. qqclpseg chooses
 * the clipper by circleClip. Both clippers pass f = 1 when the visible piece starts somewhere
 * other than the input start, so that a fresh move is made there. qqwidlin draws wide lines as
 * rings of outline segments around the current polyline points, spaced 1.5 units apart with
 * optional caps and miter joins, all fed through the same clipper.
 */
#include "plotlib/draw/clipping.h"

#include <cmath>

#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/horizons.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/draw/region_clipping.h"

namespace plotlib {

namespace {

// Points within this distance outside the window still count as inside.
constexpr double kTolerance = 0.001;
constexpr double kPi = 3.1415927;

inline bool finite2(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// Whole turns of the rectangle clipper: every turn puts one coordinate on
// the window, so a few suffice; the bound only guards against values that
// rounding keeps just outside the tolerance.
constexpr int kMaxClipTurns = 8;

// Each turn moves one outside end onto the window edge it lies beyond, until both ends are inside
// or the segment is found to lie wholly outside.
void clip_rectangle(LibraryState& state, double x1, double y1, double x2, double y2) {
    int f = 0;
    for (int turn = 0;; ++turn) {
        if (!finite2(x1, y1) || !finite2(x2, y2) || turn > kMaxClipTurns) return;
        int xc1, yc1, xc2, yc2;
        const int out1 = qqregcod(x1, y1, state.clipXMin, state.clipYMin, state.clipXMax,
                                  state.clipYMax, xc1, yc1);
        const int out2 = qqregcod(x2, y2, state.clipXMin, state.clipYMin, state.clipXMax,
                                  state.clipYMax, xc2, yc2);
        if (out1 == 0 && out2 == 0) break;
        // Both ends lie beyond the same edge, so nothing of the segment is visible.
        if ((xc1 == xc2 && xc1 != 2) || (yc1 == yc2 && yc1 != 2)) return;
        const int projection = state.axis.projectionCode;
        // For projection codes 20..29, a segment whose ends lie to the left and to the right of
        // the window is dropped instead of cut.
        if (projection >= 20 && projection <= 29 &&
            ((xc1 == 1 && xc2 == 3) || (xc1 == 3 && xc2 == 1)))
            return;
        const bool first = out1 != 0;
        // f records that the first end moved, so qqclpout begins with a move to the clipped start.
        if (first) f = 1;
        const int xc = first ? xc1 : xc2;
        const int yc = first ? yc1 : yc2;
        double nx, ny;
        // x edges are tried before y edges; an end in a corner region is cut on x first and, if
        // still outside, on y in the next turn.
        if (xc == 1) {
            nx = state.clipXMin;
            ny = qqyatx(x1, y1, x2, y2, nx);
        } else if (xc == 3) {
            nx = state.clipXMax;
            ny = qqyatx(x1, y1, x2, y2, nx);
        } else if (yc == 1) {
            ny = state.clipYMin;
            nx = qqxaty(x1, y1, x2, y2, ny);
        } else {
            ny = state.clipYMax;
            nx = qqxaty(x1, y1, x2, y2, ny);
        }
        if (first) {
            x1 = nx;
            y1 = ny;
        } else {
            x2 = nx;
            y2 = ny;
        }
    }
    // Reached only when both ends are inside; every other exit drops the segment.
    qqclpout(state, x1, y1, x2, y2, f);
}

void clip_circle(LibraryState& state, double x1, double y1, double x2, double y2) {
    if (!finite2(x1, y1) || !finite2(x2, y2)) return;
    const double xc = state.clipCentreX, yc = state.clipCentreY, r = state.clipRadius;
    const double d1 = std::hypot(x1 - xc, y1 - yc);
    const double d2 = std::hypot(x2 - xc, y2 - yc);
    if (d1 <= r && d2 <= r) {
        qqclpout(state, x1, y1, x2, y2, 0);
        return;
    }
    if (d1 > r && d2 > r) {
        const int projection = state.axis.projectionCode;
        // With projection codes 30..39, an outline frame and circleCrossing 0, segments with both
        // ends outside are dropped.
        if (projection >= 30 && projection <= 39 && state.axis.outlineFrame == 1 &&
            state.circleCrossing == 0)
            return;
        // Segments whose summed x and y extent is under 0.1 are dropped.
        if (std::fabs(x1 - x2) + std::fabs(y1 - y2) < 0.1) return;
        double xs[2], ys[2];
        // The line is intersected with the circle relative to its centre; fewer than two crossings
        // means the line misses the circle.
        if (qqellint(r, r, x1 - xc, y1 - yc, x2 - xc, y2 - yc, xs, ys) < 2) return;
        const double xlo = std::fmin(x1, x2), xhi = std::fmax(x1, x2);
        const double ylo = std::fmin(y1, y2), yhi = std::fmax(y1, y2);
        for (int i = 0; i < 2; ++i) {
            xs[i] += xc;
            ys[i] += yc;
            // Both crossings must lie within the segment's bounding box; otherwise the chord
            // belongs to the line beyond the segment's ends.
            if (xs[i] < xlo || xs[i] > xhi || ys[i] < ylo || ys[i] > yhi) return;
        }
        qqclpout(state, xs[0], ys[0], xs[1], ys[1], 1);
        return;
    }
    // One end inside: the crossing by bisection.
    const bool firstOutside = d1 > r;
    double inX = firstOutside ? x2 : x1, inY = firstOutside ? y2 : y1;
    double outX = firstOutside ? x1 : x2, outY = firstOutside ? y1 : y2;
    double mx = outX, my = outY;
    // Twenty halvings bound the work; a 100-unit segment narrows to about 0.0001 units, well under
    // the 0.1 tolerance.
    for (int i = 0; i < 20; ++i) {
        mx = 0.5 * (inX + outX);
        my = 0.5 * (inY + outY);
        const double d = std::hypot(mx - xc, my - yc);
        if (std::fabs(d - r) <= 0.1) break;
        // A midpoint exactly on the circle counts as inside when point 2 is
        // the outside point, as outside when point 1 is.
        const bool beyond = firstOutside ? d >= r : d > r;
        if (beyond) {
            outX = mx;
            outY = my;
        } else {
            inX = mx;
            inY = my;
        }
    }
    // When the first end is outside, the piece runs from the crossing to the second end with a
    // move first; otherwise it runs from the first end to the crossing with no move.
    if (firstOutside) qqclpout(state, mx, my, x2, y2, 1);
    else qqclpout(state, x1, y1, mx, my, 0);
}

}  // namespace

int qqregcod(double x, double y, int xmin, int ymin, int xmax, int ymax, int& xcode,
             int& ycode) {
    // Each axis gets 1 below its minimum, 3 above its maximum and 2 inside; the result counts the
    // axes out of range, 0..2. For example, x = xmin - 0.01 gives xcode 1.
    xcode = x < xmin - kTolerance ? 1 : x > xmax + kTolerance ? 3 : 2;
    ycode = y < ymin - kTolerance ? 1 : y > ymax + kTolerance ? 3 : 2;
    return (xcode != 2 ? 1 : 0) + (ycode != 2 ? 1 : 0);
}

int qqoutsid(const LibraryState& state, double x, double y) {
    // A point without finite coordinates is never drawn.
    if (!finite2(x, y)) return 1;
    // The circle test uses no tolerance, unlike the rectangle.
    if (state.circleClip == 1)
        return std::hypot(x - state.clipCentreX, y - state.clipCentreY) > state.clipRadius ? 1
                                                                                            : 0;
    return (x < state.clipXMin - kTolerance || x > state.clipXMax + kTolerance ||
            y < state.clipYMin - kTolerance || y > state.clipYMax + kTolerance)
               ? 1
               : 0;
}

void qqclpseg(LibraryState& state, double x1, double y1, double x2, double y2) {
    if (state.circleClip == 1) clip_circle(state, x1, y1, x2, y2);
    else clip_rectangle(state, x1, y1, x2, y2);
}

void qqclpout(LibraryState& state, double x1, double y1, double x2, double y2, int f) {
    // f -1 draws nothing; f 1 moves to the start first; f 0 continues from the current device
    // point.
    if (f == -1) return;
    if (f == 1) qqdrwlin(state, x1, y1, kPathMoveTo);
    // In hidden-line mode the horizon always receives both ends as a move and a draw, whatever f
    // is.
    if (state.hiddenLineMode == 1) {
        qqhorizn(state, x1, y1, kPathMoveTo);
        qqhorizn(state, x2, y2, kPathDrawTo);
    } else if (state.shields.shieldRegionCount != 0) {
        qqshdclp(state, x1, y1, x2, y2);
    } else {
        qqdrwlin(state, x2, y2, kPathDrawTo);
    }
}

double qqxaty(double x1, double y1, double x2, double y2, double y) {
    // Near-horizontal lines here, and near-vertical lines in qqyatx, return the first end's
    // coordinate instead of dividing by almost zero.
    if (std::fabs(y1 - y2) < 1e-35) return x1;
    return x1 + (y - y1) * (x2 - x1) / (y2 - y1);
}

double qqyatx(double x1, double y1, double x2, double y2, double x) {
    if (std::fabs(x2 - x1) < 1e-35) return y1;
    return y1 + (x - x1) * (y2 - y1) / (x2 - x1);
}

void qqlncap(LibraryState& state, double cx, double cy, double r, double a, double& px,
             double& py) {
    // The half circle is drawn as chords about 2.5 units long: r 10 gives an arc value of 12.57, m
    // 12 and a step of pi/13. Caps under 3 units, or NaN, draw nothing.
    const double arc = r * kPi / 2.5;
    if (!(arc >= 3.0)) return;
    const int m = arc > 1e6 ? 1000000 : static_cast<int>(arc);
    const double step = kPi / (m + 1);
    for (int i = 1; i <= m; ++i) {
        const double t = kPi / 2 + a - i * step;
        const double qx = cx + r * std::cos(t), qy = cy - r * std::sin(t);
        qqclpseg(state, px, py, qx, qy);
        // px and py advance, so the caller carries on from the last cap point.
        px = qx;
        py = qy;
    }
}

namespace {

// One ring around a two-point polyline: a rectangle, with round caps when
// asked for.
void ring_of_segment(LibraryState& state, double d, double e) {
    const double ax = state.pointX[0], ay = state.pointY[0];
    const double bx = state.pointX[1], by = state.pointY[1];
    const double a = qqatan2(ay - by, bx - ax);
    const double back = qqatan2(by - ay, ax - bx);
    const double s = std::sin(a), c = std::cos(a);
    // The four corners lie at distance d on either side of the segment's axis, and e pushes both
    // ends outward along it for square caps.
    double x1 = ax - e * c - s * d, y1 = ay + e * s - c * d;
    double x2 = bx + e * c - s * d, y2 = by - e * s - c * d;
    const double x3 = bx + e * c + s * d, y3 = by - e * s + c * d;
    double x4 = ax - e * c + s * d, y4 = ay + e * s + c * d;
    // Only an inside first corner gets a move; otherwise the clipper makes the move at the first
    // visible crossing.
    if (qqoutsid(state, x1, y1) == 0) qqdrwlin(state, x1, y1, kPathMoveTo);
    qqclpseg(state, x1, y1, x2, y2);
    // With round caps, the next side starts from the last cap point, because qqlncap updated x2
    // and y2.
    if (state.capStyle == 1) qqlncap(state, bx, by, d, a, x2, y2);
    qqclpseg(state, x2, y2, x3, y3);
    qqclpseg(state, x3, y3, x4, y4);
    if (state.capStyle == 1) qqlncap(state, ax, ay, d, back, x4, y4);
    qqclpseg(state, x4, y4, x1, y1);
}

// Offset of the point (x, y) by d to the side of a segment with angle b.
inline void side(double x, double y, double b, double d, double& ox, double& oy) {
    ox = x - std::sin(b) * d;
    oy = y - std::cos(b) * d;
}

inline double seg_angle(const LibraryState& state, int from, int to) {
    return qqatan2(state.pointY[from] - state.pointY[to], state.pointX[to] - state.pointX[from]);
}

// One ring around a polyline of three or more points: both sides with their
// joins, and for an open polyline its caps.
void ring_of_polyline(LibraryState& state, double d, double e) {
    const int n = state.pointCount;
    const double* px = state.pointX;
    const double* py = state.pointY;
    // The polyline counts as closed when its first and last points are less than half a unit apart
    // in both coordinates.
    const bool closed =
        std::fabs(px[0] - px[n - 1]) < 0.5 && std::fabs(py[0] - py[n - 1]) < 0.5;
    const double width = state.lineWidth;
    double ringStartX = 0.0, ringStartY = 0.0;
    double ex = 0.0, ey = 0.0;  // where the last pass ended (open polylines)
    // Pass 0 walks forward along one side and pass 1 walks backward; with the reversed angles, the
    // same offset lands on the other side.
    for (int pass = 0; pass < 2; ++pass) {
        const int step = pass == 0 ? 1 : -1;
        const int startOp = pass == 0 ? kPathMoveTo : kPathDrawTo;
        const int lastVertex = pass == 0 ? n - 2 : 1;
        int i = pass == 0 ? 1 : n - 2;
        double ax, ay, bx, by, a;
        double passStartX = 0.0, passStartY = 0.0;
        if (closed) {
            // On a closed polyline each pass starts one vertex earlier, on the segment coming from
            // the point before the wrap, so the first vertex gets a join and no cap.
            i -= step;
            const int from = pass == 0 ? n - 2 : 1;
            a = seg_angle(state, from, i);
            side(px[from], py[from], a, d, ax, ay);
            side(px[i], py[i], a, d, bx, by);
        } else {
            const int from = i - step;
            a = seg_angle(state, from, i);
            side(px[from], py[from], a, d, ax, ay);
            side(px[i], py[i], a, d, bx, by);
            ax -= e * std::cos(a);
            ay += e * std::sin(a);
            if (pass == 0) {
                ringStartX = ax;
                ringStartY = ay;
            }
            // Pass 1 continues the path with a draw rather than a move, linking it to the end cap
            // of pass 0.
            if (qqoutsid(state, ax, ay) == 0) qqdrwlin(state, ax, ay, startOp);
        }
        double cx = ax, cy = ay;
        bool firstVertex = true;
        for (;; i += step) {
            const double b = seg_angle(state, i, i + step);
            double dx, dy;
            side(px[i], py[i], b, d, cx, cy);
            side(px[i + step], py[i + step], b, d, dx, dy);
            bool miter = false;
            if (state.joinStyle == 0) {
                // t is the turn from the incoming angle a to the outgoing angle b, folded into
                // 0..2pi. The miter is kept while width / sin(half) stays within miterLimit ×
                // width: a right-angle turn gives half = pi/4 and a ratio of 1.414 × width, so a
                // miterLimit of 1.5 keeps it.
                double t = kPi - a + b;
                if (t < 0.0) t += 6.28319;
                else if (t > 2.0 * kPi) t -= 6.28319;
                const double half = t <= kPi ? t / 2.0 : kPi - t / 2.0;
                const double ratio = half == 0.0 ? width : width / std::sin(half);
                miter = width * state.miterLimit >= ratio;
            }
            const bool opening = closed && firstVertex;
            if (miter) {
                double mx, my;
                // Parallel sides have no intersection, so the miter point falls back to the start
                // of the next side.
                if (qqlinint(ax, ay, bx, by, cx, cy, dx, dy, mx, my) == 0) {
                    mx = cx;
                    my = cy;
                }
                // At the first join of a closed polyline the point only fixes where the pass
                // starts; the pass ends by drawing back to it.
                if (opening) {
                    passStartX = mx;
                    passStartY = my;
                    if (qqoutsid(state, mx, my) == 0) qqdrwlin(state, mx, my, kPathMoveTo);
                } else {
                    qqclpseg(state, ax, ay, mx, my);
                }
            } else {
                if (opening) {
                    passStartX = bx;
                    passStartY = by;
                    if (qqoutsid(state, bx, by) == 0) qqdrwlin(state, bx, by, kPathMoveTo);
                } else {
                    qqclpseg(state, ax, ay, bx, by);
                }
                // Without a miter, the end of one side is joined to the start of the next by a
                // straight bevel.
                qqclpseg(state, bx, by, cx, cy);
            }
            ax = cx;
            ay = cy;
            bx = dx;
            by = dy;
            a = b;
            firstVertex = false;
            if (i == lastVertex) break;
        }
        if (closed) {
            qqclpseg(state, cx, cy, passStartX, passStartY);
        } else {
            // At an open end the side is extended by e, then given a round cap when capStyle is 1.
            const int last = lastVertex + step;
            side(px[last], py[last], a, d, ex, ey);
            ex += e * std::cos(a);
            ey -= e * std::sin(a);
            qqclpseg(state, ax, ay, ex, ey);
            if (state.capStyle == 1) qqlncap(state, px[last], py[last], d, a, ex, ey);
        }
    }
    // An open ring closes from the end of pass 1 back to the first start point.
    if (!closed) qqclpseg(state, ex, ey, ringStartX, ringStartY);
}

}  // namespace

void qqwidlin(LibraryState& state) {
    // The width is rounded to device units; widths of at most one unit, or fewer than two points,
    // return with no rings drawn.
    const double scaled = state.lineWidth * state.unitScale + 0.5;
    const int w = scaled >= 2147483647.0 ? 2147483647 : static_cast<int>(scaled);
    if (w <= 1 || state.pointCount < 2) return;
    // For example, width 7 gives k = 2 rings, at offsets of 1.5 and 7/2 = 3.5 device units from
    // the axis; the last ring always sits at half the width.
    const int k = (w + 1) / 3;
    for (int j = 1; j <= k; ++j) {
        const double d = (j == k ? w / 2.0 : 1.5 * j) / state.unitScale;
        // capStyle 2 extends each ring past both ends by its own offset, which gives square caps.
        const double e = state.capStyle == 2 ? d : 0.0;
        if (state.pointCount == 2) ring_of_segment(state, d, e);
        else ring_of_polyline(state, d, e);
    }
}

}  // namespace plotlib
