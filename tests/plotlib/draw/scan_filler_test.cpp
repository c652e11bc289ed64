// The scan-line filler: list sort, spans of one polygon, shapes of several
// contours.
#include "plotlib/draw/scan_filler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/plotlib/core/library_fixture.h"
#include "tests/plotlib/draw/fill_fixture.h"

namespace scan_filler_test {

namespace {

using drawtest::FillTest;
using drawtest::Segment;

std::vector<int> order(const std::vector<double>& keys) {
    std::vector<int> links(keys.size() + 1, -7);
    plotlib::qqlstsrt(keys.data(), static_cast<int>(keys.size()), links.data());
    std::vector<int> out;
    for (int e = links[keys.size()]; e != 0 && out.size() <= keys.size(); e = links[e - 1]) out.push_back(e);
    return out;
}

TEST(ListSort, StableAscendingLinks) {
    struct Case {
        std::vector<double> keys;
        std::vector<int> expected;
    } cases[] = {
        {{}, {}},
        {{5}, {1}},
        {{2, 1}, {2, 1}},
        {{1, 1}, {1, 2}},  // equal keys keep their order
        {{3, 1, 2, 1, 3, 0}, {6, 2, 4, 3, 1, 5}},
        {{9, 8, 7, 6, 5, 4, 3, 2, 1}, {9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {{1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size());
        EXPECT_EQ(order(c.keys), c.expected);
    }
}

TEST(ListSort, LongListIsSortedAndStable) {
    std::vector<double> keys;
    for (int i = 0; i < 1000; ++i) keys.push_back((i * 7919) % 97);
    const std::vector<int> got = order(keys);
    ASSERT_EQ(got.size(), keys.size());
    for (size_t i = 1; i < got.size(); ++i) {
        const double a = keys[got[i - 1] - 1], b = keys[got[i] - 1];
        ASSERT_LE(a, b);
        if (a == b) {
            ASSERT_LT(got[i - 1], got[i]);
        }
    }
}

// Collects the spans the filler hands on.
struct Span {
    double xLarge, xSmall, y;
};
std::vector<Span>* g_spans = nullptr;
void collect(plotlib::LibraryState& state, const double* xs, const double* ys) {
    EXPECT_EQ(ys[0], ys[1]);
    if (state.hatchSkip == 0) g_spans->push_back({xs[0], xs[1], ys[0]});
}

class ScanTest : public FillTest {
protected:
    std::vector<Span> fill(std::vector<double> x, std::vector<double> y, double spacing, int capacity = 64,
                           int type = 1) {
        std::vector<Span> spans;
        g_spans = &spans;
        std::vector<int> links(x.size() + 1);
        std::vector<double> crossings(static_cast<size_t>(capacity));
        state().patternType = type;
        plotlib::qqscnfil(state(), static_cast<int>(x.size()), x.data(), y.data(), spacing, links.data(),
                          capacity, crossings.data(), collect);
        g_spans = nullptr;
        return spans;
    }
};

// Lines lie at multiples of the spacing; the first one is taken half a
// spacing low, which the hatch groups count: with spacing 10 and ymin 23 the
// first line is 10 (a 20 would shift every group by one line).
TEST_F(ScanTest, FirstLineIsAlignedToTheSpacing) {
    state().hatchMode = 3;
    state().hatchStep = 1;
    const std::vector<Span> spans = fill({0, 100, 100, 0}, {23, 23, 100, 100}, 10, 64, 3);
    std::vector<double> rows;
    for (const Span& s : spans) rows.push_back(s.y);
    // Lines 10, 20 (empty), 30 left out, 40, 50, 60, 70 left out, 80, 90.
    EXPECT_EQ(rows, (std::vector<double>{40, 50, 60, 80, 90}));
    for (double ymin : {23.0, -23.0, 0.2, -27.0}) {
        SCOPED_TRACE(ymin);
        const std::vector<Span> single = fill({0, 100, 100, 0}, {ymin, ymin, ymin + 100, ymin + 100}, 10);
        ASSERT_FALSE(single.empty());
        EXPECT_DOUBLE_EQ(single.front().y, 10.0 * std::ceil(ymin / 10.0));
    }
}

TEST_F(ScanTest, FlatTopTriangleGivesOneSpanPerLine) {
    // Top edge horizontal at y = 0, apex at y = 50.
    const std::vector<Span> spans = fill({0, 100, 50}, {0, 0, 50}, 10);
    ASSERT_EQ(spans.size(), 5u);  // lines 0, 10, 20, 30, 40; the apex line has none
    for (size_t i = 0; i < spans.size(); ++i) {
        const double y = 10.0 * i;
        EXPECT_DOUBLE_EQ(spans[i].y, y);
        EXPECT_DOUBLE_EQ(spans[i].xSmall, y);
        EXPECT_DOUBLE_EQ(spans[i].xLarge, 100 - y);
    }
}

TEST_F(ScanTest, VerticesOnTheScanLine) {
    // A "W"-like polygon: a local minimum at (50, 20) exactly on the line 20
    // and a pass-through vertex at (0, 20).
    const std::vector<Span> spans = fill({0, 50, 100, 100, 0}, {20, 20, 0, 40, 40}, 10);
    std::vector<Span> at20, at30;
    for (const Span& s : spans) {
        if (s.y == 20) at20.push_back(s);
        if (s.y == 30) at30.push_back(s);
    }
    ASSERT_EQ(at20.size(), 1u);
    EXPECT_DOUBLE_EQ(at20[0].xSmall, 0);
    EXPECT_DOUBLE_EQ(at20[0].xLarge, 100);
    ASSERT_EQ(at30.size(), 1u);
}

// A notch whose tip (50, 10) lies on a scan line with both its edges going
// on to greater y: the two equal crossings there go as a pair.
TEST_F(ScanTest, LocalMinimumOnALineIsDroppedAsAPair) {
    const std::vector<Span> spans = fill({0, 100, 100, 50, 0}, {0, 0, 30, 10, 30}, 10);
    std::vector<Span> at10, at20;
    for (const Span& s : spans) {
        if (s.y == 10) at10.push_back(s);
        if (s.y == 20) at20.push_back(s);
    }
    ASSERT_EQ(at10.size(), 1u);
    EXPECT_DOUBLE_EQ(at10[0].xSmall, 0);
    EXPECT_DOUBLE_EQ(at10[0].xLarge, 100);
    ASSERT_EQ(at20.size(), 2u);
    EXPECT_DOUBLE_EQ(at20[0].xLarge, 25);
    EXPECT_DOUBLE_EQ(at20[1].xSmall, 75);
}

TEST_F(ScanTest, TooManyCrossingsWarnAndEndTheFill) {
    // A comb: 4 teeth cross the line y = 5 eight times.
    std::vector<double> x, y;
    for (int i = 0; i < 4; ++i) {
        x.insert(x.end(), {i * 20.0, i * 20.0 + 10});
        y.insert(y.end(), {0, 10});
    }
    x.insert(x.end(), {80, 80, -10, -10});
    y.insert(y.end(), {0, 20, 20, 0});
    coretest::StdoutCapture out;
    const std::vector<Span> spans = fill(x, y, 5, 4);
    EXPECT_NE(out.text().find("Warning 26: Too many intersections"), std::string::npos);
    EXPECT_NE(out.text().find("(5)"), std::string::npos);
    EXPECT_EQ(state().scanFillActive, 0);
    for (const Span& s : spans) EXPECT_LT(s.y, 5);
}

TEST_F(ScanTest, NothingForDegenerateInput) {
    EXPECT_TRUE(fill({0, 100, 50}, {0, 0, 50}, 0).empty());
    EXPECT_TRUE(fill({0, 100, 50}, {0, 0, 50}, -3).empty());
    EXPECT_TRUE(fill({0, 100, 50}, {0, NAN, 50}, 1).empty());
    EXPECT_TRUE(fill({0, 100, 50}, {0, 0, INFINITY}, 1).empty());
}

// A ring (outer square, inner square) is filled only between the contours.
TEST_F(FillTest, ContoursFillByEvenOdd) {
    const double x[] = {0, 100, 100, 0, 30, 70, 70, 30};
    const double y[] = {0, 0, 100, 100, 30, 30, 70, 70};
    const int sizes[] = {4, 4};
    std::vector<int> links(8 + 2);
    std::vector<double> crossings(8);
    plotlib::qqscnctr(state(), x, y, sizes, 2, 10, links.data(), 10, 8, crossings.data());
    plotlib::qqflush(state());
    std::vector<Segment> lines = segments();
    ASSERT_FALSE(lines.empty());
    int middle = 0;
    for (const Segment& s : lines) {
        const double lo = std::min(s.x1, s.x2), hi = std::max(s.x1, s.x2);
        EXPECT_EQ(s.x1 > s.x2, true);  // drawn from the larger x
        if (s.y1 > 30 && s.y1 < 70) {
            ++middle;
            EXPECT_TRUE((lo == 0 && hi == 30) || (lo == 70 && hi == 100));
        }
    }
    EXPECT_EQ(middle, 8);  // lines 35 .. 65, two spans each
}

TEST_F(FillTest, FilledGlyphWithTooManyCrossingsWarns) {
    state().filledGlyphs = 1;
    std::vector<double> x, y;
    for (int i = 0; i < 12; ++i) {
        x.insert(x.end(), {i * 4.0, i * 4.0 + 2});
        y.insert(y.end(), {0, 10});
    }
    x.insert(x.end(), {48, 48, -2, -2});
    y.insert(y.end(), {0, 20, 20, 0});
    const int sizes[] = {static_cast<int>(x.size())};
    coretest::StdoutCapture out;
    plotlib::qqttfdrw(state(), x.data(), y.data(), sizes, 1);
    EXPECT_NE(out.text().find("Warning 26: Too many intersections"), std::string::npos);
    EXPECT_EQ(state().yFlipOff, 0);
}

// A glyph reaching far beyond the page is filled only where it can show.
TEST_F(FillTest, HugeFilledGlyphIsScannedOnlyInsideTheWindow) {
    state().filledGlyphs = 1;
    const double big = 2147483647.0;
    const double x[] = {-big, big, big, -big, -big};
    const double y[] = {-big, -big, big, big, -big};
    const int sizes[] = {5};
    plotlib::qqttfdrw(state(), x, y, sizes, 1);
    const std::vector<Segment> lines = segments();
    EXPECT_GT(lines.size(), 2000u);
    EXPECT_LT(lines.size(), 2200u);
}

}  // namespace

}  // namespace scan_filler_test
