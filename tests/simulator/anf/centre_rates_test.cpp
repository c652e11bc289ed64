/*
 * Tests the trap capture-rate routines at node 2 of a three-node record built by the fixture. Each
 * test writes the node's carrier densities into the shared CB block, settles the centre occupancy
 * with TRPJAC, selects the node through CB.I, then runs TRPRT1 for the electron side and TRPRT2
 * for the hole side. The nine per-family rate arrays and the four derivative sums are then read
 * back from CB. Tolerances are scaled by the gross capture and emission size at the node, because
 * every net rate is a difference of such terms.
 */
#include "simulator/physics/centre_rates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "simulator/ground/cb.h"
#include "simulator/physics/centre_occupancy.h"
#include "tests/simulator/anf/centre_fixture.h"

namespace centre_rates_test {

namespace {

using sim::CB;
using sim::NodeArray;

// The nine electron rate arrays in family order; a family index f in the tests means this
// position.
NodeArray* const ELECTRON_RATES[] = {&CB.RCNDO, &CB.RCNAK, &CB.RCNRZA, &CB.RCNRZD, &CB.RCNPTA,
                                     &CB.RCNPTD, &CB.RCNAZ, &CB.RCNVZ,  &CB.RCNKZ};
// The hole rate arrays in the same family order as ELECTRON_RATES, so index f pairs the two sides
// of one family.
NodeArray* const HOLE_RATES[] = {&CB.RCPDO, &CB.RCPAK, &CB.RCPRZA, &CB.RCPRZD, &CB.RCPPTA,
                                 &CB.RCPPTD, &CB.RCPAZ, &CB.RCPVZ,  &CB.RCPKZ};

// The array reference type only accepts a table of exactly nine arrays; the result is the net rate
// of all families at node k.
double sum(NodeArray* const (&rates)[9], int k) {
    double s = 0.0;
    for (NodeArray* r : rates) s += (*r)(k);
    return s;
}

// The size of the capture and emission terms at node 2 whose differences
// the rates are: the scale of their rounding errors.
double gross() {
    // Fixed to node 2, the node every test and rates_at_node_2 use.
    const int k = 2;
    const double n = CB.N(k), p = CB.P(k);
    // One row per family in ELECTRON_RATES order: centre density nt, electron and hole
    // coefficients cn and cp, and the terms n1 and p1 added to n and p. Both RZ rows use NRZ, both
    // platinum rows use PTKON, and the three irradiation rows add a constant part to a node part.
    const struct {
        double nt, cn, cp, n1, p1;
    } f[] = {{CB.ND(k), CB.RNDO(k), CB.RPDO(k), CB.KDC(k), CB.KDV(k)},
             {CB.NA(k), CB.RNAK(k), CB.RPAK(k), CB.KAC(k), CB.KAV(k)},
             {CB.NRZ(k), CB.ANRZ(k), CB.APRZ(k), CB.KAC2(k), CB.KAV2(k)},
             {CB.NRZ(k), CB.BNRZ(k), CB.BPRZ(k), CB.KDC2(k), CB.KDV2(k)},
             {CB.PTKON, CB.CNPTA(k), CB.CPPTA(k), CB.KACPT(k), CB.KAVPT(k)},
             {CB.PTKON, CB.CNPTD(k), CB.CPPTD(k), CB.KDCPT(k), CB.KDVPT(k)},
             {CB.NAEE + CB.NAHE(k), CB.CNAZ(k), CB.CPAZ(k), CB.KACAZ(k), CB.KAVAZ(k)},
             {CB.NVEE + CB.NVHE(k), CB.CNVZ(k), CB.CPVZ(k), CB.KACVZ(k), CB.KAVVZ(k)},
             {CB.NKEE + CB.NKHE(k), CB.CNKZ(k), CB.CPKZ(k), CB.KDCKZ(k), CB.KDVKZ(k)}};
    double g = 0.0;
    // Each family contributes its capture and emission terms added together rather than
    // subtracted, so g measures the magnitude their differences are rounded against.
    for (const auto& x : f) g += x.nt * (x.cn * (n + x.n1) + x.cp * (p + x.p1));
    return g;
}

// Occupancy in the steady state of node 2, then both rate routines there.
void rates_at_node_2() {
    // Occupancy must be computed before the rate routines, which read it; CB.I then tells both
    // routines which node to work on.
    sim::TRPJAC(2);
    CB.I = 2;
    sim::TRPRT1();
    sim::TRPRT2();
}

class CentreRates : public ::testing::Test {
protected:
    // Node 2 gets the lifetimes 3e-6 and 6e-7, and N1SRH and P1SRH are both the square root of
    // NI2; LifetimeModel relies on all three values.
    void SetUp() override {
        anftest::full_record(3);
        CB.TAUNM(2) = 3.0e-6;
        CB.TAUPM(2) = 6.0e-7;
        CB.N1SRH = CB.P1SRH = std::sqrt(anftest::NI2);
    }
};

TEST_F(CentreRates, SteadyOccupancyCapturesElectronsAndHolesAlike) {
    // In the steady state every level captures as many electrons as holes:
    // each family's electron and hole rates agree (the RZ and platinum levels
    // as a pair, since they share the neutral state).
    const double cases[][2] = {{5.0e4, 1.0e-3}, {3.0e5, 2.5e5}, {1.0e-2, 4.0e-1}};
    for (const auto& c : cases) {
        CB.N(2) = c[0];
        CB.P(2) = c[1];
        rates_at_node_2();
        // A tolerance of 1e-15 times the gross terms keeps the comparison meaningful for both
        // large and tiny densities.
        const double scale = 1e-15 * gross();
        // Families 0, 1, 6, 7 and 8 are compared one by one; 2 and 3 (RZ) and 4 and 5 (platinum)
        // only as sums below.
        for (int f : {0, 1, 6, 7, 8})
            EXPECT_NEAR((*ELECTRON_RATES[f])(2), (*HOLE_RATES[f])(2), scale) << "family " << f;
        EXPECT_NEAR(CB.RCNRZA(2) + CB.RCNRZD(2), CB.RCPRZA(2) + CB.RCPRZD(2), scale);
        EXPECT_NEAR(CB.RCNPTA(2) + CB.RCNPTD(2), CB.RCPPTA(2) + CB.RCPPTD(2), scale);
        // An np product above NI2 gives net recombination, a positive sum; below it gives net
        // generation, a negative sum.
        if (c[0] * c[1] > anftest::NI2) EXPECT_GT(sum(ELECTRON_RATES, 2), 0.0);
        else EXPECT_LT(sum(ELECTRON_RATES, 2), 0.0);
    }
}

// P is NI2 divided by N, so n times p equals NI2 exactly and every family's rate must vanish to
// rounding.
TEST_F(CentreRates, NothingRecombinesInEquilibrium) {
    CB.N(2) = 2.0e3;
    CB.P(2) = anftest::NI2 / 2.0e3;
    rates_at_node_2();
    for (int f = 0; f < 9; ++f) {
        EXPECT_NEAR((*ELECTRON_RATES[f])(2), 0.0, 1e-15 * gross()) << f;
        EXPECT_NEAR((*HOLE_RATES[f])(2), 0.0, 1e-15 * gross()) << f;
    }
}

TEST_F(CentreRates, DerivativeSumsAreTheTotalDerivatives) {
    // The sums include the change of the occupancy with N and P.
    CB.N(2) = 3.0e2;
    CB.P(2) = 7.0e1;
    rates_at_node_2();
    // The derivative sums are saved first, because each difference below reruns the routines and
    // overwrites them.
    const double drndn = CB.DRNDN(2), drndp = CB.DRNDP(2), drpdn = CB.DRPDN(2), drpdp = CB.DRPDP(2);
    double round_off = 0.0;  // of a difference quotient with the step of N or P
    // Central difference of the summed rates over a step of 1e-4 of the variable; round_off
    // estimates the cancellation error, 2e-16 of the gross terms divided by h. The variable is
    // restored so the next difference starts from the same point.
    auto difference = [&](NodeArray& var, NodeArray* const (&rates)[9]) {
        const double v = var(2), h = 1e-4 * v;
        round_off = 2e-16 * gross() / h;
        var(2) = v + h;
        rates_at_node_2();
        const double up = sum(rates, 2);
        var(2) = v - h;
        rates_at_node_2();
        const double down = sum(rates, 2);
        var(2) = v;
        return (up - down) / (2 * h);
    };
    const double fn = difference(CB.N, ELECTRON_RATES);
    // The bound allows 1e-6 of relative error plus the rounding estimate, which dominates when the
    // derivative is close to zero.
    EXPECT_NEAR(drndn, fn, 1e-6 * std::fabs(fn) + round_off);
    const double fp = difference(CB.P, ELECTRON_RATES);
    EXPECT_NEAR(drndp, fp, 1e-6 * std::fabs(fp) + round_off);
    const double gn = difference(CB.N, HOLE_RATES);
    EXPECT_NEAR(drpdn, gn, 1e-6 * std::fabs(gn) + round_off);
    const double gp = difference(CB.P, HOLE_RATES);
    EXPECT_NEAR(drpdp, gp, 1e-6 * std::fabs(gp) + round_off);
}

TEST_F(CentreRates, LifetimeModel) {
    // MODELL = 1 selects the lifetime model; every rate is preset to 1 so that a field the
    // routines write is told apart from one they leave.
    CB.MODELL = 1;
    CB.N(2) = 4.0;
    CB.P(2) = 9.0;
    for (int f = 0; f < 9; ++f) (*ELECTRON_RATES[f])(2) = (*HOLE_RATES[f])(2) = 1.0;
    CB.I = 2;
    sim::TRPRT1();
    // With TAUPM = 6e-7, TAUNM = 3e-6, n = 4 and p = 9, d is 1 / (6e-7 (4 + N1SRH) + 3e-6 (9 +
    // P1SRH)) and u = (36 - NI2) d.
    const double d = 1.0 / (6.0e-7 * (4.0 + CB.N1SRH) + 3.0e-6 * (9.0 + CB.P1SRH));
    const double u = (36.0 - anftest::NI2) * d;
    EXPECT_NEAR(CB.RCNDO(2), u, 1e-14 * u);
    // Differentiating u = (np - NI2) d by n gives (p - u TAUPM) d, and by p gives (n - u TAUNM) d.
    EXPECT_NEAR(CB.DRNDN(2), (9.0 - u * 6.0e-7) * d, 1e-9);
    EXPECT_NEAR(CB.DRNDP(2), (4.0 - u * 3.0e-6) * d, 1e-9);
    // Under the lifetime model only the first family carries the rate; the other eight are
    // cleared.
    for (int f = 1; f < 9; ++f) EXPECT_EQ((*ELECTRON_RATES[f])(2), 0.0);
    // The stationary start calls only the electron side.
    EXPECT_EQ(CB.RCPDO(2), 1.0);
    // TRPRT2 copies the electron results to the hole side exactly, hence the exact equalities.
    sim::TRPRT2();
    EXPECT_EQ(CB.RCPDO(2), CB.RCNDO(2));
    EXPECT_EQ(CB.DRPDN(2), CB.DRNDN(2));
    EXPECT_EQ(CB.DRPDP(2), CB.DRNDP(2));
    for (int f = 1; f < 9; ++f) EXPECT_EQ((*HOLE_RATES[f])(2), 0.0);
}

TEST_F(CentreRates, InactiveFamiliesGiveNothing) {
    CB.N(2) = 10.0;
    CB.P(2) = 10.0;
    // Every family is switched off: no dopant densities, both RZ switches false, PTKON negative
    // and no helium doses; the preset 1s below reveal any rate that is not cleared.
    CB.ND(2) = 0.0;
    CB.NA(2) = 0.0;
    CB.RZAON = false;
    CB.RZBON = false;
    CB.PTKON = -1.0;
    CB.HE1 = 0.0;
    CB.HE2 = 0.0;
    for (int f = 0; f < 9; ++f) (*ELECTRON_RATES[f])(2) = (*HOLE_RATES[f])(2) = 1.0;
    CB.I = 2;
    sim::TRPRT1();
    sim::TRPRT2();
    for (int f = 0; f < 9; ++f) {
        EXPECT_EQ((*ELECTRON_RATES[f])(2), 0.0);
        EXPECT_EQ((*HOLE_RATES[f])(2), 0.0);
    }
    EXPECT_EQ(CB.DRNDN(2), 0.0);
    EXPECT_EQ(CB.DRPDP(2), 0.0);
    // Helium alone switches the irradiation centres on.
    CB.HE2 = 1.0e12;
    // The occupancy is recomputed because the helium dose changed; only the AZ and KZ families are
    // checked as switched on.
    rates_at_node_2();
    EXPECT_NE(CB.RCNAZ(2), 0.0);
    EXPECT_NE(CB.RCPKZ(2), 0.0);
}

}  // namespace

}  // namespace centre_rates_test
