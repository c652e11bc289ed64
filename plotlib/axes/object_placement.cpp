/*
 * Places 3-D objects built around the origin into the axis box. qqobjrot rotates and shifts points
 * and then passes them to qqtrfusr; qqsegmat builds a 3 x 4 matrix that qqtrnpts applies, laying
 * an object along a segment. qqnearln and qqsphin are geometric helpers for the same placement and
 * read the box lengths and the user-transformation switch from the shared 3-D axis state.
 */
#include "plotlib/axes/object_placement.h"

#include <algorithm>
#include <cmath>

#include "plotlib/axes/axis_system3d.h"

namespace plotlib {

namespace {

// acos of a ratio that rounding may have carried just beyond -1 or 1.
double acos_clamped(double c) { return std::acos(std::clamp(c, -1.0, 1.0)); }

}  // namespace

// The rotations run about x, then y, then z, each only when its switch is 1, with sines and
// cosines taken from the axis state; the shift follows the rotations, so an object turns about its
// own origin.
void qqobjrot(LibraryState& state, double x[], double y[], double z[], int n, double tx, double ty,
              double tz) {
    const LibraryState::AxisSystem::AxisSystem3d& d3 = state.axis.d3;
    const double* s = d3.objectRotationSin;
    const double* c = d3.objectRotationCos;
    for (int i = 0; i < n; ++i) {
        double px = x[i], py = y[i], pz = z[i];
        if (d3.objectRotationOn[0] == 1) {
            const double oy = py;
            py = oy * c[0] - pz * s[0];
            pz = pz * c[0] + oy * s[0];
        }
        if (d3.objectRotationOn[1] == 1) {
            const double ox = px;
            px = pz * s[1] + ox * c[1];
            pz = pz * c[1] - ox * s[1];
        }
        if (d3.objectRotationOn[2] == 1) {
            const double ox = px;
            px = ox * c[2] - py * s[2];
            py = py * c[2] + ox * s[2];
        }
        px += tx;
        py += ty;
        pz += tz;
        qqtrfusr(state, px, py, pz);
        x[i] = px;
        y[i] = py;
        z[i] = pz;
    }
}

// Starts from the identity, tilts by theta about y so that z matches the segment's slope, then
// turns by phi about z to its direction. A segment along +x gives theta = 90 degrees and phi = 0,
// and the z axis becomes x.
void qqsegmat(double x1, double y1, double z1, double x2, double y2, double z2, double length,
              double matrix[12]) {
    double* m = matrix;
    for (int k = 0; k < 12; ++k) m[k] = 0.0;
    m[0] = m[5] = m[10] = 1.0;
    // A segment of no length has no direction to turn to.
    if (length > 1.0e-35) {
        const double dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
        const double rho = std::sqrt(dx * dx + dy * dy);
        double phi = 0.0;
        // A vertical segment has no horizontal direction, so phi stays 0.
        if (rho > 1.0e-35) {
            phi = acos_clamped(dx / rho);
            if (dy < 0.0) phi = -phi;
        }
        const double theta = acos_clamped(dz / length);
        const double st = std::sin(theta), ct = std::cos(theta);
        for (int j = 0; j < 4; ++j) {
            const double r0 = m[j];
            m[j] = m[8 + j] * st + r0 * ct;
            m[8 + j] = m[8 + j] * ct - r0 * st;
        }
        const double sp = std::sin(phi), cp = std::cos(phi);
        for (int j = 0; j < 4; ++j) {
            const double r0 = m[j];
            m[j] = r0 * cp - m[4 + j] * sp;
            m[4 + j] = m[4 + j] * cp + r0 * sp;
        }
    }
    // The translation column receives half of the first end minus the second; for a zero length
    // only this offset remains with the identity rotation.
    m[3] += (x1 - x2) / 2.0;
    m[7] += (y1 - y2) / 2.0;
    m[11] += (z1 - z2) / 2.0;
}

void qqtrnpts(double x[], double y[], double z[], int n, const double matrix[12]) {
    const double* m = matrix;
    for (int i = 0; i < n; ++i) {
        const double px = x[i], py = y[i], pz = z[i];
        x[i] = m[0] * px + m[1] * py + m[2] * pz + m[3];
        y[i] = m[4] * px + m[5] * py + m[6] * pz + m[7];
        z[i] = m[8] * px + m[9] * py + m[10] * pz + m[11];
    }
}

// s is the parameter along A B of the point closest to the line C D, from the two normal equations
// whose determinant is g. For example, A B along the x axis and C D the vertical line through (2,
// 1) give a = c = 1, b = 0, d = -2 and s = 2, so the point is (2, 0, 0).
void qqnearln(double ax, double ay, double az, double bx, double by, double bz, double cx,
              double cy, double cz, double dx, double dy, double dz, double& x, double& y,
              double& z) {
    const double u[3] = {bx - ax, by - ay, bz - az};
    const double v[3] = {dx - cx, dy - cy, dz - cz};
    const double w[3] = {ax - cx, ay - cy, az - cz};
    auto dot = [](const double* p, const double* q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; };
    const double a = dot(u, u), b = dot(u, v), c = dot(v, v), d = dot(u, w), e = dot(v, w);
    const double g = a * c - b * b;
    if (g < 1.0e-35) {
        x = bx;
        y = by;
        z = bz;
        return;
    }
    const double s = (b * e - c * d) / g;
    x = ax + s * u[0];
    y = ay + s * u[1];
    z = az + s * u[2];
}

int qqsphin(LibraryState& state, double x, double y, double z, double r) {
    const LibraryState::AxisSystem::AxisSystem3d& d3 = state.axis.d3;
    if (d3.userTransformOn == 1) return 0;
    const double p[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
        const double h = d3.boxLength[k] / 2.0;
        // The negated test also gives 0 for NaN coordinates or radius; with a box length of 2 and
        // r = 0.5, centres from -0.5 to 0.5 pass on that axis.
        if (!(p[k] - r >= -h && p[k] + r <= h)) return 0;
    }
    return 1;
}

}  // namespace plotlib
