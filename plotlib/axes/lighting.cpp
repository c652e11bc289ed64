/*
 * Computes triangle normals, lights points on shaded surfaces with ambient, diffuse and specular
 * terms, swaps front and back settings, and implements the user calls that set lights and
 * materials. Each setter except litmod passes qqlevel(1, 3, ...) first, maps its keyword through
 * qqkeyw, refuses values that are not finite or are negative, and only then writes into
 * state.lights, state.frontMaterial or state.backMaterial. qqlitmdl reads those records together
 * with the view point of the 3-D axis system. Inside a 3-D axis system litpos stores positions
 * already in box coordinates; outside it, the position is kept as given along with its kind.
 */
#include "plotlib/axes/lighting.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/gravex.h"

namespace plotlib {

namespace {

// Lengths at or below this count as zero: a degenerate triangle keeps its unnormalised normal, and
// a point at the eye or at a light gets no direction.
constexpr double kTiny = 1e-35;
// The library's degree factor: its pi 3.1415927 over 180.
constexpr double kDegree = 3.1415927 / 180.0;

// The values follow the keyword order "ABS +USER+ANGL", so the index qqkeyw returns can be
// compared with them directly.
enum PositionKind { kAbs = 1, kUser = 2, kAngle = 3 };

// The light record for number n after the check of the number (warning 2
// with the number outside 1..8).
LibraryState::LightSource* lightOf(LibraryState& state, int n) {
    if (n < 1 || n > 8) {
        qqwarni(state, 2, n);
        return nullptr;
    }
    // Light number n is stored at index n - 1, so light 1 is state.lights[0].
    return &state.lights[n - 1];
}

// Values that are not numbers are refused like a wrong parameter; negative
// ones give warning 1. Either way the caller changes nothing.
bool valuesUsable(LibraryState& state, const double* v, int count) {
    // Every value is checked for being finite before any is checked for sign. For {-1, NaN} the
    // result is warning 2, not warning 1.
    for (int k = 0; k < count; ++k) {
        if (!std::isfinite(v[k])) {
            qqwarn(state, 2);
            return false;
        }
    }
    for (int k = 0; k < count; ++k) {
        if (v[k] < 0.0) {
            qqwarn(state, 1);
            return false;
        }
    }
    return true;
}

void setAll(double* c, double v) { c[0] = c[1] = c[2] = v; }
void setThree(double* c, double r, double g, double b) {
    c[0] = r;
    c[1] = g;
    c[2] = b;
}

// User coordinates to box coordinates of the current 3-D axis system, as the
// light positions are converted when the axis system is set up.
void userToBox(const LibraryState& state, double* p) {
    const auto& d3 = state.axis.d3;
    for (int a = 0; a < 3; ++a) {
        const double lo = d3.scale3d[a][0], hi = d3.scale3d[a][1], length = d3.boxLength[a];
        // Maps the scale range onto a box centred on zero. With scale 0..10 and a box length of
        // 2000, the value 10 gives 1000, 0 gives -1000 and 5 gives 0.
        p[a] = (p[a] - lo) * length / (hi - lo) - length / 2.0;
    }
}

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

void qqnormal(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3, double z3,
              double& nx, double& ny, double& nz, int orientation) {
    double ax, ay, az, bx, by, bz;
    // For P1 (0,0,0), P2 (1,0,0), P3 (1,1,0), orientation 0 uses a = (1,0,0) and b = (0,1,0),
    // giving (0,0,1). The other branch uses a = (0,-1,0) and b = (-1,0,0), giving (0,0,-1).
    if (orientation == 0) {
        ax = x2 - x1, ay = y2 - y1, az = z2 - z1;
        bx = x3 - x2, by = y3 - y2, bz = z3 - z2;
    } else {
        ax = x2 - x3, ay = y2 - y3, az = z2 - z3;
        bx = x1 - x2, by = y1 - y2, bz = z1 - z2;
    }
    nx = ay * bz - az * by;
    ny = az * bx - ax * bz;
    nz = ax * by - ay * bx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length > kTiny) {
        nx /= length;
        ny /= length;
        nz /= length;
    }
}

void qqlitmdl(LibraryState& state, double x, double y, double z, double nx, double ny, double nz, double& red,
              double& green, double& blue) {
    const double P[3] = {x, y, z};
    const double N[3] = {nx, ny, nz};
    const double* eye = state.axis.d3.viewPoint;
    // V points from the surface point towards the eye.
    double V[3] = {eye[0] - x, eye[1] - y, eye[2] - z};
    const double viewLength = std::sqrt(dot(V, V));
    // A point at the view point has no direction to the eye: no highlight.
    const bool viewKnown = viewLength > kTiny;
    if (viewKnown) {
        for (double& c : V) c /= viewLength;
    }
    const LibraryState::Material& m = state.frontMaterial;
    double I[3];
    // The sum starts from the global ambient light times the material's ambient colour, channel by
    // channel, before any light adds to it.
    for (int c = 0; c < 3; ++c) I[c] = state.globalAmbient[c] * m.ambient[c];
    for (const LibraryState::LightSource& light : state.lights) {
        if (light.on == 0) continue;
        double L[3] = {light.position[0] - P[0], light.position[1] - P[1], light.position[2] - P[2]};
        const double d = std::sqrt(dot(L, L));
        // The attenuation divides every term of this light, its ambient term included. Constant 1
        // with linear and quadratic 0 gives a = 1, so the light does not fall off with distance.
        const double a = light.constantAttenuation + light.linearAttenuation * d + light.quadraticAttenuation * d * d;
        if (!(d > kTiny)) {
            // A point at the light has no direction to it: the light adds
            // its ambient term only.
            for (int c = 0; c < 3; ++c) I[c] += m.ambient[c] * light.ambient[c] / a;
            continue;
        }
        for (double& c : L) c /= d;
        const double nl = dot(N, L);
        double R[3];
        // R is L reflected about N (2(N·L)N - L). This holds only for a unit N, which qqnormal
        // supplies.
        for (int c = 0; c < 3; ++c) R[c] = 2.0 * nl * N[c] - L[c];
        const double rv = dot(R, V);
        for (int c = 0; c < 3; ++c) {
            // A light behind the surface (N·L negative) adds no diffuse term, but its ambient term
            // still counts.
            const double diffuse = nl >= 0.0 ? m.diffuse[c] * light.diffuse[c] * nl : 0.0;
            const double s = m.specular[c] * light.specular[c];
            const double specular =
                viewKnown && s > kTiny && nl > 1e-7 && rv > 0.0 ? s * std::pow(rv, m.exponent) : 0.0;
            const double ambient = m.ambient[c] * light.ambient[c];
            I[c] += (ambient + diffuse + specular) / a;
        }
    }
    // The channels are capped at 1 from above only; no lower bound is applied.
    for (double& c : I) {
        if (c > 1.0) c = 1.0;
    }
    red = I[0];
    green = I[1];
    blue = I[2];
}

void qqlitswp(LibraryState& state) {
    // Each exchange is its own inverse, so a second call restores the front settings.
    std::swap(state.outlineColour, state.backOutlineColour);
    if (state.horizon.horizonColouring == 1) std::swap(state.horizon.horizonColourBelow, state.horizon.horizonColourAbove);
    if (state.lightingOn == 1) std::swap(state.frontMaterial, state.backMaterial);
}

void light(const char* keyword) {
    LibraryState* found = qqlevel(1, 3, "light");
    if (found == nullptr) return;
    LibraryState& state = *found;
    // qqkeyw returns 1 for OFF and 2 for ON, stored as 0 or 1; 0 means the keyword was not
    // recognised and nothing changes.
    const int k = qqkeyw(state, "OFF +ON  ", 2, keyword);
    if (k == 0) return;
    state.lightingOn = k - 1;
    int code = 3, value = state.lightingOn;
    qqdevopt(state, code, value);
}

void litmod(int n, const char* keyword) {
    // Unlike the other setters here, this one does not go through qqlevel(1, 3, ...).
    LibraryState& state = qqlvany("litmod");
    LibraryState::LightSource* l = lightOf(state, n);
    if (l == nullptr) return;
    const int k = qqkeyw(state, "OFF +ON  ", 2, keyword);
    if (k == 0) return;
    l->on = k - 1;
}

void litpos(int n, double x, double y, double z, const char* keyword) {
    LibraryState* found = qqlevel(1, 3, "litpos");
    if (found == nullptr) return;
    LibraryState& state = *found;
    LibraryState::LightSource* l = lightOf(state, n);
    if (l == nullptr) return;
    const int kind = qqkeyw(state, "ABS +USER+ANGL", 3, keyword);
    if (kind == 0) return;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        qqwarn(state, 2);
        return;
    }
    double p[3] = {x, y, z};
    // Inside a 3-D axis system (level 3) the converted position is stored as ABS, so it is never
    // converted a second time.
    if (state.level == 3) {
        // Inside a 3-D axis system the position is taken into box
        // coordinates at once, the frame the lighting model works in.
        if (kind == kUser) {
            userToBox(state, p);
        } else if (kind == kAngle) {
            // x is the azimuth and y the elevation, both in degrees; z is the distance. Azimuth 0
            // and elevation 0 with r 5 give (0, 5, 0), azimuth 90 gives about (5, 0, 0), and
            // elevation 90 gives about (0, 0, 5).
            const double azimuth = x * kDegree, elevation = y * kDegree, r = z;
            p[0] = r * std::cos(elevation) * std::sin(azimuth);
            p[1] = r * std::cos(elevation) * std::cos(azimuth);
            p[2] = r * std::sin(elevation);
        }
        for (int a = 0; a < 3; ++a) l->position[a] = p[a];
        l->positionKind = kAbs;
        return;
    }
    for (int a = 0; a < 3; ++a) l->position[a] = p[a];
    // Outside level 3 the raw coordinates are kept together with their kind, USER or ANGL, so the
    // way to read them is not lost.
    l->positionKind = kind;
}

void litopt(int n, double value, const char* keyword) {
    LibraryState* found = qqlevel(1, 3, "litopt");
    if (found == nullptr) return;
    LibraryState& state = *found;
    LibraryState::LightSource* l = lightOf(state, n);
    if (l == nullptr) return;
    const int k = qqkeyw(state, "AMBI+DIFF+SPEC+CONS+LINE+QUAD", 6, keyword);
    // The keyword is resolved before the value check, so an unknown keyword returns without
    // reporting on the value.
    if (k == 0 || !valuesUsable(state, &value, 1)) return;
    switch (k) {
        case 1: setAll(l->ambient, value); break;
        case 2: setAll(l->diffuse, value); break;
        case 3: setAll(l->specular, value); break;
        // A constant attenuation of 0 would divide by zero at the light.
        case 4: l->constantAttenuation = value == 0.0 ? 1e-10 : value; break;
        case 5: l->linearAttenuation = value; break;
        default: l->quadraticAttenuation = value; break;
    }
}

void litop3(int n, double red, double green, double blue, const char* keyword) {
    LibraryState* found = qqlevel(1, 3, "litop3");
    if (found == nullptr) return;
    LibraryState& state = *found;
    LibraryState::LightSource* l = lightOf(state, n);
    if (l == nullptr) return;
    const int k = qqkeyw(state, "AMBI+DIFF+SPEC", 3, keyword);
    const double v[3] = {red, green, blue};
    if (k == 0 || !valuesUsable(state, v, 3)) return;
    double* target = k == 1 ? l->ambient : (k == 2 ? l->diffuse : l->specular);
    setThree(target, red, green, blue);
}

void matopt(double value, const char* keyword) {
    LibraryState* found = qqlevel(1, 3, "matopt");
    if (found == nullptr) return;
    LibraryState& state = *found;
    const int k = qqkeyw(state, "AMBI+DIFF+SPEC+EXPO", 4, keyword);
    if (k == 0 || !valuesUsable(state, &value, 1)) return;
    LibraryState::Material& front = state.frontMaterial;
    switch (k) {
        case 1: setAll(front.ambient, value); break;
        case 2: setAll(front.diffuse, value); break;
        case 3: setAll(front.specular, value); break;
        default:
            // Only the exponent follows materialSide here: 0 sets the front, 1 the back, anything
            // else both. The single ambient, diffuse and specular values change only the front
            // material.
            if (state.materialSide != 1) front.exponent = value;
            if (state.materialSide != 0) state.backMaterial.exponent = value;
            break;
    }
}

void matop3(double red, double green, double blue, const char* keyword) {
    LibraryState* found = qqlevel(1, 3, "matop3");
    if (found == nullptr) return;
    LibraryState& state = *found;
    const int k = qqkeyw(state, "AMBI+DIFF+SPEC", 3, keyword);
    const double v[3] = {red, green, blue};
    if (k == 0 || !valuesUsable(state, v, 3)) return;
    // Same side rule as the exponent in matopt: the front is skipped when materialSide is 1, the
    // back when it is 0.
    for (LibraryState::Material* m : {&state.frontMaterial, &state.backMaterial}) {
        const bool front = m == &state.frontMaterial;
        if (front ? state.materialSide == 1 : state.materialSide == 0) continue;
        double* target = k == 1 ? m->ambient : (k == 2 ? m->diffuse : m->specular);
        setThree(target, red, green, blue);
    }
}

}  // namespace plotlib
