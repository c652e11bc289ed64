/*
 * Clips 3-D polygons against the axis box face by face, carrying vertex colours, and derives their
 * fill or lit colours. qqclpply runs qqclpfac once per box face, passing the vertices back and
 * forth between the caller's arrays and local work arrays. qqclpfac uses qqinside to classify each
 * vertex and face_cut to find each crossing. qqclr3d and the two shading routines give either one
 * ColourValue or per-vertex components, chosen by depth_drawing, which also decides whether
 * qqclpfac carries colours at all. qqzbchk is the guard to pass before shaded output.
 */
#include "plotlib/axes/polygons3d.h"

#include <cmath>

#include "plotlib/axes/axis_system3d.h"
#include "plotlib/axes/clipping3d.h"
#include "plotlib/axes/lighting.h"
#include "plotlib/core/warnings.h"
#include "plotlib/draw/line_colour.h"
#include "plotlib/draw/polyline.h"

namespace plotlib {

namespace {

// Z-buffer or image mode: the modes in which colours travel per vertex as r, g, b components
// instead of as one ColourValue.
bool depth_drawing(const LibraryState& state) {
    return state.zBufferActive != 0 || state.imageModeActive != 0;
}

// Point where the edge from vertex i to its predecessor p crosses the plane
// of the face. Should the edge be too short to give a cut, vertex i stands
// for it.
void face_cut(int face, double plane, const double vi[3], const double vp[3], double out[3]) {
    double u, v;
    // (face + 1) / 2 maps faces 1 and 2 to an x plane, 3 and 4 to y, and 5 and 6 to z. u and v
    // start as vertex i's two other coordinates because the qqcut routines receive them by
    // reference.
    switch ((face + 1) / 2) {
        case 1:
            u = vi[1];
            v = vi[2];
            qqcutx(vi[0], vi[1], vi[2], vp[0], vp[1], vp[2], plane, u, v);
            out[0] = plane;
            out[1] = u;
            out[2] = v;
            break;
        case 2:
            u = vi[0];
            v = vi[2];
            qqcuty(vi[0], vi[1], vi[2], vp[0], vp[1], vp[2], plane, u, v);
            out[0] = u;
            out[1] = plane;
            out[2] = v;
            break;
        default:
            u = vi[0];
            v = vi[1];
            qqcutz(vi[0], vi[1], vi[2], vp[0], vp[1], vp[2], plane, u, v);
            out[0] = u;
            out[1] = v;
            out[2] = plane;
            break;
    }
}

double distance(const double a[3], const double b[3]) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

int qqinside(double x, double y, double z, double plane, int face) {
    switch (face) {
        case 1: return x >= plane ? 1 : 0;
        case 2: return x <= plane ? 1 : 0;
        case 3: return y >= plane ? 1 : 0;
        case 4: return y <= plane ? 1 : 0;
        case 5: return z >= plane ? 1 : 0;
        case 6: return z <= plane ? 1 : 0;
        default: return 1;
    }
}

int qqclpfac(LibraryState& state, const double xi[], const double yi[], const double zi[],
             const double ri[], const double gi[], const double bi[], int n, double xo[],
             double yo[], double zo[], double ro[], double go[], double bo[], int capacity,
             double plane, int face) {
    if (n <= 0) return 0;
    const bool colours = depth_drawing(state);
    int m = 0;
    // Appends a point with its colour; false when the output is full.
    auto append = [&](const double p[3], double r, double g, double b) {
        if (m >= capacity) return false;
        xo[m] = p[0];
        yo[m] = p[1];
        zo[m] = p[2];
        if (colours) {
            ro[m] = r;
            go[m] = g;
            bo[m] = b;
        }
        ++m;
        return true;
    };
    for (int i = 0; i < n; ++i) {
        // The predecessor wraps around, so the closing edge from vertex n-1 to vertex 0 is tested
        // too.
        const int p = i == 0 ? n - 1 : i - 1;
        const double vi[3] = {xi[i], yi[i], zi[i]};
        const double vp[3] = {xi[p], yi[p], zi[p]};
        const bool inI = qqinside(vi[0], vi[1], vi[2], plane, face) != 0;
        const bool inP = qqinside(vp[0], vp[1], vp[2], plane, face) != 0;
        // A crossing edge adds its cut point before vertex i, which keeps the output in input
        // order. A vertex on the plane counts as inside and makes no cut.
        if (inI != inP) {
            double c[3];
            face_cut(face, plane, vi, vp, c);
            double r = 0.0, g = 0.0, b = 0.0;
            if (colours) {
                const double whole = distance(vi, vp);
                // f is the share of the edge from vertex i to the cut. Example: vi=(0,0,0),
                // vp=(2,0,0), face 1, plane 1: vi is out and vp is in, the cut is (1,0,0), f=0.5,
                // and the cut gets the mean of both colours. A zero-length edge gives f=0, which
                // is vertex i's colour.
                const double f = whole > 0.0 ? distance(vi, c) / whole : 0.0;
                r = ri[i] + (ri[p] - ri[i]) * f;
                g = gi[i] + (gi[p] - gi[i]) * f;
                b = bi[i] + (bi[p] - bi[i]) * f;
            }
            // A full output returns 0, so a polygon that needs more than capacity vertices is
            // dropped whole, not truncated.
            if (!append(c, r, g, b)) return 0;
        }
        if (inI && !append(vi, colours ? ri[i] : 0.0, colours ? gi[i] : 0.0, colours ? bi[i] : 0.0))
            return 0;
    }
    return m;
}

int qqclpply(LibraryState& state, double x[], double y[], double z[], double r[], double g[],
             double b[], int n) {
    constexpr int cap = kClipPolygonCapacity;
    double wx[cap] = {}, wy[cap] = {}, wz[cap] = {}, wr[cap] = {}, wg[cap] = {}, wb[cap] = {};
    const double* length = state.axis.d3.boxLength;
    // Odd faces write into the work arrays and even faces write back, so after all six faces the
    // result lies in the caller's arrays. The loop stops as soon as a face leaves nothing.
    for (int face = 1; face <= 6 && n > 0; ++face) {
        const int axis = (face - 1) / 2;
        // The box is centred on the origin. With boxLength[0]=4, face 1 keeps x >= -2 and face 2
        // keeps x <= 2.
        const double plane = face % 2 == 1 ? -length[axis] / 2.0 : length[axis] / 2.0;
        if (face % 2 == 1)
            n = qqclpfac(state, x, y, z, r, g, b, n, wx, wy, wz, wr, wg, wb, cap, plane, face);
        else
            n = qqclpfac(state, wx, wy, wz, wr, wg, wb, n, x, y, z, r, g, b, cap, plane, face);
    }
    return n;
}

int qqfront3(LibraryState& state, const double x[3], const double y[3], const double z[3]) {
    const LibraryState::AxisSystem::AxisSystem3d& d3 = state.axis.d3;
    double px[3], py[3];
    for (int i = 0; i < 3; ++i) {
        double X, Y, Z, W;
        qqhom3d(state, x[i], y[i], z[i], X, Y, Z, W);
        // Homogeneous divide by W, then the screen scale. y is subtracted from the centre, so plot
        // y grows downward.
        px[i] = d3.screenCentreX + d3.screenScale * X / W;
        py[i] = d3.screenCentreY - d3.screenScale * Y / W;
    }
    // Shoelace sum, twice the signed area. Example: projected points (0,0), (1,0), (0,1) give 1,
    // so the result is 1. A degenerate triangle gives 0 and counts as front too.
    const double area = px[0] * py[1] - px[1] * py[0] + px[1] * py[2] - px[2] * py[1] +
                        px[2] * py[0] - px[0] * py[2];
    return area >= 0.0 ? 1 : 0;
}

void qqclr3d(LibraryState& state, ColourValue& colour, double r[], double g[], double b[], int n) {
    const bool depth = depth_drawing(state);
    colour = state.currentColour;
    // surfaceOutline 2 fills with the background colour. Under depth drawing, with lighting on and
    // backgroundMode 2, the colour values 0 and 255 are swapped.
    if (state.surfaceOutline == 2) {
        colour = state.backgroundColour;
        if (depth && state.lightingOn == 1 && state.backgroundMode == 2) {
            if (colour == 0) colour = 255;
            else if (colour == 255) colour = 0;
        }
    } else if (state.lightingOn == 0 && state.horizon.horizonColouring == 1 &&
               state.horizon.horizonColourAbove != -1) {
        colour = state.horizon.horizonColourAbove;
    }
    // Only depth drawing needs components. The colour is converted once into vertex 0 and copied
    // to the other vertices.
    if (!depth || n < 1) return;
    qqclrrgb(state, colour, r[0], g[0], b[0]);
    for (int i = 1; i < n; ++i) {
        r[i] = r[0];
        g[i] = g[0];
        b[i] = b[0];
    }
}

int qqzbchk(LibraryState& state, int need) {
    if (state.axis.axisKind != 3) {
        qqwarn(state, 35);
        return 1;
    }
    // need < 0 skips both the device test and the z-buffer test. Device codes 101..500 and those
    // above 700 refuse smooth shading.
    if (state.axis.d3.smoothShading == 1 && need >= 0) {
        const int code = state.deviceCode;
        if ((code >= 101 && code <= 500) || code > 700) {
            qqwarn(state, 40);
            return 1;
        }
        if (need == 1 && !depth_drawing(state)) {
            qqwarnt(state, 115, "No initialization of z-buffer");
            return 1;
        }
    }
    // Pending output is flushed only when every check passes.
    qqflush(state);
    return 0;
}

namespace {

// One colour for the polygon, or the vertices' components as the output
// asks for them (see qqshdtri).
void finish_shading(LibraryState& state, double r[], double g[], double b[], int n,
                    ColourValue& colour) {
    // The mean divides by n, so callers must pass n >= 1; both callers return earlier for smaller
    // n.
    double mr = 0.0, mg = 0.0, mb = 0.0;
    for (int i = 0; i < n; ++i) {
        mr += r[i];
        mg += g[i];
        mb += b[i];
    }
    mr /= n;
    mg /= n;
    mb /= n;
    // Without depth drawing, the polygon gets one colour from the mean. With depth drawing and
    // smoothShading 0, every vertex gets the mean. With smoothShading on, the lit per-vertex
    // values stay. colour is set only in the first case.
    if (!depth_drawing(state)) {
        colour = qqrgbclr(mr, mg, mb);
    } else if (state.axis.d3.smoothShading == 0) {
        for (int i = 0; i < n; ++i) {
            r[i] = mr;
            g[i] = mg;
            b[i] = mb;
        }
    }
}

}  // namespace

void qqshdtri(LibraryState& state, const double x[], const double y[], const double z[], double r[],
              double g[], double b[], int n, ColourValue& colour, int orientation) {
    // The normal needs three vertices.
    if (n < 3) return;
    double nx, ny, nz;
    qqnormal(x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2], nx, ny, nz, orientation);
    // Every vertex shares the one normal but is lit at its own position, so the components can
    // still differ per vertex.
    for (int i = 0; i < n; ++i) qqlitmdl(state, x[i], y[i], z[i], nx, ny, nz, r[i], g[i], b[i]);
    finish_shading(state, r, g, b, n, colour);
}

void qqshdcen(LibraryState& state, const double x[], const double y[], const double z[],
              const double cx[], const double cy[], const double cz[], double r[], double g[],
              double b[], int n, ColourValue& colour, int inward) {
    if (n < 1) return;
    for (int i = 0; i < n; ++i) {
        double nx = x[i] - cx[i], ny = y[i] - cy[i], nz = z[i] - cz[i];
        const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        // A vertex lying on its centre keeps the zero vector as its normal rather than being
        // divided by nearly zero.
        if (len > 1.0e-30) {
            nx /= len;
            ny /= len;
            nz /= len;
        }
        if (inward == 1) {
            nx = -nx;
            ny = -ny;
            nz = -nz;
        }
        qqlitmdl(state, x[i], y[i], z[i], nx, ny, nz, r[i], g[i], b[i]);
    }
    finish_shading(state, r, g, b, n, colour);
}

}  // namespace plotlib
