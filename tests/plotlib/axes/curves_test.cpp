// Curves: the curve modes, symbols, point checks, the attribute cycle and
// the legend record, bar width and spline settings.
#include "plotlib/axes/curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plotlib/axes/axis_system.h"
#include "plotlib/axes/smith_chart.h"
#include "plotlib/draw/fills.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/axes/curve_fixture.h"

namespace curves_test {

namespace {

using coretest::StdoutCapture;
using curvetest::CurveTest;
using drawtest::PathPoint;

// Quiet NaN and infinity feed the point tests below: a NaN coordinate lifts the pen, and an
// infinite one is limited like any far point, then clipped at the window.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Axis system -1..9 on both axes, 100 plot units per unit, (0, 0) at
// (600, 1400): P(x, y) = (600 + 100 x, 1400 - 100 y). The axis window lies
// one unit inside the axis lines: x 501..1499, y 501..1499.
class Curves : public CurveTest {
protected:
    // open_axes puts -1 at the corner (500, 1500), and 1001 plot units over a range of 10 give 100
    // per unit. The trailing take_points drops whatever setup recorded, so each test starts from
    // an empty path.
    void SetUp() override {
        CurveTest::SetUp();
        open_axes(-1, 9, -1, 9);
        take_points();
    }
    // The count comes from x alone, so y must hold at least as many values as x.
    void draw(const std::vector<double>& x, const std::vector<double>& y) {
        plotlib::curve(x.data(), y.data(), static_cast<int>(x.size()));
    }
};

// Worked numbers for the mode cases. Centred steps with first spacing 2 begin a half step early at
// x 0 (600) and end a half step late at x 6 (1200). Fraction bars are 0.5 * 2 = 1 unit = 100 plot
// units wide around x 2 (800), giving 750..850. Plot-unit bars are 20 wide around 800, giving
// 790..810. Stems start at y 0 (1400).
TEST_F(Curves, ModesDrawTheirPaths) {
    struct Case {
        const char* name;
        int mode;
        double barWidth;
        std::vector<double> x, y;
        const char* path;
    } cases[] = {
        {"lines", 0, 0.75, {0, 1, 2}, {0, 1, 0}, "M600,1400 D700,1300 D800,1400"},
        {"two points, one segment", 0, 0.75, {1, 2}, {1, 2}, "M700,1300 D800,1200"},
        {"stairs", 6, 0.75, {0, 1, 2}, {0, 1, 0},
         "M600,1400 D700,1400 D700,1300 D800,1300 D800,1400"},
        {"centred steps", 1, 0.75, {1, 3, 5}, {1, 2, 1},
         "M600,1300 D700,1300 D800,1300 D800,1200 D900,1200 D1000,1200 D1000,1300 D1100,1300 "
         "D1200,1300"},
        {"stems", 5, 0.75, {1, 2}, {3, 4}, "M700,1400 D700,1100 M800,1400 D800,1000"},
        // Half the first spacing (2) wide, from the axis begin (clipped at
        // the window's bottom row).
        {"bars, fraction", 2, 0.5, {2, 4}, {3, 5},
         "M750,1499 D750,1100 D850,1100 D850,1499 M950,1499 D950,900 D1050,900 D1050,1499"},
        // 20 plot units whatever the spacing, from the axis line.
        {"bars, plot units", 2, -20, {2, 2.001}, {3, 5},
         "M790,1499 D790,1100 D810,1100 D810,1499 M790,1499 D790,900 D810,900 D810,1499"},
        {"subdivided lines outside a Smith chart", 8, 0.75, {0, 1}, {0, 1}, "M600,1400 D700,1300"},
    };
    // The fixture is not reset between cases, so each case sets both curveMode and barWidth
    // itself. take_points empties the recorder before the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st().axis.curveMode = c.mode;
        st().axis.barWidth = c.barWidth;
        draw(c.x, c.y);
        EXPECT_EQ(path_text(take_points()), c.path);
    }
}

TEST_F(Curves, BarWidthSetsTheBarsOfTheCurve) {
    struct Case {
        double width;
        std::vector<double> x;
        double left, right;  // plot x of the first bar's sides
    } cases[] = {
        {-20, {1, 7}, 690, 710},   // 20 plot units wide
        {-20, {1, 1.5}, 690, 710},
        {0.5, {1, 3}, 650, 750},   // half of the spacing 2
        {0.5, {1, 1.5}, 687.5, 712.5},
    };
    st().axis.curveMode = 2;
    for (const Case& c : cases) {
        // Width and second x are folded into one label, e.g. -20 * 100 + 7 = -1993.
        SCOPED_TRACE(c.width * 100 + c.x[1]);
        plotlib::barwth(c.width);
        EXPECT_EQ(st().axis.barWidth, c.width);
        draw(c.x, {2, 2});
        const std::vector<PathPoint> pts = take_points();
        // A bar outline is move, top left, top right, bottom right, so pts[2] is the top right
        // corner.
        ASSERT_GE(pts.size(), 4u);
        EXPECT_NEAR(pts[0].x, c.left, 1e-6);
        EXPECT_NEAR(pts[2].x, c.right, 1e-6);
        EXPECT_NEAR(pts[2].y, 1200, 1e-6);
    }
}

// qqselpat(3) picks a non-default pattern so the test can check that the filled mode 7 puts back
// the fill pattern and hatch spacing it found. Mode 2 gives the outline-only count to compare
// against.
TEST_F(Curves, FilledBarsFillInTheSolidPatternAndKeepTheCurrentOne) {
    plotlib::qqselpat(st(), 3);
    const int pattern = st().fillPattern;
    const double spacing = st().hatchSpacing;
    st().axis.curveMode = 2;
    draw({1, 3}, {2, 4});
    const size_t outline = take_points().size();
    st().axis.curveMode = 7;
    draw({1, 3}, {2, 4});
    // The fill adds its own points to the two outlines.
    EXPECT_GT(take_points().size(), outline);
    EXPECT_EQ(st().fillPattern, pattern);
    EXPECT_EQ(st().hatchSpacing, spacing);
}

// crossingX/Y is the centre and xFactor gives 100 plot units per radius unit. Radius 2 at angle 0
// lands on (1200, 1000), and at pi/2 on (1000, 800). For the bars, 200 * cos 45° ≈ 141 gives
// corners such as (1141, 859).
TEST_F(Curves, PolarBarsAndStemsStartAtTheCentre) {
    plotlib::LibraryState::AxisSystem& a = st().axis;
    a.axisKind = 1;
    a.crossingX = 1000;
    a.crossingY = 1000;
    a.xFactor = 100;
    a.polarQuadrant = 0;
    a.polarClockwise = 0;
    st().clipShape = 1;  // no clipping: the circle is not what is tested
    struct Case {
        int mode;
        double barWidth;
        const char* path;
    } cases[] = {
        // Radius 2 at angle 0 and pi/2; stems from the centre.
        {5, 0.75, "M1000,1000 D1200,1000 M1000,1000 D1000,800"},
        // A bar of 2 * h radians, h = |(-90 degrees)| / 2: corners at -45 and +45.
        {2, -90, "M1000,1000 D1141,859 D1141,1141 D1000,1000 M1000,1000 D859,859 D1141,859 "
                 "D1000,1000"},
    };
    // acos(0) is pi/2, the angle of the second point.
    const double half = std::acos(0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        a.curveMode = c.mode;
        a.barWidth = c.barWidth;
        draw({2, 2}, {0, half});
        EXPECT_EQ(path_text(take_points()), c.path);
    }
    // Modes 1, 3, 4, 6 and 8 are refused under polar scaling. Each of the five calls must draw
    // nothing and print warning 160 exactly once.
    StdoutCapture out;
    for (int mode : {1, 3, 4, 6, 8}) {
        a.curveMode = mode;
        draw({1, 2}, {0, 1});
    }
    EXPECT_TRUE(take_points().empty());
    const std::string text = out.text();
    size_t count = 0;
    // p is advanced past each hit so the same occurrence is not counted twice.
    for (size_t p = 0; (p = text.find(" <<<< Warning 160: Bad interpolation method for polar "
                                      "scaling in curve!", p)) != std::string::npos; ++p)
        ++count;
    EXPECT_EQ(count, 5u);
}

// symbolStep -1 draws symbols only. Every recorded point must lie within symbolSize of the third
// point, radius 2 at angle 0, which is plot x 1200.
TEST_F(Curves, FarPolarSymbolsStayInsideTheRangeOfPlotUnits) {
    // Polar positions are not limited by the transformation; symbols far off
    // are placed at the limit, off the page, and nothing else is drawn.
    plotlib::LibraryState::AxisSystem& a = st().axis;
    a.axisKind = 1;
    a.crossingX = 1000;
    a.crossingY = 1000;
    a.xFactor = 100;
    a.symbolStep = -1;
    st().symbolNumber = 3;
    st().clipShape = 1;
    const double x[3] = {1e300, -1e300, 2}, y[3] = {0, 1, 0};
    plotlib::curve(x, y, 3);
    const std::vector<PathPoint> pts = take_points();
    ASSERT_FALSE(pts.empty());
    for (const PathPoint& p : pts) EXPECT_NEAR(p.x, 1200, st().symbolSize);
}

// Fewer than two points is refused unless symbolStep is negative, where one symbol is enough. A
// positive step still asks for a line, so n = 1 with step 1 warns.
TEST_F(Curves, TooFewPointsGiveWarning2AndDrawNothing) {
    struct Case {
        int n;
        int symbolStep;
        bool warned;
    } cases[] = {{0, 0, true}, {-3, 0, true}, {1, 0, true}, {1, 1, true}, {1, -1, false}, {2, 0, false}};
    const double x[2] = {1, 2}, y[2] = {1, 2};
    for (const Case& c : cases) {
        // n and step folded into one label, e.g. 1 * 10 - 1 = 9.
        SCOPED_TRACE(c.n * 10 + c.symbolStep);
        st().axis.symbolStep = c.symbolStep;
        StdoutCapture out;
        plotlib::curve(x, y, c.n);
        const bool warned = out.text().find(" <<<< Warning 2: Incorrect parameter in curve!") !=
                            std::string::npos;
        EXPECT_EQ(warned, c.warned);
        if (c.warned) {
            EXPECT_TRUE(take_points().empty());
        }
        // Clears points left by cases that did draw, so the next case's emptiness check is
        // meaningful.
        take_points();
    }
    // Level 1 is a plot with no axis system (SetUp asserts it after grvini). curve needs level 2
    // and gives warning 3 without drawing.
    st().level = 1;
    StdoutCapture out;
    plotlib::curve(x, y, 2);
    EXPECT_NE(out.text().find(" <<<< Warning 3: Incorrect level in curve!"), std::string::npos);
    EXPECT_TRUE(take_points().empty());
}

// x 15 lies beyond the axis end 9. This prints a note with the point's coordinates, but
// warningCount stays 0.
TEST_F(Curves, PointOutsideTheScalingGivesOneNoteAndIsClipped) {
    std::string text;
    {
        StdoutCapture out;
        draw({1, 15}, {1, 5});
        text = out.text();
    }
    const size_t at = text.find(" <<<< (  1.5000e+01 /  5.0000e+00) out of axis scaling in curve!");
    ASSERT_NE(at, std::string::npos) << text;
    // Searching again from 40 characters past the first note makes sure the note appears only
    // once.
    EXPECT_EQ(text.find("out of axis scaling", at + 40), std::string::npos);
    EXPECT_EQ(st().warningCount, 0);
    // From P(1, 1) = (700, 1300) towards (2100, 900), cut at the window's x 1499.
    const std::vector<PathPoint> pts = take_points();
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_NEAR(pts[1].x, 1499, 1e-6);
    // The cut is at fraction (1499 - 700) / 1400 = 799 / 1400 of the way. The 400-unit rise of y
    // then puts the end near y 1071.7.
    EXPECT_NEAR(pts[1].y, 1300 - 400.0 * 799 / 1400, 1e-6);
    // The clipping rectangle is the page's again.
    EXPECT_EQ(st().clipXMin, 0);
    EXPECT_EQ(st().clipXMax, st().pageWidthDev);
}

// Case 1 has three points outside -1..9: x -2, y -3 and x 10. The Smith case notes only x -2; y
// 100 and y -5 pass. errmod("ALL", "ON") before each case undoes the previous case's switch.
TEST_F(Curves, NotesFollowTheCheckAndWarningSwitches) {
    struct Case {
        const char* item;
        const char* value;
        int axisKind;
        std::vector<double> x, y;
        int notes;
    } cases[] = {
        {"CHECK", "ON", 0, {-2, 1, 10, 1}, {1, -3, 1, 1}, 3},
        {"CHECK", "OFF", 0, {-2, 1}, {1, 1}, 0},
        {"WARN", "OFF", 0, {-2, 1}, {1, 1}, 0},
        {"CHECK", "ON", 1, {-2, 20}, {1, 1}, 0},          // polar: no check
        {"CHECK", "ON", 4, {-2, 20, 0}, {100, 1, -5}, 1},  // Smith chart: negative x only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + c.value + std::to_string(c.axisKind));
        plotlib::errmod("ALL", "ON");
        plotlib::errmod(c.item, c.value);
        st().axis.axisKind = c.axisKind;
        StdoutCapture out;
        draw(c.x, c.y);
        const std::string text = out.text();
        int notes = 0;
        for (size_t p = 0; (p = text.find("out of axis scaling", p)) != std::string::npos; ++p)
            ++notes;
        EXPECT_EQ(notes, c.notes);
        take_points();
    }
}

// nanCheck 1 adds each NaN point to nanCount, and 0 leaves the count alone; both lift the pen. A
// NaN second y leaves point 3 as a lone move. A leading NaN starts the path at point 2.
TEST_F(Curves, PointsThatAreNotNumbersLiftThePen) {
    struct Case {
        int nanCheck;
        std::vector<double> x, y;
        const char* path;
        int counted;
    } cases[] = {
        {1, {1, kNaN, 3, 4}, {1, 2, 3, 4}, "M700,1300 M900,1100 D1000,1000", 1},
        {0, {1, kNaN, 3, 4}, {1, 2, 3, 4}, "M700,1300 M900,1100 D1000,1000", 0},
        {0, {1, 2, 3}, {1, kNaN, 3}, "M700,1300 M900,1100", 0},
        {1, {kNaN, 2, 3}, {1, 2, 3}, "M800,1200 D900,1100", 1},
        // Infinite values are limited like any far point: drawn and clipped.
        {0, {1, kInf}, {1, 1}, "M700,1300 D1499,1300", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        st().nanCheck = c.nanCheck;
        const int before = st().nanCount;
        // Silences any message the NaN or infinite points print.
        StdoutCapture quiet;
        draw(c.x, c.y);
        EXPECT_EQ(path_text(take_points()), c.path);
        EXPECT_EQ(st().nanCount - before, c.counted);
    }
}

// Each log axis holding a value of zero or less adds one warning 27 and the curve is not drawn. In
// case 1, y -1 and -2 pass because the y axis is linear. nonPositiveLog 1 accepts such values.
TEST_F(Curves, LogarithmicAxesRefuseValuesOfZeroOrLess) {
    struct Case {
        int logX, logY, nonPositive;
        std::vector<double> x, y;
        int warnings;
    } cases[] = {
        {1, 0, 0, {1, 0}, {-1, -2}, 1},
        {0, 1, 0, {-1, 2}, {1, -2}, 1},
        {1, 1, 0, {-1, 2}, {1, -2}, 2},
        {1, 1, 1, {-1, 2}, {1, -2}, 0},  // replaced by the transformations
        {1, 1, 0, {10, 100}, {1, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logX * 100 + c.logY * 10 + c.nonPositive);
        st().axis.logScale[0] = c.logX;
        st().axis.logScale[1] = c.logY;
        st().axis.nonPositiveLog = c.nonPositive;
        StdoutCapture out;
        const int before = st().warningCount;
        draw(c.x, c.y);
        EXPECT_EQ(st().warningCount - before, c.warnings);
        // The curve is drawn exactly when no warning was given.
        const bool drawn = !take_points().empty();
        EXPECT_EQ(drawn, c.warnings == 0);
        if (c.warnings > 0) {
            EXPECT_NE(out.text().find(" <<<< Warning 27: Non positive values for log scaling in curve!"),
                      std::string::npos);
        }
    }
}

// curveCount and cycleIndex start at 1 and advance once per curve, so two curves leave 3. The
// legend table is indexed from 1. A plain line records symbol -1 and shading -1.
TEST_F(Curves, SuccessiveCurvesAreRecordedForTheLegendWithTheSameAttributes) {
    plotlib::color("RED");
    const int red = st().currentColour;
    draw({1, 2}, {1, 2});
    draw({1, 2}, {2, 3});
    EXPECT_EQ(st().legendCount, 2);
    EXPECT_EQ(st().axis.curveCount, 3);
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        const plotlib::LibraryState::LegendEntry& e = st().legendTable[n];
        EXPECT_EQ(e.currentColour, red);
        EXPECT_EQ(e.lineStyle, 0);
        EXPECT_EQ(e.symbolNumber, -1);
        EXPECT_EQ(e.shadingPattern, -1);
    }
    EXPECT_EQ(st().currentColour, red);
    EXPECT_EQ(st().cycleIndex, 3);
    // endgrf starts the numbering again.
    plotlib::endgrf();
    EXPECT_EQ(st().axis.curveCount, 1);
    EXPECT_EQ(st().cycleIndex, 1);
}

// cycleMode 3 takes colour and line style from the cycle. Position 3 gives curveColours[3] and
// styleCycle[3] = 2 (see the defaults test). The cycle applies to this curve only: current colour,
// style and dash count come back afterwards.
TEST_F(Curves, TheCycleSetsColourAndLineStyleForOneCurveOnly) {
    plotlib::LibraryState& s = st();
    plotlib::color("WHITE");
    const int before = s.currentColour;
    const int dashes = s.dashCount;
    s.axis.cycleMode = 3;
    s.cycleIndex = 3;  // third keyword colour (GREE) and line style 2
    take_colours();
    draw({1, 2}, {1, 2});
    EXPECT_EQ(s.legendTable[1].currentColour, s.curveColours[3]);
    EXPECT_EQ(s.legendTable[1].lineStyle, 2);
    EXPECT_EQ(s.currentColour, before);
    EXPECT_EQ(s.lineStyle, 0);
    EXPECT_EQ(s.dashCount, dashes);
    EXPECT_EQ(s.cycleIndex, 4);
    // Two curves per step of the cycle: the second keeps the position.
    s.axis.curvesPerCycle = 2;
    draw({1, 2}, {1, 2});
    EXPECT_EQ(s.cycleIndex, 4);
    EXPECT_EQ(s.cycleCounter, 2);
    draw({1, 2}, {1, 2});
    EXPECT_EQ(s.cycleIndex, 5);
    EXPECT_EQ(s.cycleCounter, 1);
    EXPECT_EQ(std::string(s.routineName), "curve");
}

// qqcrvnxt on a zeroed state wraps cycleIndex from 30 to 1. With a nonzero symbolStep it moves the
// symbol on (3 to 4, 22 to 1); with step 0 it leaves the symbol alone. Every call also bumps
// curveCount and sets cycleCounter and legendPending to 1.
TEST(CurveCycle, AdvanceWrapsAndCountsSymbols) {
    plotlib::LibraryState s{};
    struct Case {
        int index, symbolStep, symbol;
        int nextIndex, nextSymbol;
    } cases[] = {{1, 0, 0, 2, 0}, {29, 0, 5, 30, 5}, {30, 0, 0, 1, 0}, {30, 2, 22, 1, 1}, {4, -1, 3, 5, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        s.cycleIndex = c.index;
        s.axis.symbolStep = c.symbolStep;
        s.symbolNumber = c.symbol;
        s.axis.curveCount = 7;
        s.cycleCounter = 0;
        s.legendPending = 0;
        plotlib::qqcrvnxt(s);
        EXPECT_EQ(s.cycleIndex, c.nextIndex);
        EXPECT_EQ(s.symbolNumber, c.nextSymbol);
        EXPECT_EQ(s.axis.curveCount, 8);
        EXPECT_EQ(s.cycleCounter, 1);
        EXPECT_EQ(s.legendPending, 1);
    }
}

// The limits are 2.5 on x and 5 on y, and a gap needs the check on for that axis. The step is
// taken as an absolute value: 3.6 - 1 = 2.6 and -2 - 1 = -3 both gap, while 3 - 1 = 2 does not.
// With checks off, even a step of 100 passes.
TEST(CurveGaps, StepsLargerThanTheLimitLiftThePen) {
    plotlib::LibraryState s{};
    struct Case {
        int checkX, checkY;
        double x1, x0, y1, y0;
        int gap;
    } cases[] = {
        {0, 0, 100, 0, 100, 0, 0},  {1, 0, 3, 1, 0, 0, 0}, {1, 0, 3.6, 1, 0, 0, 1},
        {1, 0, -2, 1, 0, 0, 1},     {0, 1, 0, 0, 9, 1, 1}, {0, 1, 9, 1, 1, 0, 0},
        {1, 1, 0, 0, 0, 0, 0},
    };
    s.axis.gapLimit[0] = 2.5;
    s.axis.gapLimit[1] = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x1 * 100 + c.y1);
        s.axis.gapCheck[0] = c.checkX;
        s.axis.gapCheck[1] = c.checkY;
        EXPECT_EQ(plotlib::qqgapchk(s, c.x1, c.x0, c.y1, c.y0), c.gap);
    }
}

// The step from x 1 to x 3 is 2, above the limit 1.5, so the pen lifts there. Centred steps use
// half steps of 0.5. The first piece starts at 550 and stops at 700 with no closing half step. The
// second piece starts at 900 and ends half a step past x 4, at 1050.
TEST_F(Curves, GapsLiftThePenInTheLineModes) {
    st().axis.gapCheck[0] = 1;
    st().axis.gapLimit[0] = 1.5;
    struct Case {
        int mode;
        const char* path;
    } cases[] = {
        {0, "M600,1400 D700,1300 M900,1200 D1000,1300"},
        {6, "M600,1400 D700,1400 D700,1300 M900,1200 D1000,1200 D1000,1300"},
        // Centred steps: no closing half step after a gap at the end.
        {1, "M550,1400 D600,1400 D650,1400 D650,1300 D700,1300 M900,1200 D950,1200 D950,1300 "
            "D1000,1300 D1050,1300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        st().axis.curveMode = c.mode;
        draw({0, 1, 3, 4}, {0, 1, 2, 1});
        EXPECT_EQ(path_text(take_points()), c.path);
    }
}

// Thickness 3 draws the horizontal line at y 1 (1300) three times, one plot unit apart
// (1299..1301). lineOffset must be back to 0 afterwards.
TEST_F(Curves, StrokesAreDrawnSideBySide) {
    st().axis.curveThickness = 3;
    draw({1, 5}, {1, 1});
    std::vector<long> rows;
    for (const PathPoint& p : take_points()) rows.push_back(std::lround(p.y));
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    EXPECT_EQ(rows, (std::vector<long>{1299, 1300, 1301}));
    EXPECT_EQ(st().lineOffset, 0.0);
}

// Step 2 puts symbols on points 0, 2 and 4 and keeps the line. Negative steps (-3, -1) draw
// symbols every |step| points and no line.
TEST_F(Curves, SymbolsAtEveryStepAndNoLineForANegativeStep) {
    struct Case {
        int step;
        std::vector<int> centres;  // point indices that get a symbol
        bool line;
    } cases[] = {{2, {0, 2, 4}, true}, {-3, {0, 3}, false}, {-1, {0, 1, 2, 3, 4}, false}};
    const std::vector<double> x = {1, 2, 3, 4, 5}, y = {1, 1, 1, 1, 1};
    const double size = st().symbolSize;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        st().axis.symbolStep = c.step;
        st().symbolNumber = 0;
        draw(x, y);
        const std::vector<PathPoint> pts = take_points();
        std::vector<int> hit(5, 0);
        bool longLine = false;
        for (size_t i = 0; i < pts.size(); ++i) {
            for (int k = 0; k < 5; ++k)
                if (std::fabs(pts[i].x - (700 + 100 * k)) <= size && std::fabs(pts[i].y - 1300) <= size)
                    hit[k] = 1;
            // A draw moving 90 or more plot units in x is taken as part of the connecting line
            // between points 100 apart.
            if (i > 0 && pts[i].op == plotlib::kPathDrawTo && std::fabs(pts[i].x - pts[i - 1].x) >= 90)
                longLine = true;
        }
        for (int k : c.centres) EXPECT_EQ(hit[k], 1) << k;
        // Only checked without a line, since the line's own points would touch every centre.
        for (int k = 0; k < 5 && !c.line; ++k) {
            if (std::find(c.centres.begin(), c.centres.end(), k) == c.centres.end()) {
                EXPECT_EQ(hit[k], 0) << k;
            }
        }
        EXPECT_EQ(longLine, c.line);
    }
}

// Smith chart: (0, 0) of the reflection plane at (1000, 1000), unit radius
// 400 plot units.
class SmithCurves : public CurveTest {
protected:
    // open_axes gives 400 plot units per unit from corner (600, 1400). plotOrigin and the factors
    // 400 then put reflection (0, 0) at 600 + 400 = 1000 and 1400 - 400 = 1000.
    void SetUp() override {
        CurveTest::SetUp();
        plotlib::LibraryState::AxisSystem& a = st().axis;
        open_axes(-1, 1, -1, 1, 801, 801, 600, 1400);
        a.axisKind = 4;
        a.plotOriginX = 600;
        a.plotOriginY = 1400;
        a.xFactor = 400;
        a.yFactor = 400;
        st().clipShape = 1;
        take_points();
    }
};

// Mode 8 draws the segment from impedance i to 3 + i as pieces of at most 10 plot units. Each end
// must map through qqgetrco to (1000 + 400 u, 1000 - 400 v).
TEST_F(SmithCurves, SubdividedLinesFollowTheChartInShortPieces) {
    const double x[2] = {0, 3}, y[2] = {1, 1};
    st().axis.curveMode = 8;
    plotlib::curve(x, y, 2);
    const std::vector<PathPoint> pts = take_points();
    ASSERT_GE(pts.size(), 10u);
    double longest = 0;
    for (size_t i = 1; i < pts.size(); ++i)
        longest = std::max(longest, std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y));
    EXPECT_LE(longest, 10.0 + 1e-9);
    // Both ends where the chart puts them: reflection of i and of 3 + i.
    double u = 0, v = 0;
    plotlib::qqgetrco(st(), 0, 1, u, v);
    EXPECT_NEAR(pts.front().x, 1000 + 400 * u, 1e-6);
    EXPECT_NEAR(pts.front().y, 1000 - 400 * v, 1e-6);
    plotlib::qqgetrco(st(), 3, 1, u, v);
    EXPECT_NEAR(pts.back().x, 1000 + 400 * u, 1e-6);
    EXPECT_NEAR(pts.back().y, 1000 - 400 * v, 1e-6);
}

// 1 / z is built by hand as (x, -y) / (x² + y²). For example, 0.5 + 0.5i has q 0.5 and gives 1 -
// 1i. smithInverted must still be 1 after the call.
TEST_F(SmithCurves, AdmittanceCurvesAreDrawnThroughTheInvertedPoints) {
    // With smithInverted the subdivided line runs through 1 / z with the
    // inversion switched off; the same line as drawn from 1 / z directly.
    const double x[3] = {0.5, 1, 2}, y[3] = {0.5, -1, 0};
    double u[3], v[3];
    for (int i = 0; i < 3; ++i) {
        const double q = x[i] * x[i] + y[i] * y[i];
        u[i] = x[i] / q;
        v[i] = -y[i] / q;
    }
    st().axis.curveMode = 8;
    st().axis.smithInverted = 1;
    plotlib::curve(x, y, 3);
    const std::string inverted = path_text(take_points());
    EXPECT_EQ(st().axis.smithInverted, 1);
    st().axis.smithInverted = 0;
    plotlib::curve(u, v, 3);
    EXPECT_EQ(inverted, path_text(take_points()));
}

TEST_F(SmithCurves, ASegmentThroughThePoleEnds) {
    // Impedance -1 has no finite reflection coefficient: the pieces near it
    // cannot be made short, and the segment still comes to its end.
    st().axis.curveMode = 8;
    // The straight path from -2 to 0 passes impedance -1.
    const double x[2] = {-2, 0}, y[2] = {0, 0};
    plotlib::curve(x, y, 2);
    const std::vector<PathPoint> pts = take_points();
    ASSERT_FALSE(pts.empty());
    // Impedance 0 maps to reflection -1, i.e. 1000 - 400 = 600.
    EXPECT_NEAR(pts.back().x, 600, 1e-6);  // reflection -1 of impedance 0
    EXPECT_NEAR(pts.back().y, 1000, 1e-6);
}

TEST(CurveSettings, SplmodStoresOnlyAValidPair) {
    coretest::reset_library_state();
    StdoutCapture out;
    plotlib::LibraryState& s = plotlib::qqlvany("test");
    struct Case {
        int degree, points;
        int storedDegree, storedPoints;
        int warnings;
    } cases[] = {
        {1, 100, 3, 200, 1}, {4, 100, 4, 100, 0}, {11, 4, 4, 100, 2},
        {2, 5, 2, 5, 0},     {10, 30000, 10, 30000, 0}, {5, 30001, 10, 30000, 1},
    };
    s.axis.splineDegree = 3;
    s.axis.splinePoints = 200;
    for (const Case& c : cases) {
        // Degree and points folded into one label.
        SCOPED_TRACE(c.degree * 100000 + c.points);
        const int before = s.warningCount;
        plotlib::splmod(c.degree, c.points);
        EXPECT_EQ(s.axis.splineDegree, c.storedDegree);
        EXPECT_EQ(s.axis.splinePoints, c.storedPoints);
        // Outside a plot the level warning comes on top.
        EXPECT_EQ(s.warningCount - before, c.warnings + 1);
    }
    EXPECT_NE(out.text().find(" <<<< Warning 2: Incorrect parameter in splmod!   (1)"), std::string::npos);
    // barwth stores its value even at the wrong level, and warns only.
    plotlib::barwth(-20);
    EXPECT_EQ(s.axis.barWidth, -20);
    EXPECT_NE(out.text().find(" <<<< Warning 3: Incorrect level in barwth!"), std::string::npos);
    coretest::reset_library_state();
}

// For slots 1..30 the style and colour cycles repeat every 8. For example, slot 9 takes m 1 (style
// 0, first keyword colour) and slot 16 takes m 8 (style 7).
TEST_F(CurveTest, DefaultsOfEveryPlot) {
    const plotlib::LibraryState::AxisSystem& a = st().axis;
    EXPECT_EQ(a.curveMode, 0);
    EXPECT_EQ(a.barWidth, 0.75);
    EXPECT_EQ(a.splineDegree, 3);
    EXPECT_EQ(a.splinePoints, 200);
    EXPECT_EQ(a.symbolStep, 0);
    EXPECT_EQ(a.symbolColour, -1);
    EXPECT_EQ(a.curveThickness, 1);
    EXPECT_EQ(a.cycleMode, 0);
    EXPECT_EQ(a.curvesPerCycle, 1);
    EXPECT_EQ(a.curveCount, 1);
    EXPECT_EQ(a.mapLineMode, 1);
    EXPECT_EQ(st().nanCheck, -1);
    EXPECT_EQ(st().checkMode, 1);
    for (int i = 1; i <= 30; ++i) {
        SCOPED_TRACE(i);
        const int m = i % 8 == 0 ? 8 : i % 8;
        EXPECT_EQ(a.styleCycle[i], m - 1);
        EXPECT_EQ(st().curveColours[i], st().keywordColours[m - 1]);
    }
}

}  // namespace

}  // namespace curves_test
