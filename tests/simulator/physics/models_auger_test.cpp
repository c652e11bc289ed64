/*
 * Checks the Auger recombination routines. AUGER0 computes, for every node up to NMAX, the rate in
 * REKN and REKP, and it adds the density derivatives to DRNDN, DRNDP, DRPDN and DRPDP. AUGER1 does
 * only the electron side of node CB.I. The fixture puts three nodes at 300 K with preset rates of
 * 9 and tiny, distinct derivative baselines, so any node or value a routine leaves alone compares
 * unchanged.
 */
#include "simulator/physics/auger.h"

#include <gtest/gtest.h>

#include "tests/simulator/physics/models_fixture.h"

namespace models_auger_test {

namespace {

using modeltest::ModelsTest;
using sim::CB;

// What the callers leave in the derivative arrays before the Auger terms.
constexpr double BNN = 1e-40, BNP = 2e-40, BPN = 3e-40, BPP = 4e-40;

class Auger : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        CB.NMAX = 3;
        for (int i = 1; i <= 3; ++i) {
            CB.TNODE(i) = 300.0;
            CB.N(i) = 2.0e5 * i;
            CB.P(i) = 3.0e4 * i;
            CB.N0(i) = 1.0e3;
            CB.P0(i) = 2.0e-7;
            CB.NI2(i) = 2.0e-4;
            CB.DRNDN(i) = BNN, CB.DRNDP(i) = BNP, CB.DRPDN(i) = BPN, CB.DRPDP(i) = BPP;
            CB.REKN(i) = CB.REKP(i) = 9.0;
        }
    }
};

TEST_F(Auger, CoefficientsOfTheDefaultsAt300Kelvin) {
    sim::AUGER0();
    EXPECT_NEAR(CB.ANAUG / ((6.7e-32 + 8.16e-34 * 300.0 - 2.44e-37 * 300.0 * 300.0) * 1e12), 1.0, 1e-14);
    EXPECT_NEAR(CB.APAUG / ((7.2e-32 + 1.5e-35 * 300.0 + 2.92e-37 * 300.0 * 300.0) * 1e12), 1.0, 1e-14);
    // the rate of node 2
    const double an = CB.ANAUG, ap = CB.APAUG, n = 4.0e5, p = 6.0e4;
    // Node 2 has n = 4e5 and p = 6e4. Each carrier's term is n*p times that carrier's own density,
    // minus NI2 times its equilibrium density.
    const double R = (n * p * n - 2.0e-4 * 1.0e3) * an + (n * p * p - 2.0e-4 * 2.0e-7) * ap;
    EXPECT_NEAR(CB.REKN(2) / R, 1.0, 1e-14);
    EXPECT_EQ(CB.REKP(2), CB.REKN(2));
    // The node loop leaves CB.I at NMAX + 1 = 4.
    EXPECT_EQ(CB.I, 4);
}

// The derivatives are added to what the callers put there before.
TEST_F(Auger, DerivativesAreAddedAndMatchDifferenceQuotients) {
    sim::AUGER0();
    const double dnn = CB.DRNDN(2) - BNN, dnp = CB.DRNDP(2) - BNP;
    EXPECT_DOUBLE_EQ(CB.DRPDN(2) - BPN, dnn);
    EXPECT_DOUBLE_EQ(CB.DRPDP(2) - BPP, dnp);
    auto rate = [](double n, double p) {
        CB.N(2) = n;
        CB.P(2) = p;
        sim::AUGER0();
        return CB.REKN(2);
    };
    const double n = 4.0e5, p = 6.0e4;
    // Central differences with relative step 1e-6; each rate() call adds the derivatives again,
    // but only REKN is read.
    EXPECT_NEAR(dnn / ((rate(n * (1 + 1e-6), p) - rate(n * (1 - 1e-6), p)) / (2e-6 * n)), 1.0, 1e-8);
    EXPECT_NEAR(dnp / ((rate(n, p * (1 + 1e-6)) - rate(n, p * (1 - 1e-6))) / (2e-6 * p)), 1.0, 1e-8);
}

TEST_F(Auger, EquilibriumAndEmptyNodes) {
    CB.N(1) = CB.N0(1);
    // 1e3 * 2e-7 = 2e-4 = NI2, so node 1 is at equilibrium: its rate is 0, but its derivatives
    // still grow.
    CB.P(1) = CB.P0(1);  // N0 * P0 = NI2
    CB.N(2) = 0.0;
    CB.P(2) = 0.0;
    sim::AUGER0();
    EXPECT_NEAR(CB.REKN(1), 0.0, 1e-20);
    EXPECT_GT(CB.DRNDN(1), 10.0 * BNN);
    EXPECT_GT(CB.DRPDP(1), 10.0 * BPP);
    // At n = p = 0 only -NI2*(N0*ANAUG + P0*APAUG) is left, and every derivative term vanishes.
    EXPECT_DOUBLE_EQ(CB.REKN(2), -2.0e-4 * (1.0e3 * CB.ANAUG + 2.0e-7 * CB.APAUG));
    EXPECT_LT(CB.REKN(2), 0.0);
    EXPECT_EQ(CB.DRNDN(2), BNN);
    EXPECT_EQ(CB.DRNDP(2), BNP);
}

TEST_F(Auger, CoefficientsOfTheLastNode) {
    CB.TNODE(3) = 500.0;
    sim::AUGER0();
    // ANAUG and APAUG are left holding the coefficients of the last node processed, here node 3 at
    // 500 K, in Horner form.
    EXPECT_DOUBLE_EQ(CB.ANAUG, (CB.ANTK2 * 500.0 + CB.ANTK1) * 500.0 + CB.AN0);
    EXPECT_DOUBLE_EQ(CB.APAUG, (CB.APTK2 * 500.0 + CB.APTK1) * 500.0 + CB.AP0);
}

TEST_F(Auger, SwitchedOff) {
    CB.LOGAUG = false;
    CB.ANAUG = CB.APAUG = 0.0;
    sim::AUGER0();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(CB.REKN(i), 0.0);
        EXPECT_EQ(CB.REKP(i), 0.0);
        EXPECT_EQ(CB.DRNDN(i), BNN);
        EXPECT_EQ(CB.DRPDP(i), BPP);
    }
    EXPECT_EQ(CB.ANAUG, 0.0);
    CB.REKN(2) = CB.REKP(2) = 9.0;
    CB.I = 2;
    // With the model off, AUGER1 clears only REKN of node I; REKP keeps its 9.
    sim::AUGER1();
    EXPECT_EQ(CB.REKN(2), 0.0);
    EXPECT_EQ(CB.REKP(2), 9.0);
    EXPECT_EQ(CB.DRNDN(2), BNN);
}

// One node, electron side only.
TEST_F(Auger, SingleNode) {
    sim::AUGER0();
    const double rekn2 = CB.REKN(2), drndn2 = CB.DRNDN(2), drndp2 = CB.DRNDP(2);
    // Restores the preset state so that AUGER1 is compared against one AUGER0 pass; all nodes are
    // at 300 K, so the coefficients agree.
    SetUp();
    CB.I = 2;
    sim::AUGER1();
    EXPECT_EQ(CB.REKN(2), rekn2);
    EXPECT_EQ(CB.DRNDN(2), drndn2);
    EXPECT_EQ(CB.DRNDP(2), drndp2);
    EXPECT_EQ(CB.REKP(2), 9.0);
    EXPECT_EQ(CB.DRPDN(2), BPN);
    EXPECT_EQ(CB.DRPDP(2), BPP);
    EXPECT_EQ(CB.REKN(1), 9.0);
    EXPECT_EQ(CB.REKN(3), 9.0);
    EXPECT_EQ(CB.I, 2);
}

}  // namespace

}  // namespace models_auger_test
