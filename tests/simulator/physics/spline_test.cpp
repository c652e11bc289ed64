/*
 * Tests the interpolating routine sim::SPLINE and the smoothing routine sim::SMOOTH through two
 * fixture helpers. Each helper pads inputs to fixed-length arrays, builds interval lengths with
 * steps(), passes scratch arrays and CB constants in the routine's argument order, and returns
 * per-segment cubic coefficients. at() evaluates those coefficients so each test can compare
 * values or coefficients against hand-computed numbers. The checks cover natural and run-out end
 * conditions, reversed abscissae, interval faults that end the run with status 4, tiny inputs, and
 * smoothing up to a deviation bound.
 */
#include "simulator/physics/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "simulator/physics/smooth.h"
#include "tests/simulator/physics/models_fixture.h"

namespace spline_test {

namespace {

using modeltest::ModelsTest;
using sim::CB;

// Declared length of every array handed to the routines; the largest test uses 12 points, so each
// vector is padded up to this length.
constexpr int DIM = 20;

struct Coefficients {
    std::vector<double> a, b, c, d;
};

// Interval lengths of the abscissae (element 1 unused).
std::vector<double> steps(const std::vector<double>& x) {
    // dx[i] holds the interval ending at point i and entries past the last point stay 0; X4 gives
    // {0, 1, 1, 1, 0, ...}.
    std::vector<double> dx(DIM, 0.0);
    for (std::size_t i = 1; i < x.size(); ++i) dx[i] = x[i] - x[i - 1];
    return dx;
}

class Splines : public ModelsTest {
protected:
    // y is copied into the a coefficients and padded with zeros; flag 2 is the natural end used by
    // default, while the tests pass 1 for run-out ends.
    Coefficients spline(std::vector<double> y, const std::vector<double>& x, int flag = 2) {
        // b, c and d start as NaN, so an entry the routine does not write shows up in the checks;
        // the exact zeros expected for the last point show that SPLINE writes that point too.
        Coefficients k{y, std::vector<double>(DIM, NAN), std::vector<double>(DIM, NAN),
                       std::vector<double>(DIM, NAN)};
        k.a.resize(DIM, 0.0);
        const auto dx = steps(x);
        std::vector<double> w(3 * DIM, 0.0);
        const int n = static_cast<int>(x.size()), dim = DIM;
        sim::SPLINE(k.a.data(), k.b.data(), k.c.data(), k.d.data(), dx.data(), w.data(), CB.IUERR, dim, n, CB.LINES,
                    CB.ZERO, CB.IUPROT, flag, CB.TINY);
        return k;
    }

    // All four outputs, a included, start as NaN, so the exact checks on s.a show that SMOOTH
    // writes the smoothed ordinates itself.
    Coefficients smooth(const std::vector<double>& y, const std::vector<double>& x, double s,
                        std::vector<double> dy = {}) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        Coefficients k{std::vector<double>(DIM, nan), std::vector<double>(DIM, nan), std::vector<double>(DIM, nan),
                       std::vector<double>(DIM, nan)};
        std::vector<double> yy(y), r(DIM, nan), r1(DIM, nan), r2(DIM, nan), u(DIM, nan), v(DIM, nan);
        yy.resize(DIM, 0.0);
        // Without explicit weights every point gets dy = 1; padding entries get 0.
        if (dy.empty()) dy.assign(x.size(), 1.0);
        dy.resize(DIM, 0.0);
        const auto dx = steps(x);
        const int n = static_cast<int>(x.size()), dim = DIM;
        // r, r1, r2, u and v are scratch arrays of length DIM for the routine.
        sim::SMOOTH(n, dim, s, dx.data(), yy.data(), dy.data(), k.a.data(), k.b.data(), k.c.data(), k.d.data(),
                    r.data(), r1.data(), r2.data(), u.data(), v.data(), CB.TINY, CB.ZERO, CB.ONE, CB.TWO, CB.THREE,
                    CB.IUERR, CB.LINES, CB.IUPROT);
        return k;
    }

    // Value of the spline at t in segment i (0-based), h = t - x(i).
    static double at(const Coefficients& k, int i, double h) {
        // Horner form of a + b h + c h^2 + d h^3; h is negative when the abscissae decrease.
        return ((k.d[i] * h + k.c[i]) * h + k.b[i]) * h + k.a[i];
    }
};

const std::vector<double> X4 = {0.0, 1.0, 2.0, 3.0};
const std::vector<double> Y4 = {0.0, 1.0, 0.0, 1.0};

// Natural spline through the zigzag: second derivatives are 0, -4, 4, 0, so the midpoint of
// segment 0 is 0.5 - (0 + -4)/16 = 0.75, then 0.5 and 0.25.
TEST_F(Splines, NaturalSplineThroughFourPoints) {
    const auto k = spline(Y4, X4);
    EXPECT_NEAR(at(k, 0, 0.5), 0.75, 1e-15);
    EXPECT_NEAR(at(k, 1, 0.5), 0.5, 1e-15);
    EXPECT_NEAR(at(k, 2, 0.5), 0.25, 1e-15);
    // At h = 1 each segment must land on the next ordinate.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(at(k, i, 1.0), Y4[i + 1], 1e-15) << i;
    // c is half the second derivative, so c[0] = 0 is the natural end; the last point carries no
    // segment, so its b, c and d are exactly 0.
    EXPECT_EQ(k.c[0], 0.0);
    EXPECT_EQ(k.b[3], 0.0);
    EXPECT_EQ(k.c[3], 0.0);
    EXPECT_EQ(k.d[3], 0.0);
}

TEST_F(Splines, SmoothingZeroReproducesTheInterpolatingSpline) {
    const auto k = spline(Y4, X4);
    const auto s = smooth(Y4, X4, 0.0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.a[i], Y4[i]);
        EXPECT_NEAR(s.b[i], k.b[i], 1e-14) << i;
        EXPECT_NEAR(s.c[i], k.c[i], 1e-14) << i;
        EXPECT_NEAR(s.d[i], k.d[i], 1e-14) << i;
    }
    // weights of zero do not smooth either
    const auto z = smooth(Y4, X4, 5.0, {0.0, 0.0, 0.0, 0.0});
    EXPECT_NEAR(at(z, 1, 0.5), 0.5, 1e-14);
}

// y = 3 - 2t on unequal intervals: both end conditions, and smoothing with S = 3, give slope -2
// and no curvature, and smoothing leaves every ordinate exactly as given.
TEST_F(Splines, PointsOnAStraightLine) {
    const std::vector<double> x = {-1.0, 0.5, 0.75, 2.0, 4.0};
    std::vector<double> y;
    for (double t : x) y.push_back(3.0 - 2.0 * t);
    for (int flag : {1, 2}) {
        const auto k = spline(y, x, flag);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(k.b[i], -2.0, 1e-14);
            EXPECT_NEAR(k.c[i], 0.0, 1e-14);
            EXPECT_NEAR(k.d[i], 0.0, 1e-14);
        }
    }
    const auto s = smooth(y, x, 3.0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.a[i], y[i]);
        EXPECT_NEAR(s.b[i], -2.0, 1e-14);
        EXPECT_NEAR(s.c[i], 0.0, 1e-14);
        EXPECT_NEAR(s.d[i], 0.0, 1e-14);
    }
}

// Run-out ends keep the second derivative constant in the end segments, so a
// parabola comes back exactly.
TEST_F(Splines, RunOutEndsReproduceAParabola) {
    // t^2 - t has second derivative 2, so c = 1 in every segment; each check is taken 30% into its
    // segment.
    const std::vector<double> x = {0.0, 0.5, 1.5, 2.0, 3.5};
    std::vector<double> y;
    for (double t : x) y.push_back(t * t - t);
    const auto k = spline(y, x, 1);
    for (int i = 0; i < 4; ++i) {
        const double h = 0.3 * (x[i + 1] - x[i]), t = x[i] + h;
        EXPECT_NEAR(at(k, i, h), t * t - t, 1e-13) << i;
    }
    EXPECT_NEAR(k.c[0], 1.0, 1e-13);
}

TEST_F(Splines, DecreasingAbscissaeAreAccepted) {
    const std::vector<double> x = {3.0, 2.0, 1.0, 0.0};
    const std::vector<double> y = {1.0, 0.0, 1.0, 0.0};  // the same points as X4, Y4
    // Segment 1 at h = -0.5 is t = 1.5, and segment 2 at h = -0.5 is t = 0.5, so the values match
    // those of the increasing order.
    const auto k = spline(y, x);
    EXPECT_NEAR(at(k, 1, -0.5), 0.5, 1e-15);
    EXPECT_NEAR(at(k, 2, -0.5), 0.75, 1e-15);
    const auto s = smooth(y, x, 0.0);
    EXPECT_NEAR(at(s, 2, -0.5), 0.75, 1e-14);
}

// Too short an interval, or one whose sign differs from its predecessor's.
TEST_F(Splines, IntervalFaultsEndTheRun) {
    // A repeated point, an interval of 1e-301, a reversal of direction, two equal points, and a
    // reversal within three points.
    const std::vector<std::vector<double>> bad = {
        {0.0, 1.0, 1.0, 2.0},
        {0.0, 1.0, 1.0 + 1e-301, 2.0},
        {0.0, 1.0, 0.5, 2.0},
        {0.0, 0.0},
        {0.0, 1.0, 0.0},
    };
    for (const auto& x : bad) {
        const std::vector<double> y(x.size(), 1.0);
        auto stop = run_to_end([&] { spline(y, x); });
        // SPLINE's message is checked only for four or more points; for the shorter sets only
        // SMOOTH's result is checked.
        if (x.size() >= 4) {
            EXPECT_EQ(stop.status, 4);
            // rfind with position 0 is a prefix test on the captured screen.
            EXPECT_EQ(stop.screen.rfind("\n DX is smaller than EPSMIN or DX prefix error in subroutine SPLINE\n", 0), 0u)
                << stop.screen;
        }
        stop = run_to_end([&] { smooth(y, x, 1.0); });
        EXPECT_EQ(stop.status, 4) << x.size();
        // SMOOTH's message begins with a line holding one space, unlike SPLINE's.
        EXPECT_EQ(stop.screen.rfind(" \n DX is smaller than EPSMIN or DX prefix error in subroutine SMOOTH\n", 0), 0u)
            << stop.screen;
    }
}

// Three points: one parabola, read from the ordinates, with the slope at the
// middle point taken with its proper sign.
TEST_F(Splines, SmoothThreePointsIsTheParabola) {
    // y = 2t^2 - 3t + 1: slopes -3 at t = 0 and 1 at t = 1, c = 2, and segment 1 at h = 1 gives
    // y(2) = 3; S = 10 still leaves the three ordinates exact.
    const std::vector<double> x = {0.0, 1.0, 3.0};
    std::vector<double> y;
    for (double t : x) y.push_back(2.0 * t * t - 3.0 * t + 1.0);
    const auto s = smooth(y, x, 10.0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.a[i], y[i]);
    EXPECT_NEAR(s.b[0], -3.0, 1e-14);
    EXPECT_NEAR(s.b[1], 1.0, 1e-14);  // 4t - 3 at t = 1
    EXPECT_NEAR(s.c[0], 2.0, 1e-14);
    EXPECT_NEAR(s.c[1], 2.0, 1e-14);
    EXPECT_NEAR(at(s, 1, 1.0), 2.0 * 4.0 - 6.0 + 1.0, 1e-13);
    EXPECT_EQ(s.b[2], 0.0);
    EXPECT_EQ(s.c[2], 0.0);
    EXPECT_EQ(s.d[2], 0.0);

    // Two points give a straight line of slope (5 - 1)/2 = 2.
    const auto two = smooth({1.0, 5.0}, {0.0, 2.0}, 1.0);
    EXPECT_EQ(two.a[0], 1.0);
    EXPECT_EQ(two.a[1], 5.0);
    EXPECT_EQ(two.b[0], 2.0);
    EXPECT_EQ(two.c[0], 0.0);
    EXPECT_EQ(two.d[1], 0.0);
    // One point gives a constant with slope 0.
    const auto one = smooth({4.0}, {0.0}, 1.0);
    EXPECT_EQ(one.a[0], 4.0);
    EXPECT_EQ(one.b[0], 0.0);
}

// With S > 0 the result is the natural spline through the smoothed ordinates,
// whose weighted deviation sum has reached S.
TEST_F(Splines, SmoothingReachesTheDeviationBound) {
    std::vector<double> x, y, dy;
    // Twelve unevenly spaced samples of sin with offsets -0.05, 0, 0.05 repeating, and weights
    // from 0.05 to 0.072.
    for (int i = 0; i < 12; ++i) {
        x.push_back(0.3 * i + 0.01 * i * i);
        y.push_back(std::sin(x.back()) + ((i % 3) - 1) * 0.05);
        dy.push_back(0.05 + 0.002 * i);
    }
    const double S = 12.0;
    const auto s = smooth(y, x, S, dy);
    double f2 = 0.0;
    // Weighted squared deviation of the smoothed ordinates; it must reach S up to rounding and
    // overshoot it by at most 1%.
    for (int i = 0; i < 12; ++i) f2 += std::pow((s.a[i] - y[i]) / dy[i], 2);
    EXPECT_GE(f2, S * (1.0 - 1e-9));
    EXPECT_LE(f2, S * 1.01);
    std::vector<double> a(s.a.begin(), s.a.begin() + 12);
    // Reinterpolating the smoothed ordinates must reproduce SMOOTH's coefficients.
    const auto k = spline(a, x);
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(s.b[i], k.b[i], 1e-10) << i;
        EXPECT_NEAR(s.c[i], k.c[i], 1e-10) << i;
        EXPECT_NEAR(s.d[i], k.d[i], 1e-9) << i;
    }
    EXPECT_EQ(s.c[11], 0.0);
}

}  // namespace

}  // namespace spline_test
