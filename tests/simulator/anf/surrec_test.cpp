/*
 * Tests SURREC, which turns the carrier densities at the two end nodes into surface recombination
 * currents and splits the device current between electrons and holes there. The left contact uses
 * node 1 with currents at index 1, the right contact node 4 with currents at index 5. The fixture
 * builds four nodes at 300 K with NI2 = 1.6e-4, gives each contact its own electron and hole
 * velocity with the exponent -1.5, and sets a device current of 50 at both ends. The tests check
 * the split JP(1) = 50 - JN(1) and JN(5) = 50 - JP(5), along with the derivatives SURREC reports.
 */
#include "simulator/physics/surrec.h"

#include <gtest/gtest.h>

#include <cmath>

#include "simulator/ground/cb.h"
#include "tests/support/sim_state.h"

namespace surrec_test {

namespace {

using sim::CB;

class Surrec : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::fresh_simulator_state();
        CB.NMAX = 4;
        for (int k = 1; k <= 4; ++k) {
            CB.TNODE(k) = 300.0;
            CB.NI2(k) = 1.6e-4;
        }
        CB.N1SRH = CB.P1SRH = 1.26e-2;
        CB.SNL0 = 1.0e3;
        CB.SPL0 = 2.0e3;
        CB.SNR0 = 5.0e2;
        CB.SPR0 = 4.0e3;
        CB.SNLEX = CB.SPLEX = CB.SNREX = CB.SPREX = -1.5;
        CB.JDI(1) = 50.0;
        CB.JDI(5) = 50.0;
    }
};

// At both contacts n times p equals NI2, so the recombination current is zero and the other
// carrier carries all 50.
TEST_F(Surrec, EquilibriumContactsCarryTheCurrentByTheOtherCarrier) {
    CB.N(1) = 1.0e-3;
    CB.P(1) = 1.6e-4 / 1.0e-3;
    CB.N(4) = 1.0e7;
    CB.P(4) = 1.6e-4 / 1.0e7;
    sim::SURREC();
    EXPECT_NEAR(CB.JN(1), 0.0, 1e-18);
    EXPECT_NEAR(CB.JP(1), 50.0, 1e-12);
    EXPECT_NEAR(CB.JP(5), 0.0, 1e-18);
    EXPECT_NEAR(CB.JN(5), 50.0, 1e-12);
}

TEST_F(Surrec, CurrentsAndExactDerivatives) {
    CB.TNODE(1) = 400.0;
    CB.TNODE(4) = 350.0;
    CB.N(1) = 2.0e2;
    CB.P(1) = 3.0e4;
    CB.N(4) = 5.0e4;
    CB.P(4) = 7.0e1;
    sim::SURREC();
    // Each velocity is 1.6021892e-7 times its deck value times (T/300) raised to the exponent;
    // here T is 400 K and the exponent is -1.5.
    const double sl = 1.6021892e-7 * 1.0e3 * std::pow(400.0 / 300.0, -1.5);
    const double pl = 1.6021892e-7 * 2.0e3 * std::pow(400.0 / 300.0, -1.5);
    // The expected current is (np - NI2) divided by (N1SRH + p)/sl + (P1SRH + n)/pl, with the
    // electron velocity paired with p and the hole velocity paired with n.
    const double jl = (2.0e2 * 3.0e4 - 1.6e-4) / ((1.26e-2 + 3.0e4) / sl + (1.26e-2 + 2.0e2) / pl);
    EXPECT_NEAR(CB.JN(1), jl, 1e-12 * jl);
    EXPECT_GT(CB.JN(1), 0.0);
    EXPECT_GT(CB.JP(5), 0.0);
    EXPECT_DOUBLE_EQ(CB.JP(1), 50.0 - CB.JN(1));
    EXPECT_DOUBLE_EQ(CB.JN(5), 50.0 - CB.JP(5));

    // The analytic derivatives are saved first, because every SURREC call inside diff overwrites
    // them.
    const double dln = CB.DSNLN, dlp = CB.DSNLP, drn = CB.DSPRN, drp = CB.DSPRP;
    // Central difference with a step of 1e-6 of the variable's value; the variable is restored
    // afterwards so each difference starts from the same state.
    auto diff = [](double& var, double& out) {
        const double v = var, h = 1e-6 * v;
        var = v + h;
        sim::SURREC();
        const double up = out;
        var = v - h;
        sim::SURREC();
        const double down = out;
        var = v;
        return (up - down) / (2 * h);
    };
    EXPECT_NEAR(dln, diff(CB.N(1), CB.JN(1)), 1e-6 * std::fabs(dln));
    EXPECT_NEAR(dlp, diff(CB.P(1), CB.JN(1)), 1e-6 * std::fabs(dlp));
    EXPECT_NEAR(drn, diff(CB.N(4), CB.JP(5)), 1e-6 * std::fabs(drn));
    EXPECT_NEAR(drp, diff(CB.P(4), CB.JP(5)), 1e-6 * std::fabs(drp));
}

// At 300 K the temperature ratio is 1, so the unusual exponents 7 and -3 must change nothing; with
// n = p = 1 the current is k times (1 - NI2).
TEST_F(Surrec, VelocityAt300KelvinIsTheDeckValue) {
    CB.SNLEX = 7.0;
    CB.SPLEX = -3.0;
    CB.N(1) = 1.0;
    CB.P(1) = 1.0;
    CB.N(4) = 1.0;
    CB.P(4) = 1.0;
    sim::SURREC();
    const double k = 1.0 / ((1.26e-2 + 1.0) / (1.6021892e-7 * 1.0e3) + (1.26e-2 + 1.0) / (1.6021892e-7 * 2.0e3));
    EXPECT_NEAR(CB.JN(1), k * (1.0 - 1.6e-4), 1e-12 * CB.JN(1));
}

}  // namespace

}  // namespace surrec_test
