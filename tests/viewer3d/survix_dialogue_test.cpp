// The main program's steps and questions: ranges and the cut, z range,
// logarithm, interpolation, expansion and scaling, view record, colours,
// angles and line spacing.
#include <cmath>
#include <string>
#include <vector>

#include "tests/viewer3d/survix_fixture.h"

namespace survixtest {
namespace survix_dialogue_test {
namespace {

using survix::CB3D;
using survix::RunValues;
using survix::Z1;

// Keeps one RunValues for the routines a test calls. A loop that reuses it has to reset it itself,
// as the later tests do with v = RunValues{}.
class SurvixDialogue : public SurvixTest {
public:
    RunValues v;
};

// The grid is x = 0, 0.5, 1.0 (dx 0.5) and t = 0, 2e-6, 4e-6, 6e-6 (dt 2e-6). The bounds printed
// are those end values, and ENTER accepts them without cutting.
TEST_F(SurvixDialogue, RangeLinesAndEnterKeepTheGrid) {
    load(grid(3, 4, [](int i, int j) { return i + j; }, 0.5, 2e-6));
    const RunResult r = run([&] { survix::range_step(v); }, "\n");
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.output,
              " tmin= 0.0000000E+00  tmax= 6.0000000E-06 s\n"
              " xmin= 0.0000000E+00  xmax= 1.0000000E+00 cm (default values)\n"
              " \n"
              " Use these boundaries (y/n)? (default=y)\n");
    EXPECT_EQ(CB3D.NX, 3);
    EXPECT_EQ(CB3D.NY, 4);
}

// Here t is asked before x. The t bounds 1.5..3.5 keep t = 2, 3, and the x bounds 0.5..3.2 keep x
// = 1, 2, 3. Z1 is x-major with z = 100*i + j (1-based), so x = 1, t = 2 is i = 2, j = 3, which
// gives 203.
TEST_F(SurvixDialogue, CutKeepsThePointsInsideTheTypedBounds) {
    // x 0..4, t 0..5; keep x 1..3 and t 2..4.
    load(grid(5, 6, [](int i, int j) { return i * 100.0 + j; }));
    const RunResult r = run([&] { survix::range_step(v); }, "n\n1.5\n3.5\n0.5\n3.2\n");
    ASSERT_EQ(r.status, -1) << r.output;
    EXPECT_EQ(CB3D.NX, 3);
    EXPECT_EQ(CB3D.NY, 2);
    EXPECT_EQ(CB3D.X(1), 1.0);
    EXPECT_EQ(CB3D.X(3), 3.0);
    EXPECT_EQ(CB3D.T(1), 2.0);
    EXPECT_EQ(CB3D.T(2), 3.0);
    EXPECT_EQ(std::vector<double>(Z1, Z1 + 6), (std::vector<double>{203, 204, 303, 304, 403, 404}));
    // The record keeps the typed bounds 0.5..3.2, not the kept grid values 1..3.
    EXPECT_EQ(CB3D.XMIN, 0.5);
    EXPECT_EQ(CB3D.XMAX, 3.2);
    EXPECT_NE(r.output.find(" xmin= 5.0000000E-01  xmax= 3.2000000E+00 cm\n \n"), std::string::npos) << r.output;
}

// With VIDCUR set, Z2 and Z3 are cut together with Z1. Keeping x 1..2 and t 1..2 leaves indices i,
// j = 2..3, so Z1 holds 22, 23, 32, 33, Z2 holds their negatives and Z3 their doubles.
TEST_F(SurvixDialogue, CompanionArraysFollowTheCut) {
    load(grid(3, 3, [](int i, int j) { return i * 10.0 + j; }));
    for (int k = 0; k < 9; ++k) {
        survix::Z2[k] = -Z1[k];
        survix::Z3[k] = 2 * Z1[k];
    }
    v.VIDCUR = 1;
    const RunResult r = run([&] { survix::range_step(v); }, "n\n1\n2\n1\n2\n");
    ASSERT_EQ(r.status, -1) << r.output;
    EXPECT_EQ(std::vector<double>(survix::Z2, survix::Z2 + 4), (std::vector<double>{-22, -23, -32, -33}));
    EXPECT_EQ(std::vector<double>(survix::Z3, survix::Z3 + 4), (std::vector<double>{44, 46, 64, 66}));
}

TEST_F(SurvixDialogue, EmptyCutAndBadBoundsAskAgain) {
    struct Case {
        const char* what;
        std::string input;
        int wrong, t_prompts;
        int nx;
    };
    // An x cut of 0.3..0.6 between the grid values 0, 1 and 2 is refused as wrong input and asked
    // again. A t maximum of 0.5 below a minimum of 1 re-asks the t minimum without that message.
    // In every case ENTER ends with the full 3x3 grid.
    const Case cases[] = {
        {"x cut between two grid values", "n\n\n\n0.3\n0.6\n\n", 1, 1, 3},
        {"t maximum below minimum", "n\n1\n0.5\n0\n2\n\n\n", 0, 2, 3},
        {"refused minimum, then ENTER takes 0", "n\n1x\n\n\n\n\n", 0, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left before the grid is loaded again, so one case's cut
        // cannot shrink the next.
        survix::reset_state();
        load(grid(3, 3, [](int i, int j) { return i + j; }));
        const RunResult r = run([&] { survix::range_step(v); }, c.input);
        EXPECT_EQ(r.status, -1) << r.output;
        EXPECT_EQ(count(r.output, " wrong input"), c.wrong);
        EXPECT_EQ(count(r.output, " minimum of t?"), c.t_prompts);
        EXPECT_EQ(CB3D.NX, c.nx);
        EXPECT_EQ(CB3D.NY, 3);
    }
    // At the end of input a question that would only repeat stops the run.
    survix::reset_state();
    load(grid(3, 3, [](int i, int j) { return i + j; }));
    // The t minimum is 5 and the maximum 1. The repeated question then finds no input left and
    // ends the run with status 1.
    const RunResult r = run([&] { survix::range_step(v); }, "n\n5\n1\n");
    EXPECT_EQ(r.status, 1);
}

TEST_F(SurvixDialogue, OneValueOnAnAxisSkipsItsLine) {
    // A single t value (ny = 1) leaves nothing to choose on that axis, so only the x line is
    // printed.
    load(grid(4, 1, [](int i, int) { return i; }));
    const RunResult r = run([&] { survix::range_step(v); }, "\n");
    EXPECT_EQ(count(r.output, "tmin="), 0);
    EXPECT_EQ(count(r.output, "xmin="), 1);
    // Its bounds are widened so that no later step divides by a zero span.
    EXPECT_LT(CB3D.TMIN, CB3D.TMAX);
    survix::reset_state();
    // On a 1x1 grid both lines are skipped and nothing is asked. The lone x = 0 becomes the bounds
    // -1..1.
    load(grid(1, 1, [](int, int) { return 3.0; }));
    const RunResult none = run([&] { survix::range_step(v); }, "");
    EXPECT_EQ(none.output, "");
    EXPECT_DOUBLE_EQ(CB3D.XMIN, -1.0);
    EXPECT_DOUBLE_EQ(CB3D.XMAX, 1.0);
}

TEST_F(SurvixDialogue, ZRangeOfTheData) {
    struct Case {
        std::vector<double> z;
        double zmin, zmax;
    };
    const Case cases[] = {
        {{5, 5, 5, 5}, 0, 5}, {{0, 0, 0, 0}, 0, 1}, {{-5, -5, -5, -5}, -5, 0}, {{1, -2, 7, 3}, -2, 7}};
    for (const Case& c : cases) {
        // Maps the 1-based (i, j) onto the x-major index (i-1)*ny + (j-1) with ny = 2.
        load(grid(2, 2, [&](int i, int j) { return c.z[static_cast<std::size_t>((i - 1) * 2 + j - 1)]; }));
        survix::z_range(v);
        EXPECT_EQ(CB3D.ZMIN, c.zmin);
        EXPECT_EQ(CB3D.ZMAX, c.zmax);
    }
    // Companion arrays count for the combined choices.
    load(grid(2, 2, [](int, int) { return 1.0; }));
    for (int k = 0; k < 4; ++k) survix::Z2[k] = 9.0;
    // VIDCON makes Z2 count towards the range. Its 9s lift ZMAX above Z1's constant 1.
    v.VIDCON = 1;
    survix::z_range(v);
    EXPECT_EQ(CB3D.ZMAX, 9.0);
}

TEST_F(SurvixDialogue, ZRangeQuestionTakesTypedBounds) {
    // z = i*j on 2x2 gives 1, 2, 2, 4, so z_range sets the defaults 1..4 that the question prints.
    load(grid(2, 2, [](int i, int j) { return i * j; }));
    CB3D.ZUNIT = "cm**-3";
    survix::z_range(v);
    // The minimum 3 and the maximum 2 are refused, so the minimum is asked again. ENTER there
    // keeps the 3 typed before, and 5 becomes the maximum.
    const RunResult r = run([] { survix::z_range_question(); }, "n\n3\n2\n\n5\n");
    ASSERT_EQ(r.status, -1) << r.output;
    EXPECT_EQ(CB3D.ZMIN, 3.0);
    EXPECT_EQ(CB3D.ZMAX, 5.0);
    EXPECT_NE(r.output.find(" zmin= 1.0000000E+00  zmax= 4.0000000E+00 cm**-3 (default values)\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(" zmin= 3.0000000E+00  zmax= 5.0000000E+00 cm**-3\n"), std::string::npos);
    EXPECT_EQ(count(r.output, " minimum of z?"), 2);
}

// Each case gives the record's bounds before the logarithm, the bounds after it and the four Z1
// values after it.
TEST_F(SurvixDialogue, LogarithmConvertsValuesAndBounds) {
    struct Case {
        const char* what;
        std::vector<double> z;
        double zmin, zmax;          // before
        double lmin, lmax;          // after
        std::vector<double> after;
    };
    const Case cases[] = {
        {"plain", {1, 10, 100, 1000}, 1, 1000, 0, 3, {0, 1, 2, 3}},
        {"zero and tiny values", {0, 1e-90, -100, 10}, 0, 10, -80, 1, {-80, -80, 2, 1}},
        // Negative bounds are put in order after the logarithm (-100..-10
        // gives 1..2, not 2..1).
        {"negative bounds", {-100, -50, -20, -10}, -100, -10, 1, 2, {2, std::log10(50.0), std::log10(20.0), 1}},
        // A range that holds zero bounds the magnitudes from above only: the
        // range of the values' logarithms (-100..10 with values down to 0.1
        // in magnitude gives -1..2), also where the bounds are of equal
        // magnitude (-100..100 gives 2 and 2).
        {"bounds of different signs", {-100, -1, 0.1, 10}, -100, 10, -1, 2, {2, 0, -1, 1}},
        {"equal bounds", {-100, -0.01, 3, 100}, -100, 100, -2, 2, {2, -2, std::log10(3.0), 2}},
        // Zeros, whose stand-in lies at the floor, leave that range as it is;
        // only zeros keep the bounds.
        {"equal bounds and zeros", {-100, 0, 0.01, 100}, -100, 100, -2, 2, {2, -80, -2, 2}},
        {"equal bounds, only zeros", {0, 0, 0, 0}, -100, 100, 2, 2, {-80, -80, -80, -80}},
        // A typed range of equal magnitude inside the data: the values
        // count as limited to it first.
        {"equal typed bounds", {-1000, 0.1, 5, 1000}, -10, 10, -1, 1, {3, -1, std::log10(5.0), 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(grid(2, 2, [&](int i, int j) { return c.z[static_cast<std::size_t>((i - 1) * 2 + j - 1)]; }));
        CB3D.ZMIN = c.zmin;
        CB3D.ZMAX = c.zmax;
        // The answer y accepts the logarithm; ENTER refuses it, as the check after the loop shows.
        const RunResult r = run([&] { survix::logarithm(v); }, "y\n");
        EXPECT_TRUE(static_cast<bool>(CB3D.LOGZ));
        EXPECT_DOUBLE_EQ(CB3D.ZMIN, c.lmin);
        EXPECT_DOUBLE_EQ(CB3D.ZMAX, c.lmax);
        for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(Z1[k], c.after[static_cast<std::size_t>(k)]);
    }
    load(grid(2, 2, [](int, int) { return 100.0; }));
    const RunResult r = run([&] { survix::logarithm(v); }, "\n");
    // Refused, the flag stays off and Z1 keeps its linear values.
    EXPECT_FALSE(static_cast<bool>(CB3D.LOGZ));
    EXPECT_EQ(Z1[0], 100.0);
}

TEST_F(SurvixDialogue, InterpolationCountsAreReadThroughFourCharacters) {
    struct Case {
        const char* input;
        int nx, ny;
        int x_prompts;
    };
    const Case cases[] = {
        {"y\n\n\n", 5, 4, 1},
        {"y\n1\n501\n12345\n7\n3\n", 7, 3, 4},
        {"y\n 10 \n2\n", 10, 2, 1},
        {"n\n", 5, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        survix::reset_state();
        load(grid(5, 4, [](int i, int j) { return i * j; }));
        const RunResult r = run([&] { survix::interpolation(v); }, c.input);
        EXPECT_EQ(r.status, -1) << r.output;
        EXPECT_EQ(CB3D.NX, c.nx);
        EXPECT_EQ(CB3D.NY, c.ny);
        EXPECT_EQ(count(r.output, " enter total number of x-points"), c.x_prompts);
    }
    survix::reset_state();
    load(grid(5, 4, [](int i, int j) { return i * j; }));
    const RunResult r = run([&] { survix::interpolation(v); }, "y\n\n\n");
    EXPECT_NE(r.output.find(" interpol. w. equidistant distances (y/n)? (default=n)\n"), std::string::npos);
    EXPECT_NE(r.output.find(" enter total number of x-points: 2.LE.INTX.LE. 500 (default=   5)\n"), std::string::npos)
        << r.output;
    // German: pair 47 cut to its first ten characters.
    survix::reset_state();
    // German text. LANG is set back to 2 before the next part, because reset_state is not relied
    // on to restore it.
    survix::LANG = 1;
    load(grid(5, 4, [](int i, int j) { return i * j; }));
    const RunResult de = run([&] { survix::interpolation(v); }, "y\n\n\n");
    EXPECT_NE(de.output.find(" 500 (Voreinst   5)\n"), std::string::npos) << de.output;
    // A file of 501 positions: ENTER takes the grid's bound of 500.
    survix::reset_state();
    survix::LANG = 2;
    // 501 x positions exceed the bound of 500. The offered default is therefore 500, and ENTER
    // takes it.
    load(grid(501, 3, [](int i, int j) { return i * j; }));
    const RunResult wide = run([&] { survix::interpolation(v); }, "y\n\n\n");
    EXPECT_NE(wide.output.find(" 2.LE.INTX.LE. 500 (default= 500)\n"), std::string::npos) << wide.output;
    EXPECT_EQ(CB3D.NX, 500);
    EXPECT_EQ(CB3D.NY, 3);
}

TEST_F(SurvixDialogue, ViewRecordOfTheDefaultAngles) {
    // With alpha 45, beta 60 and PER 200, VDIST is 200*2. VD is (sin 60 cos 45, sin 60 sin 45, cos
    // 60) = (0.612, 0.612, 0.5), VH is (-sin 45, cos 45) and VV is (-cos 60 cos 45, -cos 60 sin
    // 45, sin 60).
    survix::view_record(45.0, 60.0, 200.0, 2.0);
    EXPECT_DOUBLE_EQ(CB3D.VDIST, 400.0);
    EXPECT_DOUBLE_EQ(CB3D.VSCAL, 0.5 * std::sqrt(39999.0));
    EXPECT_NEAR(CB3D.VDX, 0.6123724, 1e-7);
    EXPECT_NEAR(CB3D.VDY, 0.6123724, 1e-7);
    EXPECT_NEAR(CB3D.VDZ, 0.5, 1e-15);
    EXPECT_NEAR(CB3D.VHX, -0.7071068, 1e-7);
    EXPECT_NEAR(CB3D.VHY, 0.7071068, 1e-7);
    EXPECT_NEAR(CB3D.VVX, -0.3535534, 1e-7);
    EXPECT_NEAR(CB3D.VVY, -0.3535534, 1e-7);
    EXPECT_NEAR(CB3D.VVZ, 0.8660254, 1e-7);
    // At beta 0 the view looks straight down z, so VDZ is 1 and VV has no z part.
    survix::view_record(0.0, 0.0, 200.0, 2.0);
    EXPECT_DOUBLE_EQ(CB3D.VDZ, 1.0);
    EXPECT_DOUBLE_EQ(CB3D.VVZ, 0.0);
    const double vvx0 = CB3D.VVX;
    // Alpha 360 must give the same vectors as alpha 0.
    survix::view_record(360.0, 0.0, 200.0, 2.0);
    EXPECT_NEAR(CB3D.VVX, vvx0, 1e-15);
}

TEST_F(SurvixDialogue, ExpansionAndScalingMakeTheBox) {
    struct Case {
        const char* input;
        double dtdx;
        double xspan_over_tspan;
    };
    // ENTER keeps the default dt/dx = 2/4 = 0.5. In the other cases typed answers end at 1.0,
    // which doubles the x span against the t span.
    const Case cases[] = {{"\n", 0.5, 1.0}, {"n\n1.0\n", 1.0, 2.0}, {"n\n-1\n0\n1x\n\n1\n", 1.0, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        survix::reset_state();
        v = RunValues{};
        // x runs 0..4 and t 0..2. Scaling then stretches t to -3..3 in every case.
        load(grid(5, 3, [](int i, int j) { return i + j; }, 1.0, 1.0));  // x 0..4, t 0..2
        CB3D.ZMIN = 0.0;
        CB3D.ZMAX = 3.0;
        const RunResult r = run([&] {
            survix::expansion(v);
            survix::scaling(v);
        }, c.input);
        ASSERT_EQ(r.status, -1) << r.output;
        EXPECT_EQ(v.DTDX, c.dtdx);
        EXPECT_DOUBLE_EQ(CB3D.T(1), -3.0);
        EXPECT_DOUBLE_EQ(CB3D.T(3), 3.0);
        EXPECT_DOUBLE_EQ((CB3D.X(5) - CB3D.X(1)) / (CB3D.T(3) - CB3D.T(1)), c.xspan_over_tspan);
        // RBOX is tied to the scaled last x position by a fixed factor.
        EXPECT_DOUBLE_EQ(v.RBOX, 1.649999976158142 * CB3D.X(5));
    }
    survix::reset_state();
    v = RunValues{};
    load(grid(5, 3, [](int i, int j) { return i + j; }));
    const RunResult r = run([&] { survix::expansion(v); }, "\n");
    // dt = 2 and dx = 4 from the 5x3 grid with unit steps, so the default expansion printed is
    // 0.5.
    EXPECT_NE(r.output.find(" dt=  2.000E+00  dx=  4.000E+00   dt/dx=  5.000E-01 =Default expansion\n \n"
                            " automatic expansion (plot is square) (y/n)? (default=y)\n"),
              std::string::npos)
        << r.output;
}

TEST_F(SurvixDialogue, ColourNumbersAndKeywords) {
    struct Case {
        const char* input;
        const char* col1;
        int prompts;
    };
    // ENTER and 0 give the default colour 1. 9, -1 and x are refused before 8 is taken, and 35 is
    // refused before 5. COL1 and COL2 end padded to seven characters.
    const Case cases[] = {{"\n", "BLACK  ", 1}, {"0\n", "BLACK  ", 1}, {"9\n-1\nx\n8\n", "MAGENTA", 4},
                          {"7\n", "ORANGE ", 1}, {"35\n5\n", "CYAN   ", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const RunResult r = run([&] { survix::colour_question(v); }, c.input);
        EXPECT_EQ(r.status, -1) << r.output;
        EXPECT_EQ(v.COL1.view(), c.col1);
        EXPECT_EQ(v.COL2.view(), c.col1);
        EXPECT_EQ(count(r.output, " enter plotting colour (default=1)"), c.prompts);
    }
}

TEST_F(SurvixDialogue, AnglesAndPerspective) {
    struct Case {
        const char* input;
        double alpha, beta, per;
        int per_prompts;
    };
    const Case cases[] = {
        {"\n", 45, 60, 200, 0},
        {"n\n\n\n\n", 45, 60, 200, 1},
        {"n\n-400\n30\n-360\n1\n1.0001\n", 30, -360, 1.0001, 2},
        {"n\n10\n20\n1\n0.5\n7\n", 10, 20, 7, 3},
        // Only the first 20 characters of an answer count.
        {"n\n30                  xyz\n\n\n", 30, 60, 200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        v = RunValues{};
        const RunResult r = run([&] { survix::view_questions(v); }, c.input);
        EXPECT_EQ(r.status, -1) << r.output;
        EXPECT_EQ(v.ALPHA, c.alpha);
        EXPECT_EQ(v.BETA, c.beta);
        EXPECT_EQ(v.PER, c.per);
        EXPECT_EQ(count(r.output, " enter PER:"), c.per_prompts);
    }
    v = RunValues{};
    // ENTER at the first question keeps the standard format without asking any angle.
    const RunResult r = run([&] { survix::view_questions(v); }, "\n");
    EXPECT_EQ(r.output, " Standard format:\n ALPHA = 4.500E+01  deg  BETA = 6.000E+01  deg  PER = 2.000E+02\n \n"
                        " plotting standard format (y/n)? (default=y)\n");
}

TEST_F(SurvixDialogue, LineSpacingIsReadThroughTwoCharacters) {
    struct Case {
        const char* input;
        int hidden, linx, lint;
        const char* col2;
    };
    // The grid has nx = 20 and ny = 30. "150" is read through two characters as 15. After y the
    // next answer is a colour number: 4 gives BLUE, and ENTER leaves COL2 RED.
    const Case cases[] = {
        {"\n\n\n", 0, 1, 1, "RED    "},
        {"y\n\n150\n3\n", 1, 15, 3, "RED    "},
        {"y\n4\n0\n31\n20\n", 1, 1, 20, "BLUE   "},
        {"Y\nn\n9\n40\n\n", 0, 9, 1, "RED    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        v = RunValues{};
        v.COL1 = "GREEN  ";
        v.COL2 = "RED    ";
        // colour1 is set to match COL1 (GREEN), so the line questions start from a known first
        // colour.
        v.colour1 = 3;
        load(grid(20, 30, [](int, int) { return 0.0; }));
        const RunResult r = run([&] { survix::line_questions(v); }, c.input);
        EXPECT_EQ(r.status, -1) << r.output;
        EXPECT_EQ(v.HIDDEN, c.hidden);
        EXPECT_EQ(v.LINX, c.linx);
        EXPECT_EQ(v.LINT, c.lint);
        EXPECT_EQ(v.COL2.view(), c.col2);
    }
    v = RunValues{};
    load(grid(20, 30, [](int, int) { return 0.0; }));
    const RunResult r = run([&] { survix::line_questions(v); }, "\n\n\n");
    // The LINX bound printed is the grid's NX of 20.
    EXPECT_NE(r.output.find(" enter LINX: 1.LE.LINX.LE.  20 (default=1)\n"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace survix_dialogue_test
}  // namespace survixtest
