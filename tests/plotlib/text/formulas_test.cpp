#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plotlib/gravex.h"
#include "plotlib/text/formulas.h"
#include "plotlib/text/text_core.h"
#include "tests/plotlib/core/library_fixture.h"
#include "tests/plotlib/text/text_fixture.h"

namespace formulas_test {

namespace {

using texttest::Polyline;
using texttest::Pt;
using Lines = std::vector<Polyline>;

// Formulas drawn at base height 30 with the default stroke font, whose
// alphabets 1 and 4 (the italic of math mode) advance 6 units of (h - 1)/6
// per character with no gap, so every expected position is exact.
class FormulaTest : public texttest::TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        plotlib::height(30);
        st().texMode = 1;
    }

    // Lines of a text drawn at (100, 100): its pen starts at (100, 129).
    Lines draw(const char* text, int texMode = 1) {
        st().texMode = texMode;
        plotlib::messag(text, 100, 100);
        st().texMode = 1;
        return take_lines();
    }

    // Lines of a formula at height h moved so that its pen starts at (0, 0).
    Lines shape(const char* text, int h) {
        plotlib::height(h);
        Lines lines = draw(text);
        plotlib::height(30);
        for (Polyline& l : lines)
            for (Pt& p : l) {
                p.x -= 100.0;
                p.y -= 100.0 + h - 1;
            }
        return lines;
    }

    static Lines tail(const Lines& all, size_t skip) {
        if (skip >= all.size()) return {};
        return Lines(all.begin() + static_cast<std::ptrdiff_t>(skip), all.end());
    }

    // Whether `got` is `ref` moved by (dx, dy).
    static ::testing::AssertionResult moved(const Lines& got, const Lines& ref, double dx, double dy) {
        if (got.size() != ref.size() || ref.empty())
            return ::testing::AssertionFailure() << got.size() << " lines, expected " << ref.size();
        for (size_t i = 0; i < ref.size(); ++i) {
            if (got[i].size() != ref[i].size())
                return ::testing::AssertionFailure() << "line " << i << " has " << got[i].size() << " points";
            for (size_t k = 0; k < ref[i].size(); ++k) {
                double ex = ref[i][k].x + dx, ey = ref[i][k].y + dy;
                if (std::fabs(got[i][k].x - ex) > 1e-6 || std::fabs(got[i][k].y - ey) > 1e-6)
                    return ::testing::AssertionFailure()
                           << "line " << i << " point " << k << ": (" << got[i][k].x << ", " << got[i][k].y
                           << ") expected (" << ex << ", " << ey << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }

    // Warning output of a call.
    template <typename F>
    std::string warnings_of(F f) {
        coretest::StdoutCapture out;
        f();
        return out.text();
    }
};

TEST_F(FormulaTest, ScriptsTakeTheirStyleSizeAndShift) {
    // (formula, lines before the script, script alone, its height, pen of the
    // script relative to the formula's pen start; up is negative y)
    struct Case {
        const char* formula;
        const char* before;
        const char* script;
        int height;
        double dx, dy;
    } cases[] = {
        // Style 2: trunc(30 x 0.6 + 0.5) = 18, raised 18 x 1.1, lowered 18 x 0.6.
        {"$x^2$", "$x$", "2", 18, 29, -19.8},
        {"$x_2$", "$x$", "2", 18, 29, 10.8},
        // b in an index is cramped: style 3, height 15, raised 0.9 x 15.
        {"$x_{a^b}$", "$x_a$", "$b$", 15, 29 + 17, 10.8 - 13.5},
        // Outside math mode ^ is an ordinary character; nothing is raised.
        {"x^2", "x^", "2", 30, 58, 0},
    };
    for (const Case& c : cases) {
        size_t skip = draw(c.before).size();
        Lines ref = shape(c.script, c.height);
        EXPECT_TRUE(moved(tail(draw(c.formula), skip), ref, 100 + c.dx, 129 + c.dy)) << c.formula;
    }
}

TEST_F(FormulaTest, BothScriptOrdersGiveOnePicture) {
    // Both scripts start where the first began, in either order, and the pen
    // ends after the wider one.
    const Lines two = shape("2", 18), one = shape("1", 18);
    const size_t skip = draw("$a$").size();
    Lines a = tail(draw("$a_1^2$"), skip);
    EXPECT_NEAR(st().penX, 146, 1e-9);
    Lines b = tail(draw("$a^2_1$"), skip);
    EXPECT_NEAR(st().penX, 146, 1e-9);
    const auto first = [](const Lines& l, size_t n) {
        return Lines(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(std::min(n, l.size())));
    };
    EXPECT_TRUE(moved(first(a, one.size()), one, 129, 129 + 10.8));
    EXPECT_TRUE(moved(tail(a, one.size()), two, 129, 129 - 19.8));
    EXPECT_TRUE(moved(first(b, two.size()), two, 129, 129 - 19.8));
    EXPECT_TRUE(moved(tail(b, two.size()), one, 129, 129 + 10.8));
}

TEST_F(FormulaTest, SyntaxErrorsWarnAndDrawNothing) {
    std::string nine_groups(9, '{');
    std::string nine_roots, nine_fracs = "$", many_fracs, deep_scripts = "$x", many_lefts;
    for (int k = 0; k < 9; ++k) nine_roots += "\\sqrt{";
    for (int k = 0; k < 9; ++k) nine_fracs += "\\frac{";
    for (int k = 0; k < 21; ++k) many_fracs += "\\frac{1}{2}";
    for (int k = 0; k < 9; ++k) deep_scripts += "^{a";
    for (int k = 0; k < 21; ++k) many_lefts += "\\left(";
    struct Case {
        std::string text;
        int number;
        const char* message;
    } cases[] = {
        {"\\frac 12", 137, "Syntax error for fractions"},
        {"\\frac{1}2", 148, "Missing denominator for fractions"},
        {"$a^2^3$", 144, "Syntax error for Indices/Exponents"},
        {"$a^2_1^3$", 144, "Syntax error for Indices/Exponents"},
        {"\\alphabeta", 142, "Unknown TeX command"},
        {"\\,x", 142, "Unknown TeX command"},
        {"ab\\", 142, "Unknown TeX command"},
        {"\\right)", 176, "Missing left bracket symbol"},
        {"\\left x \\right)", 176, "Not allowed bracket symbol"},
        {"\\left( x \\right/", 176, "Not allowed bracket symbol"},
        {"\\big x", 143, "Not allowed bracket symbol"},
        {many_lefts, 177, "Too many brackets"},
        {nine_groups, 146, "Too many nested parenthesis"},
        {"a}", 147, "Unbalanced parenthesis"},
        {nine_roots, 136, "Too many nested roots"},
        {nine_fracs, 138, "Too many fractions"},
        {many_fracs, 138, "Too many fractions"},
        {deep_scripts, 143, "Too many nested exponents/indices"},
        {"\\overline x", 139, "Syntax error for overstrike"},
        {"\\hat x", 139, "Syntax error for hat"},
        {"\\tilde x", 139, "Syntax error for tilde"},
        {"\\dot x", 139, "Syntax error for dot"},
        {"\\vec x", 140, "Syntax error for vec"},
        {"\\underline x", 141, "Syntax error for understrike"},
        {"$\\sqrt[\\sqrt{]}$", 145, "Syntax error - missing root"},
    };
    for (const Case& c : cases) {
        Lines lines;
        std::string out = warnings_of([&] { lines = draw(c.text.c_str()); });
        std::string expected = " <<<< Warning " + std::to_string(c.number) + ": " + c.message + " in messag";
        EXPECT_NE(out.find(expected), std::string::npos) << c.text << "\n" << out;
        EXPECT_TRUE(lines.empty()) << c.text;
        // nlmess reports the same fault as messag and measures nothing.
        int length = -1;
        out = warnings_of([&] { length = plotlib::nlmess(c.text.c_str()); });
        EXPECT_NE(out.find(expected), std::string::npos) << c.text;
        EXPECT_EQ(length, 0) << c.text;
    }
}

TEST_F(FormulaTest, AcceptedTextsDrawWithoutWarning) {
    // (formula, the same picture as a plain text)
    struct Case {
        const char* formula;
        const char* plain;
    } cases[] = {
        {"\\\\", "\\"},
        {"\\{\\}\\^\\_\\$", "{}^_$"},
        {"a b", "a b"},
        {"{ab", "ab"},   // open groups at the end are not reported
        {"x^2", "x^2"},
        {"a]b", "a]b"},  // "]" is a group character only in a root index
    };
    for (const Case& c : cases) {
        Lines plain = draw(c.plain, 0);
        Lines lines;
        std::string out = warnings_of([&] { lines = draw(c.formula); });
        EXPECT_EQ(out, "") << c.formula;
        EXPECT_TRUE(moved(lines, plain, 0, 0)) << c.formula;
    }
    for (const char* text : {"\\left( x \\right]", "\\left . x \\right)", "$\\big( x \\big)$", "$\\not=$",
                             "\\sum\\{", "$\\alpha\\beta\\Omega$", "{\\red a}b",
                             // a root index left open ends with its group
                             "{\\sqrt[3}x]", "$x^{\\sqrt[3}\\sqrt{y}]$"}) {
        Lines lines;
        EXPECT_EQ(warnings_of([&] { lines = draw(text); }), "") << text;
        EXPECT_FALSE(lines.empty()) << text;
    }
}

TEST_F(FormulaTest, ControlWordsEndWhereTheSyntaxSays) {
    // "\not=" is one symbol; "\not =" the stroke, then "=" over it.
    Lines noteq = draw("\\not=");
    Lines neq = draw("\\neq");
    EXPECT_TRUE(moved(noteq, neq, 0, 0));
    Lines stroke = draw("\\not");
    Lines both = draw("\\not =");
    EXPECT_TRUE(moved(Lines(both.begin(), both.begin() + static_cast<std::ptrdiff_t>(stroke.size())), stroke, 0, 0));
    // The stroke puts the pen back: "=" is drawn where the stroke began.
    EXPECT_TRUE(moved(tail(both, stroke.size()), shape("=", 30), 100, 129));
    // "\, x": the blank ends the name; x follows 3/18 of the height later.
    EXPECT_TRUE(moved(draw("\\, x"), shape("x", 30), 105, 129));
    EXPECT_TRUE(moved(draw("\\quad x"), shape("x", 30), 130, 129));
    EXPECT_TRUE(moved(draw("\\! x"), shape("x", 30), 95, 129));
    // "\alpha\beta": two Greek letters, the second where the first ends.
    size_t na = draw("\\alpha").size();
    const double alphaEnd = st().penX;
    Lines ab = draw("\\alpha\\beta");
    EXPECT_TRUE(moved(tail(ab, na), shape("\\beta", 30), alphaEnd, 129));
}

TEST_F(FormulaTest, BigOperatorsPlaceTheirLimits) {
    const size_t sumLines = draw("$\\sum$").size();
    const double after = st().penX;
    // With limits: n 2.3 x 18 above, i 1.8 x 18 below, both centred on the
    // sign; the pen ends one spacing after the sign.
    Lines lines = draw("$\\sum\\limits_{i}^{n}$");
    EXPECT_NEAR(st().penX, after, 1e-9);
    Lines i = shape("$i$", 18), n = shape("$n$", 18);
    Lines sub = tail(lines, sumLines);
    ASSERT_EQ(sub.size(), i.size() + n.size());
    Lines got_i(sub.begin(), sub.begin() + static_cast<std::ptrdiff_t>(i.size()));
    Lines got_n = tail(sub, i.size());
    // Both are 17 wide: their pens differ only in height.
    const double ix = got_i[0][0].x - i[0][0].x;
    EXPECT_TRUE(moved(got_i, i, ix, 129 + 32.4));
    EXPECT_TRUE(moved(got_n, n, ix, 129 - 41.4));
    // Centred: a script twice as wide starts 8.5 further left.
    Lines wide = tail(draw("$\\sum\\limits^{nn}$"), sumLines);
    ASSERT_FALSE(wide.empty());
    EXPECT_NEAR(wide[0][0].x - n[0][0].x, ix - 8.5, 1e-6);
    // The first twenty operators of a text have limits, the rest carry them
    // beside; \nolimits does that for this and every later operator.
    std::string many;
    for (int k = 0; k < 21; ++k) many += "\\sum_a";
    Lines m = draw(("$" + many + "$").c_str());
    Lines a = shape("$a$", 18);
    const size_t per = sumLines + a.size();
    ASSERT_EQ(m.size(), 21 * per);
    Lines a20(m.begin() + static_cast<std::ptrdiff_t>(19 * per + sumLines),
              m.begin() + static_cast<std::ptrdiff_t>(20 * per));
    Lines a21 = tail(m, 20 * per + sumLines);
    EXPECT_NEAR(a20[0][0].y - a[0][0].y, 129 + 32.4, 1e-6);
    EXPECT_NEAR(a21[0][0].y - a[0][0].y, 129 + 10.8, 1e-6);
    Lines nl = draw("$\\sum\\nolimits_a \\sum_a$");
    ASSERT_EQ(nl.size(), 2 * per);
    EXPECT_NEAR(nl[sumLines][0].y - a[0][0].y, 129 + 10.8, 1e-6);
    EXPECT_NEAR(nl[per + sumLines][0].y - a[0][0].y, 129 + 10.8, 1e-6);
    // \sum\foo leaves \foo to be read next.
    EXPECT_NE(warnings_of([&] { draw("\\sum\\foo"); }).find("Warning 142"), std::string::npos);
}

TEST_F(FormulaTest, FractionsCentreTheirPartsOverTheBar) {
    // Display style: both parts at height 30. Axis 0.42 x 30 = 12.6;
    // numerator raised 0.3 x 30 + 12.6, denominator lowered 30 + 9 - 12.6.
    Lines lines = draw("$\\frac{ab}{c}$");
    EXPECT_NEAR(st().penX, 158, 1e-9);
    Lines ab = shape("$ab$", 30), c = shape("$c$", 30);
    ASSERT_EQ(lines.size(), ab.size() + c.size() + 1);
    EXPECT_TRUE(moved(Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(ab.size())), ab, 100,
                      129 - 21.6));
    EXPECT_TRUE(moved(Lines(lines.begin() + static_cast<std::ptrdiff_t>(ab.size()), lines.end() - 1), c, 114.5,
                      129 + 26.4));
    const Polyline& bar = lines.back();
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_NEAR(bar[0].x, 100, 1e-6);
    EXPECT_NEAR(bar[1].x, 158, 1e-6);
    EXPECT_NEAR(bar[0].y, 129 - 12.6, 1e-6);
    EXPECT_NEAR(bar[1].y, 129 - 12.6, 1e-6);
    // The narrower numerator is centred over the wider denominator.
    Lines flip = draw("$\\frac{c}{ab}$");
    EXPECT_TRUE(moved(Lines(flip.begin(), flip.begin() + static_cast<std::ptrdiff_t>(c.size())), c, 114.5,
                      129 - 21.6));
}

TEST_F(FormulaTest, RootsLeaveRoomForTheirSign) {
    Lines lines = draw("$\\sqrt{x}$");
    Lines x = shape("$x$", 30);
    ASSERT_EQ(lines.size(), x.size() + 2);
    EXPECT_TRUE(moved(Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(x.size())), x, 136, 129));
    // The sign: from half a height up down to the baseline, up to 0.4 h
    // over the radicand's top and along its width of 29.
    const Polyline& sign = lines[x.size()];
    ASSERT_EQ(sign.size(), 5u);
    const double expected[5][2] = {{0, 15}, {7.5, 15}, {15, 0}, {30, 42}, {36 + 29, 42}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(sign[k].x, 100 + expected[k][0], 1e-6) << k;
        EXPECT_NEAR(sign[k].y, 129 - expected[k][1], 1e-6) << k;
    }
    EXPECT_EQ(lines.back().size(), 2u);
    // An index: 3 in script size at the root start, raised 1.25 x 18.
    Lines indexed = draw("$\\sqrt[3]{x}$");
    EXPECT_TRUE(moved(Lines(indexed.begin(), indexed.begin() + static_cast<std::ptrdiff_t>(shape("3", 18).size())),
                      shape("3", 18), 100, 129 - 22.5));
}

TEST_F(FormulaTest, BracketsTakeTheSizeOfTheirContents) {
    // \big: trunc(1.25 x 30) = 37, lowered by 30 x 0.25 / 2.
    EXPECT_TRUE(moved(draw("$\\big($"), shape("(", 37), 100, 129 + 3.75));
    // \left ( x \right): the contents reach 0..30, times 0.9 with the
    // stroke fonts: both brackets at height 27 on the baseline.
    Lines lines = draw("$\\left( x \\right)$");
    Lines open = shape("(", 27), close = shape(")", 27), x = shape("$x$", 30);
    ASSERT_EQ(lines.size(), x.size() + open.size() + close.size());
    EXPECT_TRUE(moved(Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(x.size())), x, 129, 129));
    EXPECT_TRUE(moved(Lines(lines.begin() + static_cast<std::ptrdiff_t>(x.size()),
                            lines.begin() + static_cast<std::ptrdiff_t>(x.size() + open.size())),
                      open, 100, 129));
    // The closing bracket follows x, back by 0.1 x (30 - 27)... only when
    // it grows; here it shrinks and follows at once.
    EXPECT_TRUE(moved(tail(lines, x.size() + open.size()), close, 158, 129));
    // Around a fraction: from 21.6 + 30 above to 26.4 below the baseline:
    // size 78 x 0.9 -> 70, baseline lowered by 0.9 x 26.4.
    Lines f = draw("$\\left( \\frac{a}{b} \\right)$");
    Lines big = shape(")", 70);
    EXPECT_TRUE(moved(tail(f, f.size() - big.size()), big, 100 + 29 + 29 - 0.1 * 40, 129 + 0.9 * 26.4));
}

TEST_F(FormulaTest, LinesAndAccentsOverGroups) {
    struct Case {
        const char* text;
        double level;  // above the baseline
    } cases[] = {
        {"$\\overline{ab}$", 39},   // b is tall: 0.3 h over the top
        {"$\\overline{ac}$", 30},   // short letters only: at the top
        {"$\\underline{ac}$", -9},
        {"$\\underline{ay}$", 0},   // a descender lifts it by 0.3 h
    };
    for (const Case& c : cases) {
        Lines lines = draw(c.text);
        ASSERT_FALSE(lines.empty()) << c.text;
        const Polyline& l = lines.back();
        ASSERT_EQ(l.size(), 2u) << c.text;
        EXPECT_NEAR(l[0].x, 100, 1e-6) << c.text;
        EXPECT_NEAR(l[1].x, 158, 1e-6) << c.text;
        EXPECT_NEAR(l[0].y, 129 - c.level, 1e-6) << c.text;
    }
    // The accents are glyphs of the symbol alphabet: \dot is its centre dot,
    // not the letter that code 127 is in alphabet 1.
    Lines dotted = draw("$\\dot{x}$");
    Lines x = draw("$x$");
    Lines dot = draw("\\cdot");
    EXPECT_EQ(dotted.size(), x.size() + dot.size());
    Lines accent = tail(dotted, x.size());
    ASSERT_FALSE(accent.empty());
    EXPECT_TRUE(moved(accent, dot, accent[0][0].x - dot[0][0].x, accent[0][0].y - dot[0][0].y));
    Lines umlaut = draw("\x7f", 0);
    const bool same = accent.size() == umlaut.size() &&
                      bool(moved(accent, umlaut, accent[0][0].x - umlaut[0][0].x, accent[0][0].y - umlaut[0][0].y));
    EXPECT_FALSE(same);
}

TEST_F(FormulaTest, ExtentsAndLengthFollowTheLayout) {
    struct Case {
        const char* text;
        int length, top, descent;
    } cases[] = {
        {"$x^2$", 46, 38, 0},   // 2 raised 19.8 at height 18
        {"$x_2$", 46, 30, 11},  // 2 lowered 10.8
        {"$x$", 29, 30, 0},
    };
    for (const Case& c : cases) {
        int h = 0, d = 0, w = 0;
        plotlib::qqtxtext(st(), c.text, h, d, w);
        EXPECT_EQ(w, c.length) << c.text;
        EXPECT_EQ(plotlib::nlmess(c.text), c.length) << c.text;
        EXPECT_EQ(h, c.top) << c.text;
        EXPECT_EQ(d, c.descent) << c.text;
    }
}

TEST_F(FormulaTest, EveryTextStartsInDisplayStyle) {
    // A style or an unfinished root index of one text does not reach the next.
    Lines x = draw("$x^2$");
    draw("\\scriptscriptstyle a");
    EXPECT_TRUE(moved(draw("$x^2$"), x, 0, 0));
    draw("$x_{a^b}$");
    EXPECT_TRUE(moved(draw("$x^2$"), x, 0, 0));
    draw("\\sqrt[3");
    EXPECT_EQ(warnings_of([&] { draw("a]b"); }), "");
    EXPECT_EQ(st().charHeight, 30);
}

}  // namespace

namespace {

TEST_F(FormulaTest, MathModeSpacesOperatorsAndKeepsFunctionNamesUpright) {
    // "+" gets 0.2 x 30 before and after; the letters are italic.
    Lines sum = draw("$a+b$");
    const size_t na = draw("$a$").size(), nplus = draw("+", 0).size();
    EXPECT_TRUE(moved(tail(sum, na + nplus), shape("$b$", 30), 100 + 29 + 6 + 29 + 6, 129));
    EXPECT_TRUE(moved(Lines(sum.begin() + static_cast<std::ptrdiff_t>(na),
                            sum.begin() + static_cast<std::ptrdiff_t>(na + nplus)),
                      shape("+", 30), 135, 129));
    // Blanks are ignored in math mode and drawn outside it.
    EXPECT_TRUE(moved(draw("$a + b$"), sum, 0, 0));
    // Function names in upright letters of alphabet 1, even in math mode;
    // letters of math mode in italics unless a font command is in force.
    EXPECT_TRUE(moved(draw("$\\sin$"), draw("sin", 0), 0, 0));
    EXPECT_FALSE(moved(draw("$sin$"), draw("sin", 0), 0, 0));
    EXPECT_TRUE(moved(draw("${\\rm sin}$"), draw("sin", 0), 0, 0));
    st().texMathItalic = 0;
    EXPECT_TRUE(moved(draw("$sin$"), draw("sin", 0), 0, 0));
}

TEST_F(FormulaTest, SizesStylesAndColoursLastForTheirGroup) {
    // \large: round(30 x 1.2) = 36 until the group ends.
    Lines big = draw("{\\large x}x");
    Lines x36 = shape("x", 36), x30 = shape("x", 30);
    ASSERT_EQ(big.size(), x36.size() + x30.size());
    EXPECT_TRUE(moved(Lines(big.begin(), big.begin() + static_cast<std::ptrdiff_t>(x36.size())), x36, 100, 129));
    EXPECT_TRUE(moved(tail(big, x36.size()), x30, 135, 129));
    // \scriptstyle: 0.6 of the base size.
    EXPECT_TRUE(moved(draw("\\scriptstyle x"), shape("x", 18), 100, 129));
    // A colour for the rest of its group, then the colour before it.
    const plotlib::ColourValue before = st().currentColour;
    st().savedColour = before;
    draw("{\\red a}b");
    EXPECT_EQ(st().currentColour, before);
}

TEST_F(FormulaTest, IntegralLimitsLeanWithTheSign) {
    // \int moves its upper limit 0.5 h forward and its lower one back.
    const size_t n = draw("$\\int$").size();
    Lines up = tail(draw("$\\int\\limits^a$"), n), down = tail(draw("$\\int\\limits_a$"), n);
    ASSERT_FALSE(up.empty());
    ASSERT_FALSE(down.empty());
    EXPECT_NEAR(up[0][0].x - down[0][0].x, 30, 1e-6);
    EXPECT_NEAR(down[0][0].y - up[0][0].y, (2.3 + 1.8) * 18, 1e-6);
}

TEST_F(FormulaTest, ControlSequencesRestAndComeBackAfterAFormula) {
    st().ctrlSeqOn = 1;
    st().seqKind[0] = 7;
    st().seqStart[0] = '{';
    st().seqEnd[0] = '}';
    // In a formula braces are groups, not sequences.
    EXPECT_TRUE(moved(draw("{A2}"), draw("A2", 1), 0, 0));
    EXPECT_EQ(st().ctrlSeqOn, 1);
    // Outside formula mode the same text is an instruction.
    EXPECT_EQ(plotlib::nlmess("x{A2}"), 87);
    st().texMode = 0;
    EXPECT_EQ(plotlib::nlmess("x{A2}"), 29 + 60);
}

}  // namespace

}  // namespace formulas_test
