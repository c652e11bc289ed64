/*
 * Checks the line-style routines on the drawing fixture. lintyp and its named shortcuts load dash
 * patterns scaled by unitScale. lintyp, myline, linwid and lnmlt refuse bad input with warning 2
 * and change nothing, and linwid stores the width according to the device. pagera leaves the page
 * border in the point buffer until a flush. The fixture's recorder only sees what reaches the
 * device, which is how the border test tells buffered points from drawn ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "plotlib/core/warnings.h"
#include "plotlib/draw/line_styles.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/core/library_fixture.h"
#include "tests/plotlib/draw/pipe_fixture.h"

namespace line_styles_test {

namespace {

using coretest::StdoutCapture;

class LineStyles : public drawtest::PipeTest {};

TEST_F(LineStyles, PredefinedStylesAndTheirRounding) {
    struct Case {
        int style;
        double unitScale;
        std::vector<int> lengths;
    } cases[] = {
        {0, 1, {1}},          {1, 1, {1, 10}},           {2, 1, {10, 10}},
        {3, 1, {30, 15, 10, 15}}, {4, 1, {1, 15, 15, 15}}, {5, 1, {20, 15}},
        {6, 1, {1, 20}},      {7, 1, {30, 20}},          {1, 3, {1, 3}},
    };
    auto& s = state();
    // Lengths are scaled by unitScale: at scale 3 style 1's 10 becomes 3, while its 1 stays 1.
    // dashRemaining starts at the first length, so each pattern begins with its first dash.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        s.unitScale = c.unitScale;
        plotlib::lintyp(c.style);
        EXPECT_EQ(s.lineStyle, c.style);
        ASSERT_EQ(s.dashCount, static_cast<int>(c.lengths.size()));
        for (size_t i = 0; i < c.lengths.size(); ++i) EXPECT_EQ(s.dashLength[i], c.lengths[i]);
        EXPECT_EQ(s.dashRemaining, c.lengths[0]);
    }
}

TEST_F(LineStyles, NamedStylesSetTheirNumber) {
    void (*routines[8])() = {plotlib::solid, plotlib::dot,   plotlib::dash, plotlib::chndsh,
                             plotlib::chndot, plotlib::dashm, plotlib::dotl, plotlib::dashl};
    // Counting down means each routine must change the style left by the one before, so solid is
    // checked against style 1 rather than against whatever the fixture set.
    for (int n = 7; n >= 0; --n) {
        routines[n]();
        EXPECT_EQ(state().lineStyle, n);
    }
}

TEST_F(LineStyles, RefusalsWarnAndChangeNothing) {
    const int three[3] = {5, 0, 5};
    const int eleven[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    struct Case {
        const char* name;
        void (*call)(const int*, const int*);
        const char* text;
    } cases[] = {
        {"lintyp 8", [](const int*, const int*) { plotlib::lintyp(8); },
         " <<<< Warning 2: Incorrect parameter in lintyp!   (8)\n"},
        {"myline zero", [](const int* t, const int*) { plotlib::myline(t, 3); },
         " <<<< Warning 2: Incorrect parameter in myline!   (0)\n"},
        {"myline eleven", [](const int*, const int* e) { plotlib::myline(e, 11); },
         " <<<< Warning 2: Incorrect parameter in myline!   (11)\n"},
        {"linwid 0", [](const int*, const int*) { plotlib::linwid(0); },
         " <<<< Warning 2: Incorrect parameter in linwid!\n"},
        {"linwid 32001", [](const int*, const int*) { plotlib::linwid(32001); },
         " <<<< Warning 2: Incorrect parameter in linwid!\n"},
        {"lnmlt 0.5", [](const int*, const int*) { plotlib::lnmlt(0.5); },
         " <<<< Warning 2: Incorrect parameter in lnmlt!\n"},
        {"lnmlt NaN", [](const int*, const int*) { plotlib::lnmlt(std::nan("")); },
         " <<<< Warning 2: Incorrect parameter in lnmlt!\n"},
    };
    auto& s = state();
    // Style 3, width 5 and the default miter limit 2.0 form the state that every refused call must
    // leave untouched; myline's warning shows the bad element, 0, or the bad count, 11.
    plotlib::lintyp(3);
    s.lineWidth = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StdoutCapture out;
        c.call(three, eleven);
        EXPECT_EQ(out.text(), c.text);
        EXPECT_EQ(s.lineStyle, 3);
        EXPECT_EQ(s.dashCount, 4);
        EXPECT_EQ(s.dashLength[1], 15);
        EXPECT_EQ(s.lineWidth, 5);
        EXPECT_EQ(s.miterLimit, 2.0);
    }
}

TEST_F(LineStyles, DashAtLevelZeroWarnsTwice) {
    auto& s = state();
    // At level 0 warning 3 appears both for dash and for lintyp, and the fixture's single-element
    // pattern stays.
    s.level = 0;
    StdoutCapture out;
    plotlib::dash();
    const std::string text = out.text();
    EXPECT_NE(text.find("Warning 3"), std::string::npos);
    EXPECT_NE(text.find("in dash!"), std::string::npos);
    EXPECT_NE(text.find("in lintyp!"), std::string::npos);
    EXPECT_EQ(s.dashCount, 1);
}

TEST_F(LineStyles, WidthGoesToTheDeviceOrToTheOutlines) {
    struct Case {
        int device;
        int width;
        int stored;
    } cases[] = {
        {201, 32000, 32000}, {401, 8, 8}, {211, 3, 3}, {601, 4, -4}, {801, 6, -6},
    };
    // Widths up to 32000 go unchanged to devices 201, 401 and 211, but 601 and 801 store them
    // negated; deviceCode is reset to 201 after each case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        auto& s = state();
        s.deviceCode = c.device;
        StdoutCapture out;
        plotlib::linwid(c.width);
        EXPECT_EQ(out.text(), "");
        EXPECT_EQ(s.lineWidth, c.stored);
        s.deviceCode = 201;
    }
}

TEST_F(LineStyles, MiterLimitIsKept) {
    plotlib::lnmlt(3.5);
    EXPECT_EQ(state().miterLimit, 3.5);
}

TEST_F(LineStyles, PageBorderStaysInTheBuffer) {
    auto& s = state();
    // The five points of the closed border wait in the buffer, so the recorder sees nothing until
    // qqflush; point 2 is a draw to the far corner 2969, 2099.
    plotlib::pagera();
    EXPECT_EQ(s.pointCount, 5);
    EXPECT_TRUE(points.empty());
    plotlib::qqflush(s);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_TRUE(drawtest::near(points[2], 2, 2969, 2099));
}

}  // namespace

}  // namespace line_styles_test
