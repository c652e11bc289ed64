// Device selection and page parameters: keyword tables, level rules,
// warnings and the settings they leave.
#include "plotlib/life/device_page.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "plotlib/core/state.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/core/plot_session.h"

namespace device_page_test {

namespace {

using coretest::PlotSession;
using coretest::StdoutCapture;

class DevicePage : public PlotSession {};

// Lookup ignores case, a trailing blank and letters past the keyword, so "xwin", "png " and
// "XWINDOW" give the same codes as XWIN and PNG. MET1, MET5 and MET9 give 80, while MET0 and MET
// are refused in the next test but one.
TEST_F(DevicePage, EveryFormatKeywordGivesItsDeviceCode) {
    struct Case {
        const char* keyword;
        int code;
    } cases[] = {
        {"GRMT", 201}, {"CGM", 211},  {"HPGL", 401}, {"HPA4", 402}, {"HPA3", 403}, {"HPA2", 404},
        {"HPA1", 405}, {"CONS", 80},  {"POST", 501}, {"PSCL", 502}, {"XWIN", 72},  {"XWI1", 72},
        {"XWI2", 73},  {"XWI3", 74},  {"XWI4", 75},  {"XWI5", 76},  {"XWI6", 77},  {"XWI7", 78},
        {"XWI8", 79},  {"XWND", 80},  {"TIFF", 601}, {"IMAG", 602}, {"VIRT", 603}, {"PNG", 604},
        {"JAVA", 701}, {"WMF", 221},  {"EMF", 231},  {"PPM", 605},  {"PDF", 511},  {"EPS", 503},
        {"BMP", 606},  {"PS", 504},   {"SVG", 801},  {"IPE", 802},  {"GIF", 607},  {"GL", 81},
        {"xwin", 72},  {"MET1", 80},  {"MET5", 80},  {"MET9", 80},  {"png ", 604}, {"XWINDOW", 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        plotlib::metafl(c.keyword);
        EXPECT_EQ(state().deviceCode, c.code);
        // Each accepted keyword also sets deviceChosen to 1.
        EXPECT_EQ(state().deviceChosen, 1);
    }
}

// fileFormat holds the keyword upper-cased and cut to four characters. A three-letter keyword
// stays three long, so "png" is stored as PNG with no blank.
TEST_F(DevicePage, FileFormatKeepsTheKeywordAsWrittenUpperCased) {
    struct Case {
        const char* keyword;
        const char* fileFormat;
        int code;
    } cases[] = {{"xwin", "XWIN", 72}, {"CONS", "CONS", 80}, {"png", "PNG", 604}, {"vIrTual", "VIRT", 603}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        plotlib::metafl(c.keyword);
        EXPECT_STREQ(state().fileFormat, c.fileFormat);
        EXPECT_EQ(state().deviceCode, c.code);
    }
}

TEST_F(DevicePage, UnknownFormatKeywordWarnsAndKeepsTheDevice) {
    struct Case {
        const char* keyword;
        const char* line;
    } cases[] = {
        {"PNGX", " <<<< Warning 2: Incorrect parameter in metafl!   (PNGX)\n"},
        {"MET0", " <<<< Warning 2: Incorrect parameter in metafl!   (MET0)\n"},
        {"MET", " <<<< Warning 2: Incorrect parameter in metafl!   (MET)\n"},
        {"", " <<<< Warning 2: Incorrect parameter in metafl!   ()\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // HPA4 is chosen first so every case starts from the known code 402. A refused keyword
        // leaves both code and fileFormat as they were, and the warning shows the keyword as
        // given, with empty parentheses for an empty keyword.
        plotlib::metafl("HPA4");
        StdoutCapture out;
        plotlib::metafl(c.keyword);
        EXPECT_EQ(out.text(), c.line);
        EXPECT_EQ(state().deviceCode, 402);
        EXPECT_STREQ(state().fileFormat, "HPA4");
    }
}

TEST_F(DevicePage, MetaflAfterGrviniWarnsWithTheLevel) {
    {
        StdoutCapture quiet;
        plotlib::grvini();
    }
    StdoutCapture out;
    // grvini has raised the level to 1, so metafl warns with that level and the default device 201
    // stays.
    plotlib::metafl("XWIN");
    EXPECT_EQ(out.text(), " <<<< Warning 3: Incorrect level in metafl!   (1)\n");
    EXPECT_EQ(state().deviceCode, 201);
}

TEST_F(DevicePage, EveryPageFormatInBothOrientations) {
    struct Case {
        const char* keyword;
        double width, height;
        const char* format;
    } cases[] = {
        {"DA4L", 2969, 2099, "DA4L"},   {"DA3L", 4199, 2969, "DA3L"},  {"DA2L", 5939, 4199, "DA2L"},
        {"DA1L", 8409, 5939, "DA1L"},   {"DA0L", 11889, 8409, "DA0L"}, {"HP4L", 2716, 1899, "HP4L"},
        {"HP3L", 3989, 2716, "HP3L"},   {"HP2L", 5339, 3359, "HP2L"},  {"HP1L", 7569, 5339, "HP1L"},
        {"KY4L", 2869, 1999, "KY4L"},   {"PS4L", 2799, 1949, "PS4L"},  {"USAL", 2789, 2159, "USAL"},
        {"USBL", 4319, 2789, "USBL"},   {"USCL", 5589, 4319, "USCL"},  {"USDL", 8639, 5589, "USDL"},
        {"USEL", 11179, 8639, "USEL"},  {"DA4P", 2099, 2969, "DA4P"},  {"da4p", 2099, 2969, "DA4P"},
        {"usep", 8639, 11179, "USEP"},  {"DA4LANDSCAPE", 2969, 2099, "DA4L"},
    };
    // Portrait keywords swap width and height: DA4P is 2099 by 2969 where DA4L is 2969 by 2099.
    // Case does not matter and only the first four characters are read, so DA4LANDSCAPE is stored
    // as DA4L.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        plotlib::setpag(c.keyword);
        EXPECT_EQ(state().pageWidth, c.width);
        EXPECT_EQ(state().pageHeight, c.height);
        EXPECT_STREQ(state().pageFormat, c.format);
    }
}

TEST_F(DevicePage, UnknownPageFormatWarnsAndKeepsThePage) {
    const char* cases[] = {"DA4", "DA5L", "XXXX", "", "DA4X"};
    for (const char* keyword : cases) {
        SCOPED_TRACE(keyword);
        // Setting USAL before each case makes the kept width 2789 checkable after the refusal;
        // three-letter, unknown and empty keywords are all refused.
        plotlib::setpag("USAL");
        StdoutCapture out;
        plotlib::setpag(keyword);
        EXPECT_EQ(out.text(), std::string(" <<<< Warning 2: Incorrect parameter in setpag!   (") + keyword + ")\n");
        EXPECT_STREQ(state().pageFormat, "USAL");
        EXPECT_EQ(state().pageWidth, 2789);
    }
}

TEST_F(DevicePage, SetpagAloneChoosesGrametButKeepsAChosenDevice) {
    plotlib::setpag("DA3L");
    // setpag on its own picks device 201 with format GRMT, but once metafl has chosen VIRT, a
    // later setpag leaves code 603 alone.
    EXPECT_EQ(state().deviceCode, 201);
    EXPECT_STREQ(state().fileFormat, "GRMT");

    plotlib::metafl("VIRT");
    plotlib::setpag("DA4L");
    EXPECT_EQ(state().deviceCode, 603);
    EXPECT_STREQ(state().fileFormat, "VIRT");
}

TEST_F(DevicePage, SetpagWithoutMetaflThenGrviniWritesGravexMet) {
    StdoutCapture out;
    plotlib::setpag("DA4P");
    plotlib::grvini();
    ASSERT_EQ(state().level, 1);
    plotlib::grvfin();
    // The Gramet file starts with the page size; portrait DA4P writes 21.0 before 29.7, the
    // reverse of the landscape header that open_plot_test checks.
    EXPECT_EQ(read("gravex.met").substr(0, 21), "      21.0      29.7\n");
}

TEST_F(DevicePage, DefaultExtensions) {
    struct Case {
        int code;
        const char* extension;
    } cases[] = {
        {201, "met"}, {211, "cgm"}, {401, "hpg"}, {402, "hpg"}, {405, "hpg"}, {501, "psc"},
        {502, "psc"}, {601, "tif"}, {602, "img"}, {604, "png"}, {221, "wmf"}, {231, "emf"},
        {605, "ppm"}, {511, "pdf"}, {503, "eps"}, {606, "bmp"}, {504, "ps"},  {801, "svg"},
        {802, "ipe"}, {607, "gif"}, {701, "java"}, {603, "   "}, {72, "   "},  {0, "   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // qqfilext gives three blanks for codes that have no extension, such as 603 (VIRT), 72
        // (XWIN) and 0; 402 and 405 share hpg.
        EXPECT_STREQ(plotlib::qqfilext(c.code), c.extension);
    }
}

TEST_F(DevicePage, WindowChecksItsArguments) {
    struct Case {
        int x, y, w, h;
        const char* line;  // null: accepted
    } cases[] = {
        {-5, 10, 600, 400, " <<<< Warning 2: Incorrect parameter in window!   (-5)\n"},
        {10, -7, 600, 400, " <<<< Warning 2: Incorrect parameter in window!   (-7)\n"},
        {10, 10, 0, 400, " <<<< Warning 2: Incorrect parameter in window!   (0)\n"},
        {10, 10, 600, -3, " <<<< Warning 2: Incorrect parameter in window!   (-3)\n"},
        {0, 0, 1, 1, nullptr},
        {15, 25, 640, 480, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Each case starts from window(1, 2, 300, 200). A negative x or y, or a width or height
        // below 1, is refused with the first bad value in the warning, and the old window is kept.
        // 0, 0, 1, 1 is the smallest window accepted.
        plotlib::window(1, 2, 300, 200);
        StdoutCapture out;
        plotlib::window(c.x, c.y, c.w, c.h);
        plotlib::LibraryState& s = state();
        // windowPlacement is 1 in both branches because the setup call has already set it.
        EXPECT_EQ(s.windowPlacement, 1);
        if (c.line != nullptr) {
            EXPECT_EQ(out.text(), c.line);
            EXPECT_EQ(s.userWindowX, 1);
            EXPECT_EQ(s.userWindowWidth, 300);
        } else {
            EXPECT_EQ(out.text(), "");
            EXPECT_EQ(s.userWindowX, c.x);
            EXPECT_EQ(s.userWindowY, c.y);
            EXPECT_EQ(s.userWindowWidth, c.w);
            EXPECT_EQ(s.userWindowHeight, c.h);
        }
    }
}

TEST_F(DevicePage, KeywordSettings) {
    struct Case {
        void (*routine)(const char*);
        const char* keyword;
        uint8_t plotlib::LibraryState::*field;
        int value;
    } cases[] = {
        {plotlib::filmod, "COUNT", &plotlib::LibraryState::fileExistsMode, 0},
        {plotlib::filmod, "dele", &plotlib::LibraryState::fileExistsMode, 1},
        {plotlib::filmod, "BREAK", &plotlib::LibraryState::fileExistsMode, 2},
        {plotlib::filmod, "VERSION", &plotlib::LibraryState::fileExistsMode, 3},
        {plotlib::winkey, "NONE", &plotlib::LibraryState::waitKey, 0},
        {plotlib::winkey, "RETURN", &plotlib::LibraryState::waitKey, 1},
        {plotlib::winkey, "escape", &plotlib::LibraryState::waitKey, 2},
        {plotlib::winmod, "FULL", &plotlib::LibraryState::waitMode, 0},
        {plotlib::winmod, "NOERASE", &plotlib::LibraryState::waitMode, 1},
        {plotlib::winmod, "NONE", &plotlib::LibraryState::waitMode, 2},
        {plotlib::winmod, "NOHOLD", &plotlib::LibraryState::waitMode, 3},
        {plotlib::winmod, "DELAY", &plotlib::LibraryState::waitMode, 4},
        {plotlib::winmod, "NOMB", &plotlib::LibraryState::waitMode, 5},
    };
    StdoutCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // field points to the state member that the routine writes; presetting it to 9 shows
        // whether the routine wrote at all. Lower-case and long forms are accepted, e.g. "dele"
        // gives 1 and "VERSION" gives 3.
        state().*c.field = 9;
        c.routine(c.keyword);
        EXPECT_EQ(state().*c.field, c.value);
    }
}

TEST_F(DevicePage, UnknownKeywordsWarnAndChangeNothing) {
    struct Case {
        void (*routine)(const char*);
        const char* keyword;
        const char* line;
    } cases[] = {
        {plotlib::filmod, "DEL", " <<<< Warning 2: Incorrect parameter in filmod!   (DEL)\n"},
        {plotlib::winkey, "SPACE", " <<<< Warning 2: Incorrect parameter in winkey!   (SPACE)\n"},
        {plotlib::winmod, "WAIT", " <<<< Warning 2: Incorrect parameter in winmod!   (WAIT)\n"},
        {plotlib::txtjus, "UP", " <<<< Warning 2: Incorrect parameter in txtjus!   (UP)\n"},
    };
    {
        StdoutCapture quiet;
        // Inside a plot, winkey, winmod and txtjus run without a level warning, so each case
        // prints only the parameter warning.
        plotlib::grvini();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        plotlib::LibraryState& s = state();
        // Every field gets a non-default value before the call, so a refused keyword that still
        // wrote anything would show. filmod refuses "DEL" although it takes "dele".
        s.fileExistsMode = 3;
        s.waitKey = 2;
        s.waitMode = 5;
        s.textJustH = 1;
        s.textJustV = 2;
        StdoutCapture out;
        c.routine(c.keyword);
        EXPECT_EQ(out.text(), c.line);
        EXPECT_EQ(s.fileExistsMode, 3);
        EXPECT_EQ(s.waitKey, 2);
        EXPECT_EQ(s.waitMode, 5);
        EXPECT_EQ(s.textJustH, 1);
        EXPECT_EQ(s.textJustV, 2);
    }
}

TEST_F(DevicePage, RoutinesOfEveryLevelActBeforeGrviniWithWarning3) {
    StdoutCapture out;
    plotlib::winkey("RETURN");
    // Warning 3 does not stop the routine: at level 0, winkey still sets waitKey to 1.
    EXPECT_EQ(out.text(), " <<<< Warning 3: Incorrect level in winkey!   (0)\n");
    EXPECT_EQ(state().waitKey, 1);
}

TEST_F(DevicePage, TxtjusSetsOneDirectionOnly) {
    struct Case {
        const char* keyword;
        int h, v;
    } cases[] = {{"LEFT", 0, 7}, {"CENTER", 1, 7}, {"RIGHT", 2, 7}, {"TOP", 7, 0}, {"MIDDLE", 7, 1}, {"BOTTOM", 7, 2}};
    StdoutCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // Both directions are preset to 7; each keyword must write only its own direction and
        // leave the other at 7.
        state().textJustH = 7;
        state().textJustV = 7;
        plotlib::txtjus(c.keyword);
        EXPECT_EQ(state().textJustH, c.h);
        EXPECT_EQ(state().textJustV, c.v);
    }
}

// DELA multiplies its value by 1000 (3 becomes 3000), while MDEL stores its value as it is. The
// cap 214748364 is INT_MAX / 10 rounded down. Traced: 214748 gives 214748000, which is below the
// cap; 214749 would give 214749000 and is held at the cap, as is INT_MAX with either keyword.
TEST_F(DevicePage, WinoptDelays) {
    struct Case {
        int value;
        const char* keyword;
        int delay;
        const char* line;  // null: no warning
    } cases[] = {
        {3, "DELA", 3000, nullptr},
        {0, "DELAY", 0, nullptr},
        {250, "MDEL", 250, nullptr},
        {-1, "DELA", 777, " <<<< Warning 2: Incorrect parameter in winopt!   (-1)\n"},
        {5, "WAIT", 777, " <<<< Warning 2: Incorrect parameter in winopt!   (WAIT)\n"},
        // Delays whose page-end code would not fit an int stop at the longest.
        {214748, "DELA", 214748000, nullptr},
        {214749, "DELA", 214748364, nullptr},
        {INT_MAX, "DELA", 214748364, nullptr},
        {INT_MAX, "MDEL", 214748364, nullptr},
    };
    {
        StdoutCapture quiet;
        plotlib::grvini();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // waitDelay is preset to 777 so that a refused call shows it untouched.
        state().waitDelay = 777;
        StdoutCapture out;
        plotlib::winopt(c.value, c.keyword);
        EXPECT_EQ(state().waitDelay, c.delay);
        EXPECT_EQ(out.text(), c.line != nullptr ? c.line : "");
    }
}

TEST_F(DevicePage, ShdchaSwitchesFilledGlyphsOn) {
    StdoutCapture quiet;
    plotlib::grvini();
    EXPECT_EQ(state().filledGlyphs, 0);
    plotlib::shdcha();
    EXPECT_EQ(state().filledGlyphs, 1);
}

// pagfll's level is checked at level 0 before any plot and its colour range inside one; filling
// with 255 leaves currentColour at 5.
TEST_F(DevicePage, PagfllChecksColourAndLevelAndKeepsTheCurrentColour) {
    {
        StdoutCapture out;
        plotlib::pagfll(255);
        EXPECT_EQ(out.text(), " <<<< Warning 3: Incorrect level in pagfll!   (0)\n");
    }
    {
        StdoutCapture quiet;
        plotlib::grvini();
    }
    state().currentColour = 5;
    {
        StdoutCapture out;
        plotlib::pagfll(-1);
        EXPECT_EQ(out.text(), " <<<< Warning 2: Incorrect parameter in pagfll!   (-1)\n");
    }
    StdoutCapture out;
    plotlib::pagfll(255);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(state().currentColour, 5);
}

TEST_F(DevicePage, SetfilKeepsAtMost256Characters) {
    const std::string longName(300, 'n');
    // A 300-character name is cut to its first 256 characters, and plotFileNameSet becomes 1.
    plotlib::setfil(longName.c_str());
    EXPECT_EQ(std::string(state().plotFileName), longName.substr(0, 256));
    EXPECT_EQ(state().plotFileNameSet, 1);
    {
        StdoutCapture quiet;
        plotlib::setfil("pic.met");
        plotlib::grvini();
    }
    StdoutCapture out;
    // Inside the plot, setfil warns with level 1 and keeps pic.met.
    plotlib::setfil("other.met");
    EXPECT_EQ(out.text(), " <<<< Warning 3: Incorrect level in setfil!   (1)\n");
    EXPECT_STREQ(state().plotFileName, "pic.met");
}

TEST_F(DevicePage, GetscrAnswersAtEveryPlotLevel) {
    StdoutCapture out;
    int width = -1, height = -1;
    plotlib::getscr(width, height);
    plotlib::grvini();
    plotlib::getscr(width, height);
    // grvini's own output is captured too, so the empty text shows that neither grvini nor getscr,
    // at either level, prints anything.
    EXPECT_EQ(out.text(), "");
    EXPECT_GE(width, 0);
    EXPECT_GE(height, 0);
}

}  // namespace

}  // namespace device_page_test
