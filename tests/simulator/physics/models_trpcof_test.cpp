/*
 * Tests sim::TRPCOF, which fills per-node emission densities and capture coefficients in the
 * shared CB record. Each test shapes a three-node CB state in the fixture and may alter
 * parameters. It then calls BANDT through bands() and only then TRPCOF, because the expected
 * values are built from NC, NV and NI2, which BANDT fills. Results are checked as ratios against
 * reference numbers or against the prefactor, power-law and exponential forms. Sentinel values
 * show that a level was skipped.
 */
#include "simulator/physics/trpcof.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "simulator/physics/bandt.h"
#include "tests/simulator/physics/models_fixture.h"

namespace models_trpcof_test {

namespace {

using modeltest::ModelsTest;
using sim::CB;
using sim::NodeArray;

// A distinct negative marker written into arrays before TRPCOF runs; if an entry still holds it
// afterwards, that level was not evaluated.
constexpr double SENTINEL = -7.25;

class Trpcof : public ModelsTest {
protected:
    // Three nodes at 300 K with unit donor and acceptor densities, both RZ switches on and a
    // nonzero HE1, so that every level is present by default; tests switch parts off before
    // calling bands().
    void SetUp() override {
        ModelsTest::SetUp();
        CB.NMAX = 3;
        for (int i = 1; i <= 3; ++i) {
            CB.TNODE(i) = 300.0;
            CB.ND(i) = 1.0;
            CB.NA(i) = 1.0;
        }
        CB.RZAON = true;
        CB.RZBON = true;
        CB.HE1 = 1.0e12;
    }
    // Must run after any change to TNODE or band-gap narrowing and before TRPCOF, so that NC, NV
    // and NI2 match each node's temperature.
    void bands() { sim::BANDT(CB.NMAX); }
};

// Emission-density pairs of the nine levels: n1 array, p1 array.
struct Pair {
    const char* name;
    // Pointers to members of CBRecord, used as (CB.*n1)(i), so that one loop can reach the node
    // arrays of any pair.
    NodeArray sim::CBRecord::*n1;
    NodeArray sim::CBRecord::*p1;
};
const std::vector<Pair> PAIRS = {
    {"donor atoms", &sim::CBRecord::KDC, &sim::CBRecord::KDV},
    {"acceptor atoms", &sim::CBRecord::KAC, &sim::CBRecord::KAV},
    {"RZ acceptor", &sim::CBRecord::KAC2, &sim::CBRecord::KAV2},
    {"RZ donor", &sim::CBRecord::KDC2, &sim::CBRecord::KDV2},
    {"Pt acceptor", &sim::CBRecord::KACPT, &sim::CBRecord::KAVPT},
    {"Pt donor", &sim::CBRecord::KDCPT, &sim::CBRecord::KDVPT},
    {"A-centre", &sim::CBRecord::KACAZ, &sim::CBRecord::KAVAZ},
    {"VV-centre", &sim::CBRecord::KACVZ, &sim::CBRecord::KAVVZ},
    {"K-centre", &sim::CBRecord::KDCKZ, &sim::CBRecord::KDVKZ},
};

TEST_F(Trpcof, EmissionDensitiesOfTheDefaultLevelsAt300Kelvin) {
    bands();
    sim::TRPCOF();
    // reference values from NC = 3.2192785040550E7, NV = 3.0946620826219E7
    struct Case {
        const char* name;
        double value, expected;
    } cases[] = {
        {"KDC", CB.KDC(2), 2934545.407546977},   {"KAV", CB.KAV(2), 2713912.2233929057},
        {"KAC2", CB.KAC2(2), 0.03706312583249684}, {"KDV2", CB.KDV2(2), 81.60953633607096},
        {"KACPT", CB.KACPT(2), 9515.95057234508}, {"KDVPT", CB.KDVPT(2), 260.45490325882554},
        {"KACAZ", CB.KACAZ(2), 100747.70298666305}, {"KACVZ", CB.KACVZ(2), 1.9921099193218146},
        {"KDVKZ", CB.KDVKZ(2), 78.51293082185619},
    };
    // Comparing the ratio with 1 gives a relative tolerance, which is needed because the values
    // run from about 0.037 to 2.9e6.
    for (const auto& k : cases) EXPECT_NEAR(k.value / k.expected, 1.0, 1e-12) << k.name;
    // each pair multiplies to NI2
    for (const auto& p : PAIRS)
        EXPECT_NEAR((CB.*p.n1)(2) * (CB.*p.p1)(2) / CB.NI2(2), 1.0, 1e-13) << p.name;
    EXPECT_EQ(CB.I, 4);
}

TEST_F(Trpcof, CaptureCoefficientsAt300Kelvin) {
    bands();
    sim::TRPCOF();
    struct Case {
        const char* name;
        double value, expected;
    } cases[] = {
        // power laws equal their prefactors
        {"RNDO", CB.RNDO(1), CB.RNDOMA},   {"RPDO", CB.RPDO(1), CB.RPDOMA},
        {"RNAK", CB.RNAK(1), CB.RNAKMA},   {"RPAK", CB.RPAK(1), CB.RPAKMA},
        {"ANRZ", CB.ANRZ(1), CB.ANRZMA},   {"APRZ", CB.APRZ(1), CB.APRZMA},
        {"BNRZ", CB.BNRZ(1), CB.BNRZMA},   {"BPRZ", CB.BPRZ(1), CB.BPRZMA},
        {"CNPTA", CB.CNPTA(1), CB.CNPTAMA}, {"CPPTA", CB.CPPTA(1), CB.CPPTAMA},
        {"CNPTD", CB.CNPTD(1), CB.CNPTDMA}, {"CPPTD", CB.CPPTD(1), CB.CPPTDMA},
        {"CPKZ", CB.CPKZ(1), CB.CPKZ1},
        // Boltzmann and exponential forms, parameter set 1
        {"CPAZ", CB.CPAZ(1), 8.106234103415858e-07}, {"CNAZ", CB.CNAZ(1), 4.944262103313835e-08},
        {"CNVZ", CB.CNVZ(1), 8.026610756639852e-08}, {"CPVZ", CB.CPVZ(1), 1.1852948010628044e-08},
        {"CNKZ", CB.CNKZ(1), 3.6767148825233803e-10},
    };
    // At 300 K the ratio T/300 is 1, so every power law reduces exactly to its prefactor.
    for (const auto& k : cases) EXPECT_NEAR(k.value / k.expected, 1.0, 1e-13) << k.name;
}

TEST_F(Trpcof, ParameterSetTwoOfTheIrradiationCentres) {
    CB.EHEMODE = 2;
    CB.TNODE(2) = 400.0;
    bands();
    sim::TRPCOF();
    // With EHEMODE 2, CPVZ follows CPVZ12*exp(T/CPVZ22); nodes at 400 K and 300 K give a ratio of
    // exp(100/31.25), so this also pins CPVZ22 at 31.25.
    EXPECT_NEAR(CB.CPVZ(2) / CB.CPVZ(1), std::exp(100.0 / 31.25), 1e-12);  // about 24.5
    EXPECT_DOUBLE_EQ(CB.CPVZ(1), CB.CPVZ12 * std::exp(300.0 / CB.CPVZ22));
    EXPECT_DOUBLE_EQ(CB.CNVZ(1), CB.CNVZ12 * std::exp(-300.0 / CB.CNVZ22));
    EXPECT_DOUBLE_EQ(CB.CNAZ(1), CB.CNAZ12 * std::exp(-300.0 / CB.CNAZ22));
    // the VV level moves to ECAVZ2 with the same degeneracy
    EXPECT_NEAR(CB.KACVZ(1) / (CB.BVZAKZ * CB.NC(1) * std::exp(CB.QDK * CB.ECAVZ2 / 300.0)), 1.0, 1e-13);
}

// With ND(2) and NA(3) zero, both RZ switches off and no HE dose, those levels are absent; the
// sentinels must survive TRPCOF, with one exception marked below.
TEST_F(Trpcof, AbsentLevelsKeepTheirValues) {
    CB.ND(2) = 0.0;
    CB.NA(3) = 0.0;
    CB.RZAON = false;
    CB.RZBON = false;
    CB.HE1 = 0.0;
    CB.HE2 = 0.0;
    CB.EHEMODE = 7;  // plays no part without irradiation
    for (auto m : {&sim::CBRecord::KDC, &sim::CBRecord::KDV, &sim::CBRecord::RNDO, &sim::CBRecord::RPDO,
                   &sim::CBRecord::KAC, &sim::CBRecord::KAV, &sim::CBRecord::RNAK, &sim::CBRecord::RPAK,
                   &sim::CBRecord::KAC2, &sim::CBRecord::KAV2, &sim::CBRecord::ANRZ, &sim::CBRecord::APRZ,
                   &sim::CBRecord::KDC2, &sim::CBRecord::KDV2, &sim::CBRecord::BPRZ, &sim::CBRecord::BNRZ,
                   &sim::CBRecord::KACAZ, &sim::CBRecord::CNAZ, &sim::CBRecord::CPVZ, &sim::CBRecord::KDVKZ,
                   &sim::CBRecord::CPKZ})
        for (int i = 1; i <= 3; ++i) (CB.*m)(i) = SENTINEL;
    bands();
    sim::TRPCOF();
    EXPECT_EQ(CB.KDC(2), SENTINEL);
    EXPECT_EQ(CB.KDV(2), SENTINEL);
    EXPECT_EQ(CB.RNDO(2), SENTINEL);
    EXPECT_EQ(CB.RPDO(2), SENTINEL);
    EXPECT_NE(CB.KDC(1), SENTINEL);
    EXPECT_EQ(CB.KAC(3), SENTINEL);
    EXPECT_EQ(CB.KAV(3), SENTINEL);
    EXPECT_EQ(CB.RNAK(3), SENTINEL);
    EXPECT_EQ(CB.RPAK(3), SENTINEL);
    EXPECT_NE(CB.KAC(2), SENTINEL);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(CB.KAC2(i), SENTINEL);
        EXPECT_EQ(CB.ANRZ(i), SENTINEL);
        EXPECT_EQ(CB.KDC2(i), SENTINEL);
        EXPECT_EQ(CB.KDV2(i), SENTINEL);
        EXPECT_EQ(CB.BPRZ(i), SENTINEL);
        EXPECT_EQ(CB.BNRZ(i), 0.0);  // the one array an absent level clears
        EXPECT_EQ(CB.KACAZ(i), SENTINEL);
        EXPECT_EQ(CB.CNAZ(i), SENTINEL);
        EXPECT_EQ(CB.CPVZ(i), SENTINEL);
        EXPECT_EQ(CB.KDVKZ(i), SENTINEL);
        EXPECT_EQ(CB.CPKZ(i), SENTINEL);
        // platinum is always evaluated
        EXPECT_EQ(CB.CNPTA(i), CB.CNPTAMA);
    }
}

// Either reference band of the RZ levels gives the same pair at 300 K, with
// and without narrowing, and different pairs at other temperatures.
TEST_F(Trpcof, ReferenceBandOfTheRecombinationCentreLevels) {
    // Narrowing grows with the node index, so the choice of reference band edge would show up if
    // the shift were misapplied.
    for (int i = 1; i <= 3; ++i) {
        CB.BGNC(i) = 0.02 * i;
        CB.BGNV(i) = 0.01 * i;
    }
    CB.BGNCTK = 1.0e-3;
    CB.BGNVTK = -2.0e-3;
    CB.TNODE(3) = 400.0;
    // Sets TKRZA and TKRZD together and returns the RZ pairs; entries 6 and 7 belong to node 3,
    // the only node at 400 K.
    auto run = [&](bool from_band_edge) {
        CB.TKRZA = from_band_edge;
        CB.TKRZD = from_band_edge;
        bands();
        sim::TRPCOF();
        return std::vector<double>{CB.KAC2(1), CB.KAV2(1), CB.KDC2(1), CB.KDV2(1), CB.KAC2(2), CB.KDV2(2),
                                   CB.KAC2(3), CB.KDV2(3)};
    };
    const auto ec = run(true);
    const auto ev = run(false);
    // Nodes 1 and 2 are at 300 K, so the first six entries must agree whichever band edge is the
    // reference, while node 3 must differ by more than 0.1%.
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(ev[k] / ec[k], 1.0, 1e-11) << k;
    EXPECT_GT(std::fabs(ev[6] / ec[6] - 1.0), 1e-3);
    EXPECT_GT(std::fabs(ev[7] / ec[7] - 1.0), 1e-3);
    // with TK the acceptor level keeps its distance from EC less the narrowing
    EXPECT_NEAR(ec[0] / (CB.BRZAKZ * CB.NC(1) * std::exp(CB.QDK * (CB.ECARZ - 0.02) / 300.0)), 1.0, 1e-13);
}

TEST_F(Trpcof, EachNodeUsesItsOwnTemperature) {
    CB.TNODE(2) = 450.0;
    CB.BGNC(2) = 0.03;
    CB.BGNCTK = 2.0e-3;
    bands();
    sim::TRPCOF();
    const double t = 450.0 / 300.0;
    EXPECT_NEAR(CB.RNDO(2) / (CB.RNDOMA * std::pow(t, CB.RNDOEX)), 1.0, 1e-13);
    EXPECT_NEAR(CB.CPPTA(2) / (CB.CPPTAMA * std::pow(t, CB.CPPTAEX)), 1.0, 1e-13);
    EXPECT_NEAR(CB.CPKZ(2) / (CB.CPKZ1 * std::sqrt(t)), 1.0, 1e-14);
    // Narrowing at node 2 is (1 + BGNCTK*(450 - 300))*BGNC = 1.3*0.03 = 0.039, so the temperature
    // coefficient acts on the excess over 300 K.
    const double narrowing = (1.0 + 2.0e-3 * 150.0) * 0.03;
    EXPECT_NEAR(CB.KDC(2) / (CB.NC(2) * std::exp(CB.QDK * (CB.ECDDO - narrowing) / 450.0) / CB.BDONAT), 1.0,
                1e-13);
    // Node 1 stays at 300 K, so its power law still equals the bare prefactor.
    EXPECT_EQ(CB.RNDO(1), CB.RNDOMA);
}

}  // namespace

}  // namespace models_trpcof_test
