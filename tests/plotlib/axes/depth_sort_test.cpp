// Depth-sorted output: the index sort, the collection's storage and growth,
// the drawing order from the deepest polygon on, and outlines.
#include "plotlib/axes/depth_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "plotlib/axes/triangle_output.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/dispatch/dispatch_seam.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/raster/raster_page.h"
#include "tests/plotlib/axes/zbuffer_fixture.h"
#include "tests/support/plot_device.h"

namespace depth_sort_test {

namespace {

using zbuftest::printed;

// qqidxsrt reorders the index array in place by the values it points to. The reordered copy is
// returned.
std::vector<int> sorted(const std::vector<double>& values, std::vector<int> indices) {
    plotlib::qqidxsrt(values.data(), indices.data(), static_cast<int>(indices.size()));
    return indices;
}

std::vector<int> identity(std::size_t n) {
    std::vector<int> v(n);
    std::iota(v.begin(), v.end(), 0);
    return v;
}

TEST(IndexSort, SmallTables) {
    struct Case {
        std::vector<double> values;
        std::vector<int> expected;
    } cases[] = {
        {{3, 1, 2, 1}, {3, 1, 2, 0}},
        {{5}, {0}},
        {{2, 2, 2, 2}, {3, 2, 1, 0}},
        {{1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}},
        {{5, 4, 3, 2, 1}, {4, 3, 2, 1, 0}},
        {{-1, -1e300, 1e300, 0, -0.0}, {1, 0, 4, 3, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(sorted(c.values, identity(c.values.size())), c.expected);
}

// Any size, any run of equal values, any starting order: ascending values,
// equal values by descending index.
TEST(IndexSort, AgreesWithTheKeyOrder) {
    std::mt19937 random(7);
    for (int n : {2, 11, 12, 13, 24, 25, 100, 1000, 20000}) {
        // One distinct value makes all keys equal. A million makes nearly all different.
        for (int distinct : {1, 3, 50, 1000000}) {
            SCOPED_TRACE(testing::Message() << n << " values of " << distinct);
            std::uniform_int_distribution<int> pick(0, distinct - 1);
            std::vector<double> values(static_cast<std::size_t>(n));
            for (double& v : values) v = pick(random) * 0.5;
            std::vector<int> start = identity(values.size());
            std::shuffle(start.begin(), start.end(), random);
            std::vector<int> want = start;
            std::sort(want.begin(), want.end(), [&](int a, int b) {
                return values[a] < values[b] || (values[a] == values[b] && a > b);
            });
            ASSERT_EQ(sorted(values, start), want);
        }
    }
    // Sorted, reversed and sawtooth runs, where simple pivots degrade.
    std::vector<double> runs(50000);
    // Each value 0..999 appears 50 times, in sawtooth runs.
    for (std::size_t i = 0; i < runs.size(); ++i) runs[i] = static_cast<double>(i % 1000);
    std::vector<int> want = identity(runs.size());
    std::stable_sort(want.begin(), want.end(), [&](int a, int b) { return runs[a] < runs[b]; });
    // Reversing each run of equal values in the stable result gives descending index within ties.
    for (std::size_t lo = 0; lo < want.size();) {
        std::size_t hi = lo;
        while (hi < want.size() && runs[want[hi]] == runs[want[lo]]) ++hi;
        std::reverse(want.begin() + static_cast<long>(lo), want.begin() + static_cast<long>(hi));
        lo = hi;
    }
    EXPECT_EQ(sorted(runs, identity(runs.size())), want);
}

// Values that are not numbers have no order, but the sort stays inside
// its arrays and keeps every index.
TEST(IndexSort, NotANumberKeepsEveryIndex) {
    std::mt19937 random(3);
    for (std::size_t n : {5000, 40000}) {
        std::vector<double> values(n);
        // About a quarter of the values are NaN. The rest are integers below 100.
        for (double& v : values) v = random() % 4 == 0 ? std::nan("") : static_cast<double>(random() % 100);
        std::vector<int> got = sorted(values, identity(values.size()));
        // Sorting the result must give back every index exactly once.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, identity(values.size()));
    }
}

// ---- the collection ----

class Collection : public ::testing::Test {
protected:
    testsupport::PlotDevice device{504, 1.0, 2100, 2970, 24};
    plotlib::LibraryState& s = device.state();

    // Control 1 runs after every test, so a collection left by one test, even a failed one, does
    // not reach the next.
    void TearDown() override {
        int result = 0;
        plotlib::qqsrtctl(s, 1, 0, result);
    }
    // A triangle whose first corner's x tells it apart.
    void add(int tag, double depth, plotlib::ColourValue colour = 0x01000000) {
        // The first corner's x is 100 * tag, which drawnTags divides by 100 to get the tag back.
        const double x[3] = {100.0 * tag, 100.0 * tag + 50, 100.0 * tag}, y[3] = {100, 100, 150};
        int result = -1;
        plotlib::qqsrtadd(s, x, y, 3, depth, colour, 0, result);
        ASSERT_EQ(result, 0);
    }
    // The tags in the order their triangles were written.
    std::vector<int> drawnTags() {
        std::vector<int> tags;
        // Records still waiting in the device count as drawn.
        for (const auto& r : zbuftest::triRecords(device.written() + device.waiting())) tags.push_back(r[0] / 100);
        return tags;
    }
};

TEST_F(Collection, DrawnFromTheDeepestOnEqualDepthsInTheirOrder) {
    struct Case {
        std::vector<double> depths;
        std::vector<int> order;  // tags, drawn first to last
    } cases[] = {
        {{0.5, 0.9, 0.1}, {2, 1, 3}},
        {{0.3, 0.3, 0.3}, {1, 2, 3}},
        {{0.2, 0.7, 0.2, 0.7, -1.0}, {2, 4, 1, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order.size());
        int result = -1;
        // Mode 0 starts the collection. Mode 1 draws it, ends it and releases the buffer.
        plotlib::qqdepout(s, 0, 0, result);
        ASSERT_EQ(result, 0);
        EXPECT_EQ(s.depthSortActive, 1);
        const std::string before = device.written() + device.waiting();
        for (std::size_t k = 0; k < c.depths.size(); ++k) add(static_cast<int>(k) + 1, c.depths[k]);
        plotlib::qqdepout(s, 1, 0, result);
        EXPECT_EQ(s.depthSortActive, 0);
        EXPECT_EQ(s.driverRecords[plotlib::kPolySortBuffer], nullptr);
        std::vector<int> all = drawnTags();
        // Triangles drawn by earlier cases are skipped, so only this case's order is compared.
        const std::size_t earlier = zbuftest::triRecords(before).size();
        EXPECT_EQ(std::vector<int>(all.begin() + static_cast<long>(earlier), all.end()), c.order);
    }
}

TEST_F(Collection, GrowsBeyondTenThousandAndDrawsAll) {
    int result = -1;
    plotlib::qqdepout(s, 0, 0, result);
    auto* b = static_cast<plotlib::PolySortBuffer*>(s.driverRecords[plotlib::kPolySortBuffer]);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->capacity, 10000);
    // The collection starts with room for 10000 entries, so the 10001st add must grow it to 20000.
    for (int k = 0; k < 10001; ++k) add(1 + k % 20, k * 1e-4);
    b = static_cast<plotlib::PolySortBuffer*>(s.driverRecords[plotlib::kPolySortBuffer]);
    EXPECT_EQ(b->capacity, 20000);
    int count = 0;
    // Control 3 returns the number of entries held.
    plotlib::qqsrtctl(s, 3, 0, count);
    EXPECT_EQ(count, 10001);
    const plotlib::ColourValue colour = 0x01123456;
    // The colour set before drawing must be current again after it.
    plotlib::qqsetclr(s, colour);
    plotlib::qqdepout(s, 1, 0, result);
    EXPECT_EQ(zbuftest::triRecords(device.written() + device.waiting()).size(), 10001u);
    EXPECT_EQ(s.currentColour, colour);
}

// Far more polygons than the first room holds, and a polygon longer than a
// block of point lists: every entry keeps its points, colour and attribute
// through the moves of the arrays, and comes back in depth order.
TEST_F(Collection, EntriesSurviveTheGrowthOfTheirStorage) {
    int result = -1;
    plotlib::qqsrtctl(s, 0, 0, result);
    ASSERT_EQ(result, 0);
    constexpr int kCount = 250000;
    const int longAt = 123456;
    std::vector<double> lx(100000), ly(100000);
    for (std::size_t k = 0; k < lx.size(); ++k) {
        lx[k] = 0.25 * static_cast<double>(k);
        ly[k] = -0.5 * static_cast<double>(k);
    }
    for (int k = 0; k < kCount; ++k) {
        // Depths in a scrambled order, all different.
        const double depth = static_cast<double>((k * 7919) % kCount);
        if (k == longAt) {
            // Colour carries k and attribute carries -k, so each entry can be identified after
            // sorting.
            plotlib::qqsrtadd(s, lx.data(), ly.data(), static_cast<int>(lx.size()), depth, k, -k, result);
        } else {
            const double x[3] = {1.0 * k, 1.0 * k + 1, 2.0}, y[3] = {3.0, 0.5 * k, 4.0};
            plotlib::qqsrtadd(s, x, y, 3, depth, k, -k, result);
        }
        ASSERT_EQ(result, 0) << k;
    }
    auto* b = static_cast<plotlib::PolySortBuffer*>(s.driverRecords[plotlib::kPolySortBuffer]);
    EXPECT_EQ(b->capacity, 250000);
    // Control 2 sorts. qqsrtget then reads entries by position, deepest first.
    plotlib::qqsrtctl(s, 2, 0, result);
    double gx[12], gy[12];
    for (int i = 0; i < kCount; ++i) {
        plotlib::ColourValue colour = -1;
        int attribute = 0, n = 0;
        plotlib::qqsrtget(s, gx, gy, i, colour, attribute, n);
        // Position i holds depth kCount - 1 - i; 7919 is prime to kCount.
        const int k = colour;
        ASSERT_EQ((static_cast<long long>(k) * 7919) % kCount, kCount - 1 - i) << i;
        ASSERT_EQ(attribute, -k);
        if (k == longAt) {
            // Only the first 12 of the 100000 points are kept.
            ASSERT_EQ(n, 12);
            for (int j = 0; j < 12; ++j) {
                EXPECT_EQ(gx[j], 0.25 * j);
                EXPECT_EQ(gy[j], -0.5 * j);
            }
        } else {
            ASSERT_EQ(n, 3);
            // Coordinates come back rounded to float.
            ASSERT_EQ(gx[0], static_cast<double>(static_cast<float>(k)));
            ASSERT_EQ(gy[1], static_cast<double>(static_cast<float>(0.5 * k)));
        }
    }
}

TEST_F(Collection, EmptyCollectionDrawsNothingAndRestoresTheColour) {
    int result = -1;
    plotlib::qqsetclr(s, 0x01ABCDEF);
    plotlib::qqdepout(s, 0, 0, result);
    plotlib::qqdepout(s, 1, 0, result);
    EXPECT_TRUE(zbuftest::triRecords(device.written() + device.waiting()).empty());
    EXPECT_EQ(s.currentColour, 0x01ABCDEF);
    EXPECT_EQ(s.depthSortActive, 0);
    EXPECT_EQ(s.driverRecords[plotlib::kPolySortBuffer], nullptr);
}

TEST_F(Collection, StorageInSinglePrecisionAndAtMostTwelvePoints) {
    int result = -1;
    plotlib::qqsrtctl(s, 0, 5, result);
    double x[14], y[14];
    for (int k = 0; k < 14; ++k) {
        x[k] = 0.1 * (k + 1);
        y[k] = -1.0 / 3.0 * k;
    }
    // Fourteen points are offered, and only twelve are expected back.
    plotlib::qqsrtadd(s, x, y, 14, 1.0, 7, 3, result);
    plotlib::qqsrtadd(s, x, y, 3, 0.5, 8, 4, result);
    plotlib::qqsrtctl(s, 2, 0, result);
    double gx[12], gy[12];
    plotlib::ColourValue colour = 0;
    int attribute = 0, n = -1;
    plotlib::qqsrtget(s, gx, gy, 0, colour, attribute, n);
    EXPECT_EQ(n, 12);
    EXPECT_EQ(colour, 7);
    EXPECT_EQ(attribute, 3);
    EXPECT_EQ(gx[0], static_cast<double>(0.1f));
    // The stored 0.1 is the float value, not the double.
    EXPECT_NE(gx[0], 0.1);
    EXPECT_EQ(gy[11], static_cast<double>(static_cast<float>(-11.0 / 3.0)));
    plotlib::qqsrtget(s, gx, gy, 1, colour, attribute, n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(colour, 8);
    // Positions outside 0..count-1 return no points.
    for (int i : {2, -1}) {
        plotlib::qqsrtget(s, gx, gy, i, colour, attribute, n);
        EXPECT_EQ(n, 0) << i;
    }
}

// After the buffer could not be made, polygons of the collection are
// dropped with one warning, and nothing is drawn at the end.
TEST_F(Collection, PolygonsAfterAFailedCreationAreDropped) {
    zbuftest::setView(s, 1000, 1400, 800);
    // The collection is marked active with no buffer, the state the test comment describes after a
    // failed creation.
    s.depthSortActive = 1;
    s.depthSortLost = 0;
    const double x[3] = {-0.5, 0.5, 0}, y[3] = {0, 0, 0}, z[3] = {0, 0, 0.5};
    const std::string out = printed([&] {
        plotlib::qqpol3d(s, x, y, z, nullptr, nullptr, nullptr, 3, 0x01000000);
        plotlib::qqpol3d(s, x, y, z, nullptr, nullptr, nullptr, 3, 0x01000000);
    });
    // Two polygons are dropped with a single warning between them.
    EXPECT_EQ(s.warningCount, 1) << out;
    EXPECT_EQ(s.driverRecords[plotlib::kPolySortBuffer], nullptr);
    int result = -1;
    plotlib::qqdepout(s, 1, 0, result);
    EXPECT_EQ(s.depthSortActive, 0);
    EXPECT_TRUE(zbuftest::triRecords(device.written() + device.waiting()).empty());
}

// ---- outlines of the sorted polygons, seen by the device layer ----

class SortedOutlines : public zbuftest::Session {
protected:
    void SetUp() override {
        zbuftest::Session::SetUp();
        // Every dispatch record goes to take while the fixture is alive. The sink is removed
        // before the session closes.
        plotlib::qqdspsnk(&SortedOutlines::take, this);
    }
    void TearDown() override {
        plotlib::qqdspsnk(nullptr, nullptr);
        zbuftest::Session::TearDown();
    }
    static void take(void* context, const plotlib::DispatchRecord& r) {
        auto* self = static_cast<SortedOutlines*>(context);
        if (r.colour) {
            // A colour record is packed as red | green<<8 | blue<<16 with 1 in the top byte, the
            // same form as an explicit ColourValue.
            self->colours.push_back(r.red | r.green << 8 | r.blue << 16 | 1 << 24);
        } else {
            // op 2 draws from the last point and is recorded as a segment. Any other op only moves
            // the pen.
            if (r.op == 2) self->segments.push_back({self->lastX, self->lastY, r.x, r.y});
            self->lastX = r.x;
            self->lastY = r.y;
        }
    }
    std::vector<std::array<double, 4>> segments;
    std::vector<plotlib::ColourValue> colours;
    double lastX = 0, lastY = 0;
};

TEST_F(SortedOutlines, WholeOutlineOrOneEdge) {
    // A square of page points; SVG device points are page points times the
    // device scale.
    const double x[4] = {1000, 1200, 1200, 1000}, y[4] = {700, 700, 900, 900};
    struct Case {
        const char* what;
        int surfaceOutline, edge, attribute;
        std::vector<std::array<int, 2>> edges;
        plotlib::ColourValue colour;
        bool filled;
    } cases[] = {
        {"fill only", 0, 0, 0x010000FF, {}, 0, true},
        {"fill and outline in the attribute's colour", 1, 0, 0x010000FF, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, 0x010000FF,
         true},
        {"one edge in the outline colour", 2, 2, 2, {{1, 2}}, 0x0100FF00, true},
        {"the last edge closes", 1, 4, 4, {{3, 0}}, 0x0100FF00, true},
        {"an edge beyond the polygon", 1, 5, 5, {}, 0, true},
        {"outline only", 3, 0, 0x010000FF, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useScreen(nullptr);
        plotlib::setfil("sorted.svg");
        plotlib::filmod("DELETE");
        open("SVG", 800, 600);
        plotlib::LibraryState& s = state();
        s.surfaceOutline = c.surfaceOutline;
        s.outlineEdge = c.edge;
        s.outlineColour = 0x0100FF00;
        int result = -1;
        plotlib::qqdepout(s, 0, 0, result);
        plotlib::qqsrtadd(s, x, y, 4, 0.5, 0x01FF0000, c.attribute, result);
        segments.clear();
        colours.clear();
        plotlib::qqdepout(s, 1, 0, result);
        const double k = s.deviceScale;
        // The fill goes through the general polygon fill on SVG (a blue
        // colour record); the outline is drawn after it, and the colour of
        // before comes back last.
        EXPECT_EQ(std::find(colours.begin(), colours.end(), 0x01FF0000) != colours.end(), c.filled);
        std::vector<std::array<double, 4>> want;
        for (const auto& e : c.edges) want.push_back({x[e[0]] * k, y[e[0]] * k, x[e[1]] * k, y[e[1]] * k});
        if (!c.edges.empty()) {
            ASSERT_GE(segments.size(), want.size());
            // The outline segments are the last ones dispatched, after the fill.
            std::vector<std::array<double, 4>> tail(segments.end() - static_cast<long>(want.size()), segments.end());
            for (std::size_t i = 0; i < want.size(); ++i)
                for (int j = 0; j < 4; ++j) EXPECT_NEAR(tail[i][j], want[i][j], 1e-6) << i << " " << j;
            ASSERT_GE(colours.size(), 2u);
            // The second-to-last colour record is the outline's. The last one restores the
            // previous colour.
            EXPECT_EQ(colours[colours.size() - 2], c.colour);
        }
        plotlib::grvfin();
    }
}

// grvfin draws what the collection holds.
TEST_F(SortedOutlines, EndOfPlotDrawsTheCollection) {
    plotlib::setfil("end.ps");
    open("PS");
    plotlib::LibraryState& s = state();
    // The second triangle, at y = 0.5, is the far one and must be drawn first.
    zbuftest::setView(s, 1485, 1050, 900);
    int result = -1;
    plotlib::qqdepout(s, 0, 0, result);
    const double x[3] = {-0.5, 0.5, 0}, y[3] = {0, 0, 0}, z[3] = {0, 0, 0.5};
    plotlib::qqpol3d(s, x, y, z, nullptr, nullptr, nullptr, 3, 0x010000FF);
    const double y2[3] = {0.5, 0.5, 0.5};
    plotlib::qqpol3d(s, x, y2, z, nullptr, nullptr, nullptr, 3, 0x01FF0000);
    // grvfin must draw the pending collection without printing a warning.
    EXPECT_EQ(printed([] { plotlib::grvfin(); }).find("<<<< Warning"), std::string::npos);
    EXPECT_EQ(s.depthSortActive, 0);
    const auto tris = zbuftest::triRecords(read("end.ps"));
    ASSERT_EQ(tris.size(), 2u);
    // The far triangle (y = 0.5, blue) is drawn first.
    const std::string text = read("end.ps");
    EXPECT_LT(text.find("0 0 255 f"), text.find("255 0 0 f"));
}

// ---- pictures on the raster page ----

// Scenes of many polygons drawn through the collection on the indexed and
// the true-colour page. Each picture must stay the same to the byte (its
// checksum is kept below), and must equal the picture of the same polygons
// drawn straight, one by one, in the order the collection promises: from
// the largest depth, equal depths in the order they were added.
class SortedPictures : public zbuftest::Session {
protected:
    struct Polygon {
        std::vector<double> x, y;
        double depth;
        plotlib::ColourValue colour;
        int attribute;
    };
    struct Scene {
        const char* what;
        const char* device;  // VIRT: indexed page, PPM: true-colour page
        const char* table;   // colour table, null: the device's own
        int width, height;
        int count;
        double size;       // polygon radius in pixels
        int fewest, most;  // points per polygon
        int depthLevels;   // depths drawn from this many values (ties), 0: any
        bool explicitColours;
        int surfaceOutline;
        plotlib::ColourValue current;  // the colour current before the output
        std::uint64_t checksum;
    };

    static std::vector<Polygon> polygons(const Scene& c, const plotlib::LibraryState& s, unsigned seed) {
        std::mt19937 random(seed);
        const double unit = 1.0 / s.deviceScale;  // plot units per pixel
        // r is the polygon radius in plot units. Centres may lie up to r off the page, so some
        // polygons are cut by its edges.
        const double r = c.size * unit;
        std::uniform_real_distribution<double> ux(-r, s.pageWidth + r), uy(-r, s.pageHeight + r), turn(0, 6.283185),
            spread(0.6, 1.0), any(0, 1);
        // With depth levels, depths are multiples of 0.125, giving many ties. Index colours are
        // 0..255, and explicit ones come from a palette of 48.
        std::uniform_int_distribution<int> points(c.fewest, c.most), level(0, std::max(c.depthLevels - 1, 0)),
            byte(0, 255), palette(0, 47);
        std::vector<std::uint32_t> explicitPalette(48);
        for (std::uint32_t& e : explicitPalette) e = 0x01000000u | static_cast<std::uint32_t>(random() & 0xFFFFFFu);
        std::vector<Polygon> out(static_cast<std::size_t>(c.count));
        for (Polygon& p : out) {
            const int n = points(random);
            const double cx = ux(random), cy = uy(random), a0 = turn(random);
            for (int k = 0; k < n; ++k) {
                const double a = a0 + 6.283185 * k / n, rk = r * spread(random);
                p.x.push_back(cx + rk * std::cos(a));
                p.y.push_back(cy + rk * std::sin(a));
            }
            // depthLevels 0 draws any depth in [0, 1), where ties are unlikely.
            p.depth = c.depthLevels > 0 ? level(random) * 0.125 : any(random);
            p.colour =
                c.explicitColours ? static_cast<plotlib::ColourValue>(explicitPalette[palette(random)]) : byte(random);
            p.attribute =
                c.explicitColours ? static_cast<plotlib::ColourValue>(explicitPalette[palette(random)]) : byte(random);
        }
        return out;
    }

    void openScene(const Scene& c) {
        plotlib::setfil(std::string(c.device) == "PPM" ? "scene.ppm" : "scene.virt");
        plotlib::filmod("DELETE");
        open(c.device, c.width, c.height);
        if (c.table != nullptr) plotlib::setvlt(c.table);
        state().surfaceOutline = c.surfaceOutline;
        state().outlineEdge = 0;
        // The colour set here must be current again after the collection is drawn.
        plotlib::qqsetclr(state(), c.current);
    }

    // FNV-1a of the page's pixel bytes, row by row.
    std::uint64_t pageChecksum() {
        plotlib::DriverState& d = ds();
        // FNV-1a 64-bit offset basis. Each byte is xored in, then multiplied by the FNV prime.
        std::uint64_t h = 14695981039346656037ull;
        const int rowBytes = d.pixelWidth * plotlib::pageBytesPerPixel(d);
        for (int y = 0; y < d.pixelHeight; ++y) {
            const std::uint8_t* row = plotlib::pageRow(d, y);
            for (int k = 0; k < rowBytes; ++k) h = (h ^ row[k]) * 1099511628211ull;
        }
        return h;
    }
    std::vector<std::uint8_t> pageBytes() {
        plotlib::DriverState& d = ds();
        const int rowBytes = d.pixelWidth * plotlib::pageBytesPerPixel(d);
        std::vector<std::uint8_t> out;
        for (int y = 0; y < d.pixelHeight; ++y) {
            const std::uint8_t* row = plotlib::pageRow(d, y);
            out.insert(out.end(), row, row + rowBytes);
        }
        return out;
    }
};

TEST_F(SortedPictures, SameBytesAsBeforeAndAsStraightDrawing) {
    const plotlib::ColourValue grey = 0x01808080, index7 = 7;
    const Scene scenes[] = {
        {"indexed, explicit colours, small triangles", "VIRT", nullptr, 400, 300, 6000, 5, 3, 3, 0, true, 0, grey,
         0x73f808b3a30a859cull},
        {"indexed, explicit colours, equal depths, large overlapping polygons", "VIRT", nullptr, 300, 200, 600, 40, 3,
         8, 4, true, 0, grey, 0x58fe0aca4c5baddbull},
        {"indexed, index colours", "VIRT", nullptr, 320, 240, 3000, 8, 3, 6, 0, false, 0, index7, 0x98c257c7926be7bull},
        {"indexed, small table, explicit colours", "VIRT", "SMALL", 320, 240, 2000, 8, 3, 5, 16, true, 0, grey,
         0x32ba247e86d558d2ull},
        {"indexed, explicit colours, outlines", "VIRT", nullptr, 320, 240, 800, 12, 3, 12, 8, true, 1, grey,
         0x12e9adf740804013ull},
        {"indexed, the benchmark's page", "VIRT", nullptr, 853, 603, 20000, 7, 3, 3, 0, true, 0, index7,
         0x82b70d0ef7c4a48dull},
        {"true colour, explicit colours, small triangles", "PPM", nullptr, 400, 300, 6000, 5, 3, 3, 0, true, 0, grey,
         0x668438d90dd9052dull},
        {"true colour, index colours, large overlapping polygons", "PPM", nullptr, 300, 200, 600, 40, 3, 8, 4, false, 0,
         index7, 0x7e6ed9af8e68d1e5ull},
        {"true colour, explicit colours, outlines", "PPM", nullptr, 320, 240, 800, 12, 3, 12, 8, true, 2, index7,
         0x44ff3bc6951aa6f6ull},
    };
    unsigned seed = 11;
    for (const Scene& c : scenes) {
        SCOPED_TRACE(c.what);
        // Seeds 12, 13 and so on give each scene its own polygons. The checksums depend on them.
        ++seed;
        // Through the collection.
        useScreen(nullptr);
        openScene(c);
        const std::vector<Polygon> polys = polygons(c, state(), seed);
        int result = -1;
        plotlib::qqdepout(state(), 0, 0, result);
        ASSERT_EQ(result, 0);
        for (const Polygon& p : polys) {
            plotlib::qqsrtadd(state(), p.x.data(), p.y.data(), static_cast<int>(p.x.size()), p.depth, p.colour,
                              p.attribute, result);
            ASSERT_EQ(result, 0);
        }
        plotlib::qqdepout(state(), 1, 0, result);
        EXPECT_EQ(state().currentColour, c.current);
        const std::uint64_t sum = pageChecksum();
        const std::vector<std::uint8_t> sorted = pageBytes();
        EXPECT_EQ(sum, c.checksum) << std::hex << "0x" << sum;
        // grvfin is run inside printed, so anything it prints is captured instead of reaching the
        // test output.
        printed([] { plotlib::grvfin(); });

        // Straight, in the promised order, with the stored single-precision
        // points.
        useScreen(nullptr);
        openScene(c);
        std::vector<int> order = identity(polys.size());
        // A stable sort on descending depth keeps equal depths in the order they were added,
        // matching the collection.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return polys[a].depth > polys[b].depth; });
        for (int k : order) {
            const Polygon& p = polys[static_cast<std::size_t>(k)];
            // The same truncation to 12 points and rounding to float that the collection stores.
            const int n = std::min<int>(static_cast<int>(p.x.size()), 12);
            double x[12], y[12];
            for (int i = 0; i < n; ++i) {
                x[i] = static_cast<float>(p.x[static_cast<std::size_t>(i)]);
                y[i] = static_cast<float>(p.y[static_cast<std::size_t>(i)]);
            }
            // A fan whose working triangle keeps vertex 1 and replaces the
            // older of the other two.
            double tx[3] = {x[0], x[1], x[2]}, ty[3] = {y[0], y[1], y[2]};
            plotlib::qqfiltri(state(), tx, ty, p.colour);
            for (int i = 3; i < n; ++i) {
                // Slots alternate 1, 2, 1, ... For five points this gives (0,1,2), then (0,3,2),
                // then (0,3,4), keeping vertex 1 each time.
                const int slot = i % 2 == 1 ? 1 : 2;
                tx[slot] = x[i];
                ty[slot] = y[i];
                plotlib::qqfiltri(state(), tx, ty, p.colour);
            }
            // Outline modes 1 and 2 draw the outline in the attribute's colour, since outlineEdge
            // is 0 here.
            if (c.surfaceOutline == 1 || c.surfaceOutline == 2) {
                plotlib::qqsetclr(state(), p.attribute);
                plotlib::qqpolout(state(), x, y, n);
                plotlib::qqflush(state());
            }
        }
        // The collection restores the colour of before, so the straight drawing does the same.
        plotlib::qqsetclr(state(), c.current);
        // The straight drawing must leave exactly the same page bytes as the collection.
        EXPECT_TRUE(pageBytes() == sorted);
        printed([] { plotlib::grvfin(); });
    }
}
}  // namespace

}  // namespace depth_sort_test
