/*
 * Tests the trap and dopant occupancy routines on nodes filled with every centre by full_record.
 * TRPJAC gives the steady-state charged densities of one node and their derivatives by N and P,
 * TRPEQU the equilibrium densities, and TRPUPD one implicit time step of all nodes from the two
 * histories of each species and the BDF coefficients. all_species pairs each density with its two
 * derivative arrays, and expect_exact_derivatives checks them against central differences.
 * CentreStep sets the histories and step coefficients that TRPUPD reads.
 */
#include "simulator/physics/centre_occupancy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "simulator/ground/cb.h"
#include "simulator/physics/trpequ.h"
#include "tests/simulator/anf/centre_fixture.h"

namespace centre_occupancy_test {

namespace {

using sim::CB;
using sim::NodeArray;

// One charged species: its density and the derivative arrays by N and by P.
struct Species {
    // Label used in failure messages.
    const char* name;
    // The charged density at each node.
    NodeArray* x;
    // Its derivative by the electron density N.
    NodeArray* dn;
    // Its derivative by the hole density P.
    NodeArray* dp;
};

// Nine species in a fixed order; CentreStep::histories uses the same order, so index j means the
// same species in both lists.
std::vector<Species> all_species() {
    return {{"NDP", &CB.NDP, &sim::DNDPN, &sim::DNDPP},      {"NAN", &CB.NAN_, &sim::DNANN, &sim::DNANP},
            {"NRZN", &CB.NRZN, &sim::DNRZNN, &sim::DNRZNP},  {"NRZP", &CB.NRZP, &sim::DNRZPN, &sim::DNRZPP},
            {"NPTP", &CB.NPTP, &CB.DNPTPN, &CB.DNPTPP},      {"NPTN", &CB.NPTN, &CB.DNPTNN, &CB.DNPTNP},
            {"NAZN", &CB.NAZN, &CB.DNAZNN, &CB.DNAZNP},      {"NVZN", &CB.NVZN, &CB.DNVZNN, &CB.DNVZNP},
            {"NKZP", &CB.NKZP, &CB.DNKZPN, &CB.DNKZPP}};
}

// Checks the derivative arrays of node k against central differences of the
// densities that compute() leaves at node k.
void expect_exact_derivatives(int k, const std::function<void()>& compute) {
    // The analytic derivatives are copied now, because the perturbed calls below overwrite them.
    compute();
    const auto species = all_species();
    std::vector<double> dn, dp;
    for (const Species& s : species) {
        dn.push_back((*s.dn)(k));
        dp.push_back((*s.dp)(k));
    }
    auto difference = [&](NodeArray& var, std::vector<double>& out) {
        // h is 1e-6 of the present value, so it scales with densities from 1e-2 to 3e5.
        const double v = var(k), h = 1e-6 * v;
        var(k) = v + h;
        compute();
        std::vector<double> up;
        for (const Species& s : species) up.push_back((*s.x)(k));
        var(k) = v - h;
        compute();
        for (std::size_t j = 0; j < species.size(); ++j) out.push_back((up[j] - (*species[j].x)(k)) / (2 * h));
        // Restored so that the difference by P starts from the unperturbed N.
        var(k) = v;
    };
    std::vector<double> fdn, fdp;
    difference(CB.N, fdn);
    difference(CB.P, fdp);
    for (std::size_t j = 0; j < species.size(); ++j) {
        // Relative error of the difference plus its rounding error.
        const double x = std::fabs((*species[j].x)(k));
        // The second term, 1e-8 of the density divided by N or P, allows for rounding in a
        // difference taken of large densities.
        EXPECT_NEAR(dn[j], fdn[j], 1e-5 * std::fabs(fdn[j]) + 1e-8 * x / CB.N(k)) << species[j].name << " by N";
        EXPECT_NEAR(dp[j], fdp[j], 1e-5 * std::fabs(fdp[j]) + 1e-8 * x / CB.P(k)) << species[j].name << " by P";
    }
}

class CentreOccupancy : public ::testing::Test {
protected:
    // Three nodes, each with every kind of centre.
    void SetUp() override { anftest::full_record(3); }
};

TEST_F(CentreOccupancy, SteadyStateDerivativesAreExact) {
    // Low injection, high injection and a depleted node.
    const double cases[][2] = {{5.0e4, 1.0e-3}, {3.0e5, 2.5e5}, {1.0e-2, 4.0e-1}};
    for (const auto& c : cases) {
        CB.N(2) = c[0];
        CB.P(2) = c[1];
        SCOPED_TRACE(std::to_string(c[0]) + ", " + std::to_string(c[1]));
        expect_exact_derivatives(2, [] { sim::TRPJAC(2); });
    }
}

// With n*p = NI2, which the fixture's emission densities also satisfy, the steady state is
// expected to equal TRPEQU's equilibrium to 1e-11 at densities from 1e-6 to 5e4.
TEST_F(CentreOccupancy, SteadyStateEqualsEquilibriumWhereNPIsNI2) {
    const double ns[] = {1.0e-6, 3.0e-3, 5.0e4};
    for (double n : ns) {
        for (int k = 1; k <= 3; ++k) {
            CB.N(k) = n;
            CB.P(k) = anftest::NI2 / n;
        }
        sim::TRPEQU();
        std::vector<double> equilibrium, derivative;
        for (const Species& s : all_species()) {
            equilibrium.push_back((*s.x)(2));
            derivative.push_back((*s.dn)(2));
        }
        sim::TRPJAC(2);
        const auto species = all_species();
        for (std::size_t j = 0; j < species.size(); ++j)
            EXPECT_NEAR((*species[j].x)(2), equilibrium[j], 1e-11 * std::fabs(equilibrium[j]))
                << species[j].name << " at n=" << n;
    }
}

// Every mix of densities from 1e-8 to 1e6; the factor 1 + 1e-15 allows for rounding in the sum of
// two occupied states.
TEST_F(CentreOccupancy, SteadyStateStaysWithinTheLevelDensities) {
    const double ns[] = {1.0e-8, 1.0, 1.0e6};
    const double ps[] = {1.0e-8, 1.0, 1.0e6};
    for (double n : ns)
        for (double p : ps) {
            CB.N(1) = n;
            CB.P(1) = p;
            sim::TRPJAC(1);
            EXPECT_GE(CB.NDP(1), 0.0);
            EXPECT_LE(CB.NDP(1), CB.ND(1));
            EXPECT_LE(CB.NAN_(1), CB.NA(1));
            EXPECT_LE(CB.NRZN(1) + CB.NRZP(1), CB.NRZ(1) * (1 + 1e-15));
            EXPECT_LE(CB.NPTN(1) + CB.NPTP(1), CB.PTKON * (1 + 1e-15));
            EXPECT_LE(CB.NKZP(1), CB.NKEE + CB.NKHE(1));
            for (const Species& s : all_species()) EXPECT_GE((*s.x)(1), 0.0) << s.name;
        }
}

// With MODELL 1, the RZ B level off, no platinum and no irradiation, every output is expected to
// be overwritten from 99: donors and acceptors fully charged, all other species and all
// derivatives 0. CB.I is expected to stay 17, since TRPJAC works on the node it is given.
TEST_F(CentreOccupancy, SteadyStateOfTheModelSwitches) {
    CB.N(2) = 10.0;
    CB.P(2) = 20.0;
    // Fill the node with garbage: every output must be set.
    for (const Species& s : all_species()) (*s.x)(2) = (*s.dn)(2) = (*s.dp)(2) = 99.0;
    CB.MODELL = 1;
    CB.RZBON = false;
    CB.PTKON = 0.0;
    CB.HE1 = 0.0;
    CB.I = 17;
    sim::TRPJAC(2);
    // Fully ionised dopants: the whole doping is charge, fixed whatever N and P.
    for (const Species& s : all_species()) {
        const double doping = s.x == &CB.NDP ? CB.ND(2) : s.x == &CB.NAN_ ? CB.NA(2) : 0.0;
        EXPECT_EQ((*s.x)(2), doping) << s.name;
        EXPECT_EQ((*s.dn)(2), 0.0) << s.name;
        EXPECT_EQ((*s.dp)(2), 0.0) << s.name;
    }
    EXPECT_GT(CB.ND(2), 0.0);
    EXPECT_GT(CB.NA(2), 0.0);
    EXPECT_EQ(CB.I, 17);

    // Occupancy on, only the RZ acceptor level: the positive RZ species is 0.
    CB.MODELL = 0;
    sim::TRPJAC(2);
    EXPECT_GT(CB.NRZN(2), 0.0);
    EXPECT_EQ(CB.NRZP(2), 0.0);
    EXPECT_EQ(sim::DNRZPN(2), 0.0);
    // Platinum is computed whatever MODELL says.
    CB.MODELL = 1;
    CB.PTKON = 25.0;
    sim::TRPJAC(2);
    EXPECT_GT(CB.NPTN(2) + CB.NPTP(2), 0.0);
    EXPECT_EQ(CB.NDP(2), CB.ND(2));
    EXPECT_EQ(CB.NRZN(2), 0.0);
}

// The expected value is the donor charge in the limit p -> 0 with n fixed, written out from the
// fixture's coefficients.
TEST_F(CentreOccupancy, DonorsWithoutHoles) {
    // p -> 0 at fixed n: ND*RNDO*KDC / (RPDO*KDV + RNDO*n + RNDO*KDC).
    CB.N(1) = 3.0e7;
    CB.P(1) = 0.0;
    sim::TRPJAC(1);
    const double expected =
        CB.ND(1) * CB.RNDO(1) * CB.KDC(1) / (CB.RPDO(1) * CB.KDV(1) + CB.RNDO(1) * CB.N(1) + CB.RNDO(1) * CB.KDC(1));
    EXPECT_NEAR(CB.NDP(1), expected, 1e-12 * expected);
}

// ---- Implicit step

class CentreStep : public ::testing::Test {
protected:
    // Index 0 is a placeholder so that index k matches node k.
    void SetUp() override {
        anftest::full_record(3);
        const double n[] = {0.0, 4.0e4, 2.0e2, 7.0e-3};
        const double p[] = {0.0, 1.0e-2, 3.0e2, 5.0};
        for (int k = 1; k <= 3; ++k) {
            CB.N(k) = n[k];
            CB.P(k) = p[k];
        }
        // Second-order step of 2e-3 after one of 1e-3 (internal time).
        set_steps(2.0e-3, 1.0e-3);
    }
    // Coefficients of a variable second-order backward difference, h1 the present step and h2 the
    // one before. For 2e-3 after 1e-3: BDF0 = 5e-3/6e-6, about 833.3, BDF1 = -3e-3/2e-6 = -1500,
    // BDF2 = 2e-3/3e-6, about 666.7. They sum to 0, so a constant history has no time derivative.
    static void set_steps(double h1, double h2) {
        CB.BDF0 = (2 * h1 + h2) / (h1 * (h1 + h2));
        CB.BDF1 = -(h1 + h2) / (h1 * h2);
        CB.BDF2 = h1 / (h2 * (h1 + h2));
    }
    // The histories of every species at every node.
    static std::vector<std::pair<NodeArray*, NodeArray*>> histories() {
        return {{&CB.NDP1, &CB.NDP2},   {&CB.NAN1, &CB.NAN2},   {&CB.NRZN1, &CB.NRZN2},
                {&CB.NRZP1, &CB.NRZP2}, {&CB.NPTP1, &CB.NPTP2}, {&CB.NPTN1, &CB.NPTN2},
                {&CB.NAZN1, &CB.NAZN2}, {&CB.NVZN1, &CB.NVZN2}, {&CB.NKZP1, &CB.NKZP2}};
    }
    // Histories equal to the steady state of the present densities.
    static void steady_history() {
        const auto species = all_species();
        const auto hist = histories();
        for (int k = 1; k <= 3; ++k) {
            sim::TRPJAC(k);
            for (std::size_t j = 0; j < species.size(); ++j) {
                (*hist[j].first)(k) = (*species[j].x)(k);
                (*hist[j].second)(k) = (*species[j].x)(k);
            }
        }
    }
};

// CB.I ends at 4, NMAX + 1, so TRPUPD steps through the nodes with CB.I.
TEST_F(CentreStep, SteadyHistoryStaysSteady) {
    steady_history();
    std::vector<std::vector<double>> steady(4);
    for (int k = 1; k <= 3; ++k)
        for (const auto& h : histories()) steady[k].push_back((*h.first)(k));
    sim::TRPUPD();
    EXPECT_EQ(CB.I, 4);
    const auto species = all_species();
    for (int k = 1; k <= 3; ++k)
        for (std::size_t j = 0; j < species.size(); ++j)
            EXPECT_NEAR((*species[j].x)(k), steady[k][j], 1e-10 * steady[k][j] + 1e-12)
                << species[j].name << " at node " << k;
}

// m runs from 1 to 27 over species and nodes, so every history pair at every node is different.
TEST_F(CentreStep, DerivativesAreExact) {
    // A history away from the steady state.
    int m = 1;
    for (const auto& h : histories())
        for (int k = 1; k <= 3; ++k) {
            (*h.first)(k) = 0.1 * m * k;
            (*h.second)(k) = 0.05 * m;
            ++m;
        }
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        expect_exact_derivatives(k, [] { sim::TRPUPD(); });
    }
}

// With both steps 1e12 the coefficients are about 1e-12, so the time term is negligible and the
// step result is expected to match TRPJAC's steady state.
TEST_F(CentreStep, LongStepReachesTheSteadyStateAndShortStepKeepsTheHistory) {
    for (const auto& h : histories())
        for (int k = 1; k <= 3; ++k) {
            (*h.first)(k) = 0.3;
            (*h.second)(k) = 0.2;
        }
    set_steps(1.0e12, 1.0e12);
    sim::TRPUPD();
    std::vector<double> step;
    for (const Species& s : all_species()) step.push_back((*s.x)(2));
    sim::TRPJAC(2);
    auto species = all_species();
    for (std::size_t j = 0; j < species.size(); ++j)
        EXPECT_NEAR(step[j], (*species[j].x)(2), 1e-6 * (*species[j].x)(2) + 1e-12) << species[j].name;

    // Implicit Euler with a vanishing step returns the last accepted level.
    CB.BDF0 = 1.0e20;
    CB.BDF1 = -1.0e20;
    CB.BDF2 = 0.0;
    sim::TRPUPD();
    for (const Species& s : all_species()) EXPECT_NEAR((*s.x)(2), 0.3, 1e-9) << s.name;
}

// With MODELL 1 every value is expected back as the doping for donors and acceptors, 0 for the
// others, and all derivatives 0; ND(2) = 0 also gives a node without donors.
TEST_F(CentreStep, LifetimeModelKeepsTheDopingAndClearsTheCentres) {
    for (int k = 1; k <= 3; ++k)
        for (const Species& s : all_species()) (*s.x)(k) = (*s.dn)(k) = (*s.dp)(k) = 5.0;
    CB.ND(2) = 0.0;
    CB.MODELL = 1;
    sim::TRPUPD();
    for (int k = 1; k <= 3; ++k)
        for (const Species& s : all_species()) {
            const double doping = s.x == &CB.NDP ? CB.ND(k) : s.x == &CB.NAN_ ? CB.NA(k) : 0.0;
            EXPECT_EQ((*s.x)(k), doping) << s.name << k;
            EXPECT_EQ((*s.dn)(k), 0.0);
            EXPECT_EQ((*s.dp)(k), 0.0);
        }
    EXPECT_GT(CB.ND(1), 0.0);
    EXPECT_GT(CB.NA(3), 0.0);
    EXPECT_EQ(CB.I, 4);
}

// The RZ A level, irradiation and platinum are switched off, and the platinum histories are zeroed
// as well, so those species are expected to be 0. The RZ B level is still on, so NRZP stays
// positive, and node 1 still has donors.
TEST_F(CentreStep, AbsentSpeciesAreZero) {
    for (const auto& h : histories())
        for (int k = 1; k <= 3; ++k) (*h.first)(k) = (*h.second)(k) = 1.0;
    CB.ND(2) = 0.0;
    CB.RZAON = false;
    CB.HE1 = 0.0;
    CB.PTKON = 0.0;
    // Platinum with no centres and no history is empty.
    for (int k = 1; k <= 3; ++k) CB.NPTN1(k) = CB.NPTN2(k) = CB.NPTP1(k) = CB.NPTP2(k) = 0.0;
    sim::TRPUPD();
    EXPECT_EQ(CB.NDP(2), 0.0);
    EXPECT_EQ(sim::DNDPN(2), 0.0);
    EXPECT_GT(CB.NDP(1), 0.0);
    EXPECT_EQ(CB.NRZN(2), 0.0);
    EXPECT_GT(CB.NRZP(2), 0.0);
    EXPECT_EQ(CB.NAZN(2), 0.0);
    EXPECT_EQ(CB.NKZP(3), 0.0);
    EXPECT_EQ(CB.NPTN(2), 0.0);
    EXPECT_EQ(CB.NPTP(2), 0.0);
}

}  // namespace

}  // namespace centre_occupancy_test
