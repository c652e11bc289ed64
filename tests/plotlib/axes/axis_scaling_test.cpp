// Automatic scaling of linear, logarithmic, time and date axes from their
// data limits.
#include "plotlib/axes/axis_scaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "tests/plotlib/axes/axis_fixture.h"

namespace axis_scaling_test {

namespace {

// Each test runs inside a freshly opened PPM plot, so state() is the library state of an open plot
// at level 1. SetUp calls the base fixture's SetUp before openPlot, and TearDown calls closePlot
// before the base TearDown, so the plot lives entirely inside the base fixture's lifetime.
class AxisScalingTest : public axestest::AxisPlotTest {
protected:
    void SetUp() override {
        axestest::AxisPlotTest::SetUp();
        openPlot("PPM");
    }
    void TearDown() override {
        closePlot();
        axestest::AxisPlotTest::TearDown();
    }
    // Fills every base-date field and sets baseDateSet to 1, so date axes count their days from
    // this date. With baseDate(1, 1, 2000, 1), day value 0 is 1 January 2000.
    void baseDate(int day, int month, int year, int dayOfYear) {
        plotlib::LibraryState& s = state();
        s.baseDay = day;
        s.baseMonth = month;
        s.baseYear = year;
        s.baseDayOfYear = dayOfYear;
        s.baseDateSet = 1;
    }
};

// NaN limits feed ExtremeLimitsStayDefined, where the only requirement is that qqaxscl returns
// without an out-of-range integer conversion.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Each row sets up one axis, scales it with qqaxscl and compares begin, end, first label and step,
// the digits and time form left in the state, and the warnings printed. For log axes, begin and
// end are exponents: 0..100 gives warning 23 and a begin of -1.
TEST_F(AxisScalingTest, ChoosesStepFirstLabelAndDigits) {
    struct Case {
        const char* what;
        int axis, length, log, kind, type, orientation;
        double lo, hi;
        double begin, end, first, step;
        int digits;           // labelDigits afterwards (99: not checked)
        int timeForm;         // timeLabelForm afterwards (-1: not checked)
        const char* warned;   // warning numbers in order
    } cases[] = {
        {"linear 0..10", 1, 1980, 0, 0, 1, 0, 0, 10, 0, 10, 0, 2, -1, -1, ""},
        {"linear 0..1", 1, 1980, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0.2, 1, -1, ""},
        {"linear 3..47", 1, 1980, 0, 0, 1, 0, 3, 47, 3, 47, 10, 10, -1, -1, ""},
        {"linear -0.37..0.05", 1, 1980, 0, 0, 1, 0, -0.37, 0.05, -0.37, 0.05, -0.3, 0.1, 1, -1, ""},
        // A short axis leaves no room for finer steps along the axis (200
        // units per label), across it (100 units) a half step fits.
        {"short along", 1, 300, 0, 0, 1, 0, 0, 10, 0, 10, 0, 10, -1, -1, ""},
        {"short across", 2, 300, 0, 0, 1, 0, 0, 10, 0, 10, 0, 5, -1, -1, ""},
        {"leading 7", 1, 1980, 0, 0, 1, 0, 0, 7, 0, 7, 0, 1, -1, -1, ""},
        {"leading 7 crowded", 1, 1000, 0, 0, 1, 0, 0, 7, 0, 7, 0, 2, -1, -1, ""},
        {"leading 7 exponent", 1, 1980, 0, 0, 2, 0, 0, 7, 0, 7, 0, 2, 1, -1, ""},
        {"exponent 0..4000", 1, 1980, 0, 0, 2, 0, 0, 4000, 0, 4000, 0, 1000, 1, -1, ""},
        // Labels of 10 and more take one more decimal in their mantissa.
        {"exponent 10..10.4", 1, 1980, 0, 0, 2, 0, 10, 10.4, 10, 10.4, 10, 0.1, 2, -1, ""},
        {"log 0..100", 1, 1980, 1, 0, 1, 0, 0, 100, -1, 2, -1, 1, -1, -1, "23"},
        {"log 10..-5", 1, 1980, 1, 0, 1, 0, 10, -5, 1, 0, 1, -1, 3, -1, "24"},
        {"time 100 s", 1, 1980, 0, 1, 1, 0, 0, 100, 0, 100, 0, 20, 99, 2, ""},
        {"time 10 h", 1, 1980, 0, 1, 1, 0, 0, 36000, 0, 36000, 0, 7200, 99, 0, ""},
        {"time 50 h", 1, 1980, 0, 1, 1, 0, 0, 180000, 0, 180000, 0, 43200, 99, 0, ""},
        {"time 15 min off step", 1, 1980, 0, 1, 1, 0, 100, 1000, 100, 1000, 300, 300, 99, 0, ""},
        {"reversed limits", 1, 1980, 0, 0, 1, 0, 10, 0, 10, 0, 10, -10, 3, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plotlib::LibraryState& s = state();
        // k is the zero-based index into the per-axis arrays, and c.axis is the 1..3 number that
        // qqaxscl takes.
        const int k = c.axis - 1;
        s.axis.autoScale[k] = 1;
        s.axis.axisLength[k] = c.length;
        s.axis.logScale[k] = c.log;
        s.axis.valueKind[k] = c.kind;
        s.axis.labelType[k] = c.type;
        s.axis.labelOrientation[k] = c.orientation;
        s.axis.dataMin[k] = c.lo;
        s.axis.dataMax[k] = c.hi;
        // The -1 sentinel makes a timeForm check fail if qqaxscl did not write timeLabelForm for
        // that case.
        s.axis.timeLabelForm = -1;
        // The distinct sentinels expose any output that qqaxscl leaves unwritten. This local st is
        // a double and has nothing to do with a state accessor.
        double a = 123, e = 456, f = 789, st = 1011;
        coretest::StdoutCapture out;
        plotlib::qqaxscl(s, a, e, f, st, c.axis);
        const std::vector<int> w = axestest::warnings(out.text());
        std::string warned;
        // The numbers are joined with single spaces, for example "23 24", so an empty expected
        // string means no warning at all.
        for (int n : w) warned += (warned.empty() ? "" : " ") + std::to_string(n);
        EXPECT_EQ(warned, c.warned);
        EXPECT_NEAR(a, c.begin, 1e-12);
        EXPECT_NEAR(e, c.end, 1e-12);
        EXPECT_NEAR(f, c.first, 1e-12);
        // The tolerance scales with the step, so steps of 0.1 and 43200 are held to the same
        // relative precision.
        EXPECT_NEAR(st, c.step, 1e-12 * std::fabs(c.step));
        if (c.digits != 99) {
            EXPECT_EQ(s.axis.labelDigits[k], c.digits);
        }
        if (c.timeForm != -1) {
            EXPECT_EQ(s.axis.timeLabelForm, c.timeForm);
        }
        // Every logarithmic case expects logLabelForm 1 afterwards, whatever label type it started
        // with.
        if (c.log == 1) {
            EXPECT_EQ(s.axis.logLabelForm[k], 1);
        }
        // The state carries over from row to row within one plot, so automatic scaling is switched
        // off again for this axis before the next row.
        s.axis.autoScale[k] = 0;
    }
}

// Limits -3..0 on a log axis print warning 23 and then 24. The stored data limits become 0.1 and
// 1.0, so begin and end are their exponents: log10(0.1) = -1 and log10(1) = 0.
TEST_F(AxisScalingTest, NonPositiveLogLimitsAreReplacedInTheStore) {
    plotlib::LibraryState& s = state();
    s.axis.autoScale[1] = 1;
    s.axis.logScale[1] = 1;
    s.axis.dataMin[1] = -3;
    s.axis.dataMax[1] = 0;
    double a, e, f, st;
    coretest::StdoutCapture out;
    plotlib::qqaxscl(s, a, e, f, st, 2);
    EXPECT_EQ(axestest::warnings(out.text()), (std::vector<int>{23, 24}));
    EXPECT_EQ(s.axis.dataMin[1], 0.1);
    EXPECT_EQ(s.axis.dataMax[1], 1.0);
    EXPECT_EQ(a, -1.0);
    EXPECT_EQ(e, 0.0);
}

// Day 0 is 1 January 2000, a leap year. Short spans step in 1, 2 or 7 days. Longer spans step 1
// from a month start with a coarser major class: 15 is 16 January, so the first label is 31 (1
// February). 91 = 31 + 29 + 31 is 1 April, 182 = 91 + 30 + 31 + 30 is 1 July, and 366 is 1 January
// 2001.
TEST_F(AxisScalingTest, DatesStepInDaysOrStartOnAMonth) {
    baseDate(1, 1, 2000, 1);
    struct Case {
        double lo, hi;
        double first, step;
        int major;
    } cases[] = {
        {10, 14, 10, 1, 0},
        {10, 20, 10, 2, 0},
        {10, 30, 10, 7, 0},
        {10.6, 40, 11, 7, 0},  // the begin is rounded
        {15, 100, 31, 1, 1},   // 16 January: on 1 February
        {0, 100, 0, 1, 1},     // 1 January stays
        {15, 415, 91, 1, 2},   // the next quarter: 1 April 2000
        {15, 815, 182, 1, 3},  // 1 July 2000
        {15, 2000, 366, 1, 4}, // 1 January 2001
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hi);
        plotlib::LibraryState& s = state();
        s.axis.autoScale[0] = 1;
        s.axis.valueKind[0] = 3;
        s.axis.dataMin[0] = c.lo;
        s.axis.dataMax[0] = c.hi;
        // The minor class is set to 5 beforehand, so the check for 0 afterwards shows that qqaxscl
        // clears it.
        s.axis.dateMinorClass[0] = 5;
        double a, e, f, st;
        plotlib::qqaxscl(s, a, e, f, st, 1);
        // On date axes begin and end are the data limits themselves, and only the first label and
        // the step are chosen.
        EXPECT_EQ(a, c.lo);
        EXPECT_EQ(e, c.hi);
        EXPECT_EQ(f, c.first);
        EXPECT_EQ(st, c.step);
        EXPECT_EQ(s.axis.dateMajorClass[0], c.major);
        EXPECT_EQ(s.axis.dateMinorClass[0], 0);
    }
}

// Without a base date the first label is day 0 rather than the sentinel 5, and at least one
// warning is printed.
TEST_F(AxisScalingTest, DatesWithoutABaseDateStartAtDayZero) {
    plotlib::LibraryState& s = state();
    s.baseDateSet = 0;
    s.axis.autoScale[0] = 1;
    s.axis.valueKind[0] = 3;
    s.axis.dataMin[0] = 40;
    s.axis.dataMax[0] = 400;
    double a, e, f = 5, st;
    coretest::StdoutCapture out;
    plotlib::qqaxscl(s, a, e, f, st, 1);
    EXPECT_EQ(f, 0);
    EXPECT_FALSE(axestest::warnings(out.text()).empty());
}

// Limits that no scaling can use come back without an integer conversion
// out of range (the sanitizer build checks) and are refused later.
TEST_F(AxisScalingTest, ExtremeLimitsStayDefined) {
    struct Case {
        int kind;
        double lo, hi;
    } cases[] = {
        {0, 0, 1e300}, {0, -1e308, 1e308}, {0, 1e-300, 2e-300}, {1, 0, 1e300},
        {1, -1e300, 1e300}, {3, 0, 1e300}, {3, -1e12, 1e12}, {0, kNan, 1}, {3, 1, kNan},
    };
    // The output is swallowed. Only finite limits are required to come back unchanged as begin and
    // end; the NaN rows only need to return.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hi);
        plotlib::LibraryState& s = state();
        s.axis.autoScale[0] = 1;
        s.axis.valueKind[0] = c.kind;
        s.axis.dataMin[0] = c.lo;
        s.axis.dataMax[0] = c.hi;
        double a = 0, e = 0, f = 0, st = 0;
        coretest::StdoutCapture quiet;
        plotlib::qqaxscl(s, a, e, f, st, 1);
        if (std::isfinite(c.lo) && std::isfinite(c.hi)) {
            EXPECT_EQ(a, c.lo);
            EXPECT_EQ(e, c.hi);
        }
    }
}

// With autoScale 0, all four outputs keep their values from before the call, and labelDigits is
// not touched either.
TEST_F(AxisScalingTest, WithoutAutomaticScalingNothingChanges) {
    plotlib::LibraryState& s = state();
    s.axis.autoScale[0] = 0;
    s.axis.dataMin[0] = 0;
    s.axis.dataMax[0] = 10;
    const int digits = s.axis.labelDigits[0];
    double a = 1, e = 2, f = 3, st = 4;
    plotlib::qqaxscl(s, a, e, f, st, 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(e, 2);
    EXPECT_EQ(f, 3);
    EXPECT_EQ(st, 4);
    EXPECT_EQ(s.axis.labelDigits[0], digits);
}

// The label that the scaling measures must not take the routine name: the
// warnings after it name the routine that was called.
TEST_F(AxisScalingTest, WarningsAfterScalingNameTheCaller) {
    struct Case {
        const char* routine;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*call)();
    };
    const Case cases[] = {
        {"graf", [] { plotlib::graf(0, 1, 0, 1, 0, 1, 0, 1); }},
        {"grafmp", [] { plotlib::grafmp(0, 1, 0, 1, 0, 1, 0, 1); }},
        {"graf3d", [] { plotlib::graf3d(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        // Each routine starts from a newly opened plot instead of the axis system that the
        // previous routine left behind.
        closePlot();
        openPlot("PPM");
        plotlib::LibraryState& s = state();
        // x and z from 0 to 10, y all equal.
        for (int k = 0; k < 3; ++k) {
            s.axis.autoScale[k] = 1;
            // The y limits are both 5, so scaling y runs into a fault and prints warnings, while x
            // and z scale normally over 0..10.
            s.axis.dataMin[k] = k == 1 ? 5 : 0;
            s.axis.dataMax[k] = k == 1 ? 5 : 10;
        }
        std::string text;
        {
            coretest::StdoutCapture out;
            c.call();
            text = out.text();
        }
        // Every warning line names the routine.
        std::istringstream lines(text);
        int warned = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.find("<<<< Warning") == std::string::npos) continue;
            ++warned;
            // A matching line ends with, for example, " in grafmp!", naming the routine called
            // rather than any label measured during scaling.
            const std::string end = std::string(" in ") + c.routine + "!";
            EXPECT_TRUE(line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0)
                << line;
        }
        // At least one warning is required; otherwise the per-line check would pass with nothing
        // to check.
        EXPECT_GT(warned, 0) << text;
    }
}

}  // namespace

}  // namespace axis_scaling_test
