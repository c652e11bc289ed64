// Map projections: the projct keywords, the formulas of the four families
// against known values and properties of the projections, the range check,
// and the scaling that fits a map into the axis area.
#include "plotlib/axes/map_projections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "plotlib/axes/axis_coordinates.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/axes/map_fixture.h"

namespace map_projections_test {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

class Projections : public maptest::MapTest {
protected:
    plotlib::LibraryState::AxisSystem& axis() { return st().axis; }
    // Sets a code directly (projct takes its keyword only at level 1).
    void use(int code) { axis().projectionCode = code; }
    // The scaling of a map axis system with the default axis lengths and
    // corner, as grafmp sets it up.
    void scale(int code, double xa, double xe, double ya, double ye) {
        use(code);
        axis().axisKind = 2;
        plotlib::qqmapscl(st(), xa, xe, xa, 10.0, ya, ye, ya, 10.0);
    }
};

TEST_F(Projections, KeywordsSelectTheirCodes) {
    struct Case {
        const char* keyword;
        int code;
    } cases[] = {
        {"CYLI", 0},  {"MERC", 1},   {"EXAC", 2},  {"CORR", 3},  {"UTM", 4},   {"utm", 4},
        {"OBLI", 5},  {"EQUA", 6},   {"MOLL", 10}, {"AITO", 11}, {"HAMM", 12}, {"WINK", 13},
        {"SANS", 14}, {"ELLI", 15},  {"CONF", 20}, {"ALBE", 21}, {"POLY", 22}, {"CONI", 23},
        {"GNOM", 30}, {"ORTH", 31},  {"STER", 32}, {"AZIM", 33}, {"LAMB", 34}, {"MYPR", 100},
        {"mercator", 1}, {"Orthographic", 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        use(77);
        coretest::StdoutCapture out;
        plotlib::projct(c.keyword);
        EXPECT_EQ(axis().projectionCode, c.code);
        EXPECT_EQ(out.text(), "");
    }
}

TEST_F(Projections, UnknownKeywordOrWrongLevelKeepsTheCode) {
    plotlib::projct("STER");
    {
        coretest::StdoutCapture out;
        plotlib::projct("PLAN");
        EXPECT_EQ(out.text(), " <<<< Warning 2: Incorrect parameter in projct!   (PLAN)\n");
        EXPECT_EQ(axis().projectionCode, 32);
    }
    st().level = 2;
    coretest::StdoutCapture out;
    plotlib::projct("MERC");
    EXPECT_NE(out.text().find("Warning 3"), std::string::npos);
    EXPECT_EQ(axis().projectionCode, 32);
}

TEST_F(Projections, CylindricalFormulas) {
    struct Case {
        int code;
        double lat, y, tolerance;
    } cases[] = {
        {1, 0.0, 0.0, 1e-7},
        {1, 45.0, 0.8813736, 1e-6},    // ln tan(67.5 degrees)
        {1, 90.0, 9.3465, 1e-3},       // the pole moves to 89.99
        {1, -90.0, -9.3465, 1e-3},
        {1, 89.999, 11.6494, 5e-3},    // no limit below the pole
        {6, 30.0, 0.5, 1e-7},          // equal-area: sin of the latitude
        {2, 30.0, 30.0, 0.0},          // longitude only
        {3, -12.5, -12.5, 0.0},
        {4, 30.0, 30.0, 0.0},
        {5, 30.0, 30.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code * 1000 + c.lat);
        use(c.code);
        double x = 90.0, y = c.lat;
        plotlib::qqprjcyl(st(), x, y);
        EXPECT_NEAR(x, kPi / 2, 1e-6);
        EXPECT_TRUE(std::isfinite(y));
        EXPECT_NEAR(y, c.y, c.tolerance);
    }
}

TEST_F(Projections, WorldFormulas) {
    struct Case {
        int code;
        double lon, lat, x, y;
    } cases[] = {
        {11, 90.0, 0.0, kPi / 2, 0.0},    // Aitoff on the equator
        {11, -90.0, 0.0, -kPi / 2, 0.0},
        {11, 0.0, 45.0, 0.0, kPi / 4},
        {12, 90.0, 0.0, 1.5307337, 0.0},  // Hammer: 2 sqrt 2 sin 45 / sqrt(1 + cos 45)
        {12, 0.0, 90.0, 0.0, std::sqrt(2.0)},
        {13, 90.0, 0.0, 0.5 * (kPi / 2 * 0.7660444 + kPi / 2), 0.0},
        {14, 90.0, 60.0, kPi / 4, kPi / 3},  // sinusoidal
        {10, 12.0, 34.0, 12.0, 34.0},        // MOLL and ELLI in degrees
        {15, -12.0, -34.0, -12.0, -34.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code * 1000 + c.lon + c.lat / 100);
        use(c.code);
        double x = c.lon, y = c.lat;
        plotlib::qqprjwld(st(), x, y);
        EXPECT_NEAR(x, c.x, 1e-6);
        EXPECT_NEAR(y, c.y, 1e-6);
    }
}

// The conic maps take their standard parallels at a quarter and three
// quarters of the latitude range, and on a standard parallel a cone with two
// of them keeps the scale: cone constant times radius equals the parallel's
// radius on the sphere, sin of its polar distance.
TEST_F(Projections, ConicMapsKeepScaleOnTheirStandardParallels) {
    struct Case {
        double ya, ye;
        int south;
        double p1, p2;  // latitudes of the standard parallels
    } ranges[] = {{0.0, 60.0, 0, 15.0, 45.0}, {-60.0, 0.0, 1, -45.0, -15.0}};
    for (const Case& r : ranges) {
        for (int code : {20, 21, 23}) {
            SCOPED_TRACE(code * 1000 + r.ya);
            scale(code, -40.0, 40.0, r.ya, r.ye);
            EXPECT_EQ(axis().southCone, r.south);
            // The scaling's own projections derived the constants.
            EXPECT_EQ(axis().coneState, 2);
            const double t1 = r.south ? r.p1 + 90.0 : 90.0 - r.p1;
            const double t2 = r.south ? r.p2 + 90.0 : 90.0 - r.p2;
            EXPECT_NEAR(axis().parallel1, t1 * kDeg, 1e-6);
            EXPECT_NEAR(axis().parallel2, t2 * kDeg, 1e-6);
            for (double lat : {r.p1, r.p2}) {
                double x = 10.0, y = lat;
                plotlib::qqprjcon(st(), x, y);
                EXPECT_EQ(axis().coneState, 2);
                const double n = x / (10.0 * kDeg);
                const double t = r.south ? lat + 90.0 : 90.0 - lat;
                EXPECT_NEAR(n * y, std::sin(t * kDeg), 1e-6);
            }
        }
    }
    // POLY: the angle and the polar distance themselves.
    scale(22, -40.0, 40.0, 0.0, 60.0);
    double x = 10.0, y = 30.0;
    plotlib::qqprjcon(st(), x, y);
    EXPECT_NEAR(x, 10.0 * kDeg, 1e-7);
    EXPECT_NEAR(y, 60.0 * kDeg, 1e-7);
}

TEST_F(Projections, ConicLongitudesWrapRoundTheCentre) {
    scale(20, -180.0, 180.0, 0.0, 60.0);
    double px1 = 0, py1 = 0, px2 = 0, py2 = 0;
    plotlib::qqtrf2d(st(), 190.0, 30.0, px1, py1);
    plotlib::qqtrf2d(st(), -170.0, 30.0, px2, py2);
    EXPECT_NEAR(px1, px2, 1e-6);
    EXPECT_NEAR(py1, py2, 1e-6);
}

// Every projected map puts the latitude range on the centre meridian across
// the whole Y axis (1400 units, so 1399 between the ends), the centre
// meridian on the middle column; cylindrical maps put the lowest latitude on
// the bottom edge.
TEST_F(Projections, LatitudeRangeSpansTheYAxis) {
    for (int code : {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 30, 31, 32, 33, 34}) {
        SCOPED_TRACE(code);
        scale(code, -40.0, 40.0, 10.0, 60.0);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        plotlib::qqtrf2d(st(), 0.0, 10.0, x1, y1);
        plotlib::qqtrf2d(st(), 0.0, 60.0, x2, y2);
        EXPECT_NEAR(y1 - y2, 1399.0, 1e-6);
        EXPECT_NEAR(x1, 494 + 990, 1e-3);
        EXPECT_NEAR(x2, 494 + 990, 1e-3);
        if (code < 10) {
            EXPECT_NEAR(y1, 1799.0, 1e-6);
        }
    }
}

TEST_F(Projections, AzimuthalRadii) {
    struct Case {
        int code;
        double c, r;
    } cases[] = {
        {30, 60.0, std::sqrt(3.0)}, {31, 60.0, std::sqrt(3.0) / 2}, {32, 60.0, 2.0 / std::sqrt(3.0)},
        {33, 60.0, kPi / 3},        {34, 60.0, 1.0},                {31, 120.0, 2.0 - std::sqrt(3.0) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code * 1000 + c.c);
        use(c.code);
        EXPECT_NEAR(plotlib::qqazirad(st(), c.c * kDeg), c.r, 1e-6);
    }
    use(31);
    EXPECT_NEAR(plotlib::qqazirad(st(), 120.0 * kDeg), 1.134, 5e-4);
}

// Directions from the centre: north is up (A = 90 degrees), east to the
// right, west to the left, south down; the distance is the great-circle
// angle.
TEST_F(Projections, AzimuthalDirectionsAndDistances) {
    scale(33, -90.0, 90.0, -45.0, 45.0);
    EXPECT_EQ(axis().centreLongitude, 0.0);
    EXPECT_EQ(axis().centreLatitude, 0.0);
    struct Case {
        double lon, lat, cosA, sinA, c;
    } cases[] = {
        {0.0, 30.0, 0.0, 1.0, 30.0},  {30.0, 0.0, 1.0, 0.0, 30.0},  {-30.0, 0.0, -1.0, 0.0, 30.0},
        {0.0, -30.0, 0.0, -1.0, 30.0}, {90.0, 0.0, 1.0, 0.0, 90.0}, {0.0, 0.0, 0.0, -1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lon * 1000 + c.lat);
        double a = c.lon, d = c.lat;
        plotlib::qqprjazi(st(), a, d);
        EXPECT_NEAR(std::cos(a), c.cosA, 1e-6);
        EXPECT_NEAR(std::sin(a), c.sinA, 1e-6);
        EXPECT_NEAR(d, c.c * kDeg, 1e-6);
    }
    // A cap of 45 degrees round the north pole: the polar aspect.
    scale(33, -90.0, 90.0, 45.0, 135.0);
    EXPECT_EQ(axis().centreLatitude, 90.0);
    double a = 30.0, d = 60.0;
    plotlib::qqprjazi(st(), a, d);
    EXPECT_NEAR(d, 30.0 * kDeg, 1e-7);
    EXPECT_NEAR(a, (30.0 - 90.0) * kDeg, 1e-7);
}

TEST_F(Projections, HemisphereMapKeepsItsCentreAndFillsTheCircle) {
    axis().centreLongitude = 20.0;
    axis().centreLatitude = 10.0;
    scale(31, -90.0, 90.0, -90.0, 90.0);
    EXPECT_EQ(axis().centreLongitude, 20.0);
    EXPECT_EQ(axis().centreLatitude, 10.0);
    EXPECT_EQ(axis().outlineFrame, 1);
    EXPECT_DOUBLE_EQ(axis().circleRadius, 699.0);
    EXPECT_DOUBLE_EQ(axis().circleX, 494 + 990);
    EXPECT_DOUBLE_EQ(axis().circleY, 1799 - 700);
    EXPECT_NEAR(axis().yFactor, 1399.0 / 2.0, 1e-6);
    // The visible hemisphere's edge lies on the circle.
    double px = 0, py = 0;
    plotlib::qqtrf2d(st(), 20.0 + 90.0, 0.0, px, py);
    EXPECT_NEAR(std::hypot(px - axis().circleX, py - axis().circleY), 699.5, 0.6);
}

TEST_F(Projections, RangeCheckByFamily) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int code;
        double xa, xe, ya, ye;
        int warning;  // 0 accepted
    } cases[] = {
        {0, -540.0, 540.0, -180.0, 180.0, 0},
        {0, -541.0, 0.0, 0.0, 10.0, 2},
        {0, 0.0, 0.0, 0.0, 10.0, 52},   // equal ends before any other check
        {0, 0.0, 10.0, 5.0, 5.0, 52},
        {0, 10.0, 0.0, 0.0, 900.0, 52},
        {0, nan, 10.0, 0.0, 10.0, 52},
        {1, 0.0, 10.0, -85.0, 85.0, 0},
        {1, 0.0, 10.0, -86.0, 85.0, 2},
        {2, 0.0, 10.0, -90.1, 90.1, 0},
        {6, 0.0, 10.0, -90.0, 90.2, 2},
        {11, -180.0, 180.0, -90.0, 90.0, 0},
        {11, -180.5, 180.5, -90.0, 90.0, 2},
        {20, -40.0, 40.0, 0.0, 60.0, 0},
        {20, -40.0, 40.0, -60.0, 0.0, 0},
        {20, -40.0, 40.0, -10.0, 10.0, 2},  // a cone stays in one hemisphere
        {23, -40.0, 40.0, -0.1, 60.0, 0},
        {30, -90.0, 90.0, 45.0, 135.0, 0},
        {31, -100.0, 100.0, -45.0, 45.0, 2},
        {32, -300.0, 300.0, -90.0, 90.0, 0},  // a hemisphere takes any X range
        {33, -90.0, 90.0, 100.0, 190.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.xa) + " " + std::to_string(c.ya));
        use(c.code);
        coretest::StdoutCapture out;
        const int result = plotlib::qqmapchk(st(), c.xa, c.xe, c.ya, c.ye);
        EXPECT_EQ(result, c.warning != 0 ? 1 : 0);
        const std::string text = out.text();
        if (c.warning == 0) {
            EXPECT_EQ(text, "");
        } else {
            EXPECT_NE(text.find(" <<<< Warning " + std::to_string(c.warning) + ": "), std::string::npos)
                << text;
            EXPECT_EQ(text.find("Warning", text.find("Warning") + 1), std::string::npos) << text;
        }
    }
}

// Points near a projection's singularity stay within the limit that the
// linear transformation has.
TEST_F(Projections, ProjectedPositionsAreLimited) {
    struct Case {
        int code;
        double ya, ye, lon, lat;
    } cases[] = {
        {30, -45.0, 45.0, 90.0, 0.0},     // gnomonic 90 degrees from the centre
        {30, -45.0, 45.0, 120.0, 10.0},   // and beyond
        {20, 0.0, 60.0, 0.0, -89.999},    // conformal cone at the far pole
        {20, -60.0, 0.0, 30.0, 89.999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code * 1000 + c.lat);
        scale(c.code, -90.0, 90.0, c.ya, c.ye);
        double px = 0, py = 0;
        plotlib::qqtrf2d(st(), c.lon, c.lat, px, py);
        EXPECT_TRUE(std::isfinite(px) && std::isfinite(py));
        EXPECT_LE(std::fabs(px), 1.0e6);
        EXPECT_LE(std::fabs(py), 1.0e6);
    }
    scale(30, -90.0, 90.0, -45.0, 45.0);
    double px = 0, py = 0;
    plotlib::qqtrf2d(st(), 90.0, 0.0, px, py);
    EXPECT_EQ(std::fabs(px), 1.0e6);
}

}  // namespace

}  // namespace map_projections_test
