// Placing 3-D objects: object rotation, segment matrices, matrix application,
// nearest points of two lines and the sphere-in-box test.
#include "plotlib/axes/object_placement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/plotlib/core/library_fixture.h"

namespace object_placement_test {

namespace {

// Before each test every box length is 2, the user transformation is off and no axis turns; each
// test then switches on only what it needs, and rotate takes an axis index 0, 1 or 2 for x, y or
// z.
class ObjectPlacement : public coretest::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        auto& d3 = state().axis.d3;
        for (double& l : d3.boxLength) l = 2.0;
        d3.userTransformOn = 0;
        for (int k = 0; k < 3; ++k) d3.objectRotationOn[k] = 0;
    }
    // Only the sine and cosine are stored, so 90 degrees gives a cosine of about 6e-17 instead of
    // 0; that is why the checks below use a tolerance of 1e-12 rather than exact equality.
    void rotate(int axis, double degrees) {
        auto& d3 = state().axis.d3;
        d3.objectRotationOn[axis] = 1;
        d3.objectRotationSin[axis] = std::sin(degrees * M_PI / 180.0);
        d3.objectRotationCos[axis] = std::cos(degrees * M_PI / 180.0);
    }
};

TEST_F(ObjectPlacement, RotationsAboutEachAxisThenTheShift) {
    struct Case {
        const char* name;
        double angle[3];  // degrees about x, y, z; 0 leaves the axis off
        double shift[3];
        double p[3], want[3];
    } cases[] = {
        {"about x", {90, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"about y", {0, 90, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
        {"about z", {0, 0, 90}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        // (1, 1, 0) about x to (1, 0, 1), about y to (1, 0, -1), about z to (0, 1, -1).
        {"x then y then z", {90, 90, 90}, {0, 0, 0}, {1, 1, 0}, {0, 1, -1}},
        {"shift after the turn", {0, 0, 90}, {0.5, -0.25, 2}, {1, 0, 0}, {0.5, 0.75, 2}},
        {"no rotation", {0, 0, 0}, {1, 2, 3}, {0.1, 0.2, 0.3}, {1.1, 2.2, 3.3}},
    };
    // The flags are reset for every case because the state lives on through the loop; without this
    // a turn from the "x then y then z" case would remain active in the cases that follow it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < 3; ++k) {
            state().axis.d3.objectRotationOn[k] = 0;
            if (c.angle[k] != 0) rotate(k, c.angle[k]);
        }
        // The second point is the origin, which no turn moves, so after qqobjrot it shows the
        // shift alone; the count of 2 covers both points.
        double x[2] = {c.p[0], 0}, y[2] = {c.p[1], 0}, z[2] = {c.p[2], 0};
        plotlib::qqobjrot(state(), x, y, z, 2, c.shift[0], c.shift[1], c.shift[2]);
        EXPECT_NEAR(x[0], c.want[0], 1e-12);
        EXPECT_NEAR(y[0], c.want[1], 1e-12);
        EXPECT_NEAR(z[0], c.want[2], 1e-12);
        // The origin only moves by the shift.
        EXPECT_NEAR(x[1], c.shift[0], 1e-12);
        EXPECT_NEAR(y[1], c.shift[1], 1e-12);
        EXPECT_NEAR(z[1], c.shift[2], 1e-12);
    }
}

// The matrix rows give x' = 2x + 1, y' = 3y, z' = z - 1, and they apply to the point after it has
// been turned and shifted, not before.
TEST_F(ObjectPlacement, UserTransformComesLast) {
    auto& d3 = state().axis.d3;
    rotate(2, 90);
    d3.userTransformOn = 1;
    // Each row holds three factors followed by the added constant.
    const double m[3][4] = {{2, 0, 0, 1}, {0, 3, 0, 0}, {0, 0, 1, -1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) d3.userTransform[r][c] = m[r][c];
    double x[1] = {1}, y[1] = {0}, z[1] = {0};
    plotlib::qqobjrot(state(), x, y, z, 1, 0.5, 0, 1);
    // Turned to (0, 1, 0), shifted to (0.5, 1, 1), then scaled and moved.
    EXPECT_NEAR(x[0], 2.0, 1e-12);
    EXPECT_NEAR(y[0], 3.0, 1e-12);
    EXPECT_NEAR(z[0], 0.0, 1e-12);
}

// An object built along z from 0 to the segment's length is turned onto the
// segment's direction and centred on the origin: its ends land on
// -(P2 - P1)/2 and +(P2 - P1)/2.
TEST(SegmentMatrix3d, TurnsTheZAxisOntoTheSegment) {
    struct Case {
        const char* name;
        double p1[3], p2[3];
    } cases[] = {
        {"along +z", {0, 0, 0}, {0, 0, 2}},
        {"along -z", {1, 1, 3}, {1, 1, -1}},
        {"along +x", {0, 0, 0}, {2, 0, 0}},
        {"along -y", {0, 0, 0}, {0, -3, 0}},
        {"oblique, negative y", {1, 2, 3}, {-1, -2, 5}},
        {"oblique, positive y", {-0.5, 0.25, 0}, {0.7, 1.25, -0.4}},
    };
    // For each segment the points (0, 0, 0), (0, 0, length) and (1, 0, 0) are transformed; the
    // first two are the object's ends, and the third lies at a unit distance from the first, which
    // tests that lengths are kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double d[3] = {c.p2[0] - c.p1[0], c.p2[1] - c.p1[1], c.p2[2] - c.p1[2]};
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        double m[12];
        plotlib::qqsegmat(c.p1[0], c.p1[1], c.p1[2], c.p2[0], c.p2[1], c.p2[2], length, m);
        double x[3] = {0, 0, 1}, y[3] = {0, 0, 0}, z[3] = {0, length, 0};
        plotlib::qqtrnpts(x, y, z, 3, m);
        EXPECT_NEAR(x[0], -d[0] / 2, 1e-9);
        EXPECT_NEAR(y[0], -d[1] / 2, 1e-9);
        EXPECT_NEAR(z[0], -d[2] / 2, 1e-9);
        EXPECT_NEAR(x[1], d[0] / 2, 1e-9);
        EXPECT_NEAR(y[1], d[1] / 2, 1e-9);
        EXPECT_NEAR(z[1], d[2] / 2, 1e-9);
        // Lengths are kept: the matrix only turns and moves.
        const double e[3] = {x[2] - x[0], y[2] - y[0], z[2] - z[0]};
        EXPECT_NEAR(e[0] * e[0] + e[1] * e[1] + e[2] * e[2], 1.0, 1e-9);
    }
}

// From (1, 2, 3) to (1, 2, 7) with length 4 the direction is already +z, so there is no turn; the
// last entry of the third row, -2, centres the object, so z = 0 maps to -2 and z = 4 maps to 2,
// and P1 itself does not appear.
TEST(SegmentMatrix3d, AlongPlusZOnlyTranslates) {
    double m[12];
    plotlib::qqsegmat(1, 2, 3, 1, 2, 7, 4, m);
    const double want[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -2};
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(m[k], want[k], 1e-12) << k;
}

// A length of (almost) nothing gives no direction to turn to: the identity
// with the translation, and no value that is not a number.
TEST(SegmentMatrix3d, NoLengthGivesTheTranslationOnly) {
    // A zero, negative or vanishingly small length all give the same matrix; with P2 - P1 = (2,
    // -4, 6) the translation is -(P2 - P1)/2 = (-1, 2, -3), and this is checked exactly.
    for (double length : {0.0, 1e-40, -1.0}) {
        SCOPED_TRACE(length);
        double m[12];
        plotlib::qqsegmat(0, 0, 0, 2, -4, 6, length, m);
        const double want[12] = {1, 0, 0, -1, 0, 1, 0, 2, 0, 0, 1, -3};
        for (int k = 0; k < 12; ++k) EXPECT_EQ(m[k], want[k]) << k;
    }
}

// Rounding may leave the caller's length a hair shorter than the segment.
TEST(SegmentMatrix3d, LengthRoundedShortStaysANumber) {
    double m[12];
    // m[10] is the z-to-z entry; for a segment along +z it stays close to 1 even though the length
    // is slightly less than the distance.
    plotlib::qqsegmat(0, 0, 0, 0, 0, 1, 1.0 - 1e-15, m);
    for (int k = 0; k < 12; ++k) EXPECT_TRUE(std::isfinite(m[k])) << k;
    EXPECT_NEAR(m[10], 1.0, 1e-6);
}

// Traced for (1, 2, 3): x' = 3, y' = 3 - 1 = 2, z' = 2 + 2 + 3 = 7. If y' were computed from the
// new x' = 3 instead of the old x, it would be 0, so this catches coordinates that are overwritten
// too early.
TEST(MatrixPoints3d, EveryCoordinateFromTheUntransformedPoint) {
    // x' = y + 1, y' = z - x, z' = 2x + y + z.
    const double m[12] = {0, 1, 0, 1, -1, 0, 1, 0, 2, 1, 1, 0};
    double x[2] = {1, -2}, y[2] = {2, 0}, z[2] = {3, 0.5};
    plotlib::qqtrnpts(x, y, z, 2, m);
    EXPECT_DOUBLE_EQ(x[0], 3);
    EXPECT_DOUBLE_EQ(y[0], 2);
    EXPECT_DOUBLE_EQ(z[0], 7);
    EXPECT_DOUBLE_EQ(x[1], 1);
    EXPECT_DOUBLE_EQ(y[1], 2.5);
    EXPECT_DOUBLE_EQ(z[1], -3.5);
}

// qqnearln returns the point on line AB that is nearest to line CD, and the lines extend past
// their given points; when the lines are parallel, or A equals B, it returns B.
TEST(NearestPoint3d, OnTheFirstLine) {
    struct Case {
        const char* name;
        double a[3], b[3], c[3], d[3];
        double want[3];
    } cases[] = {
        {"skew lines", {0, 0, 0}, {1, 0, 0}, {3, -1, 1}, {3, 1, 1}, {3, 0, 0}},
        {"crossing lines", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, {1, 1, 0}},
        {"beyond the points", {0, 0, 0}, {0, 0, 1}, {5, 0, -4}, {5, 1, -4}, {0, 0, -4}},
        {"parallel lines give B", {0, 0, 0}, {1, 1, 1}, {0, 1, 0}, {2, 3, 2}, {1, 1, 1}},
        {"a line of one point gives B", {2, 2, 2}, {2, 2, 2}, {0, 0, 0}, {1, 0, 0}, {2, 2, 2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Starting from -99 means that a call which leaves any output unset fails every case.
        double x = -99, y = -99, z = -99;
        plotlib::qqnearln(k.a[0], k.a[1], k.a[2], k.b[0], k.b[1], k.b[2], k.c[0], k.c[1], k.c[2], k.d[0],
                          k.d[1], k.d[2], x, y, z);
        EXPECT_NEAR(x, k.want[0], 1e-12);
        EXPECT_NEAR(y, k.want[1], 1e-12);
        EXPECT_NEAR(z, k.want[2], 1e-12);
    }
}

TEST_F(ObjectPlacement, SphereInsideTheBox) {
    struct Case {
        const char* name;
        double length[3];
        double p[3], r;
        int transform;
        int inside;
    } cases[] = {
        {"centre", {2, 2, 2}, {0, 0, 0}, 0.5, 0, 1},
        {"touching a face from inside", {2, 2, 2}, {0.5, 0, 0}, 0.5, 0, 1},
        {"touching the lower face", {2, 2, 2}, {0, 0, -0.75}, 0.25, 0, 1},
        {"through a face", {2, 2, 2}, {0, 0.6, 0}, 0.5, 0, 0},
        {"too big for the box", {2, 2, 2}, {0, 0, 0}, 1.01, 0, 0},
        {"long box", {2, 6, 2}, {0, 2.5, 0}, 0.5, 0, 1},
        {"user transformation on", {2, 2, 2}, {0, 0, 0}, 0.1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& d3 = state().axis.d3;
        for (int k = 0; k < 3; ++k) d3.boxLength[k] = c.length[k];
        d3.userTransformOn = static_cast<uint8_t>(c.transform);
        EXPECT_EQ(plotlib::qqsphin(state(), c.p[0], c.p[1], c.p[2], c.r), c.inside);
    }
}

}  // namespace

}  // namespace object_placement_test
