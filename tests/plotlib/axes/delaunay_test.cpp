// Delaunay triangulation: the triangles and their order, the failures and
// their warnings, the caller's arrays, and the triangle set against qhull.
#include "plotlib/axes/delaunay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "plotlib/gravex.h"
#include "tests/plotlib/core/library_fixture.h"
#include "tests/support/allocation_limit.h"
#include "tests/support/display_tools.h"

namespace delaunay_test {

namespace {

using coretest::StdoutCapture;
using Triangle = std::array<int, 3>;

// The insertion as plain as it can be written: every slot is visited for
// every point and the super triangle sits behind the points. The library's
// result must equal it triangle for triangle, in the same order.
int referenceTriangulation(const std::vector<double>& xin, const std::vector<double>& yin,
                           std::vector<Triangle>& out) {
    // One tolerance serves every test below: duplicate points, flat triangles and the circle test
    // all compare against 1e-8.
    const double eps = 1e-8;
    const int n = static_cast<int>(xin.size());
    // The copies are needed because the three super-triangle corners are appended after the n
    // points, as points n+1 to n+3 in 1-based terms.
    std::vector<double> x(xin), y(yin);
    std::vector<int> order(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) order[static_cast<size_t>(k)] = k;
    // The points are taken in ascending x, and equal x by descending index. For the unit square x
    // = {0,1,0,1}, this gives 0-based order 2,0,3,1, which is points 3,1,4,2.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return x[a] < x[b] || (x[a] == x[b] && a > b); });
    const double xmin = *std::min_element(x.begin(), x.end()), xmax = *std::max_element(x.begin(), x.end());
    const double ymin = *std::min_element(y.begin(), y.end()), ymax = *std::max_element(y.begin(), y.end());
    // dmax is the larger of the two extents. The unit square gives dmax = 1.
    const double dmax = (ymax - ymin) > (xmax - xmin) ? ymax - ymin : xmax - xmin;
    // The super triangle has corners (xm-h, ym-d/2), (xm+h, ym-d/2) and (xm, ym+d). For the unit
    // square, d = 3 and h = 2.598, giving corners (-2.098,-1), (3.098,-1) and (0.5,3.5).
    const double d = 3.0 * dmax, xm = (xmin + xmax) * 0.5, ym = (ymin + ymax) * 0.5, h = d * 0.866;
    x.insert(x.end(), {xm - h, xm + h, xm});
    y.insert(y.end(), {ym - d * 0.5, ym - d * 0.5, ym + d});
    // Triangles hold 1-based point numbers, so the super triangle is {n+1, n+2, n+3}.
    std::vector<Triangle> tri{{n + 1, n + 2, n + 3}};
    // complete runs parallel to tri. A triangle flagged 1 is skipped for every later point.
    std::vector<char> complete{0};
    // The edge list holds at least 100 entries, or n if that is larger. Reaching the cap returns
    // 3.
    const int emax = std::max(n, 100);
    for (int i = 0; i < n; ++i) {
        const int p = order[static_cast<size_t>(i)];
        bool skip = false;
        // Only the run of earlier points within eps in x is searched, because the x sort makes
        // that run contiguous. With a corner given twice as points 4 and 5, point 5 comes first in
        // the order and is inserted, so the expected triangles use 5.
        for (int j = i - 1; j >= 0 && std::fabs(x[p] - x[order[j]]) < eps; --j)
            if (std::fabs(y[p] - y[order[j]]) < eps) skip = true;
        if (skip) continue;
        std::vector<std::array<int, 2>> edges;
        for (size_t t = 0; t < tri.size();) {
            if (complete[t]) {
                ++t;
                continue;
            }
            // Convert back to 0-based indices into x and y.
            const int a = tri[t][0] - 1, b = tri[t][1] - 1, c = tri[t][2] - 1;
            const double bx = x[b] - x[a], by = y[b] - y[a], cx = x[c] - x[a], cy = y[c] - y[a];
            const double det = bx * cy - by * cx;
            // A flat triangle, whose three corners are within eps of collinear, ends the whole run
            // with code 4.
            if (std::fabs(det) < eps) return 4;
            const double bb = bx * bx + by * by, cc = cx * cx + cy * cy, k = 0.5 / det;
            // (ux, uy) is the circumcentre relative to corner a, found from the two edge vectors.
            // r2 is the squared radius.
            const double ux = (bb * cy - cc * by) * k, uy = (bx * cc - cx * bb) * k;
            const double r2 = ux * ux + uy * uy, xc = x[a] + ux, yc = y[a] + uy;
            const double dx2 = (xc - x[p]) * (xc - x[p]);
            // If the point's horizontal distance to the centre alone already reaches the radius,
            // the triangle is marked complete and never tested again.
            if (dx2 >= r2 - eps) {
                complete[t] = 1;
                ++t;
            } else if (dx2 + (yc - y[p]) * (yc - y[p]) + eps < r2) {
                // The cap is checked before the three edges are pushed, so the list never grows
                // past emax.
                if (static_cast<int>(edges.size()) + 3 >= emax) return 3;
                edges.push_back({a + 1, b + 1});
                edges.push_back({b + 1, c + 1});
                edges.push_back({c + 1, a + 1});
                // The triangle is removed by moving the last one into its slot. This reorders the
                // list, and the library has to reproduce exactly that order.
                tri[t] = tri.back();
                complete[t] = complete.back();
                tri.pop_back();
                complete.pop_back();
            } else {
                ++t;
            }
        }
        std::vector<char> gone(edges.size(), 0);
        // An edge shared by two removed triangles appears once in each direction. The first such
        // pair found is dropped on both sides, leaving the boundary of the hole.
        for (size_t j = 0; j < edges.size(); ++j)
            for (size_t k = j + 1; k < edges.size(); ++k)
                if (!gone[j] && !gone[k] && edges[j][0] == edges[k][1] && edges[j][1] == edges[k][0])
                    gone[j] = gone[k] = 1;
        for (size_t j = 0; j < edges.size(); ++j) {
            if (gone[j]) continue;
            // Each boundary edge, in list order, gets a new triangle to p. These go at the end of
            // the list, not yet complete.
            tri.push_back({edges[j][0], edges[j][1], p + 1});
            complete.push_back(0);
        }
    }
    // Triangles that touch any super-triangle corner (number > n) are removed, again by swapping
    // with the last.
    for (size_t t = 0; t < tri.size();) {
        if (tri[t][0] > n || tri[t][1] > n || tri[t][2] > n) {
            tri[t] = tri.back();
            tri.pop_back();
        } else {
            ++t;
        }
    }
    out = tri;
    return 0;
}

// count is triang's return value and triangles holds its first count slots. warnings is everything
// printed during the call. allocationFailed records whether the allocation hook actually refused a
// request.
struct Result {
    int count;
    std::vector<Triangle> triangles;
    std::string warnings;
    bool allocationFailed = false;
};

// triang on exactly n coordinates each (heap blocks of that size, so that the
// sanitizer sees any access past them) with room for nmax triangles; with
// failAfter 0 or more, the allocation that follows that many inside triang
// fails.
Result run(const std::vector<double>& x, const std::vector<double>& y, int nmax = -1, long failAfter = -1) {
    const int n = static_cast<int>(x.size());
    // The default room is 2n + 1. The "nmax one short" case passes 8 for four points and expects
    // warning 2.
    if (nmax < 0) nmax = 2 * n + 1;
    std::unique_ptr<double[]> xs(new double[x.size()]), ys(new double[y.size()]);
    std::copy(x.begin(), x.end(), xs.get());
    std::copy(y.begin(), y.end(), ys.get());
    // The slots are prefilled with -7 so untouched entries stay recognisable. At least one slot
    // exists even for nmax 0.
    std::vector<int> i1(static_cast<size_t>(std::max(nmax, 1)), -7), i2(i1), i3(i1);
    Result r;
    {
        StdoutCapture out;
        std::optional<testsupport::FailingAllocation> failing;
        // The hook is made right before the call, so only allocations inside triang are counted.
        if (failAfter >= 0) failing.emplace(failAfter);
        r.count = plotlib::triang(xs.get(), ys.get(), n, i1.data(), i2.data(), i3.data(), nmax);
        // failed() is read before the hook is reset. The capture and result vectors that follow
        // then allocate without limit.
        r.allocationFailed = failing.has_value() && failing->failed();
        failing.reset();
        r.warnings = out.text();
    }
    // Only the count slots that triang reports are read.
    for (int t = 0; t < r.count; ++t) r.triangles.push_back({i1[t], i2[t], i3[t]});
    // triang must leave the coordinates byte for byte as they were. An empty vector is skipped
    // because its data() may be null.
    if (!x.empty()) {
        EXPECT_EQ(std::memcmp(xs.get(), x.data(), x.size() * sizeof(double)), 0) << "x changed";
        EXPECT_EQ(std::memcmp(ys.get(), y.data(), y.size() * sizeof(double)), 0) << "y changed";
    }
    return r;
}

class DelaunayTest : public coretest::LibraryTest {};

TEST_F(DelaunayTest, SmallSetsGiveTheirTrianglesOrNoneWithTheirWarning) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The expected triangles follow the insertion order. For the unit square, points 3, 1, 4 and 2
    // go in, and the result is {4,1,2} then {3,1,4}.
    struct Case {
        const char* what;
        std::vector<double> x, y;
        int nmax;  // -1: 2n + 1
        std::vector<Triangle> triangles;
        const char* warning;  // "" none
    } cases[] = {
        {"unit square", {0, 1, 0, 1}, {0, 0, 1, 1}, -1, {{4, 1, 2}, {3, 1, 4}}, ""},
        {"square with a corner twice", {0, 1, 0, 1, 1}, {0, 0, 1, 1, 1}, -1, {{5, 1, 2}, {3, 1, 5}}, ""},
        // The circle of a flat triangle reaches the super triangle: the
        // triangle is still there.
        {"flat triangle", {0, 10, 5}, {0, 0, 0.01}, -1, {{1, 2, 3}}, ""},
        {"collinear points", {0, 1, 2, 3, 4}, {0, 0.5, 1, 1.5, 2}, -1, {}, ""},
        {"vertical line", {2, 2, 2}, {0, 1, 5}, -1, {}, ""},
        {"one point", {3}, {4}, -1, {}, " <<<< Warning 102: Points are collinear in triang!\n"},
        // Three points in line beside a far one: the last insertion makes a
        // flat triangle, which fails as it would when examined.
        {"flat triangle left by the last point",
         {-27, -364.5, -399441920000.0, 0},
         {61.5, 492.75, 0, 27},
         -1,
         {},
         " <<<< Warning 102: Points are collinear in triang!\n"},
        {"all points equal", {1, 1, 1}, {2, 2, 2}, -1, {}, " <<<< Warning 102: Points are collinear in triang!\n"},
        {"nmax one short", {0, 1, 0, 1}, {0, 0, 1, 1}, 8, {}, " <<<< Warning 2: Incorrect parameter in triang!\n"},
        {"no points", {}, {}, 10, {}, " <<<< Warning 2: Incorrect parameter in triang!\n"},
        {"NaN coordinate", {0, 1, nan}, {0, 0, 1}, -1, {}, " <<<< Warning 2: Incorrect parameter in triang!\n"},
        {"infinite coordinate", {0, 1, 0}, {0, 0, -inf}, -1, {}, " <<<< Warning 2: Incorrect parameter in triang!\n"},
        {"coordinate beyond 1e100", {0, 1, 0}, {0, 2e100, 1}, -1, {}, " <<<< Warning 2: Incorrect parameter in triang!\n"},
        {"large but finite extent", {-1e90, 1e90, 0}, {0, 0, 1e90}, -1, {{3, 1, 2}}, ""},
    };
    // Each case runs on its own heap copy through run, so reads past n reach the sanitizer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = run(c.x, c.y, c.nmax);
        EXPECT_EQ(r.count, static_cast<int>(c.triangles.size()));
        EXPECT_EQ(r.triangles, c.triangles);
        EXPECT_EQ(r.warnings, c.warning);
    }
}

// Each call is refused with warning 2 and returns 0. Only eight slots are given, so each case also
// checks that triang wrote none of them.
TEST_F(DelaunayTest, RefusedCallsLeaveTheTriangleArraysAlone) {
    const double x[] = {0, 1, 0, 1}, y[] = {0, 0, 1, 1};
    struct Case {
        int n, nmax;
    } cases[] = {{4, 8}, {0, 5}, {-3, 5}, {0x40000000, 0x7FFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        std::vector<int> i1(8, -7), i2(8, -7), i3(8, -7);
        StdoutCapture out;
        EXPECT_EQ(plotlib::triang(x, y, c.n, i1.data(), i2.data(), i3.data(), c.nmax), 0);
        EXPECT_EQ(out.text(), " <<<< Warning 2: Incorrect parameter in triang!\n");
        EXPECT_EQ(i1, std::vector<int>(8, -7));
        EXPECT_EQ(i2, std::vector<int>(8, -7));
        EXPECT_EQ(i3, std::vector<int>(8, -7));
    }
}

TEST_F(DelaunayTest, TooManyEdgesForOneInsertionStopsWithWarning121) {
    // The centre of a 98-gon lies inside the circumcircle of every triangle
    // of the polygon's left half, which the x order has inserted before it:
    // the hole needs more edges than the list of 100 holds.
    std::vector<double> x, y;
    // The 98 points lie on the unit circle, offset by a quarter step.
    for (int k = 0; k < 98; ++k) {
        x.push_back(std::cos(2 * M_PI * (k + 0.25) / 98));
        y.push_back(std::sin(2 * M_PI * (k + 0.25) / 98));
    }
    // The centre point sits just right of the origin, so the x order inserts it after every point
    // of the left half.
    x.push_back(0.001);
    y.push_back(0.0);
    const Result r = run(x, y);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.warnings, " <<<< Warning 121: Overflow - Too many edges in triang!\n");
}

// Memory that runs out at any one allocation of the triangulation: warning
// 53 and no triangles, never a part of them; past the last allocation the
// triangles are all there.
TEST_F(DelaunayTest, NoMemoryAtAnyAllocationGivesWarning53AndNoTriangles) {
    // A fixed seed keeps the number of allocations triang makes the same on every run.
    std::mt19937 rng(53);
    std::uniform_real_distribution<double> u(0.0, 10.0);
    std::vector<double> x, y;
    for (int k = 0; k < 25; ++k) {
        x.push_back(u(rng));
        y.push_back(u(rng));
    }
    // The unlimited run is the reference for the first limit that is never reached.
    const Result full = run(x, y);
    ASSERT_GT(full.count, 0);
    ASSERT_EQ(full.warnings, "");
    long failures = 0;
    // after is how many allocations may succeed. The loop ends at the first run in which no
    // allocation was refused, and that run must match the full result.
    for (long after = 0; after < 100000; ++after) {
        SCOPED_TRACE(after);
        const Result r = run(x, y, -1, after);
        if (!r.allocationFailed) {
            EXPECT_EQ(r.triangles, full.triangles);
            EXPECT_EQ(r.warnings, "");
            break;
        }
        ++failures;
        // A failure at any point returns 0 and reports no partial triangles.
        EXPECT_EQ(r.count, 0);
        EXPECT_EQ(r.warnings, " <<<< Warning 53: Not enough memory in triang!\n");
    }
    // The working arrays, and the edges and gaps of the hull.
    EXPECT_GT(failures, 10);
}

// Point sets that exercise the insertion: random, on a grid (many points on
// one circle), with repeated points, in a narrow strip.
std::vector<std::pair<std::vector<double>, std::vector<double>>> pointSets() {
    // A fixed seed makes every set, and so every expected triangle list, the same on each run.
    std::mt19937 rng(20261213);
    std::uniform_real_distribution<double> u(-50.0, 50.0);
    std::vector<std::pair<std::vector<double>, std::vector<double>>> sets;
    for (int n : {3, 7, 40, 300, 2000}) {
        std::vector<double> x, y;
        for (int k = 0; k < n; ++k) {
            x.push_back(u(rng));
            y.push_back(u(rng));
        }
        sets.emplace_back(x, y);
    }
    {
        std::vector<double> x, y;
        // A 12 by 9 grid at spacing 0.5 puts the four corners of each cell on one circle, testing
        // the eps margin of the circle test.
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 9; ++j) {
                x.push_back(i * 0.5);
                y.push_back(j * 0.5);
            }
        sets.emplace_back(x, y);
    }
    {
        std::vector<double> x, y;
        for (int k = 0; k < 150; ++k) {
            // floor gives integer x in -50..49 and y in -5..4, so among 150 points some will
            // likely repeat.
            const double a = std::floor(u(rng)), b = std::floor(u(rng) / 10);
            x.push_back(a);
            y.push_back(b);
        }
        sets.emplace_back(x, y);
    }
    {
        std::vector<double> x, y;
        // The strip is about 100000 wide and 1 high.
        for (int k = 0; k < 200; ++k) {
            x.push_back(u(rng) * 1000);
            y.push_back(u(rng) * 0.01);
        }
        sets.emplace_back(x, y);
    }
    return sets;
}

// The insertion's triangles come first, in its order; the triangles that
// fill the gaps along the hull follow them.
TEST_F(DelaunayTest, TrianglesAndTheirOrderEqualThePlainInsertion) {
    int set = 0;
    for (const auto& [x, y] : pointSets()) {
        SCOPED_TRACE(set++);
        std::vector<Triangle> expected;
        // Every set must triangulate in the reference without a flat triangle or an edge overflow.
        const int code = referenceTriangulation(x, y, expected);
        ASSERT_EQ(code, 0);
        const Result r = run(x, y);
        EXPECT_EQ(r.warnings, "");
        // Only the prefix is compared. The library may add triangles after those the insertion
        // produces.
        ASSERT_GE(r.triangles.size(), expected.size());
        EXPECT_EQ(std::vector<Triangle>(r.triangles.begin(), r.triangles.begin() + static_cast<long>(expected.size())),
                  expected);
    }
}

// Area of the convex hull of the points (monotone chain).
double hullArea(const std::vector<double>& x, const std::vector<double>& y) {
    std::vector<std::pair<double, double>> p;
    for (size_t k = 0; k < x.size(); ++k) p.emplace_back(x[k], y[k]);
    // Sorting and removing repeats leaves each distinct point once, in x then y order.
    std::sort(p.begin(), p.end());
    p.erase(std::unique(p.begin(), p.end()), p.end());
    auto cross = [](auto o, auto a, auto b) {
        return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    std::vector<std::pair<double, double>> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // t = k + 1 keeps the finished lower hull from being popped while the upper hull is built.
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    double area = 0;
    // The shoelace sum runs over k-1 edges, because the last hull entry repeats the first point.
    // The result is positive for the counterclockwise order built here.
    for (size_t i = 0; i + 1 < k; ++i) area += h[i].first * h[i + 1].second - h[i + 1].first * h[i].second;
    return area / 2;
}

// The triangles cover the convex hull without overlap, and none has a point
// inside its circumcircle.
TEST_F(DelaunayTest, TrianglesTileTheHullAndNoPointLiesInsideTheirCircles) {
    int set = 0;
    for (const auto& [x, y] : pointSets()) {
        SCOPED_TRACE(set++);
        const Result r = run(x, y);
        ASSERT_GT(r.count, 0);
        double area = 0;
        // Each triangle contributes half the absolute cross product of two of its edges.
        for (const Triangle& t : r.triangles)
            area += std::fabs((x[t[1] - 1] - x[t[0] - 1]) * (y[t[2] - 1] - y[t[0] - 1]) -
                              (y[t[1] - 1] - y[t[0] - 1]) * (x[t[2] - 1] - x[t[0] - 1])) /
                    2;
        const double hull = hullArea(x, y);
        // Equal area within 1e-9 relative means no gaps and no overlap, given that every triangle
        // lies inside the hull.
        EXPECT_NEAR(area, hull, hull * 1e-9);
        for (const Triangle& t : r.triangles) {
            const double ax = x[t[0] - 1], ay = y[t[0] - 1];
            const double bx = x[t[1] - 1] - ax, by = y[t[1] - 1] - ay;
            const double cx = x[t[2] - 1] - ax, cy = y[t[2] - 1] - ay;
            const double det = bx * cy - by * cx;
            ASSERT_GT(std::fabs(det), 1e-8) << "degenerate triangle";
            const double ux = ((bx * bx + by * by) * cy - (cx * cx + cy * cy) * by) / (2 * det);
            const double uy = (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / (2 * det);
            const double r2 = ux * ux + uy * uy;
            for (size_t k = 0; k < x.size(); ++k) {
                const double dx = x[k] - (ax + ux), dy = y[k] - (ay + uy);
                // The slack lets points that lie on a circle, such as grid corners, pass.
                EXPECT_GE(dx * dx + dy * dy, r2 * (1 - 1e-9) - 1e-7)
                    << "point " << k + 1 << " inside the circle of " << t[0] << ' ' << t[1] << ' ' << t[2];
            }
        }
    }
}

std::string scratchFile(const char* stem) {
    // mkstemp creates a unique empty file. Its descriptor is closed, and the name plus stem serves
    // as the input path.
    char name[] = "/tmp/delaunay-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name) + stem;
}

TEST_F(DelaunayTest, RandomPointsGiveTheTrianglesOfQdelaunay) {
    if (!testsupport::have("qdelaunay")) {
        // When the CI variable is set, a missing tool fails the test instead of skipping it.
        if (std::getenv("CI") != nullptr) FAIL() << "qdelaunay (qhull-bin) is not installed";
        GTEST_SKIP() << "qdelaunay (qhull-bin) is not installed";
    }
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(0.0, 100.0);
        std::vector<double> x(200), y(200);
        for (int k = 0; k < 200; ++k) {
            x[k] = u(rng);
            y[k] = u(rng);
        }
        const std::string in = scratchFile(".pts"), out = in + ".out";
        {
            std::ofstream f(in);
            // 17 significant digits print each double so qdelaunay reads back the same value.
            f.precision(17);
            // The qhull input header gives the dimension (2), then the point count.
            f << "2\n200\n";
            for (int k = 0; k < 200; ++k) f << x[k] << ' ' << y[k] << '\n';
        }
        // With option i, qdelaunay prints the facet count, then each facet's three 0-based vertex
        // indices.
        ASSERT_EQ(std::system(("qdelaunay Qt i < " + in + " > " + out).c_str()), 0);
        std::ifstream f(out);
        int facets = 0;
        ASSERT_TRUE(static_cast<bool>(f >> facets));
        std::set<Triangle> expected;
        for (int k = 0; k < facets; ++k) {
            Triangle t{};
            ASSERT_TRUE(static_cast<bool>(f >> t[0] >> t[1] >> t[2]));
            // Indices are shifted to triang's 1-based numbering. Sorting each triple removes
            // differences of orientation and rotation.
            for (int& v : t) ++v;
            std::sort(t.begin(), t.end());
            expected.insert(t);
        }
        std::remove(in.c_str());
        std::remove(out.c_str());
        // This removes the empty file mkstemp created, whose name lacks the ".pts" stem.
        std::remove(in.substr(0, in.size() - 4).c_str());

        const Result r = run(x, y);
        std::set<Triangle> got;
        for (Triangle t : r.triangles) {
            std::sort(t.begin(), t.end());
            got.insert(t);
        }
        // A set collapses duplicates, so its size must still equal the triangle count.
        EXPECT_EQ(got.size(), r.triangles.size()) << "a triangle appears twice";
        EXPECT_EQ(got, expected);
    }
}

}  // namespace

}  // namespace delaunay_test
