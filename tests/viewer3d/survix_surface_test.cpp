// The surface picture of the 3-D viewer: view and octant, plot area, line
// spacing with and without hidden lines, the floating horizon, the axis box
// and its ticks, the annotation, and pictures whose projection fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "plotlib/life/entries.h"
#include "tests/support/temp_drive.h"
#include "tests/viewer3d/survix_plots_fixture.h"
#include "viewer3d/survix_main.h"
#include "viewer3d/survix_plots.h"

namespace survix_surface_test {

namespace {

using survix::CB3D;
using survix_test::Recording;

// Builds a TextDescriptor from the view's pointer and its length cast to int32_t; no terminator is
// added, so the callee reads exactly s.size() characters.
TextDescriptor td(std::string_view s) { return {s.data(), static_cast<int32_t>(s.size())}; }

// Projects the four base corners as the surface picture does.
void project_corners() {
    // Corner 1 is (X(1),T(1)), 3 is (X(NX),T(1)), 2 is (X(1),T(NY)) and 4 is (X(NX),T(NY)), all at
    // z 0; lowest_corner and octant read these CU/CV fields, so a view must be recorded before
    // this runs.
    auto& s = CB3D;
    survix::PROJ3(s.X(1), s.T(1), 0.0, s.CU1, s.CV1);
    survix::PROJ3(s.X(s.NX), s.T(1), 0.0, s.CU3, s.CV3);
    survix::PROJ3(s.X(1), s.T(s.NY), 0.0, s.CU2, s.CV2);
    survix::PROJ3(s.X(s.NX), s.T(s.NY), 0.0, s.CU4, s.CV4);
}

// A headless page open while the object lives.
class OpenPage {
public:
    // Opens the output page before the drawing calls that need it; the destructor's GRVFIN ends
    // the page when the test scope closes, after the Recording declared later has been destroyed.
    OpenPage() {
        METAFL(td("XWIN"));
        SETPAG(td("DA4L"));
        GRVINI();
        WINMOD(td("NOHOLD"));
        ERRMOD(td("PROTOCOL"), td("OFF"));
    }
    ~OpenPage() { GRVFIN(); }
};

// With alpha 45 and beta 60 the view direction is (sin60·cos45, sin60·sin45, cos60) = (0.6124,
// 0.6124, 0.5), the horizontal axis is (-sin45, cos45, 0) and the vertical axis is (-cos60·cos45,
// -cos60·sin45, sin60). VSCAL is half of sqrt(200² - 1).
TEST(SurvixSurface, DefaultViewOnCentredSquareBoxIsOctantSeven) {
    survix::reset_state();
    survix_test::fill_grid(10, 10, -1.0, 2.0 / 9, -1.0, 2.0 / 9, [](int, int) { return 0.0; });
    survix::view_record(45.0, 60.0, 200.0, 1.65);
    EXPECT_NEAR(CB3D.VSCAL, 0.5 * std::sqrt(39999.0), 1e-12);
    EXPECT_NEAR(CB3D.VDX, 0.6123724, 1e-6);
    EXPECT_NEAR(CB3D.VDY, 0.6123724, 1e-6);
    EXPECT_NEAR(CB3D.VDZ, 0.5, 1e-12);
    EXPECT_NEAR(CB3D.VHX, -0.7071068, 1e-6);
    EXPECT_NEAR(CB3D.VHY, 0.7071068, 1e-6);
    EXPECT_NEAR(CB3D.VVX, -0.3535534, 1e-6);
    EXPECT_NEAR(CB3D.VVY, -0.3535534, 1e-6);
    EXPECT_NEAR(CB3D.VVZ, 0.8660254, 1e-6);
    project_corners();
    // From this eye, corner 4 at (1,1) projects lowest, and corner 3 lies left of corner 2. That
    // pair of facts maps to octant 7.
    EXPECT_EQ(survix::lowest_corner(), 4);
    EXPECT_LT(CB3D.CU3, CB3D.CU2);
    EXPECT_EQ(survix::octant(4), 7);
}

TEST(SurvixSurface, LowestCornerTiesGoToSmallerUThenLaterCorner) {
    struct Case {
        double u1, v1, u2, v2, u3, v3, u4, v4;
        int low;
    };
    // Each row lists four (u, v) corners and the expected corner. Corners within 1e-15 in v count
    // as level. Of two level corners the one with smaller u wins, and on equal u the later corner
    // wins.
    const Case cases[] = {
        {0.3, 0.0, 0.1, 0.0, 0.0, 1.0, 0.0, 1.0, 2},        // 1 and 2 level: 2 has the smaller u
        {0.1, 0.0, 0.3, 0.0, 0.0, 1.0, 0.0, 1.0, 1},        // 1 keeps it
        {0.2, 0.0, 0.2, 0.0, 0.0, 1.0, 0.0, 1.0, 2},        // equal u: the later corner
        {0.5, 1.0, 0.0, 2.0, 0.4, 1.0 + 1e-16, 0.0, 3.0, 3},  // 1 and 3 within 1e-15
        {0.0, 1.0, 0.0, 2.0, 0.4, -1.0, 0.2, -1.0, 4},      // 3 and 4 level: 4 left of 3
        {0.0, 1.0, 0.0, 2.0, 0.4, -1.0, 0.2, -0.5, 3},      // 3 alone lowest
    };
    for (const Case& c : cases) {
        CB3D.CU1 = c.u1, CB3D.CV1 = c.v1, CB3D.CU2 = c.u2, CB3D.CV2 = c.v2;
        CB3D.CU3 = c.u3, CB3D.CV3 = c.v3, CB3D.CU4 = c.u4, CB3D.CV4 = c.v4;
        EXPECT_EQ(survix::lowest_corner(), c.low) << c.u1 << " " << c.u2 << " " << c.u3;
    }
}

TEST(SurvixSurface, PlotAreaBottomRisesForNonNegativeZmin) {
    struct Case {
        double zmin;
        int bottom;
        double scy;
    };
    // Width 2520 - 432 = 2088 gives SCX. The bottom is 1848 for negative ZMIN and 1686 otherwise,
    // so SCY is minus the height: 36 - 1848 = -1812 or 36 - 1686 = -1650. Page y therefore grows
    // downward.
    for (const Case& c : {Case{-1.0, 1848, -1812.0}, Case{0.0, 1686, -1650.0}, Case{3.0, 1686, -1650.0}}) {
        CB3D.ZMIN = c.zmin;
        survix::surface_area();
        EXPECT_EQ(CB3D.PXLFT, 432);
        EXPECT_EQ(CB3D.PXRGT, 2520);
        EXPECT_EQ(CB3D.PYTOP, 36);
        EXPECT_EQ(CB3D.PYBOT, c.bottom) << c.zmin;
        EXPECT_EQ(CB3D.SCX, 2088.0);
        EXPECT_EQ(CB3D.SCY, c.scy);
    }
}

// With ALPHA 0 the eye lies in the x-z plane: the lines at fixed x are
// horizontal on the page, at a page y that tells their x value.
TEST(SurvixSurface, LineSpacingOfPlainAndHiddenDrawing) {
    struct Case {
        bool hidden;
        std::set<int> x_numbers;  // in the file's x order
    };
    // The plain picture takes every fourth x line, 1, 5 and 9, plus the last, 10. The hidden
    // picture counts from the front, the far end of the file's x order. Both are sets, so only
    // membership is compared.
    const Case cases[] = {{false, {1, 5, 9, 10}}, {true, {10, 7, 3, 1}}};  // hidden: 1, 4, 8, 10 from the front
    for (const Case& c : cases) {
        survix::reset_state();
        survix_test::fill_grid(10, 5, -4.5, 1.0, -2.0, 1.0, [](int, int) { return 0.0; });
        CB3D.ZMIN = 0.0;
        CB3D.ZMAX = 1.0;
        // x runs from -4.5 to 4.5, so the box size 1.65 is scaled by the same 4.5.
        survix::view_record(0.0, 60.0, 200.0, 1.65 * 4.5);
        survix::surface_area();
        project_corners();
        const int ioct = survix::octant(survix::lowest_corner());
        // With alpha 0 the lowest corner must give octant 4. The expected y values below assume
        // that orientation.
        ASSERT_EQ(ioct, 4);

        std::set<int> expected_y;
        for (int i : c.x_numbers) {
            double u, v;
            ASSERT_TRUE(survix::PROJ3(CB3D.X(i), 0.0, 0.0, u, v));
            // The hidden picture places v at SCY·v plus the integer middle of the plot area,
            // truncated. The plain picture goes through page_y, so each case uses its own mapping.
            const int yc = (CB3D.PYTOP + CB3D.PYBOT) / 2;
            expected_y.insert(c.hidden ? static_cast<int>(CB3D.SCY * v + yc) : survix::page_y(v));
        }
        Recording rec(false);
        if (c.hidden) {
            survix::hidden_surface(survix::Z1, ioct, 4, 2, survix::Text7("BLACK"), survix::Text7("RED"));
        } else {
            survix::plain_lines(survix::Z1, 4, 1, 'n', 'y');
        }
        std::set<int> horizontal_y;
        for (const auto& l : rec.lines()) {
            // Only non-degenerate horizontal segments are kept. With alpha 0 those are exactly the
            // lines at fixed x.
            if (l.y1 == l.y2 && l.x1 != l.x2) horizontal_y.insert(l.y1);
        }
        EXPECT_EQ(horizontal_y, expected_y) << (c.hidden ? "hidden" : "plain");
    }
}

TEST(SurvixSurface, PlainLinesAtLastIndexOnlyWhenSpacingMissesIt) {
    // LINX 3 with NX 8: 1, 4, 7 and then 8; LINX 3 with NX 7: 1, 4, 7 only.
    for (const auto& [nx, count] : {std::pair{8, 4}, std::pair{7, 3}}) {
        survix::reset_state();
        survix_test::fill_grid(nx, 4, -1.0, 0.25, -1.0, 0.5, [](int, int) { return 0.0; });
        survix::view_record(0.0, 60.0, 200.0, 1.65);
        survix::surface_area();
        Recording rec(false);
        survix::plain_lines(survix::Z1, 3, 1, 'n', 'y');
        EXPECT_EQ(static_cast<int>(rec.lines().size()), count * 3) << nx;  // NY - 1 segments per line
    }
}

// ---- the floating horizon ----

struct Horizons {
    // Two horizons indexed by page column. top holds the smallest page y reached so far and bot
    // the largest. lastc and lasty carry the end of the previous segment into the next HIDLIN
    // call; lastc -1 marks that no segment has been drawn yet.
    survix::Horizon top, bot;
    std::int32_t lastc = -1, lasty = 0;
    Horizons() {
        // An empty column starts with top at PAGE_COLUMNS and bot at -PAGE_COLUMNS, so any point
        // on the page lies both above top and below bot.
        for (int c = 1; c <= survix::PAGE_COLUMNS; ++c) {
            top(c) = survix::PAGE_COLUMNS;
            bot(c) = -survix::PAGE_COLUMNS;
        }
    }
    void draw(double ua, double va, double ub, double vb) {
        // Both horizons and the last point are passed by reference, so repeated draw calls chain
        // like the segments of one grid line.
        survix::HIDLIN(ua, va, ub, vb, lastc, lasty, top, bot, survix::Text7("BLACK"), survix::Text7("RED"));
    }
};

TEST(SurvixHidlin, FirstSlopedSegmentsInEmptyColumnsTakeTheFirstColour) {
    // Both falling and rising segments over empty columns are drawn in the first colour. lastc and
    // lasty end at the truncated end point, column 140 and int(yb).
    for (const auto& [ya, yb] : {std::pair{500.5, 300.2}, std::pair{300.2, 500.5}}) {
        Horizons h;
        Recording rec(false);
        h.draw(100.7, ya, 140.2, yb);
        const auto lines = rec.lines();
        ASSERT_FALSE(lines.empty());
        for (const auto& l : lines) EXPECT_EQ(l.colour, "BLACK");
        EXPECT_EQ(lines.back().x2, 140);
        EXPECT_EQ(lines.back().y2, static_cast<int>(yb));
        EXPECT_EQ(h.lastc, 140);
        EXPECT_EQ(h.lasty, static_cast<int>(yb));
    }
}

TEST(SurvixHidlin, SegmentWithinOnePointDrawsNothingAndChangesNothing) {
    Horizons h;
    // A copy taken before drawing, to show that a segment inside one whole point leaves both
    // horizons untouched.
    const Horizons before = h;
    Recording rec(false);
    // Both u values truncate to column 50, and v differs by less than one point, so nothing is
    // drawn and lastc stays -1.
    h.draw(50.2, 60.1, 50.9, 60.8);
    EXPECT_TRUE(rec.calls().empty());
    for (int c = 1; c <= survix::PAGE_COLUMNS; ++c) {
        ASSERT_EQ(h.top(c), before.top(c));
        ASSERT_EQ(h.bot(c), before.bot(c));
    }
    EXPECT_EQ(h.lastc, -1);
}

TEST(SurvixHidlin, VerticalSegmentInEmptyColumnIsDrawnTwiceLastColourStays) {
    struct Case {
        double y1, y2;
        const char* last;
    };
    // Both ends fall in column 70. The segment is drawn twice, once in each colour, and the colour
    // drawn last depends on direction: upward on the page (400 to 200) ends in RED, downward ends
    // in BLACK. Either way top becomes 200 and bot becomes 400.
    for (const Case& c : {Case{400.0, 200.0, "RED"}, Case{200.0, 400.0, "BLACK"}}) {
        Horizons h;
        Recording rec(false);
        h.draw(70.3, c.y1, 70.6, c.y2);  // same column: vertical
        const auto lines = rec.lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].colour, lines[1].colour);
        EXPECT_EQ(lines[1].colour, c.last);
        EXPECT_EQ(h.top(70), 200);
        EXPECT_EQ(h.bot(70), 400);
    }
}

TEST(SurvixHidlin, CrossingFromBelowToAboveEndsAndStartsAtTheHorizonsOfOneColumn) {
    Horizons h;
    // Columns 10 to 20 have their upper horizon at 100 and their lower at 200. The segment goes
    // from y 250, below bot, to y 50, above top, in one column step.
    for (int c = 10; c <= 20; ++c) {
        h.top(c) = 100;
        h.bot(c) = 200;
    }
    Recording rec(false);
    h.draw(10.0, 250.0, 11.0, 50.0);
    const auto lines = rec.lines();
    ASSERT_GE(lines.size(), 2u);
    // The bottom-side piece ends on the lower horizon of column 11 ...
    const auto& bottom = lines[lines.size() - 2];
    EXPECT_EQ(bottom.colour, "BLACK");
    EXPECT_EQ(bottom.x2, 11);
    EXPECT_EQ(bottom.y2, 200);
    // ... and the top-side piece starts on its upper horizon.
    const auto& top = lines.back();
    EXPECT_EQ(top.colour, "RED");
    EXPECT_EQ(top.x1, 11);
    EXPECT_EQ(top.y1, 100);
    EXPECT_EQ(top.x2, 11);
    EXPECT_EQ(top.y2, 50);
}

// On a surface each segment starts where the one before ended, on the
// horizon that one left: a piece that starts on the upper horizon and rises
// above it is visible from its first column.
TEST(SurvixHidlin, PieceStartingOnTheUpperHorizonAndRisingIsDrawn) {
    Horizons h;
    // Both horizons lie at 100. The segment rises from (10,100) to (50,80), so at column 30 it is
    // at 100 + (20/40)·(-20) = 90. top(30) takes that value, and the whole piece is drawn in RED.
    for (int c = 1; c <= 400; ++c) {
        h.top(c) = 100;
        h.bot(c) = 100;
    }
    Recording rec(false);
    h.draw(10.0, 100.0, 50.0, 80.0);
    const auto lines = rec.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].colour, "RED");
    EXPECT_EQ((std::array{lines[0].x1, lines[0].y1, lines[0].x2, lines[0].y2}), (std::array{10, 100, 50, 80}));
    EXPECT_EQ(h.top(30), 90);
}

// A plane seen from above hides nothing of itself: the hidden-line picture
// draws every grid line whole, as long as its projection.
TEST(SurvixHidlin, PlaneSeenFromAboveIsDrawnWhole) {
    survix::reset_state();
    // The grid is a flat plane at z 0, viewed from beta 60. No part of it can hide another part.
    survix_test::fill_grid(6, 5, -1.0, 0.4, -1.0, 0.5, [](int, int) { return 0.0; });
    CB3D.ZMIN = 0.0;
    CB3D.ZMAX = 1.0;
    survix::view_record(45.0, 60.0, 200.0, 1.65);
    survix::surface_area();
    project_corners();
    const int ioct = survix::octant(survix::lowest_corner());

    // The sums are of ints, so each middle is halved by integer division before widening to
    // double; for example (432 + 2520) / 2 = 1476.
    const double xc = (CB3D.PXLFT + CB3D.PXRGT) / 2, yc = (CB3D.PYTOP + CB3D.PYBOT) / 2;
    auto page = [&](int i, int j) {
        double u, v;
        EXPECT_TRUE(survix::PROJ3(CB3D.X(i), CB3D.T(j), 0.0, u, v));
        return std::pair{CB3D.SCX * u + xc, CB3D.SCY * v + yc};
    };
    auto length = [](std::pair<double, double> a, std::pair<double, double> b) {
        return std::hypot(b.first - a.first, b.second - a.second);
    };
    double grid = 0.0;
    // Adds the page length of every grid edge along x and along t. This is the total the
    // hidden-line picture must reproduce.
    for (int i = 1; i <= CB3D.NX; ++i) {
        for (int j = 1; j <= CB3D.NY; ++j) {
            if (i < CB3D.NX) grid += length(page(i, j), page(i + 1, j));
            if (j < CB3D.NY) grid += length(page(i, j), page(i, j + 1));
        }
    }

    Recording rec(false);
    survix::hidden_surface(survix::Z1, ioct, 1, 1, survix::Text7("BLACK"), survix::Text7("RED"));
    double drawn = 0.0;
    for (const auto& l : rec.lines()) drawn += std::hypot(l.x2 - l.x1, l.y2 - l.y1);
    // Page positions are whole points: a few points per segment.
    EXPECT_NEAR(drawn, grid, 0.01 * grid);
}

TEST(SurvixHidlin, HiddenPieceBetweenTheHorizonsIsNotDrawn) {
    Horizons h;
    // The horizons are 100 and 500. A segment at y 300 to 320 lies between them, so it stays
    // hidden and neither horizon moves.
    for (int c = 1; c <= 400; ++c) {
        h.top(c) = 100;
        h.bot(c) = 500;
    }
    Recording rec(false);
    h.draw(50.0, 300.0, 350.0, 320.0);
    EXPECT_TRUE(rec.lines().empty());
    EXPECT_EQ(h.top(200), 100);
    EXPECT_EQ(h.bot(200), 500);
}

TEST(SurvixHidlin, SegmentsBeyondThePageAreClippedToItsColumns) {
    struct Case {
        double ua, va, ub, vb;
        bool drawn;
    };
    // Each row gives one segment and whether any of it should appear. Every drawn piece must stay
    // within columns 1 to PAGE_COLUMNS.
    const Case cases[] = {
        {-500.0, 100.0, 4000.0, 900.0, true},     // beyond both ends
        {4000.0, 900.0, -500.0, 100.0, true},     // the same, given backward
        {-900.0, 100.0, -10.0, 300.0, false},     // wholly left of the page
        {3100.0, 100.0, 5000.0, 300.0, false},    // wholly right of it
        {1.0, -1.0e6, 2970.0, 1.0e6, true},       // steep: no overflow of the column step
    };
    for (const Case& c : cases) {
        Horizons h;
        Recording rec(false);
        h.draw(c.ua, c.va, c.ub, c.vb);
        const auto lines = rec.lines();
        EXPECT_EQ(!lines.empty(), c.drawn) << c.ua;
        for (const auto& l : lines) {
            EXPECT_GE(std::min(l.x1, l.x2), 1);
            EXPECT_LE(std::max(l.x1, l.x2), survix::PAGE_COLUMNS);
        }
        // In both drawn directions the last column ends at PAGE_COLUMNS. lasty is the line's y at
        // that column, within one point of truncation.
        if (c.drawn) {
            EXPECT_EQ(h.lastc, survix::PAGE_COLUMNS);
            const double slope = (c.vb - c.va) / (c.ub - c.ua);
            const double y_end = c.va + (survix::PAGE_COLUMNS - c.ua) * slope;
            EXPECT_NEAR(h.lasty, y_end, 1.0);
            EXPECT_NEAR(lines.back().y2, y_end, 1.0);
        } else {
            EXPECT_EQ(h.lastc, -1);
        }
    }
    // A last column outside the page is passed over.
    Horizons h;
    Recording rec(false);
    h.lastc = 5000;
    h.lasty = 7;
    h.draw(10.0, 10.0, 20.0, 20.0);
    EXPECT_EQ(h.lastc, 20);
}

// ---- projection where the eye is inside the box ----

TEST(SurvixSurface, PointsAtOrBehindTheEyeHaveNoPicture) {
    survix::reset_state();
    // A perspective of 1.0001 puts the eye close to the box. The origin still projects, but 2·VD
    // and VDIST·VD do not.
    survix::view_record(45.0, 60.0, 1.0001, 1.0);
    double u = 0.0, v = 0.0;
    EXPECT_TRUE(survix::PROJ3(0.0, 0.0, 0.0, u, v));
    EXPECT_FALSE(survix::PROJ3(2.0 * CB3D.VDX, 2.0 * CB3D.VDY, 2.0 * CB3D.VDZ, u, v));
    // A failed projection leaves u and v as NaN. DRWSEG then draws nothing for a segment ending
    // there.
    EXPECT_TRUE(std::isnan(u) && std::isnan(v));
    EXPECT_FALSE(survix::PROJ3(CB3D.VDIST * CB3D.VDX, CB3D.VDIST * CB3D.VDY, CB3D.VDIST * CB3D.VDZ, u, v));
    Recording rec(false);
    survix::DRWSEG(0.0, 0.0, u, v);
    EXPECT_TRUE(rec.calls().empty());
}

TEST(SurvixSurface, StrongPerspectiveAndExtremeExpansionDrawWithinLimits) {
    // DTDX 100 and 0.01 stretch or squeeze the t axis against a t step of 1e-7. Each value is run
    // with and without hidden lines.
    for (const double dtdx : {100.0, 0.01}) {
        for (const int hidden : {0, 1}) {
            testsupport::TempDrive drive;
            // The two console answers are fed as "y" lines to the prompts PLTSRF may raise during
            // the run.
            testsupport::ConsoleCapture console("y\ny\n");
            survix::reset_state();
            survix_test::fill_grid(20, 15, 0.0, 0.05, 0.0, 1e-7,
                                   [](int i, int j) { return std::sin(0.4 * i) * std::cos(0.3 * j) + 1.0; });
            CB3D.ZMIN = 0.0;
            CB3D.ZMAX = 2.0;
            // The expected file name below follows from the text placed in TXT1 after 54 blanks
            // and from FILNUM.
            CB3D.TXT1 = std::string(54, ' ') + "12.12.2026 t=22:07";
            CB3D.FILNUM = "09";
            survix::RunValues v;
            v.DTDX = dtdx;
            survix::scaling(v);
            v.PER = 1.0001;
            v.HIDDEN = hidden;
            v.COL2 = "RED    ";
            survix::view_record(v.ALPHA, v.BETA, v.PER, v.RBOX);
            Recording rec(true);
            survix::PLTSRF(survix::Z1, v.ALPHA, v.BETA, v.PER, v.HIDDEN, v.LINX, v.LINT, v.PLTDIR, v.COL1, v.COL2,
                           v.PAGEW, v.PAGEH);
            for (const auto& l : rec.lines()) {
                for (const int p : {l.x1, l.y1, l.x2, l.y2}) {
                    // Every page coordinate must stay within 1,003,000 in magnitude, even under
                    // this perspective and stretch.
                    ASSERT_LE(std::abs(p), 1'003'000) << "DTDX " << dtdx << " hidden " << hidden;
                }
            }
            EXPECT_TRUE(drive.exists("C:\\Kavro_win\\Kavro_plot\\Survix-2026.12.12-22.07-09.PNG"));
            EXPECT_EQ(v.PAGEW, 2970);
            EXPECT_EQ(v.PAGEH, 2100);
        }
    }
}

// ---- ticks and the axis box ----

TEST(SurvixAxes, TickChoiceOfLinearAndDecadeAxes) {
    struct Case {
        double a, b;
        int logsw;
        int iexp;
        double step;
        int n;
        const char* first;
        const char* last;
    };
    // Worked case: 0 to 0.002 gives exponent -3, so the labels run 0.0 to 2.0 in steps of 0.2,
    // which is 11 ticks. A falling range is swapped so that a ≤ b afterwards. The log row spans 25
    // decades, so it takes every second exponent from -4 to 20, which is 13 ticks. 0.21 to 0.36
    // holds no tick.
    const Case cases[] = {
        {0.0, 0.002, 0, -3, 0.2, 11, "   0.0", "   2.0"},
        {0.002, 0.0, 0, -3, 0.2, 11, "   0.0", "   2.0"},  // falling order
        {0.2, 0.7, 0, 0, 0.2, 3, "   0.2", "   0.6"},
        {0.0, 6e-6, 0, -6, 1.0, 7, "+0", "+6"},
        {0.0, 2.999, 0, 0, 0.2, 16, "   0.0", "   3.0"},  // within the upper tolerance
        {0.0, 3.0, 0, 0, 0.5, 7, "   0.0", "   3.0"},
        {0.0, 5.0, 0, 0, 1.0, 6, "+0", "+5"},
        {0.0, 0.999, 0, 0, 0.2, 6, "   0.0", "   1.0"},  // 4.995 steps still reach 1.0
        {-5.0, 20.0, 1, 0, 2.0, 13, "-4", "+20"},         // 25 decades: even exponents
        {0.21, 0.36, 0, 0, 0.2, 0, "", ""},               // no tick in the range
    };
    for (const Case& c : cases) {
        double a = c.a, b = c.b;
        survix::Ticks tickv{};
        survix::TickLabels tlab;
        std::int32_t n = -1, iexp = 99;
        double step = 0.0;
        survix::AXSCL3(a, b, tickv, tlab, n, iexp, step, c.logsw);
        EXPECT_EQ(iexp, c.iexp) << c.a << ".." << c.b;
        EXPECT_DOUBLE_EQ(step, c.step) << c.a << ".." << c.b;
        ASSERT_EQ(n, c.n) << c.a << ".." << c.b;
        EXPECT_LE(a, b);
        if (n > 0) {
            EXPECT_EQ(tlab(1).trimmed(), c.first) << c.a << ".." << c.b;
            EXPECT_EQ(tlab(n).trimmed(), c.last) << c.a << ".." << c.b;
            // The last tick value must equal the last label times 10^iexp.
            EXPECT_NEAR(tickv(n), std::stod(c.last) *
                                      std::pow(10.0, c.iexp), 1e-9 * std::max(1.0, std::fabs(c.b)));
        }
    }
}

TEST(SurvixAxes, EqualOrNonFiniteEndsGiveNoNaN) {
    struct Case {
        double a, b;
        int logsw;
        bool ticks;
    };
    // Equal ends still give at least one tick. An infinite or NaN end gives none. In every case
    // all tick values and the step stay finite.
    const Case cases[] = {{5.0, 5.0, 0, true}, {0.0, 0.0, 0, true}, {-3.0, -3.0, 1, true},
                          {0.0, INFINITY, 0, false}, {NAN, 1.0, 0, false}};
    for (const Case& c : cases) {
        double a = c.a, b = c.b;
        survix::Ticks tickv{};
        survix::TickLabels tlab;
        std::int32_t n = -1, iexp = 0;
        double step = 0.0;
        survix::AXSCL3(a, b, tickv, tlab, n, iexp, step, c.logsw);
        EXPECT_EQ(n > 0, c.ticks) << c.a;
        for (int j = 1; j <= n; ++j) EXPECT_TRUE(std::isfinite(tickv(j)));
        EXPECT_TRUE(std::isfinite(step));
    }
}

// The default view over x 0..0.002 cm, t 0..6e-6 s with the given x range.
void box_over(double xmin, double xmax) {
    survix::reset_state();
    // fill_grid takes the data range for x and t. X and T are then overwritten to -1..1, so the
    // box projects like the centred square of the first test, and the picture is in octant 7.
    survix_test::fill_grid(10, 10, xmin, (xmax - xmin) / 9, 0.0, 6e-6 / 9, [](int, int) { return 0.0; });
    CB3D.ZMIN = 0.0;
    CB3D.ZMAX = 1.0;
    for (int i = 1; i <= 10; ++i) CB3D.X(i) = -1.0 + 2.0 * (i - 1) / 9;
    for (int j = 1; j <= 10; ++j) CB3D.T(j) = -1.0 + 2.0 * (j - 1) / 9;
    survix::view_record(45.0, 60.0, 200.0, 1.65);
    survix::surface_area();
    project_corners();
}

TEST(SurvixAxes, AxisBoxLabelsBothEdgesWithTitles) {
    box_over(0.0, 0.002);
    OpenPage page;
    Recording rec(true);
    // 7 is the octant, and 18 matches the text height h used below.
    survix::AXBOX3(7, 18);
    std::vector<std::string> texts;
    for (const auto& t : rec.texts()) texts.push_back(t.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "x in cm /1E-3"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "t in s /1E-6"), texts.end());
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "   0.0"), 1);   // x: 0.0 .. 2.0
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "   2.0"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "+6"), 1);       // t: +0 .. +6
    // There are 11 x labels, 7 t labels and 2 axis titles, and one tick line per label.
    EXPECT_EQ(texts.size(), 11u + 7u + 2u);
    EXPECT_EQ(rec.lines().size(), 11u + 7u);  // one tick mark per label
}

// A tick label stands beside its own tick: moved from the tick's page point
// by the label offset along the other edge, and to the left by the text's
// width less two or three text heights.
TEST(SurvixAxes, TickLabelsStandBesideTheirTicks) {
    box_over(0.0, 0.002);
    OpenPage page;
    Recording rec(true);
    survix::AXBOX3(7, 18);
    const auto ticks = rec.lines();
    const auto texts = rec.texts();
    ASSERT_EQ(ticks.size(), 11u + 7u);
    // The texts come in this order: the 11 x labels, the x title, the 7 t labels, then the t
    // title. So t tick 17 pairs with text 18, while x tick 10 pairs with text 10.
    ASSERT_EQ(texts.size(), 11u + 1u + 7u + 1u);
    // Octant 7: axis A is x from corner 4 to corner 2, its ticks point along
    // axis B, t from corner 4 to corner 3, whose ticks point back along A.
    const double pi = std::acos(-1.0);
    // phi and psi are the page angles of the x edge (corner 4 to 2) and the t edge (corner 4 to
    // 3). l2 is the length of the t edge in projected units.
    const double phi = std::atan((CB3D.CV2 - CB3D.CV4) / (CB3D.CU2 - CB3D.CU4));
    const double psi = std::atan((CB3D.CV3 - CB3D.CV4) / (CB3D.CU3 - CB3D.CU4));
    const double l2 = std::hypot(CB3D.CU3 - CB3D.CU4, CB3D.CV3 - CB3D.CV4);
    const int h = 18;
    struct Case {
        const char* label;
        std::size_t tick, text;
        double offset_u, offset_v;
        int width_shift;
    };
    // The width shifts use integer division: -(18·15)/4 + 54 = -67 + 54 = -13, and -(18·26)/4 + 36
    // = -117 + 36 = -81.
    const Case cases[] = {
        {"   2.0", 10, 10, 0.01 * l2 * std::cos(psi), 0.04 * l2 * std::sin(psi), -(h * (3 + 12)) / 4 + 3 * h},
        {"+6", 17, 18, 0.1 * l2 * std::cos(phi - pi), 0.04 * l2 * std::sin(phi - pi), -(h * (2 + 24)) / 4 + 2 * h},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(texts[c.text].text, c.label);
        const auto& tick = ticks[c.tick];
        EXPECT_NEAR(texts[c.text].a, tick.x1 + c.offset_u * CB3D.SCX + c.width_shift, 1.0);
        EXPECT_NEAR(texts[c.text].b, tick.y1 + c.offset_v * CB3D.SCY, 1.0);
    }
}

TEST(SurvixAxes, AxisWithoutTicksPutsItsTitleAtTheMiddleOfItsEdge) {
    // This x range holds no tick, as in the tick table. Its title keeps exponent 0 and is placed
    // near the middle of the corner 4 to 2 edge, within 300 points.
    box_over(0.21, 0.36);
    CB3D.XMIN = 0.21;
    CB3D.XMAX = 0.36;
    OpenPage page;
    Recording rec(true);
    survix::AXBOX3(7, 18);
    const auto texts = rec.texts();
    const auto title = std::find_if(texts.begin(), texts.end(), [](const auto& t) { return t.text == "x in cm /1E+0"; });
    ASSERT_NE(title, texts.end());
    // Octant 7: the x axis runs from corner 4 to corner 2.
    const double mid_x = survix::page_x(0.5 * (CB3D.CU4 + CB3D.CU2));
    const double mid_y = survix::page_y(0.5 * (CB3D.CV4 + CB3D.CV2));
    EXPECT_NEAR(title->a, mid_x, 300.0);
    EXPECT_NEAR(title->b, mid_y, 300.0);
}

// ---- annotation ----

TEST(SurvixSurface, AnnotationLinesShowRangesAndView) {
    struct Case {
        bool logz;
        double zmin, zmax;
        const char* ranges;
        const char* view;
    };
    // The ranges line prints each bound in a fixed ten-character E format, so a negative ZMIN
    // loses one digit. With LOGZ the z bounds print as 10^ZMIN to 10^ZMAX, here 1E-2 to 1E+3, and
    // the view line gains the logarithm note.
    const Case cases[] = {
        {false, -1.0, 5.0, "x=0.0000E+00:2.0000E-03cm t=0.0000E+00:6.0000E-06s z=-1.000E+00:5.0000E+00cm**-3",
         "Alpha=4.5000E+01deg Beta=6.0000E+01deg Per=2.0000E+02"},
        {true, -2.0, 3.0, "x=0.0000E+00:2.0000E-03cm t=0.0000E+00:6.0000E-06s z=1.0000E-02:1.0000E+03cm**-3",
         "Alpha=4.5000E+01deg Beta=6.0000E+01deg Per=2.0000E+02      plotting of z with logarithm"},
    };
    for (const Case& c : cases) {
        survix::reset_state();
        CB3D.XMIN = 0.0, CB3D.XMAX = 0.002, CB3D.TMIN = 0.0, CB3D.TMAX = 6e-6;
        CB3D.ZMIN = c.zmin, CB3D.ZMAX = c.zmax;
        CB3D.LOGZ = c.logz;
        CB3D.ZUNIT = "cm**-3";
        EXPECT_EQ(survix::surface_ranges_line(), c.ranges);
        EXPECT_EQ(survix::surface_view_line(45.0, 60.0, 200.0), c.view);
    }
}

}  // namespace

}  // namespace survix_surface_test
