/*
 * Tests sim::TRPEQU, which reads the electron density CB.N at each node and fills the equilibrium
 * densities of several charged centre species together with their derivatives with respect to n.
 * Some of these derivatives are CB arrays and others are sim functions. The fixture sets up four
 * nodes with fixed rate constants and with totals that rise with the node index. The tests check
 * the half-occupied points, agreement of the derivatives with central differences, species that
 * are switched off, and the limit n → 0.
 */
#include "simulator/physics/trpequ.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "simulator/ground/cb.h"
#include "tests/support/sim_state.h"

namespace trpequ_test {

namespace {

using sim::CB;

class EquilibriumOccupancy : public ::testing::Test {
protected:
    void SetUp() override {
        // Global simulator state is reset before each test so that values set by earlier tests do
        // not carry over.
        testsupport::fresh_simulator_state();
        CB.NMAX = 4;
        for (int i = 1; i <= 4; ++i) {
            // Node i has ND = 100i and NA = 30i, so node 1 has 100 and node 2 has 60.
            CB.ND(i) = 100.0 * i;
            CB.NA(i) = 30.0 * i;
            CB.NRZ(i) = 7.0;
            CB.KDC(i) = 50.0;
            CB.KAC(i) = 0.2;
            CB.KAC2(i) = 3.0;
            CB.KDC2(i) = 0.5;
            CB.KACPT(i) = 2.0;
            CB.KDCPT(i) = 0.1;
            CB.KACAZ(i) = 4.0;
            CB.KACVZ(i) = 0.03;
            CB.KDCKZ(i) = 9.0;
            CB.NAHE(i) = 1.0 * i;
            CB.NVHE(i) = 2.0 * i;
            CB.NKHE(i) = 3.0 * i;
        }
        CB.NAEE = 0.5;
        CB.NVEE = 0.25;
        CB.NKEE = 0.125;
        CB.PTKON = 11.0;
        CB.HE2 = 1.0;
        CB.RZAON = true;
        CB.RZBON = true;
    }
};

TEST_F(EquilibriumOccupancy, HalfIonisedAtTheEmissionDensities) {
    // At these densities NDP(1) = 100/2 = 50 and NAN_(2) = 60/2 = 30, and at node 3 n^2 = 1.5
    // balances the two charge states of the RZ centre.
    CB.N(1) = 50.0;  // = KDC
    CB.N(2) = 0.2;   // = KAC
    CB.N(3) = std::sqrt(3.0 * 0.5);  // n^2 = KAC2 * KDC2
    CB.N(4) = 1.0;
    sim::TRPEQU();
    EXPECT_DOUBLE_EQ(CB.NDP(1), CB.ND(1) / 2);
    EXPECT_DOUBLE_EQ(CB.NAN_(2), CB.NA(2) / 2);
    EXPECT_NEAR(CB.NRZP(3), CB.NRZN(3), 1e-14);
    // CB.I ends at 5, one past NMAX = 4.
    EXPECT_EQ(CB.I, 5);
    // Every density non-negative; positive species fall with n, negative rise.
    for (int i = 1; i <= 4; ++i) {
        for (double v : {CB.NDP(i), CB.NAN_(i), CB.NRZP(i), CB.NRZN(i), CB.NPTP(i), CB.NPTN(i), CB.NAZN(i),
                         CB.NVZN(i), CB.NKZP(i)})
            EXPECT_GE(v, 0.0);
        EXPECT_LT(sim::DNDPN(i), 0.0);
        EXPECT_LT(sim::DNRZPN(i), 0.0);
        EXPECT_LT(CB.DNPTPN(i), 0.0);
        EXPECT_LT(CB.DNKZPN(i), 0.0);
        EXPECT_GT(sim::DNANN(i), 0.0);
        EXPECT_GT(sim::DNRZNN(i), 0.0);
        EXPECT_GT(CB.DNPTNN(i), 0.0);
        EXPECT_GT(CB.DNAZNN(i), 0.0);
        EXPECT_GT(CB.DNVZNN(i), 0.0);
    }
}

// Pairs each density with its derivative so a single loop can check all of them.
struct Species {
    const char* name;
    std::function<double(int)> density, derivative;
};

// The derivatives are those of the densities: central differences at node 2.
TEST_F(EquilibriumOccupancy, DerivativesMatchTheDensities) {
    const Species species[] = {
        {"NDP", [](int i) { return CB.NDP(i); }, [](int i) { return sim::DNDPN(i); }},
        {"NAN", [](int i) { return CB.NAN_(i); }, [](int i) { return sim::DNANN(i); }},
        {"NRZP", [](int i) { return CB.NRZP(i); }, [](int i) { return sim::DNRZPN(i); }},
        {"NRZN", [](int i) { return CB.NRZN(i); }, [](int i) { return sim::DNRZNN(i); }},
        {"NPTP", [](int i) { return CB.NPTP(i); }, [](int i) { return CB.DNPTPN(i); }},
        {"NPTN", [](int i) { return CB.NPTN(i); }, [](int i) { return CB.DNPTNN(i); }},
        {"NAZN", [](int i) { return CB.NAZN(i); }, [](int i) { return CB.DNAZNN(i); }},
        {"NVZN", [](int i) { return CB.NVZN(i); }, [](int i) { return CB.DNVZNN(i); }},
        {"NKZP", [](int i) { return CB.NKZP(i); }, [](int i) { return CB.DNKZPN(i); }},
    };
    // Three of the four combinations of the two RZ levels; having both off is not tested.
    for (const auto& level_case : {std::pair{true, true}, std::pair{true, false}, std::pair{false, true}}) {
        CB.RZAON = level_case.first;
        CB.RZBON = level_case.second;
        for (const Species& s : species) {
            // h = 1e-6 around n = 0.7 keeps the error of the central difference well below the
            // relative tolerance of 1e-6.
            const double n = 0.7, h = 1e-6;
            // Every node is reset to n before the base call, because the previous species left
            // node 2 at n - h.
            for (int i = 1; i <= 4; ++i) CB.N(i) = n;
            sim::TRPEQU();
            const double d = s.derivative(2);
            CB.N(2) = n + h;
            sim::TRPEQU();
            const double up = s.density(2);
            CB.N(2) = n - h;
            sim::TRPEQU();
            const double down = s.density(2);
            EXPECT_NEAR(d, (up - down) / (2 * h), 1e-6 * (1.0 + std::fabs(d)))
                << s.name << " RZAON=" << level_case.first << " RZBON=" << level_case.second;
        }
    }
}

TEST_F(EquilibriumOccupancy, AbsentSpeciesAreZeroOrKeepTheirValues) {
    // The PT and HE species are turned off, the RZ A level is turned off, and node 3 has no NA.
    CB.PTKON = 0.0;
    CB.HE1 = 0.0;
    CB.HE2 = 0.0;
    CB.RZAON = false;
    CB.RZBON = true;
    CB.NA(3) = 0.0;
    for (int i = 1; i <= 4; ++i) {
        CB.N(i) = 1.0;
        CB.NAZN(i) = -1.0;  // markers: a pass that is skipped leaves them
        CB.DNKZPN(i) = -2.0;
        CB.NRZN(i) = -3.0;
    }
    CB.NAN_(3) = -4.0;
    sim::TRPEQU();
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(CB.NPTP(i), 0.0);
        EXPECT_EQ(CB.NPTN(i), 0.0);
        EXPECT_EQ(CB.DNPTPN(i), 0.0);
        EXPECT_EQ(CB.DNPTNN(i), 0.0);
        EXPECT_EQ(CB.NAZN(i), -1.0);
        EXPECT_EQ(CB.DNKZPN(i), -2.0);
        EXPECT_EQ(CB.NRZN(i), 0.0);  // cleared, then only the donor level
        EXPECT_GT(CB.NRZP(i), 0.0);
    }
    // Node 3 has NA = 0, so its NAN_ marker is left untouched.
    EXPECT_EQ(CB.NAN_(3), -4.0);
}

TEST_F(EquilibriumOccupancy, VanishingElectronDensityEmptiesTheCentres) {
    // At n = 1e-30 every donor is positive, the acceptors and the negative RZ state are empty, and
    // NRZP equals NRZ = 7.
    for (int i = 1; i <= 4; ++i) CB.N(i) = 1e-30;
    sim::TRPEQU();
    EXPECT_NEAR(CB.NDP(1), CB.ND(1), 1e-12);
    EXPECT_NEAR(CB.NAN_(1), 0.0, 1e-12);
    EXPECT_NEAR(CB.NRZN(1), 0.0, 1e-12);
    EXPECT_NEAR(CB.NRZP(1), CB.NRZ(1), 1e-12);  // both levels: all centres positive
}

}  // namespace

}  // namespace trpequ_test
