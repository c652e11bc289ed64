/*
 * Builds the 3-D axis system and carries points from user values onto the page. graf3d checks and
 * stores the three scalings, places the screen centre and scale in the 2-D axis rectangle, and
 * calls qqscl3d, qqview3d and qqmat3d in that order, because the matrix reads the view and focus
 * points that qqview3d leaves in box coordinates. A user point is first put into the box: log10 on
 * logarithmic axes, then a linear map onto a box centred at the origin. It may then go through
 * userTransform. Finally qqhom3d, a divide by the fourth coordinate and the screen centre and
 * scale give plot coordinates. All of this state lives in state.axis.d3.
 */
#include "plotlib/axes/axis_system3d.h"

#include <algorithm>
#include <cmath>

#include "plotlib/axes/axes_in_planes.h"
#include "plotlib/axes/axis_scaling.h"
#include "plotlib/axes/axis_system.h"
#include "plotlib/axes/projected_axes.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/draw/plot_coordinates.h"
#include "plotlib/gravex.h"

namespace plotlib {

namespace {

using Axis3d = LibraryState::AxisSystem::AxisSystem3d;

// Scaling value v to box coordinates on an axis from lo to hi of box
// length len.
double to_box(double v, double lo, double hi, double len) {
    // Maps lo..hi onto -len/2..len/2: with lo 0, hi 10 and len 2, v 5 gives 5*2/10 - 1 = 0 and v
    // 10 gives 1.
    return (v - lo) * len / (hi - lo) - len / 2.0;
}

// A point given by kind 2 (user values, taken without a logarithm) or 3
// (azimuth and elevation in degrees, distance) in box coordinates; lo and hi
// are the scaling limits of the three axes.
void point_to_box(const LibraryState& state, const double lo[3], const double hi[3], int kind,
                  double p[3]) {
    // Kind 2 maps the raw values with the given limits and takes no logarithm even on a
    // logarithmic axis; other kinds than 2 and 3 leave p unchanged.
    if (kind == 2) {
        for (int k = 0; k < 3; ++k) p[k] = to_box(p[k], lo[k], hi[k], state.axis.d3.boxLength[k]);
    } else if (kind == 3) {
        // Azimuth is counted from +y toward +x and elevation from the xy plane, and the distance
        // is used in box units: a 90, e 0, r 3 gives (3, 0, 0).
        const double a = p[0] * state.degToRad;
        const double e = p[1] * state.degToRad;
        const double r = p[2];
        p[0] = r * std::cos(e) * std::sin(a);
        p[1] = r * std::cos(e) * std::cos(a);
        p[2] = r * std::sin(e);
    }
}

}  // namespace

void qqtrfusr(const LibraryState& state, double& x, double& y, double& z) {
    const Axis3d& d3 = state.axis.d3;
    // Any value other than 1 leaves the point as it is.
    if (d3.userTransformOn != 1) return;
    // The fourth component 1 makes column 3 of userTransform a translation; only rows 0..2 are
    // used, so no divide follows.
    const double p[4] = {x, y, z, 1.0};
    // The results go into r first so every row is formed from the untransformed x, y and z.
    double r[3];
    for (int i = 0; i < 3; ++i) {
        r[i] = 0.0;
        for (int j = 0; j < 4; ++j) r[i] += d3.userTransform[i][j] * p[j];
    }
    x = r[0];
    y = r[1];
    z = r[2];
}

namespace {

double user_to_box(const Axis3d& d3, int k, double v) {
    // On a logarithmic axis scale3d holds exponents, so the value becomes its log10 first: scale3d
    // 0..2 with box length 2 puts v 10 at log 1, the box centre 0.
    if (d3.logFlags3d[k] == 1) v = std::log10(v);
    return to_box(v, d3.scale3d[k][0], d3.scale3d[k][1], d3.boxLength[k]);
}

// Plot coordinates of a box point without the y flip.
void project(const LibraryState& state, double x, double y, double z, double& px, double& py) {
    const Axis3d& d3 = state.axis.d3;
    double hx, hy, hz, hw;
    qqhom3d(state, x, y, z, hx, hy, hz, hw);
    // The divide by hw gives the perspective, or the constant parallel scale, set by row 3 of the
    // view matrix.
    px = d3.screenCentreX + d3.screenScale * hx / hw;
    // Subtracted because plot y grows downward while box y up should rise on the page.
    py = d3.screenCentreY - d3.screenScale * hy / hw;
}

}  // namespace

void qqview3ddefs(LibraryState& state) {
    Axis3d& d3 = state.axis.d3;
    // With length 2 each box axis runs from -1 to 1.
    for (double& len : d3.boxLength) len = 2.0;
    d3.viewMode = 0;
    d3.viewRoll = 0.0;
    d3.focusMode = 0;
    // Half opening angle in radians, read by qqmat3d for the perspective window.
    d3.viewHalfAngle = 0.2449787;
    d3.nearDistance = 1.0;
    // A negative far distance means no far plane in qqmat3d.
    d3.farDistance = -1.0;
    d3.projectedAxes = 0;
    d3.planeActive = 0;
    d3.clipMode3d = 0;
    d3.tableLabelSelection = 1;
    d3.userTransformOn = 0;
    d3.parallelZoom = 1.0;
    for (uint8_t& on : d3.objectRotationOn) on = 0;
    d3.projectionKind = 0;
    d3.smoothShading = 0;
}

void qqscl3d(LibraryState& state, double xa, double xe, double ya, double ye, double za,
             double ze) {
    LibraryState::AxisSystem& axis = state.axis;
    Axis3d& d3 = axis.d3;
    const double lo[3] = {xa, ya, za};
    const double hi[3] = {xe, ye, ze};
    for (int k = 0; k < 3; ++k) {
        // scale3d keeps the limits as given, in their given order, with exponents on logarithmic
        // axes.
        d3.scale3d[k][0] = lo[k];
        d3.scale3d[k][1] = hi[k];
        double a = lo[k], b = hi[k];
        // userRange3d is in user values: a logarithmic axis takes dataMin/dataMax when it is
        // autoscaled, else 10 to the limits, so limits 0 and 3 give 1..1000.
        if (axis.logScale[k] == 1) {
            if (axis.autoScale[k] == 1) {
                a = axis.dataMin[k];
                b = axis.dataMax[k];
            } else {
                a = std::pow(10.0, lo[k]);
                b = std::pow(10.0, hi[k]);
            }
        }
        // Ordered so that a reversed axis still stores minimum then maximum.
        if (a > b) std::swap(a, b);
        d3.userRange3d[k][0] = a;
        d3.userRange3d[k][1] = b;
    }
}

void qqview3d(LibraryState& state, double xa, double xe, double ya, double ye, double za,
              double ze) {
    Axis3d& d3 = state.axis.d3;
    const double lo[3] = {xa, ya, za};
    const double hi[3] = {xe, ye, ze};
    // focusMode 0 aims at the box centre; 1 takes focusInput as box coordinates; 2 converts it
    // from user values.
    if (d3.focusMode == 0) {
        for (double& f : d3.focusPoint) f = 0.0;
    } else {
        for (int k = 0; k < 3; ++k) d3.focusPoint[k] = d3.focusInput[k];
        if (d3.focusMode == 2) point_to_box(state, lo, hi, 2, d3.focusPoint);
    }
    // After conversion the mode becomes 1, so a later call does not convert the stored box point a
    // second time.
    if (d3.viewMode == 2 || d3.viewMode == 3) {
        point_to_box(state, lo, hi, d3.viewMode, d3.viewPoint);
        d3.viewMode = 1;
    }
    bool useDefault = d3.viewMode == 0;
    // A view point inside or on the box is refused with warning 33 and replaced by the default.
    if (!useDefault) {
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            const double half = d3.boxLength[k] / 2.0;
            if (!(d3.viewPoint[k] >= -half && d3.viewPoint[k] <= half)) inside = false;
        }
        if (inside) {
            qqwarn(state, 33);
            useDefault = true;
        }
    }
    if (useDefault) {
        // With the default box of length 2 this gives (4, -5, 4), in front of, beside and above
        // the box.
        d3.viewPoint[0] = 2.0 * d3.boxLength[0];
        d3.viewPoint[1] = -2.5 * d3.boxLength[1];
        d3.viewPoint[2] = 2.0 * d3.boxLength[2];
    }
    for (LibraryState::LightSource& light : state.lights) {
        // Lights given in user values or angles are converted once and marked 1, the same as the
        // view point.
        if (light.positionKind == 2 || light.positionKind == 3) {
            point_to_box(state, lo, hi, light.positionKind, light.position);
            light.positionKind = 1;
        }
    }
}

void qqmat3d(const double viewPoint[3], const double focus[3], double roll, double halfAngle,
             double nearDistance, double farDistance, double zoom, int projectionKind,
             double matrix[4][4]) {
    const double px = viewPoint[0], py = viewPoint[1], pz = viewPoint[2];
    const double dx = px - focus[0], dy = py - focus[1], dz = pz - focus[2];
    // rho is the horizontal distance from view point to focus and r the full distance.
    const double rho = std::sqrt(dx * dx + dy * dy);
    const double r = std::sqrt(rho * rho + dz * dz);
    const double cg = std::cos(roll), sg = std::sin(roll);
    double* row0 = matrix[0];
    double* row1 = matrix[1];
    double* row2 = matrix[2];
    double* row3 = matrix[3];
    if (rho < 1e-6) {
        // Line of sight vertical: always the view from above.
        const double a0[4] = {cg, -sg, 0.0, -px * cg + py * sg};
        // Row 2 with -1 on z gives the depth below the viewer; the roll turns x and y about the
        // vertical.
        const double a1[4] = {sg, cg, 0.0, -px * sg - py * cg};
        const double a2[4] = {0.0, 0.0, -1.0, pz};
        for (int j = 0; j < 4; ++j) {
            row0[j] = a0[j];
            row1[j] = a1[j];
            row2[j] = a2[j];
        }
    } else {
        // c1, s1 are cosine and sine of the view direction's azimuth about z; c2, s2 are cosine
        // and sine of its elevation.
        const double c1 = dy / rho, s1 = dx / rho, c2 = rho / r, s2 = dz / r;
        const double a[4] = {-c1, s1, 0.0, px * c1 - py * s1};
        const double b[4] = {-s1 * s2, -c1 * s2, c2, -pz * c2 + (px * s1 + py * c1) * s2};
        // Row c gives (view point - point) projected on the unit line of sight, so the focus has
        // depth r.
        const double c[4] = {-s1 * c2, -c1 * c2, -s2, (px * s1 + py * c1) * c2 + pz * s2};
        for (int j = 0; j < 4; ++j) {
            // The roll turns the horizontal row a and the up row b within the image plane.
            row0[j] = a[j] * cg - b[j] * sg;
            row1[j] = a[j] * sg + b[j] * cg;
            row2[j] = c[j];
        }
    }
    // For perspective, t is the half height of the window at the near distance, and row 3 becomes
    // depth * t/n for the later divide.
    if (projectionKind == 0) {
        const double n = nearDistance;
        const double t = std::tan(halfAngle) * n;
        double a, e;
        // Without a far plane, row2/row3 = 1 - n/depth: 0 at the near distance, approaching 1 far
        // away.
        if (farDistance < 0.0) {
            a = t / n;
            e = -t;
        } else {
            // With a far plane the ratio is (1 - n/depth)/q: with n 1 and far 3, q is 2/3 and
            // depth 3 gives 1.
            const double q = 1.0 - n / farDistance;
            a = t / (n * q);
            e = -t / q;
        }
        for (int j = 0; j < 4; ++j) {
            row3[j] = row2[j] * (t / n);
            row2[j] *= a;
        }
        row2[3] += e;
    } else {
        // Parallel projection divides x and y by the constant 2/zoom, so zoom 2 doubles the
        // picture.
        row3[0] = row3[1] = row3[2] = 0.0;
        row3[3] = 2.0 / zoom;
        // Depth is scaled by 1/far, or without a far plane by half the inverse distance of the
        // view point from the box centre.
        const double k = farDistance < 0.0 ? 1.0 / (2.0 * std::sqrt(px * px + py * py + pz * pz))
                                           : 1.0 / farDistance;
        for (int j = 0; j < 4; ++j) row2[j] *= k;
    }
}

void qqusrbox(const LibraryState& state, double& x, double& y, double& z) {
    const Axis3d& d3 = state.axis.d3;
    x = user_to_box(d3, 0, x);
    y = user_to_box(d3, 1, y);
    z = user_to_box(d3, 2, z);
}

void qqusr3d(const LibraryState& state, double& x, double& y, double& z) {
    qqusrbox(state, x, y, z);
    qqtrfusr(state, x, y, z);
}

void qqusrarr(const LibraryState& state, double* x, double* y, double* z, int n) {
    for (int i = 0; i < n; ++i) qqusr3d(state, x[i], y[i], z[i]);
}

void qqusrlen(const LibraryState& state, double& x, double& y, double& z) {
    const Axis3d& d3 = state.axis.d3;
    double* s[3] = {&x, &y, &z};
    for (int k = 0; k < 3; ++k) {
        double v = *s[k];
        // A size on a logarithmic axis is taken as its log10, then scaled with no offset: scale
        // 0..10 and box length 2 turn 5 into 1.
        if (d3.logFlags3d[k] == 1) v = std::log10(v);
        *s[k] = v * d3.boxLength[k] / (d3.scale3d[k][1] - d3.scale3d[k][0]);
    }
    qqtrfusr(state, x, y, z);
}

void qqboxusr(const LibraryState& state, double& x, double& y, double& z) {
    const Axis3d& d3 = state.axis.d3;
    double* p[3] = {&x, &y, &z};
    for (int k = 0; k < 3; ++k) {
        const double lo = d3.scale3d[k][0];
        const double hi = d3.scale3d[k][1];
        const double len = d3.boxLength[k];
        // Inverse of to_box: with lo 0, hi 10 and length 2, box value 0 gives 0 + 1*10/2 = 5; a
        // logarithmic axis then takes 10 to that power.
        double v = lo + (*p[k] + len / 2.0) * (hi - lo) / len;
        if (d3.logFlags3d[k] == 1) v = std::pow(10.0, v);
        *p[k] = v;
    }
}

void qqtrf3d(double x, double y, double z, double& px, double& py) {
    // Without a state for the calling thread the result is (0, 0).
    const LibraryState* state = qqthrst();
    if (state == nullptr) {
        px = 0.0;
        py = 0.0;
        return;
    }
    project(*state, x, y, z, px, py);
    py = flipped(*state, py);
}

void qqpos3d(const LibraryState& state, double x, double y, double z, double& px, double& py) {
    qqusrbox(state, x, y, z);
    project(state, x, y, z, px, py);
    py = flipped(state, py);
}

void graf3d(double xa, double xe, double xor_, double xstep, double ya, double ye, double yor,
            double ystep, double za, double ze, double zor, double zstep) {
    // Nothing is done when qqlevel gives no state.
    LibraryState* st = qqlevel(1, 1, "graf3d");
    if (st == nullptr) return;
    LibraryState& state = *st;
    LibraryState::AxisSystem& axis = state.axis;
    Axis3d& d3 = axis.d3;
    state.axisCountWarned = 0;
    double v[3][4] = {{xa, xe, xor_, xstep}, {ya, ye, yor, ystep}, {za, ze, zor, zstep}};
    for (int k = 0; k < 3; ++k) qqaxscl(state, v[k][0], v[k][1], v[k][2], v[k][3], k + 1);
    int fatal = 0;
    // The |= lets every axis be checked so that all warnings appear; length 2 is the smallest the
    // check accepts.
    for (int k = 0; k < 3; ++k) {
        fatal |= qqaxschk(state, v[k][0], v[k][1], v[k][2], v[k][3], 2, 1 - state.originX,
                          1 - state.originY);
    }
    // On an unusable scaling nothing is stored and the level stays unchanged.
    if (fatal != 0) return;

    for (int k = 0; k < 3; ++k) {
        // Only the first label and the step are set here; qqscl3d fills the two limits.
        d3.scale3d[k][2] = v[k][2];
        d3.scale3d[k][3] = v[k][3];
        d3.logFlags3d[k] = axis.logScale[k];
    }
    state.level = 3;
    axis.axisKind = 3;
    const int nx = axis.axisLength[0];
    const int ny = axis.axisLength[1];
    // The axis origin is the lower-left corner and y grows downward, so the centre is ny/2 above
    // it: nx 2000 and ny 1500 give (origin x + 1000, origin y - 750) and scale 750.
    d3.screenCentreX = axis.axisOriginX + nx * 0.5;
    d3.screenCentreY = axis.axisOriginY - ny * 0.5;
    d3.screenScale = 0.5 * std::min(nx, ny);

    qqscl3d(state, v[0][0], v[0][1], v[1][0], v[1][1], v[2][0], v[2][1]);
    if (axis.centring == 1) {
        const int suppressed = axis.axesSuppressed;
        // axesSuppressed is set to 2 only for the call to qqcenter and is then restored.
        axis.axesSuppressed = 2;
        qqcenter(state);
        axis.centring = 2;
        axis.axesSuppressed = suppressed;
    }
    qqview3d(state, v[0][0], v[0][1], v[1][0], v[1][1], v[2][0], v[2][1]);
    // Must follow qqview3d, which fixes the view and focus points this matrix is built from.
    qqmat3d(d3.viewPoint, d3.focusPoint, d3.viewRoll, d3.viewHalfAngle, d3.nearDistance,
            d3.farDistance, d3.parallelZoom, d3.projectionKind, d3.viewMatrix);
    // The window and the matrix are set before the suppressed check, so points can still be placed
    // without drawn axes.
    qqaxwin(state, nx, ny);
    if (axis.axesSuppressed != 0) return;

    if (d3.projectedAxes != 0) {
        qqaxprj3(state, v[0][0], v[0][1], v[0][2], v[0][3], v[1][0], v[1][1], v[1][2], v[1][3],
                 v[2][0], v[2][1], v[2][2], v[2][3]);
        return;
    }
    // Labels and names half as large again while the axes are drawn in their
    // planes; height and hname name themselves in warnings, so graf3d's name
    // is put back after each.
    const int keptHeight = state.charHeight;
    const int keptNameHeight = axis.nameHeight;
    height(static_cast<int>(1.5 * keptHeight));
    hname(static_cast<int>(1.5 * keptNameHeight));
    qqscpy(state.routineName, "graf3d", 8);
    qqaxes3d(state, v[0][0], v[0][1], v[0][2], v[0][3], v[1][0], v[1][1], v[1][2], v[1][3],
             v[2][0], v[2][1], v[2][2], v[2][3]);
    // The caller's heights are put back after the axes are drawn.
    height(keptHeight);
    hname(keptNameHeight);
    qqscpy(state.routineName, "graf3d", 8);
}

}  // namespace plotlib
