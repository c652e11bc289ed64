// The range dialogue of the 2-D viewer.
#include <string>

#include "tests/viewer2d/curvix_fixture.h"

namespace curvixtest {
namespace curvix_ranges_test {
namespace {

using curvix::CB2D;

// The fixture adds one set of three quantities that most range tests share.
class CurvixRanges : public CurvixTest {
protected:
    // Currents 0..100 A, voltages -50..450 V and powers 0..180 W over 0..0.9 us.
    void three_quantities() {
        // With k from 0 to 9, the data ranges are current 10..100 A, power 0..180 W, voltage
        // -50..400 V and time 0..9e-7 s.
        put(1, curve(10, 1e-7, [](int k) { return 100.0 - 10.0 * k; }, "IDI (A)"));
        put(2, curve(10, 1e-7, [](int k) { return 20.0 * k; }, "PDIO (W)"));
        put(3, curve(10, 1e-7, [](int k) { return -50.0 + 50.0 * k; }, "UDIO (V)"));
    }
};

// The first newline takes mode n, and Enter at "Use these boundaries" keeps the data ranges, so
// the list appears only once.
TEST_F(CurvixRanges, EnterKeepsTheDataRanges) {
    three_quantities();
    const RunResult r = run("\n\n\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(" tmin= 0.0000000E+00  tmax= 9.0000000E-07 S\n"
                            " imin= 1.0000000E+01  imax= 1.0000000E+02 A\n"
                            " umin=-5.0000000E+01  umax= 4.0000000E+02 V\n"
                            " pmin= 0.0000000E+00  pmax= 1.8000000E+02 W\n \n"
                            " Use these boundaries (y/n)? (default=y)\n Output files:"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(count(r.output, "tmin="), 1);
}

// After "n", eight empty answers keep every bound; the list is shown a second time, with the time
// unit written as "s".
TEST_F(CurvixRanges, NoAndEnterEverywhereShowsTheRangesAgain) {
    three_quantities();
    const RunResult r = run("\nn\n\n\n\n\n\n\n\n\n\n\n");
    ASSERT_EQ(r.status, 0) << r.output;
    // The output has no question mark after "maximum of t", so it is matched with its newline.
    for (const char* q : {"minimum of t?", "maximum of t\n", "minimum of i?", "maximum of i?", "minimum of u?",
                          "maximum of u?", "minimum of p?", "maximum of p?"}) {
        EXPECT_EQ(count(r.output, q), 1) << q;
    }
    EXPECT_NE(r.output.find(" tmin= 0.0000000E+00  tmax= 9.0000000E-07 s\n"), std::string::npos) << r.output;
    EXPECT_EQ(count(r.output, "imin="), 2);
    EXPECT_DOUBLE_EQ(CB2D.TMAX, 9e-7);
}

// "abc" prints the input error three times before the time group is asked again; an empty minimum
// then gives 0, and 1e-6 becomes the maximum.
TEST_F(CurvixRanges, FaultyNumberRepeatsTheGroupWithZeroAsDefault) {
    three_quantities();
    const RunResult r = run("\nn\nabc\n\n1e-6\n\n\n\n\n\n\n\n\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(" minimum of t?\n Input error:\n Forbidden sign in REAL number\n Input error:\n"
                            " Forbidden sign in REAL number\n Input error:\n Forbidden sign in REAL number\n"
                            " minimum of t?\n maximum of t\n"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(CB2D.TMIN, 0.0);
    EXPECT_DOUBLE_EQ(CB2D.TMAX, 1e-6);
}

TEST_F(CurvixRanges, GroupRepeatsUntilTheUpperBoundLiesAbove) {
    three_quantities();
    // 5/5 is refused as equal and 7/3 as reversed, so only 1/8 ends the time group, on its third
    // try.
    const RunResult r = run("\nn\n5\n5\n7\n3\n1\n8\n\n\n\n\n\n\n\n\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(count(r.output, "minimum of t?"), 3);
    EXPECT_DOUBLE_EQ(CB2D.TMIN, 1.0);
    EXPECT_DOUBLE_EQ(CB2D.TMAX, 8.0);
}

TEST_F(CurvixRanges, CurrentEndingAtZeroGivesTheNegativeView) {
    three_quantities();
    // Time kept; current -50 .. 0; voltage minimum 10 refused (the maximum is
    // 0 now and not asked) until -400 comes.
    const RunResult r = run("\nn\n\n\n-50\n0\n10\n-400\n\n\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_DOUBLE_EQ(CB2D.IMIN, -50.0);
    EXPECT_DOUBLE_EQ(CB2D.IMAX, 0.05);
    EXPECT_EQ(CB2D.PFLAG, 0);
    EXPECT_EQ(count(r.output, "minimum of p?"), 0);
    EXPECT_EQ(count(r.output, "maximum of u?"), 0);
    EXPECT_EQ(count(r.output, "minimum of u?"), 2);
    EXPECT_EQ(count(r.output, "pmin="), 1);  // only before the dialogue
    EXPECT_NE(r.output.find(" imin=-5.0000000E+01  imax= 5.0000000E-02 A\n"
                            " umin=-4.0000000E+02  umax= 4.0000000E-01 V\n \n"),
              std::string::npos)
        << r.output;
}

TEST_F(CurvixRanges, ZeroCurrentMinimumMovesBelowZero) {
    three_quantities();
    const RunResult r = run("\nn\n\n\n0\n100\n\n\n\n\n\n\n");
    ASSERT_EQ(r.status, 0) << r.output;
    // A current minimum of 0 with maximum 100 is shown as -0.1, a thousandth of the maximum below
    // zero.
    EXPECT_NE(r.output.find(" imin=-1.0000000E-01  imax= 1.0000000E+02 A"), std::string::npos) << r.output;
}

TEST_F(CurvixRanges, OnlyTheUnitsPresentAreShownAndAsked) {
    put(1, curve(10, 1e-7, [](int k) { return 1.0 * k; }, "IDI (A)"));
    put(4, curve(10, 1e-7, [](int k) { return 2.0 * k; }, "IL (A)"));
    const RunResult r = run("\nn\n\n\n\n\n\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(count(r.output, "umin="), 0);
    EXPECT_EQ(count(r.output, "pmin="), 0);
    EXPECT_EQ(count(r.output, "minimum of u?") + count(r.output, "minimum of p?"), 0);
    // IMAX 18 comes from file 04 at k = 9 (2*9), which lies above the 9 of file 01.
    EXPECT_DOUBLE_EQ(CB2D.IMAX, 18.0);  // both current files widen the range
}

TEST_F(CurvixRanges, ModeYAsksFourQuestions) {
    three_quantities();
    // In mode y only the current and voltage groups are asked, two questions each.
    const RunResult r = run("y\nn\n\n\n\n\n\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(count(r.output, "of i?") + count(r.output, "of u?"), 4);
    EXPECT_EQ(count(r.output, "of t?") + count(r.output, "of t\n") + count(r.output, "of p?"), 0);
    EXPECT_NE(r.output.find(" imin= 1.0000000E+01  imax= 1.0000000E+02 A\n umin=-5.0000000E+01"), std::string::npos);
}

// Each input runs out while a group must be asked again, and the run must still close with status
// 1 and the two error lines.
TEST_F(CurvixRanges, EndOfInputInAGroupThatMustRepeatStops) {
    three_quantities();
    // Equal bounds, then the end of input; the voltage group after the
    // current rule with a minimum that is not negative.
    for (const char* input : {"\nn\n5\n5\n", "\nn\n\n\n-50\n0\n5\n"}) {
        SCOPED_TRACE(input);
        const RunResult r = run(input);
        EXPECT_EQ(r.status, 1);
        const auto l = lines(r.output);
        ASSERT_GE(l.size(), 2u);
        EXPECT_EQ(l[l.size() - 2], " Error, End of KAVROP77;");
        EXPECT_EQ(l[l.size() - 1], " Press ENTER");
    }
}

TEST_F(CurvixRanges, RepeatedYesNoQuestionAcceptsOnlyLowerCase) {
    three_quantities();
    // "Y", "N" and "yes" show the question three times, and "yes" is taken as y, so the dialogue
    // never starts.
    const RunResult r = run("\nY\nN\nyes\n\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(count(r.output, "Use these boundaries"), 3);
    EXPECT_EQ(count(r.output, "minimum of t?"), 0);
}

}  // namespace
}  // namespace curvix_ranges_test
}  // namespace curvixtest
