#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "plotlib/core/warnings.h"
#include "plotlib/gravex.h"
#include "plotlib/text/stroke_fonts.h"
#include "plotlib/text/text_core.h"
#include "tests/plotlib/core/library_fixture.h"
#include "tests/plotlib/text/text_fixture.h"

namespace text_core_test {

namespace {

using plotlib::LibraryState;
using texttest::Polyline;
using texttest::TextTest;

TEST_F(TextTest, DefaultFontAdvancesEveryCharacterBy35AtHeight36) {
    EXPECT_EQ(st().charHeight, 36);
    EXPECT_EQ(st().fontId, 1);
    // One character is its width (6 units x 35/6), the gap after it is 0.
    for (const char* text : {"A", "i", "W", "!", "\x80"}) EXPECT_EQ(plotlib::nlmess(text), 35) << text;
    EXPECT_EQ(plotlib::nlmess("AB"), 70);
    EXPECT_EQ(plotlib::nlmess("A B"), 105);  // the blank is 35 too
    plotlib::messag("Ab", 100, 200);
    EXPECT_NEAR(st().penX, 170.0, 1e-9);
    EXPECT_DOUBLE_EQ(st().charSpacing, 0.0);
}

TEST_F(TextTest, DefaultFontDrawsTheGlyphsOfItsGrid) {
    plotlib::messag("A", 100, 200);
    // Baseline 35 below the top; x scale 35/6, y scale 35/7.
    const double sx = 35.0 / 6.0, sy = 5.0;
    std::vector<Polyline> lines = take_lines();
    ASSERT_EQ(lines.size(), 2u);
    const double outline[6][2] = {{1, 0}, {1, 6}, {2, 7}, {4, 7}, {5, 6}, {5, 0}};
    ASSERT_EQ(lines[0].size(), 6u);
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(lines[0][k].x, 100 + outline[k][0] * sx, 1e-6) << k;
        EXPECT_NEAR(lines[0][k].y, 235 - outline[k][1] * sy, 1e-6) << k;
    }
    ASSERT_EQ(lines[1].size(), 2u);
    EXPECT_NEAR(lines[1][0].x, 100 + sx, 1e-6);
    EXPECT_NEAR(lines[1][1].x, 100 + 5 * sx, 1e-6);
    EXPECT_NEAR(lines[1][1].y, 235 - 4 * sy, 1e-6);

    // "!" has half-unit points: (2.5, 0) .. and the line (3, 3) (3, 7).
    plotlib::messag("!", 100, 200);
    lines = take_lines();
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), 5u);
    EXPECT_NEAR(lines[0][0].x, 100 + 2.5 * sx, 1e-6);
    EXPECT_NEAR(lines[0][1].x, 100 + 3.5 * sx, 1e-6);
    EXPECT_NEAR(lines[0][2].y, 235 - 1 * sy, 1e-6);
    EXPECT_NEAR(lines[1][1].y, 235 - 7 * sy, 1e-6);
}

TEST_F(TextTest, SimpleFontAtHeight21) {
    plotlib::simplx();
    plotlib::height(21);
    // "A" is 16 wide; two of them have the gap 0.25 x 21 between them.
    EXPECT_EQ(plotlib::nlmess("A"), 16);
    EXPECT_EQ(plotlib::nlmess("AA"), 37);
    plotlib::messag("A", 0, 100);
    std::vector<Polyline> lines = take_lines();
    ASSERT_EQ(lines.size(), 2u);
    // (0,0) (8,21) (16,0) and (3,7) (13,7), scales 20/20 and 20/21.
    ASSERT_EQ(lines[0].size(), 3u);
    EXPECT_NEAR(lines[0][0].x, 0, 1e-6);
    EXPECT_NEAR(lines[0][0].y, 120, 1e-6);
    EXPECT_NEAR(lines[0][1].x, 8, 1e-6);
    EXPECT_NEAR(lines[0][1].y, 100, 1e-6);
    EXPECT_NEAR(lines[0][2].x, 16, 1e-6);
    EXPECT_NEAR(lines[1][0].x, 3, 1e-6);
    EXPECT_NEAR(lines[1][1].x, 13, 1e-6);
    EXPECT_NEAR(lines[1][1].y, 120 - 7 * 20.0 / 21.0, 1e-6);
    EXPECT_NEAR(st().penX, 16 + 5.25, 1e-9);
}

TEST_F(TextTest, JustificationHandsTheShiftedCornerToTheCore) {
    struct Case {
        int angleDeg;
        const char* just[2];
        int dx, dy;  // expected corner minus (nx, ny); nlmess is 70 for "AB"
    } cases[] = {
        {90, {"LEFT", "BOTT"}, -36, 0},
        {0, {"RIGH", "TOP"}, -70, 0},
        {0, {"CENT", "MIDD"}, -35, -18},
        {0, {"LEFT", "TOP"}, 0, 0},
    };
    for (const Case& c : cases) {
        plotlib::angle(c.angleDeg);
        plotlib::txtjus(c.just[0]);
        plotlib::txtjus(c.just[1]);
        plotlib::messag("AB", 500, 600);
        // The pen starts charHeight - 1 below the corner along "down".
        const double s = st().angleSin, co = st().angleCos;
        EXPECT_NEAR(st().startX, 500 + c.dx + s * 35, 1e-6) << c.angleDeg << c.just[0];
        EXPECT_NEAR(st().startY, 600 + c.dy + co * 35, 1e-6) << c.angleDeg << c.just[0];
    }
}

TEST_F(TextTest, ContinuationFollowsThePenOnlyWithLeftTop) {
    plotlib::messag("AB", 100, 200);
    double endX = st().penX;
    take_lines();
    plotlib::messag("AB", 999, 999);
    std::vector<Polyline> lines = take_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NEAR(lines[0][0].x, endX + 35.0 / 6.0, 1e-6);
    EXPECT_NEAR(lines[0][0].y, 235, 1e-6);
    // With CENT the point is an ordinary one shifted by half the length.
    plotlib::txtjus("CENT");
    plotlib::messag("AB", 999, 999);
    EXPECT_NEAR(st().startX, 999 - 35, 1e-6);
    EXPECT_NEAR(st().startY, 999 + 35, 1e-6);
}

TEST_F(TextTest, BlanksAndControlCodes) {
    EXPECT_EQ(plotlib::nlmess("   "), 0);
    EXPECT_EQ(plotlib::nlmess(""), 0);
    plotlib::messag("    ", 100, 100);
    EXPECT_TRUE(take_lines().empty());
    // Trailing blanks count neither for the length nor for RIGH.
    EXPECT_EQ(plotlib::nlmess("AB   "), plotlib::nlmess("AB"));
    // Codes below 32 draw a blank (index 1), never a glyph before the table.
    EXPECT_EQ(plotlib::nlmess("\x01\x1f" "A"), 105);
    plotlib::messag("\x01\x02", 100, 100);
    EXPECT_TRUE(take_lines().empty());
    EXPECT_NEAR(st().penX, 100 + 70, 1e-9);
    // A code the default font lacks (above 163) is a blank of blank width.
    EXPECT_EQ(plotlib::nlmess("\xC8" "A"), 70);
}

TEST_F(TextTest, HeightRange) {
    coretest::StdoutCapture out;
    struct Case {
        int n;
        bool accepted;
    } cases[] = {{0, false}, {10001, false}, {-5, false}, {1, true}, {10000, true}};
    for (const Case& c : cases) {
        plotlib::height(50);
        int before = st().warningCount;
        plotlib::height(c.n);
        EXPECT_EQ(st().charHeight, c.accepted ? c.n : 50) << c.n;
        EXPECT_EQ(st().warningCount - before, c.accepted ? 0 : 1) << c.n;
    }
    EXPECT_NE(out.text().find("Warning 2"), std::string::npos);
}

TEST_F(TextTest, EndPointPastThePageWarnsOnceAndDrawsEverything) {
    std::string text;
    int warnings = 0;
    std::vector<Polyline> lines;
    {
        coretest::StdoutCapture out;
        int before = st().warningCount;
        plotlib::messag("ABCD", 2850, 500);
        lines = take_lines();
        warnings = st().warningCount - before;
        text = out.text();
    }
    EXPECT_EQ(warnings, 1);
    EXPECT_NE(text.find("Endpoint ( 2990/  535) out of page"), std::string::npos) << text;
    EXPECT_EQ(text.find("Startpoint"), std::string::npos);
    // The last character still went out (the clipper cuts it at the edge).
    double maxX = 0;
    for (const Polyline& l : lines)
        for (const texttest::Pt& p : l) maxX = std::max(maxX, p.x);
    EXPECT_GT(maxX, 2955.0);
}

// Justification measures the text; the warnings of the drawing still name
// messag, the routine that was called.
TEST_F(TextTest, WarningsOfJustifiedTextsNameMessag) {
    struct Case {
        const char* just;
        int nx;
    } cases[] = {{"CENT", 2950}, {"RIGH", 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.just);
        plotlib::txtjus(c.just);
        std::string text;
        {
            coretest::StdoutCapture out;
            plotlib::messag("ABCD", c.nx, 500);
            take_lines();
            text = out.text();
        }
        EXPECT_NE(text.find("out of page in messag"), std::string::npos) << text;
        EXPECT_EQ(text.find("nlmess"), std::string::npos) << text;
    }
}

TEST_F(TextTest, ExtremeCoordinatesAndAnglesDrawWithoutHarm) {
    coretest::StdoutCapture out;
    st().originX = 100;
    const int ints[] = {2147483647, -2147483647 - 1, 0};
    for (int x : ints)
        for (int y : ints) {
            plotlib::qqtxt(st(), "AB", x, y);
            take_lines();
        }
    for (int a : {2147483647, -2147483647 - 1, 45}) {
        plotlib::angle(a);
        plotlib::messag("Wq", 500, 500);
    }
    EXPECT_GT(st().warningCount, 0);  // start points off the page
}

TEST_F(TextTest, MessahDoesNotContinueAndRestoresAngleAndHeight) {
    plotlib::qqmessah(st(), "A", 999, 999, 0, 20);
    EXPECT_NEAR(st().startX, 1000, 1e-9);
    EXPECT_NEAR(st().startY, 999 + 19, 1e-9);
    EXPECT_EQ(st().charHeight, 36);
    plotlib::qqmessah(st(), "A", 10, 10, 90, 36);
    EXPECT_EQ(st().textAngle, 0);
}

TEST_F(TextTest, ExponentAndIndexShiftAndShrink) {
    st().mixMode = 1;
    plotlib::messag("A[B$C]D", 100, 200);
    // Height back to 36 after the text; the pen is back on the baseline.
    EXPECT_EQ(st().charHeight, 36);
    EXPECT_NEAR(st().penY, 235, 1e-9);
    // A 35 + B at height 29 (qqnint(28.8)) 28 + C 35 + D at 29: 28.
    EXPECT_NEAR(st().penX, 100 + 35 + 28 + 35 + 28, 1e-9);
    EXPECT_EQ(plotlib::nlmess("A[B$C]D"), 126);
}

TEST_F(TextTest, FrameOfAContinuedTextSitsAtItsStart) {
    plotlib::messag("AB", 100, 200);
    take_lines();
    st().textFrame = 1;
    plotlib::messag("CD", 999, 999);
    std::vector<Polyline> lines = take_lines();
    double minX = 1e9, minY = 1e9;
    for (const Polyline& l : lines)
        for (const texttest::Pt& p : l) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
        }
    // Half a height (18) outside the continued text's cell at (170, 200).
    EXPECT_NEAR(minX, 170 - 18, 2.0);
    EXPECT_NEAR(minY, 200 - 18, 2.0);
}

TEST_F(TextTest, GreekMappingAndFallback) {
    plotlib::simplx();
    plotlib::height(21);
    auto draw = [&](int alphabet, const char* text) {
        st().baseAlphabet = alphabet;
        plotlib::messag(text, 0, 100);
        st().baseAlphabet = 1;
        return take_lines();
    };
    // "1" is not in the Greek alphabet: the digit of alphabet 1.
    auto digit = draw(1, "1");
    auto greekDigit = draw(2, "1");
    ASSERT_EQ(digit.size(), greekDigit.size());
    for (size_t k = 0; k < digit.size(); ++k) EXPECT_EQ(digit[k].size(), greekDigit[k].size());
    // "g" is chi, not the Latin g; "A" and "a" have glyphs of their own.
    auto latin = draw(1, "g");
    auto chi = draw(2, "g");
    EXPECT_FALSE(latin.size() == chi.size() && point_count(latin) == point_count(chi));
    EXPECT_FALSE(draw(2, "a").empty());
    EXPECT_EQ(plotlib::nlmess("A"), 16);
}

TEST_F(TextTest, DefaultItalicIsTheBaseGlyphSheared) {
    auto upright = [&] {
        plotlib::messag("A", 100, 200);
        return take_lines();
    }();
    st().baseAlphabet = 4;
    plotlib::messag("A", 100, 200);
    st().baseAlphabet = 1;
    auto italic = take_lines();
    ASSERT_EQ(upright.size(), italic.size());
    for (size_t k = 0; k < upright.size(); ++k) {
        ASSERT_EQ(upright[k].size(), italic[k].size());
        for (size_t j = 0; j < upright[k].size(); ++j) {
            double up = 235 - upright[k][j].y;  // Y above the baseline
            EXPECT_NEAR(italic[k][j].x, upright[k][j].x + up / 3.732, 1e-6);
            EXPECT_NEAR(italic[k][j].y, upright[k][j].y, 1e-6);
        }
    }
}

TEST_F(TextTest, ComplexFontHasItsOwnItalicsAndAccentedLetters) {
    plotlib::complx();
    EXPECT_EQ(st().fontId, 3);
    EXPECT_EQ(st().alphabets[0].charCount, 233);
    st().baseAlphabet = 4;
    plotlib::messag("a", 0, 100);
    auto italicA = take_lines();
    st().baseAlphabet = 1;
    plotlib::messag("a", 0, 100);
    auto romanA = take_lines();
    ASSERT_FALSE(italicA.empty());
    ASSERT_FALSE(romanA.empty());
    // The italic glyph leans: its points lie further right at the top.
    double maxItalic = 0, maxRoman = 0;
    for (const Polyline& l : italicA)
        for (const texttest::Pt& p : l) maxItalic = std::max(maxItalic, p.x);
    for (const Polyline& l : romanA)
        for (const texttest::Pt& p : l) maxRoman = std::max(maxRoman, p.x);
    EXPECT_NE(maxItalic, maxRoman);
    // Codes up to 264 exist in the complex font: no blank.
    plotlib::messag("\xFF", 0, 100);  // code 255, a letter of table U
    EXPECT_FALSE(take_lines().empty());
}

TEST_F(TextTest, AngleSetsSineAndCosine) {
    plotlib::angle(90);
    EXPECT_NEAR(st().angleSin, 1.0, 1e-7);
    EXPECT_NEAR(st().angleCos, 0.0, 1e-7);
    plotlib::messag("AB", 500, 500);
    // The text runs up the page: y decreases by 70.
    EXPECT_NEAR(st().penY - st().startY, -70, 1e-5);
}

class TextHelpersTest : public coretest::LibraryTest {};

TEST_F(TextHelpersTest, Utf8Decoding) {
    LibraryState& s = state();
    int codes[300];
    struct Case {
        std::string text;
        int mode;
        int result;
        int first;
    } cases[] = {
        {"\xC4", 0, 1, 196},
        {"\xC3\x84", 6, 1, 196},
        {"\xE2\x82\xAC", 6, 1, 0x20AC},
        {"\xF0\x9F\x98\x80", 6, 1, 0x1F600},
        {"\xC3", 6, -1, 0},
        {"\xC3\x41", 6, -1, 0},
        {"\x80", 6, -1, 0},
        {"AB  ", 0, 2, 65},
        {"   ", 0, 0, 0},
    };
    coretest::StdoutCapture out;
    for (const Case& c : cases) {
        int n = plotlib::qqutf8d(s, c.text.c_str(), codes, 256, c.mode);
        EXPECT_EQ(n, c.result) << c.text;
        if (n > 0) {
            EXPECT_EQ(codes[0], c.first) << c.text;
        }
    }
    EXPECT_NE(out.text().find("Syntax error in UTF string"), std::string::npos);
    // Trailing blanks do not count against the limit; 257 letters do. Either
    // way nothing is written past the limit.
    std::fill(std::begin(codes), std::end(codes), -7);
    std::string full(256, 'A');
    EXPECT_EQ(plotlib::qqutf8d(s, (full + "      ").c_str(), codes, 256, 0), 256);
    EXPECT_EQ(plotlib::qqutf8d(s, (full + "B").c_str(), codes, 256, 0), -2);
    EXPECT_NE(out.text().find("Not enough space in array"), std::string::npos);
    EXPECT_EQ(std::count(codes + 256, std::end(codes), -7), 300 - 256);
}

TEST_F(TextHelpersTest, Utf8EncodingRoundTripsAndChecksRoom) {
    LibraryState& s = state();
    const int codes[] = {65, 196, 0x20AC, 0x1F600};
    char buf[32];
    int n = plotlib::qqutf8e(s, codes, 4, buf, sizeof buf, 6);
    EXPECT_EQ(n, 1 + 2 + 3 + 4);
    int back[8];
    EXPECT_EQ(plotlib::qqutf8d(s, buf, back, 8, 6), 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(back[k], codes[k]);
    coretest::StdoutCapture out;
    EXPECT_EQ(plotlib::qqutf8e(s, codes, 4, buf, 10, 6), -1);  // no room for the terminator
    const int huge[] = {0x200000};
    EXPECT_EQ(plotlib::qqutf8e(s, huge, 1, buf, sizeof buf, 6), -1);
    EXPECT_NE(out.text().find("Number too big for UTF8 conversion"), std::string::npos);
    EXPECT_NE(out.text().find("Not enough space in string"), std::string::npos);
}

TEST_F(TextHelpersTest, StringHelpers) {
    char text[] = "ab\xE4Z z";
    plotlib::qqupcase(text);
    EXPECT_STREQ(text, "AB\xE4Z Z");
    char blanks[] = " a b  c ";
    EXPECT_EQ(plotlib::qqnoblk(blanks, 5), 2);
    EXPECT_STREQ(blanks, "ab");
    EXPECT_EQ(plotlib::qqtrmlen("ab  "), 2);
    EXPECT_EQ(plotlib::qqtrmlen("   "), 0);
    LibraryState& s = state();
    s.nanCheck = 1;
    EXPECT_EQ(plotlib::qqnanchk(s, std::nan("")), 1);
    EXPECT_EQ(plotlib::qqnanchk(s, 1.0), 0);
    s.nanCheck = -1;
    EXPECT_EQ(plotlib::qqnanchk(s, std::nan("")), 0);
}

TEST_F(TextHelpersTest, TextRoutinesOutsideTheirLevelsDoNothing) {
    coretest::StdoutCapture out;
    EXPECT_EQ(plotlib::nlmess("ABC"), 0);
    plotlib::messag("ABC", 10, 10);
    plotlib::height(20);
    EXPECT_NE(out.text().find("Warning 3"), std::string::npos);
}

}  // namespace

}  // namespace text_core_test
