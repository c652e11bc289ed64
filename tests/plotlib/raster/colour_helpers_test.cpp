#include "plotlib/raster/colour_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "plotlib/raster/driver_state.h"

namespace colour_helpers_test {

namespace {

using plotlib::DriverState;

struct DriverRecord {
    DriverRecord() : ds(plotlib::qqwstate(nullptr, 1)) {}
    ~DriverRecord() { plotlib::freeDriverState(ds); }
    DriverRecord(const DriverRecord&) = delete;
    DriverRecord& operator=(const DriverRecord&) = delete;
    void set(int i, int r, int g, int b) {
        ds->red[i] = static_cast<uint8_t>(r);
        ds->green[i] = static_cast<uint8_t>(g);
        ds->blue[i] = static_cast<uint8_t>(b);
    }
    // Every entry a mid grey far from the colours the tests ask for.
    void fillGrey() {
        for (int i = 0; i < 256; ++i) set(i, 128, 128, 128);
    }
    DriverState* ds;
};

TEST(QqwnearTest, BlackAndWhiteShortcutsLookAtBothEndsOfTheTable) {
    struct Case {
        const char* what;
        int kind;
        int r, g, b;
        int blackAt, whiteAt;  // entries made black / white (-1 none)
        int expected;
    };
    const Case cases[] = {
        // Entry 0 white and entry 255 black: black is entry 255 without a search.
        {"black at the end of a full table", 1, 0, 0, 0, 255, 0, 255},
        {"black at entry 0 wins over the end", 1, 0, 0, 0, 0, -1, 0},
        {"white at entry 0 of a 16-colour table", 7, 255, 255, 255, -1, 0, 0},
        {"white at entry 15 of a 16-colour table", 7, 255, 255, 255, 0, 15, 15},
        {"black at entry 8 of the small table", 0, 0, 0, 0, 8, 0, 8},
    };
    for (const Case& c : cases) {
        DriverRecord rec;
        rec.fillGrey();
        rec.ds->driverTableKind = static_cast<uint8_t>(c.kind);
        if (c.whiteAt >= 0) rec.set(c.whiteAt, 255, 255, 255);
        if (c.blackAt >= 0) rec.set(c.blackAt, 0, 0, 0);
        EXPECT_EQ(plotlib::qqwnear(*rec.ds, c.r, c.g, c.b), c.expected) << c.what;
    }
}

TEST(QqwnearTest, TiesGoToTheEntryMetFirstInTheSearchDirection) {
    struct Case {
        const char* what;
        int r, g, b;
        int expected;
    };
    // Entries 10 and 20 are both at distance 10 from the asked colours.
    const Case cases[] = {
        {"blue 0 searches downwards: the higher index", 100, 50, 0, 20},
        {"blue above 0 searches upwards: the lower index", 100, 50, 5, 10},
    };
    for (const Case& c : cases) {
        DriverRecord rec;
        rec.fillGrey();
        rec.ds->driverTableKind = 1;
        rec.set(10, c.r - 10, c.g, c.b);
        rec.set(20, c.r + 10, c.g, c.b);
        EXPECT_EQ(plotlib::qqwnear(*rec.ds, c.r, c.g, c.b), c.expected) << c.what;
    }
}

TEST(QqwnearTest, OnlyTheEntriesInUseAreSearched) {
    const struct {
        int kind;
        int last;
    } cases[] = {{0, 8}, {7, 15}, {1, 255}};
    for (const auto& c : cases) {
        DriverRecord rec;
        rec.fillGrey();
        rec.ds->driverTableKind = static_cast<uint8_t>(c.kind);
        // An exact match just beyond the table in use must not be found.
        if (c.last < 255) rec.set(c.last + 1, 10, 200, 30);
        rec.set(c.last, 12, 190, 30);
        for (int blue : {0, 30}) {
            const int found = plotlib::qqwnear(*rec.ds, 10, 200, blue == 0 ? 0 : 30);
            EXPECT_LE(found, c.last) << "kind " << c.kind;
        }
        EXPECT_EQ(plotlib::qqwnear(*rec.ds, 10, 200, 30), c.last) << "kind " << c.kind;
    }
}

// The search one entry after the other, as the nearest colour is defined:
// distances from 1000 down, only a strictly smaller one replaces the best,
// a distance 0 ends the search.
int nearestOneByOne(const DriverState& ds, int last, int r, int g, int b) {
    int best = 1000, found = 0;
    const int step = b > 0 ? 1 : -1;
    for (int i = b > 0 ? 0 : last; i >= 0 && i <= last; i += step) {
        const int d = std::abs(r - ds.red[i]) + std::abs(g - ds.green[i]) + std::abs(b - ds.blue[i]);
        if (d < best) {
            best = d;
            found = i;
            if (d == 0) break;
        }
    }
    return found;
}

// Random tables of every kind, with few distinct entries (many ties) or
// many, and colours near and far from them: the same entry as the search
// one by one. Black and white, which have their shortcut, are left out.
TEST(QqwnearTest, SameEntryAsTheSearchOneByOne) {
    std::mt19937 random(5);
    for (int kind : {0, 7, 1}) {
        const int last = kind == 0 ? 8 : kind == 7 ? 15 : 255;
        for (int levels : {2, 5, 256}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", " << levels << " levels");
            DriverRecord rec;
            rec.ds->driverTableKind = static_cast<uint8_t>(kind);
            auto level = [&] { return static_cast<int>(random() % levels) * 255 / std::max(levels - 1, 1); };
            for (int i = 0; i < 256; ++i) rec.set(i, level(), level(), level());
            for (int n = 0; n < 3000; ++n) {
                int r = static_cast<int>(random() % 256), g = static_cast<int>(random() % 256),
                    b = static_cast<int>(random() % 256);
                if (n % 3 == 0) b = 0;  // the downward search
                if (n % 5 == 0) {       // an entry itself
                    const int i = static_cast<int>(random() % 256);
                    r = rec.ds->red[i];
                    g = rec.ds->green[i];
                    b = rec.ds->blue[i];
                }
                if ((r == 0 || r == 255) && g == r && b == r) continue;
                ASSERT_EQ(plotlib::qqwnear(*rec.ds, r, g, b), nearestOneByOne(*rec.ds, last, r, g, b))
                    << r << " " << g << " " << b;
                // Asked again after a change of the table, written straight
                // into it as drivers and tests do: the answer of the new table.
                if (n % 4 == 0) {
                    const int i = static_cast<int>(random() % static_cast<unsigned>(last + 1));
                    rec.set(i, r + 1 - static_cast<int>(random() % 3), g, b);
                    ASSERT_EQ(plotlib::qqwnear(*rec.ds, r, g, b), nearestOneByOne(*rec.ds, last, r, g, b))
                        << r << " " << g << " " << b << " after entry " << i;
                }
                ASSERT_EQ(plotlib::qqwnear(*rec.ds, r, g, b), nearestOneByOne(*rec.ds, last, r, g, b))
                    << r << " " << g << " " << b << " asked again";
            }
        }
    }
}

// The same colour asked of the same table with fewer entries in use.
TEST(QqwnearTest, TheEntriesInUseChangeTheAnswer) {
    DriverRecord rec;
    rec.fillGrey();
    rec.set(200, 10, 200, 30);
    rec.ds->driverTableKind = 1;
    EXPECT_EQ(plotlib::qqwnear(*rec.ds, 10, 200, 30), 200);
    rec.ds->driverTableKind = 7;
    EXPECT_EQ(plotlib::qqwnear(*rec.ds, 10, 200, 30), nearestOneByOne(*rec.ds, 15, 10, 200, 30));
    rec.ds->driverTableKind = 1;
    EXPECT_EQ(plotlib::qqwnear(*rec.ds, 10, 200, 30), 200);
}

// Components beyond a byte are measured as they are.
TEST(QqwnearTest, ComponentsBeyondAByte) {
    DriverRecord rec;
    rec.fillGrey();
    rec.ds->driverTableKind = 1;
    rec.set(40, 255, 0, 0);
    rec.set(41, 0, 0, 255);
    for (const auto& c : std::vector<std::array<int, 3>>{{300, 0, 0}, {0, -20, 400}, {-5, 128, 128}, {2000, 0, 0}})
        EXPECT_EQ(plotlib::qqwnear(*rec.ds, c[0], c[1], c[2]), nearestOneByOne(*rec.ds, 255, c[0], c[1], c[2]))
            << c[0] << " " << c[1] << " " << c[2];
}

TEST(Sort3Test, IndicesOfSmallestMiddleLargest) {
    struct Case {
        int a, b, c;
        int lo, mid, hi;
    };
    const Case cases[] = {
        {1, 2, 3, 0, 1, 2}, {1, 3, 2, 0, 2, 1}, {2, 3, 1, 2, 0, 1}, {3, 2, 1, 2, 1, 0},
        {2, 1, 3, 1, 0, 2}, {3, 1, 2, 1, 2, 0},
        {5, 5, 5, 2, 1, 0},  // three equal values
        {4, 4, 9, 1, 0, 2},  // a = b < c
        {4, 9, 4, 2, 0, 1},  // a < b, c = a
        {9, 4, 4, 2, 1, 0},  // a > b, c = b
    };
    for (const Case& c : cases) {
        const int vi[3] = {c.a, c.b, c.c};
        const double vd[3] = {c.a * 0.5, c.b * 0.5, c.c * 0.5};
        int lo, mid, hi;
        plotlib::qqsort3i(vi, lo, mid, hi);
        EXPECT_EQ(lo, c.lo) << c.a << c.b << c.c;
        EXPECT_EQ(mid, c.mid) << c.a << c.b << c.c;
        EXPECT_EQ(hi, c.hi) << c.a << c.b << c.c;
        plotlib::qqsort3d(vd, lo, mid, hi);
        EXPECT_EQ(lo, c.lo) << c.a << c.b << c.c;
        EXPECT_EQ(mid, c.mid) << c.a << c.b << c.c;
        EXPECT_EQ(hi, c.hi) << c.a << c.b << c.c;
    }
}

TEST(QqalfboxTest, BoxOfTheNonTransparentPixels) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> pixels;
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {"none", {}, 20, 10, -1, -1},
        {"one pixel", {{5, 7}}, 5, 7, 5, 7},
        {"left pixel below the top one", {{9, 2}, {3, 6}, {15, 4}}, 3, 2, 15, 6},
        {"the corners", {{0, 0}, {19, 9}}, 0, 0, 19, 9},
    };
    for (const Case& c : cases) {
        DriverRecord rec;
        rec.ds->pixelWidth = 20;
        rec.ds->pixelHeight = 10;
        rec.ds->alphaRowBytes = 80;
        std::vector<uint8_t> buffer(800, 0);
        // Colour without alpha does not count.
        buffer[4 * 11 + 0] = 255;
        for (auto [x, y] : c.pixels) buffer[y * 80 + 4 * x + 3] = 1;
        rec.ds->alphaBuffer = buffer.data();
        int x1, y1, x2, y2;
        plotlib::qqalfbox(*rec.ds, x1, y1, x2, y2);
        rec.ds->alphaBuffer = nullptr;
        EXPECT_EQ(x1, c.x1) << c.what;
        EXPECT_EQ(y1, c.y1) << c.what;
        EXPECT_EQ(x2, c.x2) << c.what;
        EXPECT_EQ(y2, c.y2) << c.what;
    }
}

TEST(QqclrunpTest, ExplicitBytesOrTheTableEntryOfTheLowByte) {
    DriverRecord rec;
    rec.set(5, 1, 2, 3);
    rec.set(255, 7, 8, 9);
    rec.set(0, 11, 12, 13);
    struct Case {
        int colour;
        int r, g, b;
    };
    const Case cases[] = {
        {0x01030201, 1, 2, 3},       // explicit: red lowest byte
        {0x01FF8000, 0, 128, 255},
        {5, 1, 2, 3},
        {261, 1, 2, 3},              // 261 mod 256 = 5
        {-1, 7, 8, 9},               // low byte 255, never a negative index
        {-256, 11, 12, 13},          // low byte 0
        {static_cast<int>(0x02000005), 1, 2, 3},  // top byte 2 is no explicit colour
    };
    for (const Case& c : cases) {
        int r = -1, g = -1, b = -1;
        plotlib::qqclrunp(*rec.ds, c.colour, r, g, b);
        EXPECT_EQ(r, c.r) << std::hex << c.colour;
        EXPECT_EQ(g, c.g) << std::hex << c.colour;
        EXPECT_EQ(b, c.b) << std::hex << c.colour;
    }
}

TEST(QqbwswapTest, OnlyPureWhiteAndPureBlackExchange) {
    struct Case {
        uint8_t in[3], out[3];
    };
    const Case cases[] = {
        {{255, 255, 255}, {0, 0, 0}},
        {{0, 0, 0}, {255, 255, 255}},
        {{255, 255, 254}, {255, 255, 254}},
        {{0, 0, 1}, {0, 0, 1}},
        {{12, 200, 7}, {12, 200, 7}},
    };
    for (const Case& c : cases) {
        uint8_t p[3] = {c.in[0], c.in[1], c.in[2]};
        plotlib::qqbwswap(p);
        EXPECT_EQ(p[0], c.out[0]);
        EXPECT_EQ(p[1], c.out[1]);
        EXPECT_EQ(p[2], c.out[2]);
    }
}

TEST(QqchrmapTest, WindowsAndUnicodeCodes) {
    struct Case {
        int code, keep, mode, expected;
    };
    const Case cases[] = {
        {130, 0, 1, 228}, {264, 0, 1, 169}, {200, 0, 1, 32}, {200, 0, 2, 379}, {300, 0, 2, 32},
        {130, 1, 1, 130},
        {65, 0, 1, 65},    // below 127 unchanged
        {127, 0, 2, 196},  // first of table A, both modes
        {190, 0, 1, 254},  // last of table A
        {191, 0, 2, 260},  // first of table U
        {263, 0, 2, 164},
        {264, 0, 2, 169},
        {265, 0, 2, 32},
        {191, 0, 1, 32},
        {-5, 0, 1, -5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plotlib::qqchrmap(c.code, c.keep, c.mode), c.expected)
            << c.code << " " << c.keep << " " << c.mode;
}

}  // namespace

}  // namespace colour_helpers_test
