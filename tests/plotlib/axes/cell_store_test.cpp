// The polygon cell store: grid size, the queue walk, proximity queries and
// freeing everything it holds.
#include "plotlib/axes/cell_store.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tests/plotlib/core/library_fixture.h"

namespace cell_store_test {

namespace {

class CellStoreTest : public coretest::LibraryTest {
protected:
    // Every test ends by freeing the store: the last argument 1 asks qqcelini to release it, as
    // the freeing test shows. No cells or queue are left behind for the sanitizer's leak checker.
    void TearDown() override {
        int result = 0;
        plotlib::qqcelini(state(), 0, 0, 0, 0, 0, 0, 0, 0, 1, result);
        coretest::LibraryTest::TearDown();
    }
    // Each helper starts its result at -1, so a call that never writes the result fails the
    // comparison. Here a result of 0 means a grid was made and 1 means none was made; dimension 2
    // ignores the z range.
    int create(double x0, double x1, double y0, double y1, double z0, double z1, double cell, int dimension) {
        int result = -1;
        plotlib::qqcelini(state(), x0, x1, y0, y1, z0, z1, cell, dimension, 0, result);
        return result;
    }
    // In the cases, each coordinate array holds outer + inner points. An empty z vector becomes a
    // null pointer, as a 2-D store takes no z. The last flag decides whether the new entry becomes
    // the current one (0) or the position stays where it was (1).
    int add(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z, int outer,
            int inner, int keep) {
        int result = -1;
        plotlib::qqceladd(state(), x.data(), y.data(), z.empty() ? nullptr : z.data(), outer, inner, keep, result);
        return result;
    }
    // The result is 1 when a filed vertex lies within the tolerance of the query point, and also
    // for a query outside the box, a NaN query, or no store at all. It is 0 otherwise.
    int check(double x, double y, double z, double tolerance) {
        int result = -1;
        plotlib::qqcelchk(state(), x, y, z, tolerance, result);
        return result;
    }
};

TEST_F(CellStoreTest, GridSizeFromBoxAndCellSize) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        // Box bounds in the order x0, x1, y0, y1, z0, z1, as create takes them.
        double box[6];
        double cell;
        int dimension;
        int result, nx, ny, nz;
    } cases[] = {
        {{0, 10, 0, 10, 0, 0}, 1, 2, 0, 11, 11, 1},
        {{0, 19, 0, 4, 0, 0}, 1, 2, 0, 20, 5, 1},
        {{-1, 1, 0, 3, 0, 2}, 0.5, 3, 0, 5, 7, 5},
        {{0, 10, 0, 10, 0, 1e9}, 1, 2, 0, 11, 11, 1},  // z counts only in space
        {{0, 0.4, 0, 0.4, 0, 0}, 1, 2, 0, 1, 1, 1},
        // No usable grid: nothing is made.
        {{0, 10, 0, 10, 0, 0}, 0, 2, 1, 0, 0, 0},
        {{0, 10, 0, 10, 0, 0}, -1, 2, 1, 0, 0, 0},
        {{0, 10, 0, 10, 0, 0}, nan, 2, 1, 0, 0, 0},
        {{10, 0, 0, 10, 0, 0}, 1, 2, 1, 0, 0, 0},
        {{0, 1e300, 0, 1e300, 0, 0}, 1, 2, 1, 0, 0, 0},
        {{0, nan, 0, 10, 0, 0}, 1, 2, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box[1] << " cell " << c.cell);
        EXPECT_EQ(create(c.box[0], c.box[1], c.box[2], c.box[3], c.box[4], c.box[5], c.cell, c.dimension), c.result);
        // cellStoreOf gives the live store or null; a failed creation must leave it null.
        const plotlib::PolyCellStore* s = plotlib::cellStoreOf(state());
        if (c.result != 0) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->nx, c.nx);
        EXPECT_EQ(s->ny, c.ny);
        EXPECT_EQ(s->nz, c.nz);
        EXPECT_EQ(s->queueCount, 0);
        // A fresh store has an empty queue whose capacity is kCellQueueStep.
        EXPECT_EQ(s->queueCapacity, plotlib::kCellQueueStep);
    }
}

// A is added with flag 0 and becomes current; B and C are added with flag 1 and leave it on A.
// Fetching therefore yields B, then C, then result 1 on every further call.
TEST_F(CellStoreTest, FetchesWalkTheQueueFromTheEntryAfterTheCurrentOne) {
    ASSERT_EQ(create(0, 10, 0, 10, 0, 10, 1, 3), 0);
    // A (current), B, C with the position kept, then the walk.
    ASSERT_EQ(add({1, 2, 3}, {1, 1, 2}, {0, 0, 0}, 3, 0, 0), 0);
    ASSERT_EQ(add({4, 5, 6, 4, 7}, {1, 1, 2, 5, 5}, {1, 1, 1, 2, 2}, 3, 2, 1), 0);
    ASSERT_EQ(add({7, 8, 9, 9}, {3, 3, 4, 5}, {9, 9, 9, 9}, 4, 0, 1), 0);
    struct Fetch {
        int result, outer, inner;
        std::vector<double> x, y, z;
    } expected[] = {
        {0, 3, 2, {4, 5, 6, 4, 7}, {1, 1, 2, 5, 5}, {1, 1, 1, 2, 2}},
        {0, 4, 0, {7, 8, 9, 9}, {3, 3, 4, 5}, {9, 9, 9, 9}},
        {1, -1, -1, {}, {}, {}},
        {1, -1, -1, {}, {}, {}},
    };
    for (const Fetch& f : expected) {
        // The buffers of 8 are larger than any polygon here. They are cut to the expected length
        // before comparing, so only the written points are checked.
        std::vector<double> x(8, -1), y(8, -1), z(8, -1);
        int outer = -1, inner = -1, result = -1;
        plotlib::qqcelget(state(), x.data(), y.data(), z.data(), outer, inner, result);
        EXPECT_EQ(result, f.result);
        if (f.result != 0) continue;
        EXPECT_EQ(outer, f.outer);
        EXPECT_EQ(inner, f.inner);
        x.resize(f.x.size());
        y.resize(f.y.size());
        z.resize(f.z.size());
        EXPECT_EQ(x, f.x);
        EXPECT_EQ(y, f.y);
        EXPECT_EQ(z, f.z);
    }
    // An entry appended with the flag 0 becomes the current one.
    ASSERT_EQ(add({1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 3, 0, 0), 0);
    // Positions are zero-based, so 3 is this fourth entry, which now becomes current.
    EXPECT_EQ(plotlib::cellStoreOf(state())->currentPosition, 3);
}

TEST_F(CellStoreTest, PolygonsWithoutPointsAreIgnoredAndTheQueueGrows) {
    ASSERT_EQ(create(0, 10, 0, 10, 0, 0, 1, 2), 0);
    // An outer count of 0, or a negative outer with inner points, adds nothing but still returns
    // 0.
    EXPECT_EQ(add({}, {}, {}, 0, 0, 0), 0);
    EXPECT_EQ(add({}, {}, {}, -2, 1, 0), 0);
    EXPECT_EQ(plotlib::cellStoreOf(state())->queueCount, 0);
    // Each entry is tagged by x[0] = k * 0.01. Only the first is added with flag 0, so it stays
    // current while the queue grows past its first capacity.
    for (int k = 0; k < 250; ++k) ASSERT_EQ(add({k * 0.01, 1, 2}, {1, 2, 3}, {}, 2, 1, k == 0 ? 0 : 1), 0);
    const plotlib::PolyCellStore* s = plotlib::cellStoreOf(state());
    EXPECT_EQ(s->queueCount, 250);
    EXPECT_EQ(s->queueCapacity, 300);
    // Every one comes back in order after the first.
    for (int k = 1; k < 250; ++k) {
        double x[3], y[3], z[3];
        int outer = 0, inner = 0, result = -1;
        plotlib::qqcelget(state(), x, y, z, outer, inner, result);
        ASSERT_EQ(result, 0);
        EXPECT_EQ(x[0], k * 0.01);
        EXPECT_EQ(outer, 2);
        EXPECT_EQ(inner, 1);
    }
}

// Each case makes a fresh 1-unit grid and files one polygon. A vertex 2.05 away is missed even
// with tolerance 3. A vertex outside the box is not filed at all, so a query 2 units from it finds
// nothing.
TEST_F(CellStoreTest, QueriesFindFiledVerticesWithinTheTolerance) {
    struct Case {
        const char* what;
        double box[6];
        int dimension;
        std::vector<double> x, y, z;  // one polygon filed
        double qx, qy, qz, tolerance;
        int result;
    } cases[] = {
        {"0.3 cells away, tolerance 0.5", {0, 10, 0, 10, 0, 0}, 2, {5, 8, 2}, {5, 1, 9}, {}, 5.3, 5, 0, 0.5, 1},
        {"0.3 cells away, tolerance 0.2", {0, 10, 0, 10, 0, 0}, 2, {5, 8, 2}, {5, 1, 9}, {}, 5.3, 5, 0, 0.2, 0},
        {"across a cell border", {0, 10, 0, 10, 0, 0}, 2, {4.9}, {4.9}, {}, 5.1, 5.1, 0, 0.5, 1},
        {"two cells away", {0, 10, 0, 10, 0, 0}, 2, {5}, {5}, {}, 7.05, 5, 0, 3.0, 0},
        {"outside the box", {0, 10, 0, 10, 0, 0}, 2, {5}, {5}, {}, 10.5, 5, 0, 0.5, 1},
        {"below the box", {0, 10, 0, 10, 0, 0}, 2, {5}, {5}, {}, 5, -0.1, 0, 0.5, 1},
        {"NaN query", {0, 10, 0, 10, 0, 0}, 2, {5}, {5}, {}, std::numeric_limits<double>::quiet_NaN(), 5, 0, 0.5, 1},
        {"wide grid, vertex at (15, 2)", {0, 19, 0, 4, 0, 0}, 2, {15}, {2}, {}, 15, 2, 0, 0.5, 1},
        {"in space, near", {0, 4, 0, 4, 0, 4}, 3, {2}, {2}, {2}, 2, 2, 2.4, 0.5, 1},
        {"in space, z apart", {0, 4, 0, 4, 0, 4}, 3, {2}, {2}, {2}, 2, 2, 3, 0.5, 0},
        {"in space, z outside", {0, 4, 0, 4, 0, 4}, 3, {2}, {2}, {2}, 2, 2, 4.5, 0.5, 1},
        {"vertex outside the grid is not filed", {0, 4, 0, 4, 0, 0}, 2, {6}, {2}, {}, 4, 2, 0, 3.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(create(c.box[0], c.box[1], c.box[2], c.box[3], c.box[4], c.box[5], 1, c.dimension), 0);
        ASSERT_EQ(add(c.x, c.y, c.z, static_cast<int>(c.x.size()), 0, 0), 0);
        EXPECT_EQ(check(c.qx, c.qy, c.qz, c.tolerance), c.result);
    }
}

TEST_F(CellStoreTest, FreeingReportsFailedFilingAndASecondCreationReplacesTheStore) {
    ASSERT_EQ(create(0, 10, 0, 10, 0, 0, 1, 2), 0);
    ASSERT_EQ(add({1, 2, 3}, {1, 2, 3}, {}, 3, 0, 0), 0);
    ASSERT_EQ(add({4, 5, 6}, {1, 2, 3}, {}, 3, 0, 1), 0);
    // A second store: the first goes with its cells and queue (the leak
    // checker of the sanitizer build sees any of them left).
    ASSERT_EQ(create(0, 5, 0, 5, 0, 0, 1, 2), 0);
    // The replacing store's box 0..5 gives nx = 6, and it starts with an empty queue, so the old
    // vertex at (1, 1) is no longer found.
    const plotlib::PolyCellStore* s = plotlib::cellStoreOf(state());
    EXPECT_EQ(s->nx, 6);
    EXPECT_EQ(s->queueCount, 0);
    EXPECT_EQ(check(1, 1, 0, 0.5), 0);
    ASSERT_EQ(add({1, 2, 3}, {1, 2, 3}, {}, 3, 0, 0), 0);
    // With the flag set directly, the freeing call reports result 1 but still drops the store.
    plotlib::cellStoreOf(state())->filingFailed = 1;
    int result = -1;
    plotlib::qqcelini(state(), 0, 0, 0, 0, 0, 0, 0, 0, 1, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(plotlib::cellStoreOf(state()), nullptr);
    // Freeing again, and using a store that is not there, does nothing.
    plotlib::qqcelini(state(), 0, 0, 0, 0, 0, 0, 0, 0, 1, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(check(1, 1, 0, 0.5), 1);
    double x[3], y[3], z[3];
    int outer = 0, inner = 0;
    plotlib::qqcelget(state(), x, y, z, outer, inner, result);
    EXPECT_EQ(result, 1);
}

}  // namespace

}  // namespace cell_store_test
