#include "simulator/physics/timtab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/simulator/physics/models_fixture.h"

namespace timtab_test {

namespace {

using modeltest::ModelsTest;
using sim::CB;
using sim::NodeArray;

class TimeTables : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        CB.NMAX = 50;
        CB.TFIN = 1.0e-5;
        CB.TABINI = true;
    }

    static void fill(NodeArray& x, NodeArray& v, const std::vector<double>& times, const std::vector<double>& values) {
        for (std::size_t i = 0; i < times.size(); ++i) {
            x(int(i) + 1) = times[i];
            v(int(i) + 1) = values[i];
        }
    }
    // Evaluates the tables at t seconds.
    static void eval(double t) {
        CB.T = t / CB.TSCALE;
        sim::TIMTAB();
    }
    // The same, returning what the call wrote.
    static std::string at(double t) {
        testsupport::ConsoleCapture console;
        eval(t);
        return console.output();
    }
    static void exponential_term() {
        CB.TEXPRF = 0.5;
        CB.TEXPR0 = 2.0;
        CB.TEXPR1 = 3.0;
        CB.TEXPR2 = 4.0;
    }
    static double rtexp(double t) {
        return 0.5 + 2.0 * std::exp(-t / CB.TEXPT0) + 3.0 * std::exp(-t / CB.TEXPT1) + 4.0 * std::exp(-t / CB.TEXPT2);
    }
};

// Default tables hold one point at time 0 with value 0; the first later
// point with time and value zero ends a table.
TEST_F(TimeTables, LengthsAndOnePointTables) {
    fill(CB.RZEIT, CB.RWERT, {2.0e-6}, {7.0});
    fill(CB.IGZEIT, CB.IGWERT, {0.0, 1e-6, 0.0, 3e-6}, {-2.0, 0.0, 0.0, 5.0});
    exponential_term();
    at(3.0e-6);
    EXPECT_EQ(CB.NRTAB, 1);
    EXPECT_EQ(CB.NIGTAB, 2);
    EXPECT_EQ(CB.NLTAB, 1);
    EXPECT_FALSE(bool(CB.TABINI));
    EXPECT_EQ(CB.RTAB, 7.0);  // one point: no exponential term
    EXPECT_EQ(CB.RTEXP, 0.0);
    EXPECT_EQ(CB.IG, 0.0);
    EXPECT_EQ(CB.LTAB, 1.0e-300);  // an inductance of 0 is stored as 1e-300
    EXPECT_EQ(CB.LWERT(1), 1.0e-300);
}

TEST_F(TimeTables, StraightLinesAndTheExponentialTerm) {
    fill(CB.RZEIT, CB.RWERT, {1e-6, 2e-6, 4e-6}, {10.0, 20.0, 0.0});
    fill(CB.IGZEIT, CB.IGWERT, {0.0, 2e-6, 4e-6}, {1.0, -3.0, -3.0});
    fill(CB.LZEIT, CB.LWERT, {0.0, 1e-6, 2e-6, 3e-6, 5e-6}, {0.0, 0.2, 0.4, 0.6, 0.2});
    CB.LZEIT(1) = 1e-300;  // a table that does not start below 1e-300 gets no spline
    exponential_term();
    at(1.5e-6);
    EXPECT_NEAR(CB.RTAB, 15.0 + rtexp(1.5e-6), 1e-12);
    EXPECT_NEAR(CB.RTEXP, rtexp(1.5e-6), 1e-12);
    EXPECT_NEAR(CB.IG, -2.0, 1e-12);  // negative values stay
    EXPECT_NEAR(CB.LTAB, 0.3, 1e-12);
    EXPECT_FALSE(bool(CB.LSPL));
    EXPECT_FALSE(bool(CB.RSPL));
    EXPECT_EQ(CB.ISEGR, 2);
    at(3.5e-6);
    EXPECT_NEAR(CB.RTAB, 5.0 + rtexp(3.5e-6), 1e-12);
    EXPECT_NEAR(CB.LTAB, 0.5, 1e-12);
    // outside the tables: the end values, without the exponential term
    const double kept = CB.RTEXP;
    at(0.5e-6);
    EXPECT_EQ(CB.RTAB, 10.0);
    EXPECT_NEAR(CB.IG, 0.0, 1e-12);  // inside the gate-current table
    EXPECT_EQ(CB.RTEXP, kept);
    at(9e-6);
    EXPECT_EQ(CB.RTAB, 0.0);
    EXPECT_EQ(CB.IG, -3.0);
    EXPECT_EQ(CB.LTAB, 0.2);
    // back to an earlier time: the segment search goes backwards
    at(2.5e-6);
    EXPECT_NEAR(CB.LTAB, 0.4 + 0.1, 1e-12);
    EXPECT_NEAR(CB.IG, -3.0, 1e-12);
}

// Four points from time 0 without a jump: the natural cubic spline.
TEST_F(TimeTables, SplineTables) {
    fill(CB.RZEIT, CB.RWERT, {0.0, 1e-6, 2e-6, 3e-6}, {1.0, 2.0, 1.0, 2.0});
    fill(CB.LZEIT, CB.LWERT, {0.0, 1e-6, 2e-6, 3e-6}, {0.1, 0.2, 0.1, 0.2});
    const std::string out = at(0.5e-6);
    EXPECT_TRUE(out.empty()) << out;
    EXPECT_TRUE(bool(CB.RSPL));
    EXPECT_TRUE(bool(CB.LSPL));
    EXPECT_NEAR(CB.RTAB, 1.75, 1e-12);
    EXPECT_NEAR(CB.LTAB, 0.175, 1e-12);
    at(1.5e-6);
    EXPECT_NEAR(CB.RTAB, 1.5, 1e-12);
    EXPECT_NEAR(CB.LTAB, 0.15, 1e-12);
    at(2.5e-6);
    EXPECT_NEAR(CB.RTAB, 1.25, 1e-12);
    // an L spline that swings below zero gives 0
    CB.TABINI = true;
    fill(CB.LZEIT, CB.LWERT, {0.0, 1e-6, 2e-6, 3e-6}, {1.0, 0.0, 0.0, 1.0});
    at(1.5e-6);
    EXPECT_EQ(CB.LTAB, 0.0);
}

// Two points with one time and different values: straight lines for the
// whole table; at the jump time the value depends on where the search came from.
TEST_F(TimeTables, JumpKeepsStraightLines) {
    fill(CB.RZEIT, CB.RWERT, {0.0, 1e-6, 1e-6, 2e-6, 3e-6}, {1.0, 2.0, 8.0, 6.0, 4.0});
    at(0.5e-6);
    EXPECT_FALSE(bool(CB.RSPL));
    EXPECT_NEAR(CB.RTAB, 1.5, 1e-12);
    at(1e-6);
    EXPECT_NEAR(CB.RTAB, 2.0, 1e-12);
    at(2.5e-6);
    EXPECT_NEAR(CB.RTAB, 5.0, 1e-12);
    at(1e-6);
    EXPECT_NEAR(CB.RTAB, 8.0, 1e-12);
}

// Two successive zeros: the resistance is splined in its logarithm.
TEST_F(TimeTables, LogarithmicFallback) {
    fill(CB.RZEIT, CB.RWERT, {0.0, 1e-6, 2e-6, 3e-6}, {1.0, 0.0, 0.0, 1.0});
    std::string out = at(0.5e-6);
    EXPECT_EQ(out, " Warning: instabel spline, log. interpolation used\n");
    // natural spline through (0, -300, -300, 0) gives -172.5 at the middle of segment 1
    EXPECT_NEAR(std::log10(CB.RTAB), -172.5, 1e-9);
    out = at(2.9e-6);
    EXPECT_TRUE(out.empty());
    EXPECT_GT(CB.RTAB, 0.0);
    EXPECT_LT(CB.RTAB, 1.0);
    // a restart repeats the set-up and the warning
    CB.TABINI = true;
    out = at(2.9e-6);
    EXPECT_EQ(out, " Warning: instabel spline, log. interpolation used\n");
    // one zero alone keeps the ordinary spline
    CB.TABINI = true;
    CB.RWERT(3) = 0.5;
    out = at(0.5e-6);
    EXPECT_TRUE(out.empty());
    EXPECT_GT(std::log10(CB.RTAB), -2.0);
}

struct Fault {
    const char* name;
    void (*set)();
    const char* text;
};

const Fault FAULTS[] = {
    {"R time falls", [] { sim::CB.RZEIT(1) = 2e-6, sim::CB.RZEIT(2) = 1e-6, sim::CB.RWERT(2) = 1.0; },
     " wrong input RZEIT to small"},
    {"R time beyond", [] { sim::CB.RZEIT(1) = 1.0000001e-3; }, " wrong input RZEIT > 100*TFIN"},
    {"R negative", [] { sim::CB.RWERT(1) = -1.0; }, " wrong input RWERT.LT.0D0"},
    {"IG time falls", [] { sim::CB.IGZEIT(1) = 2e-6, sim::CB.IGZEIT(2) = 1e-6, sim::CB.IGWERT(2) = 1.0; },
     " wrong input IGZEIT to small"},
    {"IG time beyond", [] { sim::CB.IGZEIT(1) = 1.0000001e-5; }, " wrong input IGZEIT greater as TFIN"},
    {"IG too large", [] { sim::CB.IGWERT(1) = 1.0000001e5 * sim::CB.AQUER; },
     " wrong input ABS(IGWERT/AQUER).GT.1D5"},
    {"L time falls", [] { sim::CB.LZEIT(1) = 2e-6, sim::CB.LZEIT(2) = 1e-6, sim::CB.LWERT(2) = 1.0; },
     " wrong input LZEIT to small"},
    {"L time beyond", [] { sim::CB.LZEIT(1) = 1.0000001e-3; }, " wrong input LZEIT > 100*TFIN"},
    {"L negative", [] { sim::CB.LWERT(1) = -1.0; }, " wrong input LWERT.LT.0D0"},
    {"L too large", [] { sim::CB.LWERT(1) = 1.0000001; }, " wrong input LWERT.GT.1D0"},
};

TEST_F(TimeTables, FailedChecksEndTheRun) {
    for (const auto& f : FAULTS) {
        SetUp();
        f.set();
        const auto stop = run_to_end([] { eval(0.0); });
        EXPECT_EQ(stop.status, 7) << f.name;
        EXPECT_EQ(stop.screen.rfind("\n" + std::string(f.text) + "\n", 0), 0u) << f.name << ":" << stop.screen;
    }
}

TEST_F(TimeTables, ValuesAtTheBoundsPass) {
    fill(CB.RZEIT, CB.RWERT, {0.0, 1e-3}, {0.0, 3.0});
    fill(CB.IGZEIT, CB.IGWERT, {1e-5}, {-1.0e5 * CB.AQUER});
    fill(CB.LZEIT, CB.LWERT, {1e-3}, {1.0});
    at(0.0);
    EXPECT_EQ(CB.NRTAB, 2);
    EXPECT_EQ(CB.IG, -1.0e5 * CB.AQUER);
    EXPECT_EQ(CB.LTAB, 1.0);
}

// A repeated point with the same value passes the checks, but the spline
// cannot use an interval of length 0; in a table of three points it is fine.
TEST_F(TimeTables, RepeatedPointInASplineTable) {
    fill(CB.LZEIT, CB.LWERT, {0.0, 1e-6, 1e-6, 3e-6}, {0.1, 0.2, 0.2, 0.3});
    const auto stop = run_to_end([] { eval(0.0); });
    EXPECT_EQ(stop.status, 4);
    EXPECT_EQ(stop.screen.rfind("\n DX is smaller than EPSMIN or DX prefix error in subroutine SPLINE\n", 0), 0u)
        << stop.screen;
    SetUp();
    fill(CB.LZEIT, CB.LWERT, {0.0, 1e-6, 1e-6}, {0.1, 0.2, 0.2});
    at(2e-6);
    EXPECT_EQ(CB.LTAB, 0.2);
}

}  // namespace

}  // namespace timtab_test
