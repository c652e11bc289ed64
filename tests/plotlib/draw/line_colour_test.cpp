/*
 * Checks the colour routines on the line-drawing fixture. Keywords and setrgb set the current
 * colour, and setvlt loads a built-in table and derives the keyword, foreground, background and
 * curve colours from device, depth and page mode. myvlt supplies a user table. Colour values with
 * 0x01 in the top byte hold red in the low byte and blue in bits 16 to 23, while table entries
 * hold red in bits 16 to 23. Small values such as 255 or 0 are table indices. Each test starts
 * from the RAIN table loaded by the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plotlib/dispatch/nearest_colour.h"
#include "plotlib/draw/colour_tables.h"
#include "plotlib/draw/line_colour.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/core/library_fixture.h"
#include "tests/plotlib/draw/pipe_fixture.h"

namespace line_colour_test {

namespace {

using coretest::StdoutCapture;

class Colours : public drawtest::PipeTest {
protected:
    // Loading RAIN first gives every test the same table; the capture keeps any output of setvlt
    // out of the test log.
    Colours() {
        StdoutCapture quiet;
        plotlib::setvlt("RAIN");
    }
    // Returns one 8-bit channel of table entry i: shift 16 gives red, 8 green and 0 blue, as the
    // table cases below read them.
    static int entry(const plotlib::LibraryState& s, int i, int shift) {
        return (s.colourTable[i] >> shift) & 0xFF;
    }
};

TEST_F(Colours, KeywordColours) {
    struct Case {
        const char* keyword;
        plotlib::ColourValue colour;
    } cases[] = {
        {"GRAY", 0x01808080}, {"BLACK", 0x01000000}, {"red", 0x010000FF},
        {"ORANGE", 0x010080FF}, {"FORE", 255},       {"BACK", 0},
    };
    // Named colours come out as 0x01-prefixed values with red in the low byte, so ORANGE
    // 0x010080FF is red 255 and green 128; FORE and BACK give the plain indices 255 and 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        plotlib::color(c.keyword);
        EXPECT_EQ(state().currentColour, c.colour);
    }
    StdoutCapture out;
    // An unknown keyword prints warning 2 with the keyword in brackets.
    plotlib::color("PINK");
    EXPECT_EQ(out.text(), " <<<< Warning 2: Incorrect parameter in color!   (PINK)\n");
    EXPECT_EQ(state().currentColour, 0);
}

TEST_F(Colours, HalfIsTheMeanWithTheBackground) {
    plotlib::setrgb(1.0, 0.2, 0.6);
    // HALF averages the current colour with the background, and RAIN's entry 0 is black, so each
    // component is halved: 1.0, 0.2, 0.6 become 0.5, 0.1, 0.3.
    plotlib::color("HALF");  // background is entry 0, black
    EXPECT_EQ(state().currentColour, plotlib::qqrgbclr(0.5, 0.1, 0.3));
}

TEST_F(Colours, SetrgbRange) {
    struct Case {
        double r, g, b;
        bool accepted;
        plotlib::ColourValue colour;
    } cases[] = {
        {1.0005, 0, 0, true, 0x010000FF}, {1.002, 0, 0, false, 0},
        {0, -0.0009, 0.5, true, 0x01800000}, {0, -0.002, 0, false, 0},
        {std::nan(""), 0, 0, false, 0},  {0, INFINITY, 0, false, 0},
    };
    // Components may overshoot 0..1 by a small margin: 1.0005 and -0.0009 are accepted, but 1.002,
    // -0.002, NaN and infinity are not. An accepted 0.5 becomes channel 0x80. A refused call
    // prints warning 2 and leaves the preset colour 7 in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        state().currentColour = 7;
        StdoutCapture out;
        plotlib::setrgb(c.r, c.g, c.b);
        if (c.accepted) {
            EXPECT_EQ(out.text(), "");
            EXPECT_EQ(state().currentColour, c.colour);
        } else {
            EXPECT_EQ(out.text(), " <<<< Warning 2: Incorrect parameter in setrgb!\n");
            EXPECT_EQ(state().currentColour, 7);
        }
    }
}

TEST_F(Colours, ComponentsOfColourValues) {
    auto& s = state();
    double r, g, b;
    // 0x01336699 splits from the low byte up into red 0x99, green 0x66 and blue 0x33.
    plotlib::qqclrrgb(s, 0x01336699, r, g, b);
    EXPECT_DOUBLE_EQ(r, 0x99 / 255.0);
    EXPECT_DOUBLE_EQ(g, 0x66 / 255.0);
    EXPECT_DOUBLE_EQ(b, 0x33 / 255.0);
    s.colourTable[44] = 0x102030;
    // A value of 300 reads table entry 44, that is 300 - 256, whose 0x102030 gives red 0x10 and
    // blue 0x30.
    plotlib::qqclrrgb(s, 300, r, g, b);
    EXPECT_DOUBLE_EQ(r, 0x10 / 255.0);
    EXPECT_DOUBLE_EQ(b, 0x30 / 255.0);
}

TEST_F(Colours, TablesAndTheirFixedEntries) {
    struct Case {
        const char* keyword;
        int index;
        int red, green, blue;
    } cases[] = {
        {"TEMP", 149, 253, 55, 0},    {"TEMP", 255, 255, 255, 255}, {"TEMP", 119, 202, 0, 0},
        {"RAIN", 1, 34, 0, 68},       {"RAIN", 8, 51, 0, 128},      {"RAIN", 30, 0, 0, 255},
        {"RAIN", 96, 0, 255, 255},    {"RAIN", 138, 0, 255, 0},     {"RAIN", 192, 255, 255, 0},
        {"RAIN", 254, 255, 0, 0},     {"RAIN", 255, 255, 255, 255}, {"SPEC", 1, 255, 0, 255},
        {"SPEC", 52, 0, 0, 255},      {"SPEC", 153, 0, 255, 0},     {"GREY", 77, 77, 77, 77},
        {"RGRE", 0, 255, 255, 255},   {"RRAI", 254, 34, 0, 68},     {"VGA", 6, 0xAA, 0x55, 0},
        {"SMAL", 6, 0xFF, 0x80, 0},
    };
    auto& s = state();
    // Each case reloads its table, so the checked entry comes from that table alone; RRAI's entry
    // 254 holds what RAIN has at entry 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " " + std::to_string(c.index));
        plotlib::setvlt(c.keyword);
        EXPECT_EQ(entry(s, c.index, 16), c.red);
        EXPECT_EQ(entry(s, c.index, 8), c.green);
        EXPECT_EQ(entry(s, c.index, 0), c.blue);
    }
}

// Between each pair of neighbouring anchors, which are the RAIN entries checked in the table test,
// every channel moves in one direction only; flat steps are skipped and the first nonzero step
// fixes the direction.
TEST_F(Colours, RainbowChannelsAreMonotonicBetweenAnchors) {
    const int anchors[] = {1, 8, 30, 96, 138, 192, 254};
    const int32_t* t = plotlib::qqrainbw();
    // k stops at 5 so that anchors[k + 1] stays within the seven anchors; the last pair reads up
    // to t[254].
    for (int k = 0; k + 1 < 7; ++k) {
        for (int shift : {0, 8, 16}) {
            int dir = 0;
            for (int i = anchors[k]; i < anchors[k + 1]; ++i) {
                const int step = ((t[i + 1] >> shift) & 0xFF) - ((t[i] >> shift) & 0xFF);
                if (step == 0) continue;
                const int sign = step > 0 ? 1 : -1;
                if (dir == 0) dir = sign;
                EXPECT_EQ(sign, dir) << "entry " << i;
            }
        }
    }
}

// Which colours the keywords give, by device, table and page colour.
TEST_F(Colours, KeywordColoursFollowDeviceAndPage) {
    struct Case {
        const char* name;
        int device;
        int depth;
        int background;
        const char* table;
        plotlib::ColourValue white, black;
        int foreground, backgroundIndex;
    } cases[] = {
        {"SMAL on the screen: BLAC draws white", 1, 24, 0, "SMAL", 0x01FFFFFF, 0x01FFFFFF, 1, 0},
        {"SMAL on PostScript", 501, 24, 0, "SMAL", 0x01000000, 0x01000000, 1, 0},
        {"RAIN on CGM", 211, 24, 0, "RAIN", 0x01000000, 0x01000000, 0, 255},
        {"RRAI on 8-bit raster", 601, 8, 0, "RRAI", 0x01000000, 0x01FFFFFF, 255, 0},
        {"RRAI on true colour", 601, 24, 0, "RRAI", 0x01FFFFFF, 0x01000000, 0, 255},
        {"VGA on WMF", 221, 24, 0, "VGA", 0x01000000, 0x01FFFFFF, 15, 0},
        {"RAIN white page", 601, 24, 2, "RAIN", 0x01000000, 0x01FFFFFF, 255, 0},
        {"GREY white page", 601, 24, 2, "GREY", 0x01000000, 0x01000000, 255, 0},
    };
    auto& s = state();
    // Device code, colour depth and page mode are set before setvlt, and the derived colours are
    // read right after it. Curve colours 1, 10 and 16 must equal keyword colours 0, 1 and 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.deviceCode = c.device;
        s.colourDepth = c.depth;
        s.backgroundMode = c.background;
        plotlib::setvlt(c.table);
        EXPECT_EQ(s.keywordColours[0], c.white);
        EXPECT_EQ(s.keywordColours[8], c.black);
        EXPECT_EQ(s.foregroundColour, c.foreground);
        EXPECT_EQ(s.backgroundColour, c.backgroundIndex);
        EXPECT_EQ(s.curveColours[1], s.keywordColours[0]);
        EXPECT_EQ(s.curveColours[10], s.keywordColours[1]);
        EXPECT_EQ(s.curveColours[16], s.keywordColours[7]);
    }
    // A white page exchanges entry 0 with the last one.
    EXPECT_EQ(s.colourTable[0], 0xFFFFFF);
    EXPECT_EQ(s.colourTable[255], 0x000000);
}

TEST_F(Colours, UserTableBeforeThePlotSurvivesOneSetvlt) {
    auto& s = state();
    const double r[2] = {1.0, 0.5}, g[2] = {0.0, 0.5}, b[2] = {0.0, 0.25};
    s.level = 0;
    // At level 0 myvlt stores the table and sets keepUserTable, so the next setvlt at level 1
    // keeps that table instead of loading RAIN.
    plotlib::myvlt(r, g, b, 2);
    EXPECT_EQ(s.keepUserTable, 1);
    s.level = 1;
    plotlib::setvlt("RAIN");
    // (1, 0, 0) gives 0xFF0000 and (0.5, 0.5, 0.25) gives 0x808040, because 0.5 and 0.25 of 255
    // round to 128 and 64.
    EXPECT_EQ(s.colourTable[0], 0xFF0000);
    EXPECT_EQ(s.colourTable[1], 0x808040);
    // The kept table lasts for one setvlt only: the second call loads RAIN, whose entry 1 is
    // 0x220044.
    plotlib::setvlt("RAIN");
    EXPECT_EQ(s.colourTable[1], 0x220044);

    struct Case {
        double bad;
        int n;
        const char* text;
    } cases[] = {
        {0.5, 0, " <<<< Warning 2: Incorrect parameter in myvlt!   (0)\n"},
        {0.5, 257, " <<<< Warning 2: Incorrect parameter in myvlt!   (257)\n"},
        {1.01, 2, " <<<< Warning 2: Incorrect parameter in myvlt!\n"},
        {std::nan(""), 2, " <<<< Warning 2: Incorrect parameter in myvlt!\n"},
    };
    // An n of 0 or 257 is refused with the count in the warning, and a component of 1.01 or NaN
    // warns without a value; each refusal leaves RAIN's entry 1 in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const double bad[2] = {0.1, c.bad};
        StdoutCapture out;
        plotlib::myvlt(bad, g, b, c.n);
        EXPECT_EQ(out.text(), c.text);
        EXPECT_EQ(s.colourTable[1], 0x220044);
    }
}

}  // namespace

}  // namespace line_colour_test
