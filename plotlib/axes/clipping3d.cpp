/*
 * Moves and draws the 3-D pen and checks 3-D point arrays. qqmov3d and qqdrw3d share
 * d3.penPrevious3d and d3.penOutside3d, so a curve has to start with a move. In clip mode 0 a
 * segment is clipped to the axis box in box coordinates. In mode 2 it is not clipped. In mode 1 it
 * is clipped to the view volume in homogeneous coordinates, and penPrevious3d then holds (X, Y, Z,
 * W). The visible piece is projected and passed on to the 2-D pen. While the z-buffer or image
 * mode is on, segments go unclipped to qqzlin3d instead.
 */
#include "plotlib/axes/clipping3d.h"

#include <cmath>
#include <cstdio>

#include "plotlib/axes/axis_system3d.h"
#include "plotlib/axes/curves.h"
#include "plotlib/axes/triangle_output.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/text/text_core.h"

namespace plotlib {

namespace {

using Axis3d = LibraryState::AxisSystem::AxisSystem3d;

// penOutside3d of a point that is visible but could not be projected (at or
// behind the view point): the next draw starts with a move, as after an
// outside point.
constexpr int kPenNotProjected = 4;

// Cohen-Sutherland needs at most one cut per face; anything beyond that is a
// segment rounding keeps on a face, which is given up instead of looping.
constexpr int kMaxClipSteps = 16;

// Region code of one coordinate against the half length h; a value equal to ±h counts as between.
// With h = 5: -6 gives 1, 5 gives 2, 5.1 gives 3.
int region(double c, double h) {
    if (c < -h) return 1;
    if (c > h) return 3;
    return 2;
}

// Plot position (no y flip) of a homogeneous point; false for a point at or
// behind the view point, which has no picture.
bool project(const Axis3d& d3, double X, double Y, double W, double& px, double& py) {
    // Written as !(W > 0) so that a NaN W is rejected as well as W <= 0.
    if (!(W > 0.0)) return false;
    px = d3.screenCentreX + d3.screenScale * X / W;
    py = d3.screenCentreY - d3.screenScale * Y / W;
    // A W just above zero can push X / W to infinity, and such a point counts as not projected.
    return std::isfinite(px) && std::isfinite(py);
}

bool project_box(const LibraryState& state, double x, double y, double z, double& px, double& py) {
    double X, Y, Z, W;
    qqhom3d(state, x, y, z, X, Y, Z, W);
    return project(state.axis.d3, X, Y, W, px, py);
}

// Either mode sends segments to qqzlin3d, bypassing clipping and the 2-D pen.
bool depth_drawing(const LibraryState& state) {
    return state.zBufferActive != 0 || state.imageModeActive != 0;
}

// The six distances of a homogeneous point to the faces of the view volume;
// negative outside that face.
void volume_distances(double X, double Y, double Z, double W, double d[6]) {
    // Each entry is zero on its face, so a point on a face is inside. (2, 0, 0.5, 1) gives d[1] =
    // -1, which is outside the +X face.
    d[0] = W + X;
    d[1] = W - X;
    d[2] = W + Y;
    d[3] = W - Y;
    // The near face is Z = 0 itself, not -W.
    d[4] = Z;
    d[5] = W - Z;
}

}  // namespace

void qqclp3ddefs(LibraryState& state) { state.outOfRangeCount = 0; }

int qqreg3d(LibraryState& state, double x, double y, double z, int& cx, int& cy, int& cz) {
    const double* length = state.axis.d3.boxLength;
    // With boxLength[0] = 4, x = 2.5 gives cx = 3 and x = -2 gives cx = 2.
    cx = region(x, length[0] / 2.0);
    cy = region(y, length[1] / 2.0);
    cz = region(z, length[2] / 2.0);
    return (cx != 2) + (cy != 2) + (cz != 2);
}

namespace {

// Cut of P0 -> P1 with the plane a = h, where a is one coordinate and (b, c)
// the two others, in the order the caller wants them back.
int cut(double a0, double b0, double c0, double a1, double b1, double c1, double h, double& u,
        double& v) {
    // Start and end differ in a, so the cut sits at parameter t on the segment. With a0 = -3, a1 =
    // 1 and h = -2, t = 0.25.
    if (std::fabs(a1 - a0) >= 1.0e-35) {
        const double t = (h - a0) / (a1 - a0);
        u = b0 + (b1 - b0) * t;
        v = c0 + (c1 - c0) * t;
        return 0;
    }
    // The segment is parallel to the plane and lies in it, so the start point is the answer.
    if (std::fabs(h - a0) < 1.0e-35) {
        u = b0;
        v = c0;
        return 0;
    }
    // The segment is parallel to the plane and off it.
    return 1;
}

}  // namespace

int qqcutx(double x0, double y0, double z0, double x1, double y1, double z1, double h, double& u,
           double& v) {
    return cut(x0, y0, z0, x1, y1, z1, h, u, v);
}

int qqcuty(double x0, double y0, double z0, double x1, double y1, double z1, double h, double& u,
           double& v) {
    return cut(y0, x0, z0, y1, x1, z1, h, u, v);
}

int qqcutz(double x0, double y0, double z0, double x1, double y1, double z1, double h, double& u,
           double& v) {
    return cut(z0, x0, y0, z1, x1, y1, h, u, v);
}

// Cohen-Sutherland clipping. Each pass replaces one outside end by its cut with the first face it
// lies beyond, then classifies again. Box lengths 2, P0 = (-3, 0, 0), P1 = (0, 0, 0): P0 becomes
// (-1, 0, 0), and the next pass accepts.
int qqclp3d(LibraryState& state, double xs[2], double ys[2], double zs[2]) {
    const double* length = state.axis.d3.boxLength;
    for (int step = 0; step < kMaxClipSteps; ++step) {
        int c0[3], c1[3];
        const int n0 = qqreg3d(state, xs[0], ys[0], zs[0], c0[0], c0[1], c0[2]);
        const int n1 = qqreg3d(state, xs[1], ys[1], zs[1], c1[0], c1[1], c1[2]);
        if (n0 == 0 && n1 == 0) return 1;
        // Both ends beyond the same face on one axis, so no part can reach the box.
        for (int k = 0; k < 3; ++k)
            if (c0[k] == c1[k] && c0[k] != 2) return 0;

        // End 0 is moved first when it is outside, otherwise end 1.
        const int end = n0 != 0 ? 0 : 1;
        const int* code = end == 0 ? c0 : c1;
        // Cannot run past axis 2, because the chosen end has at least one code other than 2.
        int axis = 0;
        while (code[axis] == 2) ++axis;
        const double h = code[axis] == 1 ? -length[axis] / 2.0 : length[axis] / 2.0;
        double u = 0.0, v = 0.0;
        int none = 1;
        switch (axis) {
            case 0:
                none = qqcutx(xs[0], ys[0], zs[0], xs[1], ys[1], zs[1], h, u, v);
                if (none == 0) {
                    xs[end] = h;
                    ys[end] = u;
                    zs[end] = v;
                }
                break;
            case 1:
                none = qqcuty(xs[0], ys[0], zs[0], xs[1], ys[1], zs[1], h, u, v);
                if (none == 0) {
                    xs[end] = u;
                    ys[end] = h;
                    zs[end] = v;
                }
                break;
            default:
                none = qqcutz(xs[0], ys[0], zs[0], xs[1], ys[1], zs[1], h, u, v);
                if (none == 0) {
                    xs[end] = u;
                    ys[end] = v;
                    zs[end] = h;
                }
                break;
        }
        // A segment too short to cut the plane it has to cross stays outside.
        if (none != 0) return 0;
    }
    // Rounding kept an end outside for all the steps, so the segment is dropped.
    return 0;
}

int qqouthom(double X, double Y, double Z, double W) {
    double d[6];
    volume_distances(X, Y, Z, W, d);
    for (double v : d)
        if (v < 0.0) return 1;
    return 0;
}

// Parametric clipping against the six faces. t0 rises at each face the start is outside of, and t1
// falls at each face the end is outside of.
int qqclphom(double Xs[2], double Ys[2], double Zs[2], double Ws[2]) {
    double a[6], b[6];
    volume_distances(Xs[0], Ys[0], Zs[0], Ws[0], a);
    volume_distances(Xs[1], Ys[1], Zs[1], Ws[1], b);
    int codeA = 0, codeB = 0;
    for (int k = 0; k < 6; ++k) {
        if (a[k] < 0.0) codeA |= 1 << k;
        if (b[k] < 0.0) codeB |= 1 << k;
    }
    // Both ends outside one common face, so nothing is visible.
    if ((codeA & codeB) != 0) return 0;

    double t0 = 0.0, t1 = 1.0;
    for (int k = 0; k < 6; ++k) {
        // At most one of a[k], b[k] is negative here, so a[k] - b[k] is never zero. a = -1 and b =
        // 3 give t = 0.25.
        if (a[k] < 0.0 || b[k] < 0.0) {
            const double t = a[k] / (a[k] - b[k]);
            if (a[k] < 0.0) {
                if (t > t0) t0 = t;
            } else if (t < t1) {
                t1 = t;
            }
        }
    }
    // An empty interval, or one of a single point, draws nothing.
    if (t1 <= t0) return 0;

    // The ends are copied because out aliases the inputs; writing end 0 first would otherwise
    // shift the base of end 1.
    const double p0[4] = {Xs[0], Ys[0], Zs[0], Ws[0]};
    const double p1[4] = {Xs[1], Ys[1], Zs[1], Ws[1]};
    double* out[4] = {Xs, Ys, Zs, Ws};
    for (int c = 0; c < 4; ++c) {
        const double d = p1[c] - p0[c];
        // An end whose parameter stayed at 0 or 1 keeps its exact input value.
        if (t1 != 1.0) out[c][1] = p0[c] + d * t1;
        if (t0 != 0.0) out[c][0] = p0[c] + d * t0;
    }
    return 1;
}

void qqmov3d(LibraryState& state, double x, double y, double z) {
    Axis3d& d3 = state.axis.d3;
    qqtrfusr(state, x, y, z);
    if (depth_drawing(state)) {
        d3.penPrevious3d[0] = x;
        d3.penPrevious3d[1] = y;
        d3.penPrevious3d[2] = z;
        // In depth mode the pen is only remembered. The flag makes a later draw outside depth mode
        // begin with a move.
        d3.penOutside3d = 1;
        return;
    }
    double X, Y, Z, W;
    qqhom3d(state, x, y, z, X, Y, Z, W);
    if (d3.clipMode3d == 1) {
        d3.penOutside3d = qqouthom(X, Y, Z, W);
        d3.penPrevious3d[0] = X;
        d3.penPrevious3d[1] = Y;
        d3.penPrevious3d[2] = Z;
        d3.penPrevious3d[3] = W;
    } else {
        d3.penPrevious3d[0] = x;
        d3.penPrevious3d[1] = y;
        d3.penPrevious3d[2] = z;
        int cx, cy, cz;
        // Mode 2 never clips, so its points always count as inside.
        d3.penOutside3d = d3.clipMode3d == 0 ? qqreg3d(state, x, y, z, cx, cy, cz) : 0;
    }
    // An outside pen is not moved on the page; the next draw moves to the start of its visible
    // piece.
    if (d3.penOutside3d != 0) return;
    double px, py;
    if (project(d3, X, Y, W, px, py))
        qqmove(state, px, py);
    else
        d3.penOutside3d = kPenNotProjected;
}

namespace {

// Draws the visible piece (projected from its two homogeneous ends); moves to
// its start first when the pen is not there. True when the pen ends there.
bool draw_piece(LibraryState& state, const double X[2], const double Y[2], const double W[2],
                bool moveFirst) {
    // Nothing is drawn unless both ends project. The caller then records the pen as not at the new
    // point.
    const Axis3d& d3 = state.axis.d3;
    double x0, y0, x1, y1;
    if (!project(d3, X[0], Y[0], W[0], x0, y0) || !project(d3, X[1], Y[1], W[1], x1, y1))
        return false;
    if (moveFirst) qqmove(state, x0, y0);
    qqdraw(state, x1, y1);
    return true;
}

}  // namespace

void qqdrw3d(LibraryState& state, double x, double y, double z) {
    Axis3d& d3 = state.axis.d3;
    qqtrfusr(state, x, y, z);
    // The segment from the remembered box point goes to the depth drawing in the current colour,
    // with no clipping or projection here.
    if (depth_drawing(state)) {
        qqzlin3d(state, d3.penPrevious3d[0], d3.penPrevious3d[1], d3.penPrevious3d[2], x, y, z,
                 state.currentColour);
        d3.penPrevious3d[0] = x;
        d3.penPrevious3d[1] = y;
        d3.penPrevious3d[2] = z;
        return;
    }

    const int mode = d3.clipMode3d;
    // Any other clip mode draws nothing and leaves the pen state as it was.
    if (mode != 0 && mode != 1 && mode != 2) return;

    int n = 0;
    bool penAtNew = false;
    if (mode == 0 || mode == 2) {
        int cx, cy, cz;
        if (mode == 0) n = qqreg3d(state, x, y, z, cx, cy, cz);
        // Both ends are visible and the pen is on the page, so a plain draw suffices.
        if (n == 0 && d3.penOutside3d == 0) {
            double px, py;
            if (project_box(state, x, y, z, px, py)) {
                qqdraw(state, px, py);
                penAtNew = true;
            }
        } else {
            double xs[2] = {d3.penPrevious3d[0], x};
            double ys[2] = {d3.penPrevious3d[1], y};
            double zs[2] = {d3.penPrevious3d[2], z};
            // Mode 2 comes here only after an unprojected pen, so it draws the whole segment with
            // a move first.
            if (mode == 2 || qqclp3d(state, xs, ys, zs) != 0) {
                double X[2], Y[2], Z[2], W[2];
                for (int k = 0; k < 2; ++k) qqhom3d(state, xs[k], ys[k], zs[k], X[k], Y[k], Z[k], W[k]);
                penAtNew = draw_piece(state, X, Y, W, d3.penOutside3d != 0);
            }
        }
        // The unclipped point is remembered, so the next segment is clipped from the true
        // position.
        d3.penPrevious3d[0] = x;
        d3.penPrevious3d[1] = y;
        d3.penPrevious3d[2] = z;
    } else {
        double hX, hY, hZ, hW;
        qqhom3d(state, x, y, z, hX, hY, hZ, hW);
        n = qqouthom(hX, hY, hZ, hW);
        if (n == 0 && d3.penOutside3d == 0) {
            double px, py;
            if (project(d3, hX, hY, hW, px, py)) {
                qqdraw(state, px, py);
                penAtNew = true;
            }
        } else {
            double X[2] = {d3.penPrevious3d[0], hX};
            double Y[2] = {d3.penPrevious3d[1], hY};
            double Z[2] = {d3.penPrevious3d[2], hZ};
            double W[2] = {d3.penPrevious3d[3], hW};
            if (qqclphom(X, Y, Z, W) != 0) penAtNew = draw_piece(state, X, Y, W, d3.penOutside3d != 0);
        }
        d3.penPrevious3d[0] = hX;
        d3.penPrevious3d[1] = hY;
        d3.penPrevious3d[2] = hZ;
        d3.penPrevious3d[3] = hW;
    }
    // A visible point the pen did not reach (no picture at or behind the view
    // point) makes the next draw begin with a move.
    d3.penOutside3d = n == 0 && !penAtNew ? kPenNotProjected : n;
}

void qqcrv3d(LibraryState& state, const double x[], const double y[], const double z[], int n) {
    if (n < 1) return;
    const ColourValue saved = state.currentColour;
    // qqusrbox rewrites these copies in place, while the gap test below uses the caller's values.
    double bx = x[0], by = y[0], bz = z[0];
    qqusrbox(state, bx, by, bz);
    qqmov3d(state, bx, by, bz);
    for (int i = 1; i < n; ++i) {
        bx = x[i];
        by = y[i];
        bz = z[i];
        qqusrbox(state, bx, by, bz);
        // A gap starts a new piece with a move instead of joining the points.
        if (qqgap3d(state, x[i], x[i - 1], y[i], y[i - 1], z[i], z[i - 1]) != 0)
            qqmov3d(state, bx, by, bz);
        else
            qqdrw3d(state, bx, by, bz);
    }
    // The colour is set back only when drawing changed it.
    if (state.currentColour != saved) qqsetclr(state, saved);
}

int qqgap3d(LibraryState& state, double x1, double x0, double y1, double y0, double z1, double z0) {
    const LibraryState::AxisSystem& axis = state.axis;
    const double d[3] = {std::fabs(x1 - x0), std::fabs(y1 - y0), std::fabs(z1 - z0)};
    for (int k = 0; k < 3; ++k)
        if (axis.gapCheck[k] == 1 && d[k] > axis.gapLimit[k]) return 1;
    return 0;
}

int qqlog3d(LibraryState& state, const double x[], const double y[], const double z[], int n) {
    // The first array that fails stops the check, so at most one warning is given.
    if (qqlogchk(state, x, n, 1) != 0) return 1;
    if (qqlogchk(state, y, n, 2) != 0) return 1;
    if (qqlogchk(state, z, n, 3) != 0) return 1;
    return 0;
}

void qqchk3d(LibraryState& state, const double x[], const double y[], const double z[], int n) {
    const Axis3d& d3 = state.axis.d3;
    for (int i = 0; i < n; ++i) {
        // NaNs are counted whatever the check mode: one count per point, however many of its
        // coordinates are NaN.
        if (qqnanchk(state, x[i]) != 0 || qqnanchk(state, y[i]) != 0 || qqnanchk(state, z[i]) != 0)
            ++state.nanCount;
    }
    if (state.checkMode == 0 || state.warningsOn == 0) return;
    for (int i = 0; i < n; ++i) {
        const double v[3] = {x[i], y[i], z[i]};
        bool number = true, outside = false;
        for (int k = 0; k < 3; ++k) {
            // A point with any NaN coordinate is left out of the range report.
            if (std::isnan(v[k])) number = false;
            else if (v[k] < d3.userRange3d[k][0] || v[k] > d3.userRange3d[k][1]) outside = true;
        }
        if (!number || !outside) continue;
        ++state.outOfRangeCount;
        char text[96];
        std::snprintf(text, sizeof text, "(%12.4e /%12.4e /%12.4e) out of axis scaling", v[0], v[1],
                      v[2]);
        qqwarnt(state, -1, text);
    }
}

}  // namespace plotlib
