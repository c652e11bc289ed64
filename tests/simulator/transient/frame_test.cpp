// The frame of the time step: step coefficients and predictor, the store of
// time levels with the error estimate, and the early exits of UPDATE.
#include <gtest/gtest.h>

#include <cmath>

#include "simulator/ground/cb.h"
#include "simulator/ground/constants.h"
#include "simulator/transient/update_stages.h"

namespace frame_test {

namespace {

using sim::CB;

// Drives the time-step stages of the transient solver on three nodes held in the shared block CB,
// each test setting the levels and step times it needs and reading back what a stage writes.
// step_predictor derives the coefficients BDF0..BDF2 and the weights EXT0..EXT2 from T and
// TOLD1..TOLD3 and predicts the present values from the stored levels. step_fill_levels,
// step_accept_shift and step_reset_to_start manage those levels. step_error_estimate compares the
// solution with its extrapolation and either shifts the levels or resets to time zero, and UPDATE
// is checked only at its early exits.
class TransientFrame : public ::testing::Test {
protected:
    // Runs before each test: the initialiser and constant calls come first and the node settings
    // follow, so the stages see these values; CDIV(1) and CDIV(3) sit at IANOD and IGATE and
    // reappear as STEPW.FANOD and FGATE.
    void SetUp() override {
        sim::cb_initialize();
        sim::store_constants_first();
        sim::store_constants_second();
        CB.NMAX = 3;
        CB.IANOD = 1;
        CB.IGATE = 3;
        CB.AQUER = 1.0;
        CB.CDIV(1) = 2.0;
        CB.CDIV(3) = 4.0;
        // FEHL2 divides the error estimate; the smallest-step case relies on this 1e-3, giving 8 /
        // 1e-3.
        CB.FEHL2 = 1e-3;
    }

    // Level k of a three-level quantity holds base + 10*k + i at node i
    // (k = 0 the present value).
    static void fill3(double* x, sim::NodeArray& l1, sim::NodeArray& l2, sim::NodeArray& l3, double base) {
        // x is the present value taken by address from X(1), so x[i - 1] is node i; base 700 gives
        // N(2) = 702, N1(2) = 712, N2(2) = 722, N3(2) = 732.
        for (int i = 1; i <= 3; ++i) {
            x[i - 1] = base + i;
            l1(i) = base + 10 + i;
            l2(i) = base + 20 + i;
            l3(i) = base + 30 + i;
        }
    }
    static void fill_all_levels() {
        fill3(&CB.TNODE(1), CB.TNODE1, CB.TNODE2, CB.TNODE3, 300);
        fill3(&CB.TEMPLI(1), CB.TEMPLI1, CB.TEMPLI2, CB.TEMPLI3, 400);
        fill3(&CB.TEMPRE(1), CB.TEMPRE1, CB.TEMPRE2, CB.TEMPRE3, 500);
        fill3(&CB.EFELD(1), CB.EFELD1, CB.EFELD2, CB.EFELD3, 600);
        fill3(&CB.N(1), CB.N1, CB.N2, CB.N3, 700);
        fill3(&CB.P(1), CB.P1, CB.P2, CB.P3, 800);
        // NDP and NKZP keep only two past levels, so they are filled here rather than through
        // fill3.
        for (int i = 1; i <= 3; ++i) {
            CB.NDP(i) = 900 + i;
            CB.NDP1(i) = 910 + i;
            CB.NDP2(i) = 920 + i;
            CB.NKZP(i) = 1000 + i;
            CB.NKZP1(i) = 1010 + i;
            CB.NKZP2(i) = 1020 + i;
        }
    }
    // Densities of one node with levels 1, 2, 3 (N and P alike), all other nodes constant 1.
    static void densities(double x1, double x2, double x3) {
        // All densities are 1 and temperatures 300 so that only node 2 of N1..N3 can leave the
        // band.
        for (int i = 1; i <= 3; ++i) {
            CB.N1(i) = CB.P1(i) = CB.N2(i) = CB.P2(i) = CB.N3(i) = CB.P3(i) = 1.0;
            CB.TNODE1(i) = CB.TNODE2(i) = CB.TNODE3(i) = 300.0;
        }
        CB.N1(2) = x1;
        CB.N2(2) = x2;
        CB.N3(2) = x3;
    }
};

// ---------------------------------------------------------------- predictor

TEST_F(TransientFrame, FirstStepHasFirstOrderCoefficientsAndNoPrediction) {
    // The step from TOLD1 to T = 0.5 gives BDF0 = 1/0.5 = 2 and BDF1 = -2; the present values keep
    // the filled numbers (N(2) = 702), so the first step predicts nothing.
    fill_all_levels();
    CB.T = 0.5;
    sim::step_predictor();
    EXPECT_DOUBLE_EQ(CB.BDF0, 2.0);
    EXPECT_DOUBLE_EQ(CB.BDF1, -2.0);
    EXPECT_EQ(CB.BDF2, 0.0);
    EXPECT_EQ(CB.N(2), 702.0);
    EXPECT_EQ(CB.TNODE(3), 303.0);
}

TEST_F(TransientFrame, SecondStepExtrapolatesLinearlyWhateverTheStepRatio) {
    fill_all_levels();
    CB.TOLD1 = 1.0;
    CB.T = 5.0;  // step 4 after a step of 1
    CB.LTEMP = false;
    // KONV(1) is raised first, so the last check shows that 2*(711..713) - (721..723) = 701..703
    // stays inside the density band.
    CB.KONV(1) = true;
    sim::step_predictor();
    // BDF0 = 1/4 for the step of 4, while the extrapolation weights stay 2 and -1 instead of
    // following the step ratio of 4.
    EXPECT_DOUBLE_EQ(CB.BDF0, 0.25);
    EXPECT_DOUBLE_EQ(CB.BDF1, -0.25);
    for (int i = 1; i <= 3; ++i) {
        // 2*X[1] - X[2] = base + i, the temperatures even with LTEMP off
        EXPECT_DOUBLE_EQ(CB.TNODE(i), 300.0 + i);
        EXPECT_DOUBLE_EQ(CB.TEMPRE(i), 500.0 + i);
        EXPECT_DOUBLE_EQ(CB.EFELD(i), 600.0 + i);
        EXPECT_DOUBLE_EQ(CB.N(i), 700.0 + i);
    }
    EXPECT_TRUE(CB.KONV(1));
}

TEST_F(TransientFrame, EqualStepsGiveTheTextbookCoefficients) {
    fill_all_levels();
    CB.TOLD3 = 1.0;
    CB.TOLD2 = 2.0;
    CB.TOLD1 = 3.0;
    CB.T = 4.0;
    CB.LTEMP = true;
    sim::step_predictor();
    // Steps of 1 give the quadratic extrapolation 3, -3, 1 and the second-order backward
    // difference 3/2, -2, 1/2.
    EXPECT_DOUBLE_EQ(sim::STEPW.EXT0, 3.0);
    EXPECT_DOUBLE_EQ(sim::STEPW.EXT1, -3.0);
    EXPECT_DOUBLE_EQ(sim::STEPW.EXT2, 1.0);
    EXPECT_DOUBLE_EQ(CB.BDF0, 1.5);
    EXPECT_DOUBLE_EQ(CB.BDF1, -2.0);
    EXPECT_DOUBLE_EQ(CB.BDF2, 0.5);
    // 3*(b+10+i) - 3*(b+20+i) + (b+30+i) = b + i
    EXPECT_NEAR(CB.TEMPLI(2), 402.0, 1e-9);
    EXPECT_NEAR(CB.EFELD(1), 601.0, 1e-9);
    EXPECT_NEAR(CB.P(3), 803.0, 1e-9);
}

TEST_F(TransientFrame, UnequalStepsExtrapolateAQuadraticExactly) {
    // levels at t = 0.5, 2, 3 and T = 7 of x(t) = 1 + t + t*t
    auto x = [](double t) { return 1.0 + t + t * t; };
    CB.TOLD3 = 0.5;
    CB.TOLD2 = 2.0;
    CB.TOLD1 = 3.0;
    CB.T = 7.0;
    for (int i = 1; i <= 3; ++i) {
        // Only the field levels follow the quadratic; densities are 1 at every level, so their
        // prediction stays in the band.
        CB.EFELD1(i) = x(3.0);
        CB.EFELD2(i) = x(2.0);
        CB.EFELD3(i) = x(0.5);
        CB.N1(i) = CB.P1(i) = CB.N2(i) = CB.P2(i) = CB.N3(i) = CB.P3(i) = 1.0;
    }
    sim::step_predictor();
    // x(7) = 1 + 7 + 49 = 57 is met to rounding, because the quadratic through the three levels is
    // x itself.
    EXPECT_NEAR(CB.EFELD(2), x(7.0), 1e-9);
    // The derivative of the same quadratic at T from the three times T, TOLD1, TOLD2.
    const double d = CB.BDF0 * x(7.0) + CB.BDF1 * x(3.0) + CB.BDF2 * x(2.0);
    // The coefficients differentiate that quadratic at T, so x'(7) = 1 + 14 = 15.
    EXPECT_NEAR(d, 1.0 + 2.0 * 7.0, 1e-9);
}

TEST_F(TransientFrame, DensityBandHoldsThePrediction) {
    struct Case {
        double x1, x2, x3;  // level values; equal steps predict 3*x1 - 3*x2 + x3
        double expected;
        bool inside;
    };
    const Case cases[] = {
        {1.0, 0.0, 9.0, 10.0, false},   // 12*x1 is cut to 10*x1
        {1.0, 0.0, 7.0, 10.0, true},    // exactly 10*x1 stays
        {1.0, 2.0, 0.0, 0.1, false},    // negative is raised to 0.1*x1
        {1.0, 1.0, 1.0, 1.0, true},     // constant
        {4.0, 3.0, 2.0, 5.0, true},     // linear growth inside the band
    };
    for (const Case& k : cases) {
        // x3 differs from case to case, so it names the failing case.
        SCOPED_TRACE(k.x3);
        densities(k.x1, k.x2, k.x3);
        CB.TOLD3 = 1.0;
        CB.TOLD2 = 2.0;
        CB.TOLD1 = 3.0;
        CB.T = 4.0;
        // KONV(1) is raised before each call, so a false afterwards can only come from this call's
        // clamp; case 5 gives 12 - 9 + 2 = 5, inside 0.4..40 for x1 = 4.
        CB.KONV(1) = true;
        sim::step_predictor();
        EXPECT_NEAR(CB.N(2), k.expected, 1e-12);
        EXPECT_EQ(bool(CB.KONV(1)), k.inside);
    }
}

TEST_F(TransientFrame, SecondOrderLeavesTemperaturesAloneWithoutLatticeModel) {
    fill_all_levels();
    CB.TOLD3 = 1.0;
    CB.TOLD2 = 2.0;
    CB.TOLD1 = 3.0;
    CB.T = 4.0;
    CB.LTEMP = false;
    sim::step_predictor();
    // fill_all_levels makes the extrapolation b + i equal the present value, so this check alone
    // cannot tell prediction from no change; the second call, after TNODE(1) = 123, shows that
    // temperatures are not extrapolated with LTEMP off.
    EXPECT_EQ(CB.TNODE(1), 301.0);
    CB.TNODE(1) = 123.0;
    sim::step_predictor();
    EXPECT_EQ(CB.TNODE(1), 123.0);
    // 402 is likewise the filled present value of TEMPLI(2).
    EXPECT_EQ(CB.TEMPLI(2), 402.0);
}

// ---------------------------------------------------------------- levels

TEST_F(TransientFrame, StartFillsEveryLevelWithThePresentState) {
    fill_all_levels();
    CB.IDI = 300.0;
    CB.IL = 17.0;
    CB.UDIO = 1.2;
    CB.PDIO = 360.0;
    CB.UC = 5.0;
    CB.IC = 9.0;
    CB.SIMTYP = 0;
    // With SIMTYP 0 each level of every node array takes the present value, the current levels
    // take IDI (300) instead of IL (17), the capacitor levels take UDIO (1.2) instead of UC (5),
    // and IC1 is cleared instead of taking IC (9).
    sim::step_fill_levels();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(CB.N1(i), 700.0 + i);
        EXPECT_EQ(CB.N3(i), 700.0 + i);
        EXPECT_EQ(CB.EFELD2(i), 600.0 + i);
        EXPECT_EQ(CB.TEMPRE3(i), 500.0 + i);
        EXPECT_EQ(CB.NDP2(i), 900.0 + i);
        EXPECT_EQ(CB.NKZP1(i), 1000.0 + i);
    }
    // the inductor levels take the diode current
    EXPECT_EQ(CB.IL1, 300.0);
    EXPECT_EQ(CB.IL2, 300.0);
    EXPECT_EQ(CB.IL01, 300.0);
    EXPECT_EQ(CB.IDI1, 300.0);
    EXPECT_EQ(CB.UDIO2, 1.2);
    EXPECT_EQ(CB.PDIO1, 360.0);
    EXPECT_EQ(CB.UC1, 1.2);
    EXPECT_EQ(CB.UC2, 1.2);
    EXPECT_EQ(CB.IC1, 0.0);

    // With SIMTYP 1 the capacitor levels are left alone, so the 7 set here survives.
    CB.SIMTYP = 1;
    CB.UC1 = CB.UC2 = 7.0;
    sim::step_fill_levels();
    EXPECT_EQ(CB.UC1, 7.0);
}

TEST_F(TransientFrame, AcceptanceShiftMovesOldestLevelFirst) {
    fill_all_levels();
    CB.T = 4.0;
    CB.TOLD1 = 3.0;
    CB.TOLD2 = 2.0;
    CB.TOLD3 = 1.0;
    CB.IL = 1.0;
    CB.IL1 = 2.0;
    CB.IL2 = 3.0;
    CB.UC = 4.0;
    CB.UC1 = 5.0;
    CB.QRR = 6.0;
    CB.WR = 7.0;
    // Each level takes the one before it, oldest first, so TOLD3 gets 2 before TOLD2 is
    // overwritten: times 1, 2, 3 and T 4 become 2, 3, 4. P3 gets the old P2 (820 + i), and NDP,
    // with two levels, gets NDP2 = old NDP1.
    sim::step_accept_shift();
    EXPECT_EQ(CB.TOLD1, 4.0);
    EXPECT_EQ(CB.TOLD2, 3.0);
    EXPECT_EQ(CB.TOLD3, 2.0);
    EXPECT_EQ(CB.IL1, 1.0);
    EXPECT_EQ(CB.IL2, 2.0);
    EXPECT_EQ(CB.UC1, 4.0);
    EXPECT_EQ(CB.UC2, 5.0);
    EXPECT_EQ(CB.QRR1, 6.0);
    EXPECT_EQ(CB.WR1, 7.0);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(CB.P1(i), 800.0 + i);
        EXPECT_EQ(CB.P2(i), 810.0 + i);
        EXPECT_EQ(CB.P3(i), 820.0 + i);
        EXPECT_EQ(CB.TEMPLI3(i), 420.0 + i);
        EXPECT_EQ(CB.NDP1(i), 900.0 + i);
        EXPECT_EQ(CB.NDP2(i), 910.0 + i);
    }
    // The shift also marks the step as converged.
    EXPECT_TRUE(CB.CONVGD);
}

TEST_F(TransientFrame, ResetReturnsTheStateOfTimeZero) {
    fill_all_levels();
    CB.T = 2.0;
    CB.TOLD1 = 1.0;
    CB.NSTEP = 5;
    CB.PTZ = 7;
    CB.PXZ = 4;
    // Level 2 holds the state of time zero: IL2 = 300 is what every current takes, and UDIO2, UC2
    // and PDIO2 feed UDIO, UDIO1, UC1 and PDIO1.
    CB.IL2 = 300.0;
    CB.IL = CB.IL1 = CB.IL0 = CB.IL01 = 250.0;
    CB.UDIO2 = 1.1;
    CB.UDIO = 40.0;
    CB.UC2 = 1.1;
    CB.PDIO2 = 330.0;
    CB.IC1 = CB.QRR1 = CB.WDIO1 = CB.WR1 = 3.0;
    CB.CONVGD = true;
    sim::step_reset_to_start();
    EXPECT_EQ(CB.T, 0.0);
    EXPECT_EQ(CB.TOLD1, 0.0);
    EXPECT_EQ(CB.NSTEP, 0);
    EXPECT_EQ(CB.PTZ, 1);
    EXPECT_EQ(CB.PXZ, 1);
    EXPECT_FALSE(CB.CONVGD);
    for (double v : {CB.IDI, CB.IL, CB.IL1, CB.IL0, CB.IL01, CB.IDI1}) EXPECT_EQ(v, 300.0);
    EXPECT_EQ(CB.UDIO, 1.1);
    EXPECT_EQ(CB.UDIO1, 1.1);
    EXPECT_EQ(CB.UC1, 1.1);
    EXPECT_EQ(CB.PDIO1, 330.0);
    EXPECT_EQ(CB.IC1 + CB.QRR1 + CB.WDIO1 + CB.WR1, 0.0);
    for (int i = 1; i <= 3; ++i) {
        // The present value and level 1 of each node array take level 2 (720 + i for N, 1020 + i
        // for NKZP).
        EXPECT_EQ(CB.N(i), 720.0 + i);
        EXPECT_EQ(CB.N1(i), 720.0 + i);
        EXPECT_EQ(CB.N3(i), 730.0 + i);  // level 3 keeps its value
        EXPECT_EQ(CB.TEMPRE(i), 520.0 + i);
        EXPECT_EQ(CB.NKZP(i), 1020.0 + i);
        EXPECT_EQ(CB.NKZP1(i), 1020.0 + i);
    }

    // with an output start after time zero the output counters stay
    CB.TANFS = 0.5;
    // With TANFS = 0.5 the output counter PTZ is not restarted at 1.
    CB.PTZ = 7;
    sim::step_reset_to_start();
    EXPECT_EQ(CB.PTZ, 7);
}

// Second step (first order): DELTA = 0.5 * max second difference / FEHL2.
TEST_F(TransientFrame, FirstOrderEstimateUsesHalfTheSecondDifference) {
    struct Case {
        double fehl2, n;  // N at node 2 with N[1] = 4 (the scale), N[2] = 4
        double delta;
        bool accepted;
    };
    const Case cases[] = {
        {0.25, 6.0, 1.0, true},    // 0.5 * (2/4) / 0.25 = 1.0 exactly: accepted
        {0.25, 6.5, 1.25, false},  // beyond the bound: reset to time zero
        {0.25, 4.0, 0.0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.n);
        for (int i = 1; i <= 3; ++i) {
            // All levels are 4, so only node 2 moves the second difference N - 2*N1 + N2: n = 6.5
            // gives 0.5 * (2.5/4) / 0.25 = 1.25.
            CB.N(i) = CB.N1(i) = CB.N2(i) = CB.P(i) = CB.P1(i) = CB.P2(i) = 4.0;
            CB.EFELD(i) = CB.EFELD1(i) = CB.EFELD2(i) = 0.0;
            CB.TNODE(i) = CB.TNODE1(i) = CB.TNODE2(i) = 300.0;
        }
        CB.N(2) = k.n;
        CB.FEHL2 = k.fehl2;
        // Equal steps of 1 from TOLD2 = 0 make this the second step, which is estimated to first
        // order.
        CB.T = 2.0;
        CB.TOLD1 = 1.0;
        CB.TOLD2 = 0.0;
        CB.DELTA = 0.0;
        // With DTCLMP false, a DELTA above 1 rejects the step.
        CB.DTCLMP = false;
        sim::step_error_estimate();
        EXPECT_DOUBLE_EQ(CB.DELTA, k.delta);
        EXPECT_EQ(bool(CB.KONV(6)), k.accepted);
        EXPECT_EQ(bool(CB.CONVGD), k.accepted);
        if (k.accepted) {
            EXPECT_EQ(CB.TOLD1, 2.0);
            EXPECT_EQ(CB.N1(2), k.n);
        } else {
            // A rejected second step goes back to time zero: T = 0, and N(2) takes level 2, which
            // holds 4.
            EXPECT_EQ(CB.T, 0.0);
            EXPECT_EQ(CB.N(2), 4.0);
        }
    }
}

TEST_F(TransientFrame, SecondOrderEstimateHalvesOnlyTheFieldTerm) {
    CB.TOLD3 = 1.0;
    CB.TOLD2 = 2.0;
    CB.TOLD1 = 3.0;
    CB.T = 4.0;
    // The estimate reads the weights from STEPW, and the predictor is not run here, so they are
    // set as steps of 1 would give them.
    sim::STEPW.EXT0 = 3.0;
    sim::STEPW.EXT1 = -3.0;
    sim::STEPW.EXT2 = 1.0;
    CB.FEHL2 = 0.5;
    for (int i = 1; i <= 3; ++i) {
        CB.N(i) = CB.N1(i) = CB.N2(i) = CB.N3(i) = 2.0;
        CB.P(i) = CB.P1(i) = CB.P2(i) = CB.P3(i) = 1.0;
        CB.EFELD(i) = CB.EFELD1(i) = CB.EFELD2(i) = CB.EFELD3(i) = 0.9;
        CB.TNODE(i) = CB.TNODE1(i) = CB.TNODE2(i) = CB.TNODE3(i) = 300.0;
    }
    // field off its extrapolation by 0.4 at |E[1]| + 0.1 = 1: 0.5 * 0.4 = 0.2
    CB.EFELD(3) = 1.3;
    CB.DELTA = 0.0;
    sim::step_error_estimate();
    // DELTA = 0.2 / FEHL2 = 0.4, at most 1, so the step is accepted and shifted and TOLD1 becomes
    // 4.
    EXPECT_NEAR(CB.DELTA, 0.2 / 0.5, 1e-12);
    EXPECT_TRUE(CB.CONVGD);
    EXPECT_EQ(CB.TOLD1, 4.0);

    // a hole density off by 0.8 of the scale max(N[1], P[1]) = 2 fails: nothing restored
    CB.TOLD3 = 2.0;
    // The times are set anew because the accepted step shifted them; the field is reset so that
    // only the density term counts.
    CB.TOLD2 = 3.0;
    CB.TOLD1 = 4.0;
    CB.T = 5.0;
    for (int i = 1; i <= 3; ++i) CB.EFELD(i) = CB.EFELD1(i) = CB.EFELD2(i) = CB.EFELD3(i) = 0.9;
    CB.P(1) = 2.6;
    CB.DELTA = 0.0;
    sim::step_error_estimate();
    // P(1) = 2.6 against the prediction 1 is off by 1.6; over the scale 2 this gives 0.8, which is
    // not halved, and 0.8 / 0.5 = 1.6 > 1 rejects. At second order the rejection keeps T, the
    // levels and the rejected solution.
    EXPECT_NEAR(CB.DELTA, 0.8 / 0.5, 1e-12);
    EXPECT_FALSE(CB.CONVGD);
    EXPECT_FALSE(CB.KONV(6));
    EXPECT_EQ(CB.T, 5.0);
    EXPECT_EQ(CB.TOLD1, 4.0);
    EXPECT_EQ(CB.P1(1), 1.0);
    EXPECT_EQ(CB.P(1), 2.6);
}

TEST_F(TransientFrame, SmallestStepAcceptsWhateverTheEstimate) {
    CB.TOLD3 = 1.0;
    CB.TOLD2 = 2.0;
    CB.TOLD1 = 3.0;
    CB.T = 4.0;
    sim::STEPW.EXT0 = 3.0;
    sim::STEPW.EXT1 = -3.0;
    sim::STEPW.EXT2 = 1.0;
    for (int i = 1; i <= 3; ++i) {
        CB.N(i) = CB.N1(i) = CB.N2(i) = CB.N3(i) = 1.0;
        CB.P(i) = CB.P1(i) = CB.P2(i) = CB.P3(i) = 1.0;
        CB.TNODE(i) = CB.TNODE1(i) = CB.TNODE2(i) = CB.TNODE3(i) = 300.0;
    }
    CB.N(2) = 9.0;
    CB.DTCLMP = true;
    CB.DELTA = 0.0;
    sim::step_error_estimate();
    // N(2) = 9 against the prediction 3 - 3 + 1 = 1 is off by 8 at scale 1, so DELTA = 8 / 1e-3.
    // DTCLMP true accepts anyway: KONV(6) records the failed estimate, while CONVGD and the shift
    // go ahead.
    EXPECT_NEAR(CB.DELTA, 8.0 / 1e-3, 1e-6);
    EXPECT_FALSE(CB.KONV(6));
    EXPECT_TRUE(CB.CONVGD);
    EXPECT_EQ(CB.TOLD1, 4.0);
    EXPECT_EQ(CB.N1(2), 9.0);
}

// ---------------------------------------------------------------- UPDATE exits

TEST_F(TransientFrame, StartCallFillsLevelsAndLeavesTheResult) {
    fill_all_levels();
    // T = 0 marks the start call: UPDATE fills the levels and returns, leaving CONVGD and DELTA as
    // they were.
    CB.T = 0.0;
    CB.CONVGD = false;
    CB.DELTA = 0.7;
    sim::UPDATE();
    EXPECT_EQ(CB.N2(3), 703.0);
    EXPECT_FALSE(CB.CONVGD);
    EXPECT_EQ(CB.DELTA, 0.7);
}

TEST_F(TransientFrame, SecondOrderPredictionOutsideBandReturnsBeforeAnyPass) {
    // Equal steps predict 3 - 0 + 9 = 12 at node 2, which is cut to 10.
    densities(1.0, 0.0, 9.0);
    CB.TOLD3 = 1.0;
    CB.TOLD2 = 2.0;
    CB.TOLD1 = 3.0;
    CB.T = 4.0;
    CB.NITER = 11;
    CB.ITNUM = 5;
    sim::UPDATE();
    EXPECT_FALSE(CB.CONVGD);
    EXPECT_FALSE(CB.KONV(1));
    // The exit sets DELTA to 1e-6 and ITNUM to 0, but it counts no iteration (NITER stays 11) and
    // does not move T. FANOD and FGATE equal CDIV(1) = 2 and CDIV(3) = 4, so they are set before
    // this exit.
    EXPECT_EQ(CB.DELTA, 1e-6);
    EXPECT_EQ(CB.ITNUM, 0);
    EXPECT_EQ(CB.NITER, 11);
    EXPECT_EQ(CB.T, 4.0);
    EXPECT_EQ(CB.N(2), 10.0);  // the clamped prediction stays
    EXPECT_DOUBLE_EQ(sim::STEPW.FANOD, 2.0);
    EXPECT_DOUBLE_EQ(sim::STEPW.FGATE, 4.0);
}

TEST_F(TransientFrame, FirstOrderPredictionOutsideBandResetsToTimeZero) {
    // second step: 2*N[1] - N[2] = -2 leaves the band
    densities(1.0, 4.0, 0.0);
    CB.TOLD1 = 3.0;
    CB.T = 4.0;
    CB.NITER = 11;
    sim::UPDATE();
    EXPECT_FALSE(CB.CONVGD);
    // At first order the out-of-band prediction is not kept: T goes to 0 and N(2) to level 2,
    // which holds 4.
    EXPECT_EQ(CB.T, 0.0);
    EXPECT_EQ(CB.N(2), 4.0);  // level 2 is the state at time zero
    EXPECT_EQ(CB.NITER, 11);
}

TEST_F(TransientFrame, EachAttemptStartsFromTheAcceptedRecoveryCharge) {
    // A rejected attempt left its own recovery charge behind; the next
    // attempt, which may never reach a pass that adds to it, starts from the
    // charge of the last accepted step.
    densities(1.0, 0.0, 9.0);
    CB.TOLD3 = 1.0;
    CB.TOLD2 = 2.0;
    CB.TOLD1 = 3.0;
    CB.T = 4.0;
    // QRR1 = 3 is the accepted charge and QRR = 7.5 the rejected leftover; the band exit returns
    // before any pass, yet QRR is already back at 3.
    CB.QRR1 = 3.0;
    CB.QRR = 7.5;
    sim::UPDATE();
    EXPECT_FALSE(CB.CONVGD);
    EXPECT_EQ(CB.QRR, 3.0);
}

}  // namespace

}  // namespace frame_test
