#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plotlib/gravex.h"
#include "plotlib/text/control_codes.h"
#include "plotlib/text/text_core.h"
#include "tests/plotlib/core/library_fixture.h"
#include "tests/plotlib/text/text_fixture.h"

namespace control_codes_test {

namespace {

using texttest::Polyline;
using texttest::Pt;
using Lines = std::vector<Polyline>;

// Texts at height 36 with the default stroke font (35 units per character,
// no gap) and one control-sequence slot of kind 7 between { and }.
class ControlCodeTest : public texttest::TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        st().ctrlSeqOn = 1;
        st().seqKind[0] = 7;
        st().seqStart[0] = '{';
        st().seqEnd[0] = '}';
    }

    Lines draw(const char* text) {
        plotlib::messag(text, 100, 100);
        return take_lines();
    }

    static ::testing::AssertionResult moved(const Lines& got, const Lines& ref, double dx, double dy) {
        if (got.size() != ref.size() || ref.empty())
            return ::testing::AssertionFailure() << got.size() << " lines, expected " << ref.size();
        for (size_t i = 0; i < ref.size(); ++i) {
            if (got[i].size() != ref[i].size()) return ::testing::AssertionFailure() << "line " << i;
            for (size_t k = 0; k < ref[i].size(); ++k) {
                if (std::fabs(got[i][k].x - ref[i][k].x - dx) > 1e-6 ||
                    std::fabs(got[i][k].y - ref[i][k].y - dy) > 1e-6)
                    return ::testing::AssertionFailure() << "line " << i << " point " << k << " at ("
                                                         << got[i][k].x << ", " << got[i][k].y << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }

    template <typename F>
    std::string warnings_of(F f) {
        coretest::StdoutCapture out;
        f();
        return out.text();
    }
};

TEST_F(ControlCodeTest, InstructionsMoveThePenAndChangeTheHeight) {
    // x{A2}y: y is two heights further than in "xy".
    Lines plain = draw("xy");
    const size_t nx = draw("x").size();
    Lines moved2 = draw("x{A2}y");
    EXPECT_TRUE(moved(Lines(moved2.begin() + static_cast<std::ptrdiff_t>(nx), moved2.end()),
                      Lines(plain.begin() + static_cast<std::ptrdiff_t>(nx), plain.end()), 72, 0));
    // Lengths: one character at height h is h - 1 wide.
    struct Case {
        const char* text;
        int length;
    } cases[] = {
        {"{H}A", 21},          // qqnint(0.6 x 36) = 22
        {"{H}{HX}A", 35},      // back to the text's height
        {"{H0.5}A", 17},       // 18
        {"{H-0.5}A", 17},      // -qqnint(36 x -0.5)
        {"{A5H0.8}x", 208},    // two instructions: 5 x 36, then height 29
        {"{A}x", 71},
        {"{AX}x", 35},         // the reset form of A moves by nothing
        {"{A-1}{A2}x", 71},
        {"{F2}x", 105},        // two blanks of 35
        {"{T100}x", 135},      // from the start point
        {"ab{P2}cd{G2}e", 140},  // e where c was: the length stays at d
        {"{S3}", 36},          // a symbol is h wide plus the gap
        {"{E}x{R}y", 56},      // x at 22, y back at 36
        {"{W2}x", 70},
        {"{K}ab", 78},         // fixed cells of 0.8 x 1.4 x 35 = 39.2
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plotlib::nlmess(c.text), c.length) << c.text;
    }
    // Heights and widths last only to the end of the text.
    draw("{H2}{W3}x");
    EXPECT_EQ(st().charHeight, 36);
    EXPECT_EQ(plotlib::nlmess("x"), 35);
}

TEST_F(ControlCodeTest, FaultyInstructionsWarnAndChangeNothing) {
    struct Case {
        const char* text;
        int number;
        const char* parameter;
    } cases[] = {
        {"{G25}x", 44, "G25"},
        {"{P0}x", 44, "P0"},
        {"{G2.5}x", 45, "G2.5"},
        {"{LX}x", 45, "LX"},
        {"{Q}x", 46, "Q"},
        {"{Z70}x", 43, "Z70"},
        {"{Z-61}x", 43, "Z-61"},
        {"{M7}x", 43, "M7"},
        {"{N256}x", 43, "N256"},
        {"{S22}x", 43, "S22"},
        {"{E2}x", 43, "E2"},
        {"{R1}x", 43, "R1"},
        {"{H-}x", 2, ""},  // height 0, refused by the height routine
        // Twenty parameter characters and the letter fit; one more does not.
        {"{A000000000000000000001}x", 43, "A00000000000000000000"},
    };
    for (const Case& c : cases) {
        int before = st().warningCount;
        std::string out = warnings_of([&] { EXPECT_EQ(plotlib::nlmess(c.text), 35) << c.text; });
        EXPECT_EQ(st().warningCount - before, 1) << c.text;
        std::string expected = "Warning " + std::to_string(c.number) + ":";
        EXPECT_NE(out.find(expected), std::string::npos) << c.text << out;
        if (c.parameter[0] != 0) {
            EXPECT_NE(out.find(std::string("(") + c.parameter + ")"), std::string::npos) << c.text << out;
        }
    }
    EXPECT_NE(warnings_of([&] { plotlib::nlmess("{Q}"); }).find("Instruction code: unknown command"),
              std::string::npos);
    // No warning: no slant below half a degree; twenty parameter characters.
    EXPECT_EQ(warnings_of([&] { draw("{Z0.3}x"); }), "");
    EXPECT_EQ(st().curSlant, 0.0);
    EXPECT_EQ(plotlib::nlmess("{A00000000000000000001}x"), 71);
    // A slant of 45 degrees shears the glyph by its height.
    Lines upright = draw("l"), slanted = draw("{Z45}l");
    ASSERT_EQ(upright.size(), slanted.size());
    EXPECT_NEAR(st().curSlant, 1.0, 1e-6);
    EXPECT_NEAR(slanted[0].back().x - upright[0].back().x, 100 + 35 - upright[0].back().y, 1e-4);
}

TEST_F(ControlCodeTest, UnderlinesAndStrikeThroughRunFromATabulator) {
    // Baseline at 135; the pen after "ab" is at 170.
    struct Case {
        const char* text;
        std::vector<double> ys;
    } cases[] = {
        {"ab{L}", {135 + 7.2}},
        {"ab{J1}", {135 + 7.2, 135 + 14.4}},
        {"ab{V}", {135 - 18}},
    };
    for (const Case& c : cases) {
        Lines lines = draw(c.text);
        ASSERT_GE(lines.size(), c.ys.size()) << c.text;
        for (size_t k = 0; k < c.ys.size(); ++k) {
            const Polyline& l = lines[lines.size() - c.ys.size() + k];
            ASSERT_EQ(l.size(), 2u) << c.text;
            EXPECT_NEAR(l[0].x, 100, 0.51) << c.text;
            EXPECT_NEAR(l[1].x, 170, 0.51) << c.text;
            EXPECT_NEAR(l[0].y, c.ys[k], 0.51) << c.text;
        }
    }
    // From tabulator 2, set after "a".
    Lines lines = draw("a{P2}b{L2}");
    EXPECT_NEAR(lines.back()[0].x, 135, 0.51);
    // Nothing is drawn while a text is only measured.
    EXPECT_EQ(plotlib::nlmess("ab{L}"), 70);
    EXPECT_TRUE(take_lines().empty());
}

TEST_F(ControlCodeTest, SymbolsAndAlphabetsInSequences) {
    // Symbol 3 (a plus) centred half a height along and up from the pen, at
    // the text's height; the symbol settings are back afterwards.
    const int size = st().symbolSize;
    Lines lines = draw("{S3}");
    EXPECT_EQ(st().symbolSize, size);
    ASSERT_FALSE(lines.empty());
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const Polyline& l : lines)
        for (const Pt& p : l) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    EXPECT_NEAR((minX + maxX) / 2, 118, 1.0);
    EXPECT_NEAR((minY + maxY) / 2, 117, 1.0);
    EXPECT_NEAR(maxX - minX, 36, 1.0);
    // A slot of kind 2 draws its characters in the Greek alphabet; M2 makes
    // alphabet 2 the one every sequence returns to.
    st().seqKind[1] = 2;
    st().seqStart[1] = '<';
    st().seqEnd[1] = '>';
    Lines latin = draw("a");
    Lines greek = draw("<a>");
    EXPECT_FALSE(moved(greek, latin, 0, 0));
    EXPECT_TRUE(moved(draw("{M2}a"), greek, 0, 0));
    Lines mixed = draw("<a>b");
    EXPECT_FALSE(moved(mixed, draw("<ab>"), 0, 0));
    // A sequence left open ends with its text.
    draw("<a");
    EXPECT_TRUE(moved(draw("a"), latin, 0, 0));
    // Colour N for the rest of the text, then back.
    const plotlib::ColourValue before = st().currentColour;
    st().savedColour = before;
    draw("{N3}a");
    EXPECT_EQ(st().currentColour, before);
}

TEST_F(ControlCodeTest, BaselineOffsets) {
    Lines x = draw("x");
    struct Case {
        const char* text;
        double dy;  // of x, up is negative
    } cases[] = {
        {"{U}x", -36}, {"{D}x", 36}, {"{U0.5}x", -18}, {"{U-0.5}x", -18}, {"{O}x", -36},
        {"{U}{UX}x", 0}, {"{O}{OX}x", 0}, {"{U}{O}x", -72},
    };
    for (const Case& c : cases) EXPECT_TRUE(moved(draw(c.text), x, 0, c.dy)) << c.text;
}

TEST_F(ControlCodeTest, EushftOperatorsMergeAccentedLetters) {
    st().ctrlSeqOn = 0;
    st().eushftOn = 1;
    st().eushftChars[0] = '"';
    st().eushftChars[4] = '\'';
    int codes[8];
    struct Case {
        std::vector<int> in, out;
        int warnings;
    } cases[] = {
        {{'"', 'a'}, {130}, 0},
        {{'"', 's', 'x'}, {133, 'x'}, 0},
        {{'\'', 'e'}, {154}, 0},
        {{'"', '"'}, {'"'}, 0},          // a doubled operator yields itself
        {{'x', '"'}, {'x', '"'}, 0},     // last position: copied
        {{'"', 'z', 'a'}, {'"', 'z', 'a'}, 1},
        {{'"', '\'', 'e'}, {'"', 154}, 1},
    };
    for (const Case& c : cases) {
        int n = static_cast<int>(c.in.size());
        for (int k = 0; k < n; ++k) codes[k] = c.in[k];
        int before = st().warningCount;
        std::string out = warnings_of([&] { n = plotlib::qqeushft(st(), codes, n); });
        ASSERT_EQ(n, static_cast<int>(c.out.size()));
        for (int k = 0; k < n; ++k) EXPECT_EQ(codes[k], c.out[k]) << k;
        EXPECT_EQ(st().warningCount - before, c.warnings);
        if (c.warnings > 0) {
            EXPECT_NE(out.find("Warning 18:"), std::string::npos) << out;
        }
    }
    // Through the text core: the pair draws as the letter's own code.
    Lines merged = draw("\"a");
    st().eushftOn = 0;
    EXPECT_TRUE(moved(merged, draw("\x82"), 0, 0));
    EXPECT_EQ(plotlib::nlmess("\"a"), 70);
    st().eushftOn = 1;
    EXPECT_EQ(plotlib::nlmess("\"a"), 35);
}

TEST_F(ControlCodeTest, EverythingIsOffAfterGrvini) {
    plotlib::grvfin();
    plotlib::metafl("GRMT");
    plotlib::grvini();
    EXPECT_EQ(st().ctrlSeqOn, 0);
    EXPECT_EQ(st().eushftOn, 0);
    EXPECT_EQ(st().seqKind[0], 0);
    EXPECT_EQ(plotlib::nlmess("x{A2}y"), 6 * 35);
}

}  // namespace

}  // namespace control_codes_test
