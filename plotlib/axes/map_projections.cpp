/*
 * Implements the map projections: projct turns a keyword into a projection code, and the code's
 * range (0..9 cylindrical, 10..19 world, 20..29 conical, 30..39 azimuthal, 100 the program's own
 * projection) selects a family of formulas. qqmapchk checks a map axis system's ranges before
 * qqmapscl stores them, moves the plot origin and derives yFactor by projecting the bottom and top
 * of the centre meridian. qqtrfmap then uses the stored origin, scale, cone offset and centre to
 * send each longitude and latitude to page coordinates. Cone constants are derived from the
 * standard parallels when coneState is 0 and kept in the axis system for later points.
 */
#include "plotlib/axes/map_projections.h"

#include <cmath>
#include <cstdint>

#include "plotlib/axes/axis_system.h"
#include "plotlib/core/warnings.h"
#include "plotlib/gravex.h"
#include "plotlib/screen/window_table.h"

namespace plotlib {

namespace {

// Projected positions stop here, as the linear transformation's do, so that
// a point near a projection's singularity (gnomonic beyond 90 degrees, the
// far pole of a conformal cone) never reaches an integer conversion out of
// range. NaN passes and is not drawn.
constexpr double kProjectedLimit = 1.0e6;

inline double limited(double v) {
    if (v < -kProjectedLimit) return -kProjectedLimit;
    if (v > kProjectedLimit) return kProjectedLimit;
    return v;
}

// Keeps a cosine built from products inside the domain of acos, since rounding can give a value
// such as 1.0000000000000002, for which acos returns NaN.
inline double clamp_unit(double v) {
    if (v < -1.0) return -1.0;
    if (v > 1.0) return 1.0;
    return v;
}

// The family of a code is its range of tens; 100 falls in none of them, so qqprjpnt leaves such
// points as they are.
inline bool cylindrical(int code) { return code >= 0 && code <= 9; }
inline bool world(int code) { return code >= 10 && code <= 19; }
inline bool conical(int code) { return code >= 20 && code <= 29; }
inline bool azimuthal(int code) { return code >= 30 && code <= 39; }

// The projct keywords in their table order and the codes they select.
constexpr const char* kProjectionKeywords =
    "CYLI+MERC+EXAC+CORR+UTM +OBLI+EQUA+MOLL+AITO+HAMM+WINK+SANS+ELLI+CONF+ALBE+POLY+CONI+"
    "GNOM+ORTH+STER+AZIM+LAMB+MYPR";
// Must equal the number of four-character entries in the keyword string; qqkeyw gives a 1-based
// index, so MOLL, the eighth keyword, selects kProjectionCodes[7], which is 10.
constexpr int kProjectionKeywordCount = 23;
constexpr uint8_t kProjectionCodes[kProjectionKeywordCount] = {
    0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 30, 31, 32, 33, 34, 100};

// Cone constants from the two standard parallels (polar distances, radians).
void derive_cone(LibraryState::AxisSystem& a) {
    // Both parallels are polar distances in radians, as qqmapscl stores them. Equal parallels give
    // a tangent cone (coneState 1) whose factor is the cosine of that distance; for example t1 =
    // 60 degrees (latitude 30) gives coneFactor 0.5, so 360 degrees of longitude become 180
    // degrees round the apex.
    const double t1 = a.parallel1, t2 = a.parallel2;
    if (t1 == t2) {
        a.coneState = 1;
        a.coneFactor = std::cos(t1);
        a.equidistantRadius = std::tan(t1);
        const double c = std::cos(t1 / 2.0);
        a.areaFactor = c * c;
        a.areaRadius = 2.0 / c;
        a.conformalRadius = std::tan(t1) / std::pow(std::tan(t1 / 2.0), a.coneFactor);
        return;
    }
    // Distinct parallels give a secant cone (coneState 2): the equidistant constants use the mid
    // distance m and the half spread h, the area constants the mean of the two cosines, and the
    // conformal factor k a ratio of logarithm differences, in which the base of the logarithm
    // cancels.
    a.coneState = 2;
    const double m = (t1 + t2) / 2.0, h = (t2 - t1) / 2.0;
    a.midDistance = m;
    a.coneFactor = std::cos(m) * std::sin(h) / h;
    a.equidistantRadius = std::tan(m) * h / std::tan(h);
    const double n = (std::cos(t1) + std::cos(t2)) / 2.0;
    a.areaFactor = n;
    const double s1 = std::sin(t1 / 2.0), s2 = std::sin(t2 / 2.0);
    a.areaRadius = 4.0 * s1 * s1 * s2 * s2 / (n * n);
    const double k = (std::log10(std::sin(t2)) - std::log10(std::sin(t1))) /
                     (std::log10(std::tan(t2 / 2.0)) - std::log10(std::tan(t1 / 2.0)));
    a.conformalFactor = k;
    a.conformalRadius = std::sin(t2) / (k * std::pow(std::tan(t2 / 2.0), k));
}

}  // namespace

void projct(const char* keyword) {
    // A null state from qqlevel ends the call without any change.
    LibraryState* state = qqlevel(1, 1, "projct");
    if (state == nullptr) return;
    const int k = qqkeyw(*state, kProjectionKeywords, kProjectionKeywordCount, keyword);
    // An unknown keyword (index 0) keeps the current projection code.
    if (k == 0) return;
    state->axis.projectionCode = kProjectionCodes[k - 1];
}

// Only codes 1 and 6 change y; the other cylindrical codes keep latitude in degrees while x
// becomes radians, and yFactor from qqmapscl absorbs either unit. Code 1 takes ln tan(45 + lat/2):
// latitude 60 gives ln tan 75, about 1.317.
void qqprjcyl(LibraryState& state, double& x, double& y) {
    const double d = state.degToRad;
    x = x * d;
    switch (state.axis.projectionCode) {
        case 1:
            // The poles themselves lie at infinity: they move to 89.99.
            if (y == 90.0) y = 89.99;
            else if (y == -90.0) y = -89.99;
            y = std::log(std::tan((0.5 * y + 45.0) * d));
            break;
        case 6:
            y = std::sin(y * d);
            break;
        default:
            break;
    }
}

// Codes 11 to 13 take the angular distance a of the point, with half its longitude, from the map
// centre and its direction b, then scale them: 11 uses a itself, 12 uses 2 sin(a/2), 13 averages
// 11 with a plain cylindrical term. Code 14 scales x by the cosine of latitude, with y in radians;
// code 10 and codes 15 to 19 leave x and y in degrees.
void qqprjwld(LibraryState& state, double& x, double& y) {
    const double d = state.degToRad;
    const int code = state.axis.projectionCode;
    if (code >= 11 && code <= 13) {
        const double z = clamp_unit(std::cos(0.5 * x * d) * std::cos(y * d));
        const double a = std::acos(z);
        double b = 0.0;
        // At the centre a is 0 and the division by sin a would fail, so b stays 0; the point (0,
        // 0) projects to (0, 0).
        if (a != 0.0) b = std::acos(clamp_unit(std::sin(y * d) / std::sin(a)));
        // acos only gives 0 to pi, so the sign of the longitude picks the half: points west of the
        // centre get a negative b and so a negative x.
        if (x < 0.0) b = -b;
        if (code == 11) {
            y = a * std::cos(b);
            x = 2.0 * a * std::sin(b);
        } else if (code == 12) {
            const double t = std::sin(0.5 * a);
            y = 2.0 * t * std::cos(b);
            x = 4.0 * t * std::sin(b);
        } else {
            y = 0.5 * (y * d + a * std::cos(b));
            x = 0.5 * (x * d * 0.7660444 + 2.0 * a * std::sin(b));
        }
    } else if (code == 14) {
        y = y * d;
        x = x * d * std::cos(y);
    }
}

// x becomes an angle round the apex, scaled by the cone factor, and y the distance from the apex;
// qqtrfmap turns this polar pair into page offsets.
void qqprjcon(LibraryState& state, double& x, double& y) {
    LibraryState::AxisSystem& a = state.axis;
    const double d = state.degToRad;
    // qqmapscl sets coneState to 0 after storing new parallels, so the first projected point
    // derives the constants and later points reuse them.
    if (a.coneState == 0) derive_cone(a);
    x = x * d;
    double t = qqpoldis(state, y) * d;
    const bool one = a.coneState == 1;
    switch (a.projectionCode) {
        case 20: {
            // The conformal radius grows without limit towards the far pole (t = 180 degrees), so
            // t stops at 179.99 degrees.
            t = std::fmin(t, 179.99 * d);
            const double k = one ? a.coneFactor : a.conformalFactor;
            x = k * x;
            y = a.conformalRadius * std::pow(std::tan(t / 2.0), k);
            break;
        }
        case 21: {
            x = a.areaFactor * x;
            const double s = std::sin(t / 2.0);
            y = one ? a.areaRadius * s : std::sqrt(4.0 * s * s / a.areaFactor + a.areaRadius);
            break;
        }
        case 23:
            x = a.coneFactor * x;
            // Distance is measured along the meridian from the standard parallel, so a point on
            // that parallel lands exactly at equidistantRadius.
            y = a.equidistantRadius + t - (one ? a.parallel1 : a.midDistance);
            break;
        default:
            // POLY: the angle and the polar distance themselves.
            y = t;
            break;
    }
}

// The angular distance c comes from the spherical law of cosines. A polar centre takes a shortcut:
// at the north pole c is the colatitude and the angle follows the longitude, so with lon0 = 0 the
// point (90, 45) gives angle 0 and c = 45 degrees in radians.
void qqprjazi(LibraryState& state, double& x, double& y) {
    const LibraryState::AxisSystem& a = state.axis;
    const double d = state.degToRad;
    const double lon = x, lat = y;
    const double lon0 = a.centreLongitude, lat0 = a.centreLatitude;
    if (lat0 == 90.0) {
        y = (90.0 - lat) * d;
        x = (lon - 90.0 - lon0) * d;
        return;
    }
    if (lat0 == -90.0) {
        y = (lat + 90.0) * d;
        // The south-pole case negates the angle, mirroring the north-pole case.
        x = -(lon - 90.0 - lon0) * d;
        return;
    }
    const double z = clamp_unit(std::sin(lat0 * d) * std::sin(lat * d) +
                                std::cos(lat0 * d) * std::cos(lat * d) *
                                    std::cos(std::fabs(lon0 - lon) * d));
    const double c = std::acos(z);
    // At the centre the direction is undefined; every radius formula of qqazirad gives 0 for c =
    // 0, so the angle set here does not matter.
    if (c == 0.0) {
        x = (lon - 90.0) * d;
        y = 0.0;
        return;
    }
    const double s = clamp_unit((std::sin(lat * d) - std::sin(lat0 * d) * std::cos(c)) /
                                (std::cos(lat0 * d) * std::sin(c)));
    double b = std::acos(s);
    const double dl = lon - lon0;
    // The longitude difference, read across the 180-degree seam on the side where lon0 lies,
    // decides whether the point is east of the centre; eastern points get a negative b and so an
    // angle below pi/2 once it is added.
    if (lon0 >= 0.0) {
        if (dl > 0.0 || dl < -180.0) b = -b;
    } else if (dl > 0.0 && dl < 180.0) {
        b = -b;
    }
    // Adding pi/2 puts north (b = 0) at angle pi/2: qqtrfmap takes cos for the page x offset and
    // subtracts sin from the page y.
    x = b + state.piValue / 2.0;
    y = c;
}

double qqazirad(LibraryState& state, double c) {
    switch (state.axis.projectionCode) {
        case 30:
            return std::tan(c);
        case 31:
            return c <= state.piValue / 2.0 ? std::sin(c) : 2.0 - std::sin(c);
        case 32:
            return 2.0 * std::tan(c / 2.0);
        case 34:
            return 2.0 * std::sin(c / 2.0);
        default:
            return c;
    }
}

// qqmapscl uses it to measure the centre meridian: no longitude centring, no offset and no scale,
// unlike qqtrfmap.
void qqprjpnt(LibraryState& state, double& x, double& y) {
    const int code = state.axis.projectionCode;
    if (cylindrical(code)) {
        qqprjcyl(state, x, y);
    } else if (world(code)) {
        qqprjwld(state, x, y);
    } else if (conical(code)) {
        qqprjcon(state, x, y);
    } else if (azimuthal(code)) {
        qqprjazi(state, x, y);
        y = qqazirad(state, y);
    }
}

// For a south cone the distance is taken from the south pole: latitude -60 gives 30 there and 150
// otherwise.
double qqpoldis(const LibraryState& state, double latitude) {
    return state.axis.southCone == 1 ? latitude + 90.0 : 90.0 - latitude;
}

// The limits carry 0.1 degree of slack, so ranges given exactly at a bound pass despite rounding.
// World maps may span at most 360.1 degrees of longitude, cones may not cross the equator, and
// azimuthal maps either span more than 90 degrees of latitude (hemisphere mode, always accepted)
// or keep their centre within 90 degrees of the equator and their longitude span within 180.1.
int qqmapchk(LibraryState& state, double xa, double xe, double ya, double ye) {
    // The negated form also rejects equal bounds and NaN.
    if (!(xe > xa && ye > ya)) {
        qqwarn(state, 52);
        return 1;
    }
    const int code = state.axis.projectionCode;
    bool ok;
    if (code == 0) {
        ok = xa >= -540.1 && xe <= 540.1 && ya >= -180.1 && ye <= 180.1;
    } else if (code == 1) {
        ok = xa >= -540.1 && xe <= 540.1 && ya >= -85.1 && ye <= 85.1;
    } else if (code <= 9) {
        ok = xa >= -540.1 && xe <= 540.1 && ya >= -90.1 && ye <= 90.1;
    } else if (code <= 19) {
        ok = xa >= -540.1 && xe <= 540.1 && ya >= -90.1 && ye <= 90.1 && xe - xa <= 360.1;
    } else if (code <= 29) {
        // A cone covers one hemisphere.
        ok = xa >= -540.1 && xe <= 540.1 && ya >= -90.1 && ye <= 90.1 &&
             !(ya < -0.1 && ye > 0.1);
    } else if (ye - ya > 90.0) {
        ok = true;
    } else {
        const double mid = (ya + ye) / 2.0;
        ok = ya >= -180.1 && ye <= 180.1 && mid >= -90.1 && mid <= 90.1 && xa >= -180.1 &&
             xe <= 180.1 && xe - xa <= 180.1;
    }
    if (ok) return 0;
    qqwarn(state, 2);
    return 1;
}

// The order matters: qqaxsto stores the ranges first, then the origin moves, then the centre or
// the cone parallels are set, and only then are the meridian ends projected, since qqprjpnt reads
// those values.
void qqmapscl(LibraryState& state, double xa, double xe, double xor_, double xstp, double ya,
              double ye, double yor, double ystp) {
    LibraryState::AxisSystem& a = state.axis;
    const double d = state.degToRad;
    a.outlineFrame = 0;
    qqaxsto(state, xa, xe, xor_, xstp, ya, ye, yor, ystp);
    const int code = a.projectionCode;
    // Code 0 and the program's own projection keep the origin and scaling that qqaxsto left.
    if (code == 0 || code == 100) return;
    if (world(code)) a.outlineFrame = 1;
    // The origin moves to the centre of the axis area, for cylindrical maps
    // to the middle of its bottom edge.
    a.plotOriginX += 0.5 * a.axisLength[0];
    if (code >= 10) a.plotOriginY -= 0.5 * a.axisLength[1];
    // Here the latitude range is not a window: a span over 90 only selects a full disc of radius
    // angularRadius, and yFactor maps that radius onto half of the smaller axis length less one.
    if (azimuthal(code) && ye - ya > 90.0) {
        // Hemisphere map: the circle of the visible half fills the smaller
        // axis length; the centre stays where the last map put it.
        const int q = a.axisLength[0] < a.axisLength[1] ? a.axisLength[0] : a.axisLength[1];
        a.circleX = a.plotOriginX + state.originX;
        a.circleY = a.plotOriginY + state.originY;
        a.circleRadius = a.clipMargin + 0.5 * q;
        a.outlineFrame = 1;
        const double g = a.angularRadius;
        double r;
        switch (code) {
            case 30:
                // The gnomonic radius grows without limit at 90 degrees, so the disc is sized for
                // at most 85 degrees; the default pi/2 gives tan 85, about 11.43.
                r = std::tan(std::fmin(g, 85.0 * d));
                break;
            case 31:
                r = std::sin(g);
                break;
            case 32:
                r = 2.0 * std::tan(g / 2.0);
                break;
            case 34:
                r = 2.0 * std::sin(g / 2.0);
                break;
            default:
                r = g;
                break;
        }
        a.yFactor = (q - 1) / (2.0 * r);
        return;
    }
    if (azimuthal(code)) {
        a.centreLatitude = (ya + ye) / 2.0;
        a.centreLongitude = (xa + xe) / 2.0;
    }
    if (conical(code)) {
        // A coneState of -1 keeps the stored parallels; otherwise they sit at a quarter and three
        // quarters of the latitude range, so 20 to 60 gives 30 and 50.
        if (a.coneState != -1) {
            a.parallel1 = ya + (ye - ya) / 4.0;
            a.parallel2 = ya + 3.0 * (ye - ya) / 4.0;
        }
        // Reset so that qqprjcon derives fresh constants from the parallels, which are converted
        // to polar distances in radians just below.
        a.coneState = 0;
        a.southCone = (ya + ye) / 2.0 < 0.0 ? 1 : 0;
        a.parallel1 = qqpoldis(state, a.parallel1) * d;
        a.parallel2 = qqpoldis(state, a.parallel2) * d;
    }
    const double lc = (xa + xe) / 2.0;
    double x1 = lc, y1 = ya, x2 = lc, y2 = ye;
    qqprjpnt(state, x1, y1);
    qqprjpnt(state, x2, y2);
    double extent;
    // A cone's extent is the radial gap between the bottom and top latitude; an azimuthal map's is
    // the sum of both radii, which lie on opposite sides of the centre; the others take the signed
    // difference.
    if (conical(code)) extent = std::fabs(y2 - y1);
    else if (azimuthal(code)) extent = std::fabs(y2) + std::fabs(y1);
    else extent = y2 - y1;
    // For example, an axis length of 1001 and an extent of 2.0 give 500 plot units per projected
    // unit.
    a.yFactor = (a.axisLength[1] - 1) / extent;
    // The mid radius, so that qqtrfmap centres the cone's rings vertically on the origin.
    if (conical(code)) a.coneOffset = (y1 + y2) / 2.0;
    // The origin sits on the bottom edge; adding y1 times the scale places latitude ya, projected
    // to y1, exactly on that edge.
    if (cylindrical(code)) a.plotOriginY += y1 * a.yFactor;
}

// Unlike qqprjpnt it centres longitudes on the middle of the x range, applies yFactor and the
// origin, and turns the polar pairs of cones and azimuthal maps into page offsets.
void qqtrfmap(LibraryState& state, double x, double y, double& px, double& py) {
    const LibraryState::AxisSystem& a = state.axis;
    const int code = a.projectionCode;
    const double s = a.yFactor;
    const double x0 = a.plotOriginX, y0 = a.plotOriginY;
    if (code == 100) {
        // The program's projection works in plot units from the origin and
        // keeps its values as they are.
        double u = x, v = y;
        qqcbcall(state, u, v);
        px = x0 + u;
        py = y0 - v;
        return;
    }
    const double lc = (a.xBegin + a.xEnd) / 2.0;
    if (cylindrical(code) || world(code)) {
        double u = x - lc, v = y;
        if (cylindrical(code)) qqprjcyl(state, u, v);
        else qqprjwld(state, u, v);
        px = x0 + u * s;
        py = y0 - v * s;
    } else if (conical(code)) {
        double e = x - lc, r = y;
        // Wraps the centred longitude into -180 to 180 as qqprjcon expects: x = 350 with centre 0
        // becomes -10.
        if (e < -180.0) e += 360.0;
        else if (e > 180.0) e -= 360.0;
        qqprjcon(state, e, r);
        const double u = std::sin(e) * r;
        double v = a.coneOffset - std::cos(e) * r;
        // A south cone opens the other way, so its vertical offset is mirrored.
        if (a.southCone == 1) v = -v;
        px = x0 + u * s;
        py = y0 - v * s;
    } else {
        double angle = x, c = y;
        qqprjazi(state, angle, c);
        const double r = qqazirad(state, c) * s;
        px = x0 + std::cos(angle) * r;
        py = y0 - std::sin(angle) * r;
    }
    px = limited(px);
    py = limited(py);
}

void qqmapdefs(LibraryState& state) {
    LibraryState::AxisSystem& a = state.axis;
    a.projectionCode = 0;
    a.coneState = 0;
    a.radiusClipOff = 0;
    a.angularRadius = state.piValue / 2.0;
    a.centreLongitude = 0.0;
    a.centreLatitude = 0.0;
    a.fitMapWidth = 0;
    a.latitudeLabels = 0;
}

}  // namespace plotlib
