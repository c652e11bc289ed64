// Spline curves: knots, collocation in band form, evaluation, and the spline
// modes of the curve routine.
#include "plotlib/axes/splines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "plotlib/gravex.h"
#include "tests/plotlib/axes/curve_fixture.h"

namespace splines_test {

namespace {

using coretest::StdoutCapture;
using curvetest::CurveTest;
using drawtest::PathPoint;

// The interpolant of g at tau with order k: knots and coefficients.
struct Spline {
    // Number of data points and the spline order; each case below uses an order below the number
    // of points.
    int n, k;
    // The knot array has n + k entries as filled by qqsplknt, plus spare room; there is one
    // coefficient per data point.
    std::vector<double> t, coef;
    // 1 when the collocation system was solved; the singular test below gets 2 when it cannot be
    // set up.
    int result;
    Spline(const std::vector<double>& tau, const std::vector<double>& g, int order)
        : n(static_cast<int>(tau.size())), k(order), t(tau.size() + 20), coef(tau.size()) {
        // Band work space: n columns of 2k - 1 entries, for k - 1 diagonals below the main one and
        // k - 1 above it.
        std::vector<double> q(tau.size() * (2 * k - 1));
        plotlib::qqsplknt(tau.data(), n, k, t.data());
        // Needs the knots from the line above; the interpolation conditions are set up against
        // them.
        result = plotlib::qqsplint(tau.data(), g.data(), t.data(), n, k, q.data(), coef.data());
    }
    // Evaluates the spline at x from the stored knots and coefficients; outside the knot range the
    // result is 0, as the random-data test checks.
    double operator()(double x) {
        // Start of the interval search; the search result does not depend on the start, as
        // BracketFromAnyStart shows for starts 1 to 50.
        int left = 1;
        return plotlib::qqbvalue(t.data(), coef.data(), n, k, x, 0, left);
    }
};

// Horner's rule with the lowest power first: for c = {1, -2, 0, 1} and x = 2, v runs 1, 2, 2, 5,
// which is 1 - 4 + 0 + 8.
double poly(const std::vector<double>& c, double x) {
    double v = 0;
    for (size_t i = c.size(); i-- > 0;) v = v * x + c[i];
    return v;
}

// There are n + k knots: k copies of the first abscissa, n - k interior knots, and k copies of the
// last abscissa plus 1e-7. For even k the interior knots are abscissae: with k = 4 and 6 points
// they are tau[2] = 3 and tau[3] = 6. For odd k they are midpoints: with k = 3, (1 + 3) / 2 = 2
// and (3 + 6) / 2 = 4.5.
TEST(SplineKnots, EvenOrdersUseAbscissaeOddOrdersMidpoints) {
    struct Case {
        int k;
        std::vector<double> tau;
        std::vector<double> knots;
    } cases[] = {
        {4, {0, 1, 3, 6, 10}, {0, 0, 0, 0, 3, 10 + 1e-7, 10 + 1e-7, 10 + 1e-7, 10 + 1e-7}},
        {4, {0, 1, 3, 6, 10, 15}, {0, 0, 0, 0, 3, 6, 15 + 1e-7, 15 + 1e-7, 15 + 1e-7, 15 + 1e-7}},
        {3, {0, 1, 3, 6, 10}, {0, 0, 0, 2, 4.5, 10 + 1e-7, 10 + 1e-7, 10 + 1e-7}},
        {2, {0, 1, 3}, {0, 0, 1, 3 + 1e-7, 3 + 1e-7}},
        {5, {0, 2, 4, 6, 8, 10}, {0, 0, 0, 0, 0, 5, 10 + 1e-7, 10 + 1e-7, 10 + 1e-7, 10 + 1e-7, 10 + 1e-7}},
    };
    for (const Case& c : cases) {
        // The trace reads k and the point count, e.g. 405 for order 4 with five points.
        SCOPED_TRACE(c.k * 100 + c.tau.size());
        // Filled with -99 so that an entry the routine leaves unwritten fails the comparison
        // below.
        std::vector<double> t(c.knots.size(), -99);
        plotlib::qqsplknt(c.tau.data(), static_cast<int>(c.tau.size()), c.k, t.data());
        // Every entry, the shifted end knots included, must match to double precision.
        for (size_t i = 0; i < t.size(); ++i) EXPECT_DOUBLE_EQ(t[i], c.knots[i]) << i;
    }
}

// Each polynomial has k coefficients, so its degree is below the order. Since the order-k spline
// space contains it, the interpolant must equal it everywhere on [a, b], and not only at the
// abscissae.
TEST(SplineInterpolation, ReproducesPolynomialsOfItsDegree) {
    struct Case {
        int k;
        std::vector<double> coefficients;  // lowest power first
        std::vector<double> tau;
    } cases[] = {
        {4, {1, -2, 0, 1}, {-2, -1, -0.5, 0.3, 1, 2.5, 3}},
        {4, {0.5, 0, 3, -0.25}, {0, 1, 2, 3}},
        {3, {2, -1, 0.5}, {0, 0.7, 1.1, 2, 4, 5}},
        {6, {1, 1, -1, 0.5, 0.1, -0.05}, {-1, -0.6, -0.1, 0.2, 0.5, 0.9, 1.3, 2}},
        {11, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1e-3}, {0, 0.3, 0.6, 0.9, 1.2, 1.5, 1.8, 2.1, 2.4, 2.7, 3, 3.3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        std::vector<double> g;
        for (double x : c.tau) g.push_back(poly(c.coefficients, x));
        Spline s(c.tau, g, c.k);
        ASSERT_EQ(s.result, 1);
        const double a = c.tau.front(), b = c.tau.back();
        // 41 evenly spaced points from a to b, both ends included.
        for (int j = 0; j <= 40; ++j) {
            const double x = a + (b - a) * j / 40.0;
            // The tolerance is 1e-7, relative where the polynomial's value exceeds 1.
            EXPECT_NEAR(s(x), poly(c.coefficients, x), 1e-7 * (1 + std::fabs(poly(c.coefficients, x)))) << x;
        }
    }
}

TEST(SplineInterpolation, PassesThroughTheDataAndIsZeroOutsideTheKnots) {
    // Fixed seed: the data, and so any failure, repeat from run to run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> step(0.1, 2.0), value(-5, 5);
    for (int k : {2, 3, 4, 5, 8}) {
        SCOPED_TRACE(k);
        // Steps of at least 0.1 keep the 30 abscissae strictly increasing, which the collocation
        // needs.
        std::vector<double> tau{0}, g{value(rng)};
        for (int i = 1; i < 30; ++i) {
            tau.push_back(tau.back() + step(rng));
            g.push_back(value(rng));
        }
        Spline s(tau, g, k);
        ASSERT_EQ(s.result, 1);
        // The interpolant meets each data value within 1e-8.
        for (size_t i = 0; i < tau.size(); ++i) EXPECT_NEAR(s(tau[i]), g[i], 1e-8) << i;
        // One unit below the first knot and one above the last knot, the value is exactly zero.
        EXPECT_EQ(s(tau.front() - 1), 0.0);
        EXPECT_EQ(s(tau.back() + 1), 0.0);
    }
}

// Both bad abscissa sets lie outside the knot range [0, 4 + 1e-7], one at -1 and one at 9, so
// qqsplint returns 2 instead of 1.
TEST(SplineInterpolation, AbscissaeOutsideTheirIntervalsAreSingular) {
    // Knots made for other abscissae: the collocation cannot be set up.
    const std::vector<double> tau = {0, 1, 2, 3, 4};
    // q has n * (2k - 1) = 5 * 7 entries for k = 4.
    std::vector<double> t(tau.size() + 20), q(tau.size() * 7), coef(tau.size());
    const std::vector<double> g = {1, 2, 3, 4, 5};
    plotlib::qqsplknt(tau.data(), 5, 4, t.data());
    const std::vector<double> below = {-1, 1, 2, 3, 4};
    EXPECT_EQ(plotlib::qqsplint(below.data(), g.data(), t.data(), 5, 4, q.data(), coef.data()), 2);
    const std::vector<double> beyond = {0, 1, 2, 3, 9};
    EXPECT_EQ(plotlib::qqsplint(beyond.data(), g.data(), t.data(), 5, 4, q.data(), coef.data()), 2);
}

// left is the 1-based index of the last knot not above x, and flag is 0 inside the range. Below
// the first knot left is 1 and flag -1. At or beyond the last knot left is the count and flag 1.
// For example x = 0 gives left 2, because t1 = t2 = 0, and x = 4 gives 8 with flag 1.
TEST(SplineIntervals, BracketFromAnyStart) {
    const double t[] = {0, 0, 1, 2, 3, 3.5, 4, 4};
    const std::vector<double> one = {2}, two = {1, 3};
    struct Case {
        const double* knots;
        int count;
        double x;
        int left, flag;
    } cases[] = {
        {t, 8, -1, 1, -1}, {t, 8, 0, 2, 0}, {t, 8, 0.5, 2, 0}, {t, 8, 1, 3, 0}, {t, 8, 2.9, 4, 0},
        {t, 8, 3.5, 6, 0}, {t, 8, 3.99, 6, 0}, {t, 8, 4, 8, 1}, {t, 8, 7, 8, 1},
        // A single knot: below it, at it, above it.
        {one.data(), 1, 1, 1, -1}, {one.data(), 1, 2, 1, 1}, {one.data(), 1, 5, 1, 1},
        {two.data(), 2, 0, 1, -1}, {two.data(), 2, 1, 1, 0}, {two.data(), 2, 2.5, 1, 0}, {two.data(), 2, 3, 2, 1},
    };
    for (const Case& c : cases) {
        // Start values in, below and beyond the knot count, including 50; each must give the same
        // answer.
        for (int start : {1, 3, 7, 8, 50}) {
            SCOPED_TRACE(std::to_string(c.count) + " knots, " + std::to_string(c.x) + " from " + std::to_string(start));
            // The flag is preset to 9 so that a routine leaving it unset fails.
            int left = start, flag = 9;
            plotlib::qqinterv(c.knots, c.count, c.x, left, flag);
            EXPECT_EQ(left, c.left);
            EXPECT_EQ(flag, c.flag);
        }
    }
    // For NaN only the range of left is checked: it must stay a valid index from 1 to 8; the flag
    // is not checked.
    int left = 4, flag = 9;
    plotlib::qqinterv(t, 8, std::numeric_limits<double>::quiet_NaN(), left, flag);
    EXPECT_GE(left, 1);
    EXPECT_LE(left, 8);
}

// With cubic end multiplicity four, the four order-4 B-splines nonzero on an interval are
// nonnegative and sum to one at every x.
TEST(SplineBasis, ValuesSumToOneAndRaiseTheOrderStepwise) {
    const double t[] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    double fresh[20], stepped[20];
    plotlib::BsplineWork w1, w2;
    for (double x : {0.0, 0.4, 1.5, 2.99}) {
        SCOPED_TRACE(x);
        // left picks the interval holding x: t4 = 0 <= x < t5 = 1 gives 4, [1, 2) gives 5 and [2,
        // 3) gives 6.
        const int left = x < 1 ? 4 : x < 2 ? 5 : 6;
        // Fourth argument 1: a fresh evaluation that keeps its state in w1.
        plotlib::qqbsplvb(t, 4, 1, x, left, fresh, w1);
        double sum = 0;
        for (int i = 0; i < 4; ++i) {
            EXPECT_GE(fresh[i], 0.0);
            sum += fresh[i];
        }
        EXPECT_NEAR(sum, 1.0, 1e-14);
        // Order 2 first, then raised to 4 from the saved state.
        plotlib::qqbsplvb(t, 2, 1, x, left, stepped, w2);
        // Fourth argument 2 continues from the order-2 state saved in w2 and raises it to order 4;
        // w1 and w2 stay apart so that the fresh call leaves no state behind.
        plotlib::qqbsplvb(t, 4, 2, x, left, stepped, w2);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(stepped[i], fresh[i], 1e-14);
    }
}

// The band store is column by column, width below + above + 1, and keeps element (r, c) at c *
// width + r - c + above. With below 1 and above 2 the diagonal of column c sits at c * 4 + 2.
TEST(SplineBand, SolvesLikeDenseEliminationAndRefusesZeroPivots) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> value(-1, 1);
    for (int below : {0, 1, 3}) {
        for (int above : {0, 2, 3}) {
            SCOPED_TRACE(below * 10 + above);
            const int rows = 12, width = below + above + 1;
            std::vector<std::vector<double>> dense(rows, std::vector<double>(rows, 0.0));
            std::vector<double> band(static_cast<size_t>(rows * width), 0.0);
            for (int c = 0; c < rows; ++c) {
                for (int r = std::max(0, c - above); r <= std::min(rows - 1, c + below); ++r) {
                    // Diagonal entries lie in [3, 5] and the others in [-1, 1], which keeps the
                    // pivots away from zero.
                    const double v = r == c ? 4 + value(rng) : value(rng);
                    dense[r][c] = v;
                    band[static_cast<size_t>(c * width + (r - c + above))] = v;
                }
            }
            std::vector<double> x(rows), b(rows, 0.0);
            for (double& v : x) v = value(rng);
            // The right side is built from a known solution x, so the solve can be checked against
            // it.
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < rows; ++c) b[r] += dense[r][c] * x[c];
            // Factoring returns 1 on success; the factors replace the band in place.
            ASSERT_EQ(plotlib::qqbanfac(band.data(), width, rows, below, above), 1);
            // The solution overwrites b, which is why b is compared with x.
            plotlib::qqbanslv(band.data(), width, rows, below, above, b.data());
            for (int r = 0; r < rows; ++r) EXPECT_NEAR(b[r], x[r], 1e-12) << r;
        }
    }
    // A zero pivot, first or last.
    for (int at : {0, 4}) {
        SCOPED_TRACE(at);
        std::vector<double> band(5 * 3, 0.0);
        // Only the diagonal (offset 1 in each column of width 3) is set; one pivot is 0, in the
        // first column or the last.
        for (int c = 0; c < 5; ++c) band[c * 3 + 1] = c == at ? 0.0 : 2.0;
        EXPECT_EQ(plotlib::qqbanfac(band.data(), 3, 5, 1, 1), 2);
    }
}

// True when every move after the first goes to the point drawn last (the
// polyline handed on in batches), so that the path is one line.
bool unbroken(const std::vector<PathPoint>& pts) {
    // A move to any other point splits the path; a move back onto the last point drawn does not.
    for (size_t i = 1; i < pts.size(); ++i) {
        if (pts[i].op == plotlib::kPathMoveTo &&
            (pts[i].x != pts[i - 1].x || pts[i].y != pts[i - 1].y))
            return false;
    }
    return true;
}

// Axis system -1..9 on both axes: P(x, y) = (600 + 100 x, 1400 - 100 y).
class SplineCurves : public CurveTest {
protected:
    // The axes run from -1 to 9 on both axes, and spline mode 3 is the default for these tests.
    void SetUp() override {
        CurveTest::SetUp();
        open_axes(-1, 9, -1, 9);
        st().axis.curveMode = 3;
        // Discards the path points left by opening the axes, so that each test sees only its own
        // curve.
        take_points();
    }
    void draw(const std::vector<double>& x, const std::vector<double>& y) {
        plotlib::curve(x.data(), y.data(), static_cast<int>(x.size()));
    }
};

// splmod sets the degree and the number of pieces drawn; mode 3 takes increasing x, and mode 4
// takes points in any order, as the circle and the non-monotone x below show.
TEST_F(SplineCurves, PiecesRunFromTheFirstToTheLastPoint) {
    struct Case {
        int mode, degree, pieces;
        std::vector<double> x, y;
    } cases[] = {
        {3, 3, 200, {0, 1, 3, 4}, {1, 3, 2, 5}},
        {3, 2, 5, {0, 2, 4}, {1, 3, 1}},
        {4, 3, 200, {2, 0, 2, 4, 2}, {0, 2, 4, 2, 0.5}},
        {4, 5, 37, {1, 2, 3, 3, 2, 1}, {1, 1, 2, 3, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.pieces);
        plotlib::splmod(c.degree, c.pieces);
        st().axis.curveMode = c.mode;
        draw(c.x, c.y);
        const std::vector<PathPoint> pts = take_points();
        ASSERT_FALSE(pts.empty());
        EXPECT_EQ(pts[0].op, plotlib::kPathMoveTo);
        // One drawing operation per piece: 200, 5, 200 and 37 pieces.
        EXPECT_EQ(draws(pts), c.pieces);
        EXPECT_TRUE(unbroken(pts));
        // The ends map through P: for the first case (0, 1) becomes (600, 1300).
        EXPECT_NEAR(pts.front().x, 600 + 100 * c.x.front(), 1e-6);
        EXPECT_NEAR(pts.front().y, 1400 - 100 * c.y.front(), 1e-6);
        EXPECT_NEAR(pts.back().x, 600 + 100 * c.x.back(), 1e-6);
        EXPECT_NEAR(pts.back().y, 1400 - 100 * c.y.back(), 1e-6);
    }
}

// Thirteen points run once round a circle of radius 3 about (4, 4), with the first point repeated
// at the end. In plot units the circle is centred at (1000, 1000) with radius 300.
TEST_F(SplineCurves, ParametricSplineFollowsACircle) {
    std::vector<double> x, y;
    for (int i = 0; i <= 12; ++i) {
        const double a = i * std::acos(-1.0) / 6;
        x.push_back(4 + 3 * std::cos(a));
        y.push_back(4 + 3 * std::sin(a));
    }
    st().axis.curveMode = 4;
    draw(x, y);
    const std::vector<PathPoint> pts = take_points();
    EXPECT_EQ(draws(pts), 200);
    EXPECT_TRUE(unbroken(pts));
    for (const PathPoint& p : pts) {
        const double r = std::hypot(p.x - 1000, p.y - 1000);
        // Every drawn point, not only the data points, stays within one unit of the circle.
        EXPECT_NEAR(r, 300, 1.0);
    }
}

// Three points are too few in the first case; a repeated x and a falling x are refused in mode 3;
// in mode 4 the repeated point (1, 2) makes the system singular.
TEST_F(SplineCurves, RefusedDataGiveTheirWarningsAndDrawNothing) {
    struct Case {
        int mode;
        std::vector<double> x, y;
        const char* warning;
    } cases[] = {
        {3, {0, 1, 2}, {1, 2, 1},
         " <<<< Warning 31: Incorrect number of points for spline interpolation in curve!   (3)"},
        {3, {0, 1, 1, 2}, {1, 2, 3, 1},
         " <<<< Warning 32: No increasing x coordinates for spline interpolation in curve!"},
        {3, {0, 2, 1, 3}, {1, 2, 3, 1},
         " <<<< Warning 32: No increasing x coordinates for spline interpolation in curve!"},
        {4, {0, 1, 1, 2, 3}, {1, 2, 2, 1, 0}, " <<<< Warning 38: Singular matrix in curve!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        st().axis.curveMode = c.mode;
        std::string text;
        {
            // Capture ends with the inner block, before the text is searched.
            StdoutCapture out;
            draw(c.x, c.y);
            text = out.text();
        }
        EXPECT_NE(text.find(c.warning), std::string::npos) << text;
        // A refused data set draws nothing at all.
        EXPECT_TRUE(take_points().empty());
    }
}

TEST_F(SplineCurves, NaNPointsAreReportedAndTheSplineStillRuns) {
    // The NaN check is switched on; the warning below depends on it.
    st().nanCheck = 1;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::string text;
    {
        StdoutCapture out;
        draw({0, 1, 2, 3, 4}, {1, nan, 2, 3, 1});
        text = out.text();
    }
    EXPECT_NE(text.find(" <<<< Warning 160: NaN Values are not handled for spline interpolation in curve!"),
              std::string::npos);
    // The pen is lifted where values are missing; the first point is drawn.
    const std::vector<PathPoint> pts = take_points();
    ASSERT_FALSE(pts.empty());
    // x = 0 maps to 600 + 100 * 0.
    EXPECT_NEAR(pts.front().x, 600, 1e-6);
}

// Both axes are logarithmic; the x axis holds 60 plot units a decade and the y axis 100, as the
// two tests below work out.
class LogSplineCurves : public CurveTest {
protected:
    void SetUp() override {
        CurveTest::SetUp();
        st().axis.logScale[0] = 1;
        st().axis.logScale[1] = 1;
        // X: 10^-1 .. 10^4, 60 plot units a decade; Y: 10^-7 .. 10^3.
        open_axes(-1, 4, -7, 3, 301, 1001, 500, 1500);
        st().axis.curveMode = 3;
        // Drops the axis path, as in SplineCurves.
        take_points();
    }
};

TEST_F(LogSplineCurves, PositionsAreEvenlySpacedInTheLogarithm) {
    // Six pieces between x = 1 and x = 1000 give seven points, half a decade apart in x.
    plotlib::splmod(3, 6);
    const std::vector<double> x = {1, 10, 100, 1000}, y = {1, 2, 3, 4};
    plotlib::curve(x.data(), y.data(), 4);
    const std::vector<PathPoint> pts = take_points();
    // Six pieces give seven path points: one move and six draws.
    ASSERT_EQ(pts.size(), 7u);
    // 10^0.5, 10, 10^1.5, 100, 10^2.5 between the end points.
    for (int j = 0; j <= 6; ++j) EXPECT_NEAR(pts[j].x, 560 + 30 * j, 1e-6) << j;
}

TEST_F(LogSplineCurves, ValuesOfZeroOrLessBecomeOneMillionth) {
    // The cubic through these values dips below zero between 2 and 3.
    const std::vector<double> x = {1, 2, 3, 4, 5}, y = {100, 1e-3, 1e-3, 100, 100};
    plotlib::curve(x.data(), y.data(), 5);
    const std::vector<PathPoint> pts = take_points();
    ASSERT_FALSE(pts.empty());
    double lowest = 0;
    // Plot y grows downward, so the lowest curve point has the largest y; starting at 0 is safe
    // since every y is positive.
    for (const PathPoint& p : pts) lowest = std::max(lowest, p.y);
    // 1e-6 lies one decade above the axis begin: 1500 - 100.
    EXPECT_NEAR(lowest, 1400, 1e-6);
}

}  // namespace

}  // namespace splines_test
