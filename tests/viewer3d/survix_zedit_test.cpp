// The z-data menu.
#include <string>
#include <vector>

#include "tests/viewer3d/survix_fixture.h"

namespace survixtest {
namespace survix_zedit_test {
namespace {

using survix::CB3D;
using survix::Z1;

// Each test loads a plot file with load() and then drives ZEDIT on the global array Z1 through
// scripted keyboard lines, so results are read straight from Z1 and CB3D afterwards.
class SurvixZedit : public SurvixTest {
public:
    // The input string holds one answer per line, and the returned RunResult carries the exit
    // status and everything the menu printed.
    RunResult menu(const std::string& input) { return run([] { survix::ZEDIT(Z1); }, input); }
    // Copies the first NX * NY values of Z1 as they stand now, so after an average that sets NY to
    // 1 only one value per x row is compared; each x row's t values sit next to each other.
    static std::vector<double> z() { return std::vector<double>(Z1, Z1 + CB3D.NX * CB3D.NY); }
};

// The grid lambda indexes from 1, so the start values are 11, 12, 13 for the first x row and 21,
// 22, 23 for the second.
TEST_F(SurvixZedit, OperationsChangeTheSurfaceInPlace) {
    struct Case {
        const char* input;
        // Integration along t is trapezoidal over the uneven t values, for example 0, (11+12)/2*1
        // = 11.5 and 11.5 + (12+13)/2*2 = 36.5.
        std::vector<double> z;  // after, 2 x 3 grid, x 0 1, t 0 1 3
        int ny;
    };
    // z(ix, it) = ix * 10 + it on x = 0, 1 and t = 0, 1, 3.
    const Case cases[] = {
        {"it\ne\n", {0, 11.5, 36.5, 0, 21.5, 66.5}, 3},
        {"ix\n\n", {0, 0, 0, 16, 17, 18}, 3},
        {"ix\nix\n\n", {0, 0, 0, 8, 8.5, 9}, 3},
        {"dt\n\ne\n", {0, 1, 2, 0, 1, 2}, 3},
        {"dt\n3\ne\n", {-2, -1, 0, -2, -1, 0}, 3},
        {"dx\n2\ne\n", {-10, -10, -10, 0, 0, 0}, 3},
        {"mu\n\ne\n", {11, 12, 13, 21, 22, 23}, 3},
        {"mu\n-2\ne\n", {-22, -24, -26, -42, -44, -46}, 3},
        {"mi\nab\ne\n", {11, 12, 13, 21, 22, 23}, 3},
        {"mi\n\n", {-11, -12, -13, -21, -22, -23}, 3},
        {"ax\ne\n", {12, 22}, 1},
        {"ax\nax\ne\n", {12, 22}, 1},
    };
    // The other rows trace the same way: dt subtracts column 1 (11-11 = 0) or column 3 (11-13 =
    // -2), dx 2 subtracts the second row (11-21 = -10), mi with an empty answer negates every
    // value, and ax leaves each row's mean, (11+12+13)/3 = 12, with NY = 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Z1 and CB3D are global, so every case starts from the reset state before its grid is
        // loaded.
        survix::reset_state();
        PlotFile f = grid(2, 3, [](int i, int j) { return i * 10.0 + j; });
        // The uneven t step makes the integration weights differ, 1 for the first interval and 2
        // for the second.
        f.t = {0.0, 1.0, 3.0};
        load(f);
        const RunResult r = menu(c.input);
        EXPECT_EQ(r.status, -1) << r.output;
        EXPECT_EQ(CB3D.NY, c.ny);
        EXPECT_EQ(z(), c.z);
    }
}

// Integrating the constant 1 accumulates the t steps, giving 0, 1 and 3 in every row.
TEST_F(SurvixZedit, IntegrationOfOneAlongTGivesTheTValues) {
    PlotFile f = grid(3, 3, [](int, int) { return 1.0; });
    f.t = {0.0, 1.0, 3.0};
    load(f);
    const RunResult r = menu("it\n");
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(z(), (std::vector<double>{0, 1, 3, 0, 1, 3, 0, 1, 3}));
    EXPECT_EQ(count(r.output, " Calculation OK"), 1);
}

// The last two grid arguments set an x step of 2 and a t step of 5; x0 and t0 move the first value
// to zero and keep the spacing, and z (i + j from 1) stays 2, 3, 3, 4, 4, 5.
TEST_F(SurvixZedit, ShiftsOfTheAxesLeaveTheValues) {
    PlotFile f = grid(3, 2, [](int i, int j) { return i + j; }, 2.0, 5.0);
    for (double& x : f.x) x += 7.0;
    for (double& t : f.t) t += 1.0;
    load(f);
    const RunResult r = menu("x0\nt0\n");
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(CB3D.X(1), 0.0);
    EXPECT_EQ(CB3D.X(3), 4.0);
    EXPECT_EQ(CB3D.T(1), 0.0);
    EXPECT_EQ(CB3D.T(2), 5.0);
    EXPECT_EQ(z(), (std::vector<double>{2, 3, 3, 4, 4, 5}));
}

// Codes are case-sensitive, so E and IX count as wrong input like xx. In the dt row, 0004 and -1
// fall outside 1..3 and ab is not a number, so the prompt appears once per rejected answer plus
// once for the accepted 2. In the mu row, 1e-16 is refused like 0.
TEST_F(SurvixZedit, WrongCodesAndIndicesAreAskedAgain) {
    struct Case {
        const char* input;
        int wrong_inputs;   // " wrong input" lines
        int index_prompts;  // " enter t-value ..." lines
        int factor_prompts;
    };
    const Case cases[] = {
        {"E\nIX\nxx\n\n", 3, 0, 0},
        {"e\n", 0, 0, 0},
        {"dt\n0004\n-1\nab\n2\ne\n", 0, 4, 0},
        {"mu\n0\n1e-16\n1x\n3\ne\n", 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        survix::reset_state();
        load(grid(2, 3, [](int i, int j) { return i * 10.0 + j; }));
        const RunResult r = menu(c.input);
        EXPECT_EQ(r.status, -1) << r.output;
        EXPECT_EQ(count(r.output, " wrong input"), c.wrong_inputs);
        EXPECT_EQ(count(r.output, " enter t-value as INTEGER (default=1):"), c.index_prompts);
        EXPECT_EQ(count(r.output, " multiplication factor .NE.0 (default=1):"), c.factor_prompts);
    }
    // The index line shows the count in four columns.
    survix::reset_state();
    load(grid(2, 3, [](int i, int j) { return i * 10.0 + j; }));
    // With NX = 2 the x index line reads min. = 1 and max. = 2, with the maximum right-aligned in
    // four columns.
    const RunResult r = menu("dx\n\n\n");
    EXPECT_NE(r.output.find(" min. = 1,   max. =   2\n enter x-value as INTEGER (default=1):\n"), std::string::npos)
        << r.output;
}

// A grid with a single t value has nothing to average, yet the menu still reports one Calculation
// OK.
TEST_F(SurvixZedit, AverageWithOneTValueChangesNothing) {
    load(grid(3, 1, [](int i, int) { return i * 2.0; }));
    const RunResult r = menu("ax\n\n");
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(CB3D.NY, 1);
    EXPECT_EQ(z(), (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(count(r.output, " Calculation OK"), 1);
}

TEST_F(SurvixZedit, MenuIsWrittenInTheLanguageOfTheBuild) {
    load(grid(2, 2, [](int, int) { return 1.0; }));
    // LANG = 1 selects the German texts; the single empty line only closes the menu.
    survix::LANG = 1;
    const RunResult r = menu("\n");
    EXPECT_NE(r.output.find(" ix=Integration entlang der x-Achse\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" Funktion eingeben (zwei Zeichen):"), std::string::npos);
}

}  // namespace
}  // namespace survix_zedit_test
}  // namespace survixtest
