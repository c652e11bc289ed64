// The range index of a typed bound and the equidistant resampling.
#include <cmath>
#include <random>
#include <vector>

#include "tests/viewer3d/survix_fixture.h"

namespace survixtest {
namespace survix_numeric_test {
namespace {

using survix::CB3D;
using survix::IXFIND;

// IXFIND(v, a, n, mode) returns a 1-based index into the ascending grid a; the table pins mode 0
// in the lower column and mode 1 in the upper. For 2.5, mode 0 gives 3 and mode 1 gives 2; values
// off the grid clamp in both modes, -3 to 1 and 12 to 9.
TEST(SurvixIxfind, BoundsFindTheirGridIndex) {
    const double a[9] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0};
    struct Case {
        const char* what;
        double v;
        int lower, upper;
    };
    // A value a few 1e-16 above A(3) counts as on it in both modes, while 5-1e-9 is far enough
    // below A(5) that mode 1 steps down to 4.
    const Case cases[] = {
        {"relative 1e-16 above A(3)", 3.0 * (1 + 1e-16) + 4e-16, 3, 3},
        {"relative 1e-16 below A(3)", 3.0 - 4e-16, 3, 2},
        {"slightly below A(5), beyond the tolerance", 5.0 - 1e-9, 5, 4},
        {"between A(8) and A(9), nearer A(9)", 8.6, 9, 9},
        {"between A(8) and A(9), nearer A(8)", 8.4, 9, 8},
        {"midway between A(8) and A(9): the lower is nearest", 8.5, 9, 8},
        {"above A(9)", 12.0, 9, 9},
        {"below A(1)", -3.0, 1, 1},
        {"on A(1)", 1.0, 1, 1},
        {"on A(6)", 6.0, 6, 6},
        {"between A(2) and A(3)", 2.5, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IXFIND(c.v, a, 9, 0), c.lower);
        EXPECT_EQ(IXFIND(c.v, a, 9, 1), c.upper);
    }
    // With a one-point grid every value maps to index 1 in either mode, whether below or above the
    // point.
    const double one[1] = {4.0};
    EXPECT_EQ(IXFIND(-1.0, one, 1, 1), 1);
    EXPECT_EQ(IXFIND(9.0, one, 1, 0), 1);
}

// The resampling as a scan from the start of the axis for every grid point.
std::vector<double> scan_reference(const std::vector<double>& x, const std::vector<double>& t,
                                   const std::vector<double>& z, const std::vector<double>& xeq,
                                   const std::vector<double>& teq) {
    const int nx = static_cast<int>(x.size()), ny = static_cast<int>(t.size());
    std::vector<double> out;
    for (double xv : xeq) {
        // p ends at the 1-based index of the first x above xv, or nx+1 if none; i1 = min(p-1,
        // nx-1) is the left end of the cell, kept at most nx-1 so x[i1] exists. xv equal to the
        // last x gives p = nx+1, i1 = nx-1 and u = 1. Each xv must be at least x[0] so that i1 is
        // at least 1.
        int p = 1;
        while (p <= nx && !(xv < x[p - 1])) ++p;
        const int i1 = std::min(p - 1, nx - 1);
        const double u = (xv - x[i1 - 1]) / (x[i1] - x[i1 - 1]);
        for (double tv : teq) {
            int q = 1;
            while (q <= ny && !(tv < t[q - 1])) ++q;
            const int j1 = std::min(q - 1, ny - 1);
            const double w = (tv - t[j1 - 1]) / (t[j1] - t[j1 - 1]);
            // z is stored x-major, point (i, j) at (i-1)*ny + j-1, so z01 is the next t value and
            // z10 the next x value.
            const double z00 = z[(i1 - 1) * ny + j1 - 1], z01 = z[(i1 - 1) * ny + j1];
            const double z10 = z[i1 * ny + j1 - 1], z11 = z[i1 * ny + j1];
            // Bilinear interpolation in the cell: u = w = 0 gives z00 and u = w = 1 gives z11.
            out.push_back(z00 + (z01 - z00) * w + (z10 - z00) * u + (z11 - z01 - z10 + z00) * u * w);
        }
    }
    return out;
}

class SurvixIntequ : public SurvixTest {};

TEST_F(SurvixIntequ, UnevenMeshGivesTheResultsOfTheFullScan) {
    // A fixed seed keeps the meshes the same on every run; steps of at least 0.01 keep both axes
    // strictly increasing, with the t steps scaled by 1e-7 to small times.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> step(0.01, 3.0), value(-50.0, 50.0);
    struct Case {
        int nx, ny, intx, inty;
    };
    const Case cases[] = {{2, 2, 2, 2}, {7, 5, 13, 3}, {40, 33, 17, 61}, {3, 120, 500, 2}, {90, 4, 89, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nx) + "x" + std::to_string(c.ny) + " -> " + std::to_string(c.intx) + "x" +
                     std::to_string(c.inty));
        std::vector<double> x(1, -1.0), t(1, 1e-6), z;
        for (int i = 1; i < c.nx; ++i) x.push_back(x.back() + step(rng));
        for (int j = 1; j < c.ny; ++j) t.push_back(t.back() + step(rng) * 1e-7);
        for (int k = 0; k < c.nx * c.ny; ++k) z.push_back(value(rng));
        PlotFile f;
        f.x = x;
        f.t = t;
        f.z = z;
        load(f);
        // Mode 0 builds the equidistant grids XEQ and TEQ itself, intx and inty points, and
        // overwrites Z1 with the resampled surface, x-major like the input.
        survix::INTEQU(survix::Z1, survix::XEQ, survix::TEQ, survix::ZW, 0, c.intx, c.inty);
        const std::vector<double> xeq(survix::XEQ.data(), survix::XEQ.data() + c.intx);
        const std::vector<double> teq(survix::TEQ.data(), survix::TEQ.data() + c.inty);
        EXPECT_EQ(xeq.front(), x.front());
        EXPECT_NEAR(xeq.back(), x.back(), 1e-9 * std::fabs(x.back() - x.front()) + 1e-12);
        const std::vector<double> ref = scan_reference(x, t, z, xeq, teq);
        for (std::size_t k = 0; k < ref.size(); ++k) {
            // Bit-for-bit equality, so the reference must do the same arithmetic in the same
            // order; ASSERT ends the test at the first point that differs.
            ASSERT_EQ(survix::Z1[k], ref[k]) << "point " << k;
        }
        // The axes are left as they were.
        EXPECT_EQ(CB3D.NX, c.nx);
        // CB3D.X is 1-based, so X(nx) is the last x point, which must still be the input's.
        EXPECT_EQ(CB3D.X(c.nx), x.back());
    }
}

TEST_F(SurvixIntequ, TwoByTwoGivesTheCornersAndModeOneReusesTheGrids) {
    load(grid(4, 3, [](int i, int j) { return i * 100.0 + j * j; }, 0.25, 0.5));
    // Z2 is filled from Z1 before the mode-0 call below overwrites Z1 with the 2x2 result, so Z2
    // keeps the full 4x3 data, negated.
    for (int k = 0; k < 12; ++k) survix::Z2[k] = -survix::Z1[k];
    survix::INTEQU(survix::Z1, survix::XEQ, survix::TEQ, survix::ZW, 0, 2, 2);
    // Two points per axis land on the corners: i = 1, j = 1 gives 101, i = 1, j = 3 gives 100 + 9,
    // and i = 4 gives 401 and 409.
    EXPECT_DOUBLE_EQ(survix::Z1[0], 101.0);
    EXPECT_DOUBLE_EQ(survix::Z1[1], 109.0);
    EXPECT_DOUBLE_EQ(survix::Z1[2], 401.0);
    EXPECT_DOUBLE_EQ(survix::Z1[3], 409.0);
    // A grid of other values left in XEQ/TEQ is used as it is by mode 1.
    survix::XEQ(1) = 0.25;
    survix::XEQ(2) = 0.5;
    survix::TEQ(1) = 0.25;
    survix::TEQ(2) = 1.0;
    survix::INTEQU(survix::Z2, survix::XEQ, survix::TEQ, survix::ZW, 1, 2, 2);
    // As the expected values imply, x runs 0, 0.25, 0.5, 0.75 and t runs 0, 0.5, 1.0: x = 0.25 is
    // point 2 (200) and t = 0.25 is halfway between 1 and 4 (2.5), negated like the data in Z2.
    EXPECT_DOUBLE_EQ(survix::Z2[0], -(200.0 + 2.5));
    EXPECT_DOUBLE_EQ(survix::Z2[3], -(300.0 + 9.0));
}

TEST_F(SurvixIntequ, EquidistantMeshIsReproduced) {
    load(grid(6, 5, [](int i, int j) { return std::sin(i) * std::cos(j); }, 0.2, 0.1));
    // Z1 is copied first because the call overwrites it in place; resampling an equidistant mesh
    // onto the same number of points must give the data back.
    std::vector<double> before(survix::Z1, survix::Z1 + 30);
    survix::INTEQU(survix::Z1, survix::XEQ, survix::TEQ, survix::ZW, 0, 6, 5);
    for (int k = 0; k < 30; ++k) EXPECT_NEAR(survix::Z1[k], before[static_cast<std::size_t>(k)], 1e-12);
}

}  // namespace
}  // namespace survix_numeric_test
}  // namespace survixtest
