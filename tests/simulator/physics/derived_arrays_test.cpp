#include "simulator/physics/derived_arrays.h"

#include <cmath>

#include "simulator/control/run_decision.h"
#include "tests/simulator/newrun/newrun_fixture.h"

namespace derived_arrays_test {

namespace {

using newruntest::NewRunTest;
using sim::CB;

// A device of 200 nodes of 0.05 um at 300 K with fully ionised dopants and
// no band-gap narrowing; the profiles are set by the tests in place of PROFIL.
class DerivedArrays : public NewRunTest {
protected:
    static constexpr int NODES = 200;

    void SetUp() override {
        NewRunTest::SetUp();
        uniform_mesh(NODES, 5e-6);
        CB.MODELL = 1;
        CB.BGNNC = false;
        CB.BGNNV = false;
        CB.LOGEPS = false;
        CB.DP1 = 2.02e-4;
        CB.DN1 = 2.02e-4;
        CB.DXGATE = 1.02e-4;
        CB.DXANOD = 1.02e-4;
        CB.TEMP0 = 300.0 - CB.TKELV;
        sim::derive_new_run_words();
        CB.TEMP0 = 300.0;
        for (int i = 1; i <= NODES; ++i) {
            CB.TAUNM(i) = 3e-6;
            CB.TAUPM(i) = 6e-7;
        }
    }

    static double thermal_voltage() { return -CB.TEMP0 / CB.QDK; }
};

TEST_F(DerivedArrays, SymmetricJunctionReachesItsBuiltInPotential) {
    for (int i = 1; i <= NODES; ++i) {
        CB.NA(i) = i <= NODES / 2 ? 1e4 : 0.0;  // 1E16 cm**-3 each side
        CB.ND(i) = i <= NODES / 2 ? 0.0 : 1e4;
    }
    sim::derived_arrays_from_profiles();

    EXPECT_NEAR(CB.UDIF, thermal_voltage() * std::log(CB.N(NODES) / CB.N(1)), 1e-12);
    EXPECT_NEAR(CB.UDIF, 0.70, 0.03);
    EXPECT_NEAR(CB.N(NODES), 1e4, 1e-3);
    EXPECT_NEAR(CB.P(1), 1e4, 1e-3);
    // Contacts: p-type on the left, n-type on the right.
    EXPECT_DOUBLE_EQ(CB.EKONL, -CB.EFP(1));
    EXPECT_DOUBLE_EQ(CB.EKONR, -CB.EFN(NODES));
    EXPECT_NEAR(CB.EFN(NODES), thermal_voltage() * std::log(CB.NC(NODES) / CB.N(NODES)), 1e-12);
    EXPECT_DOUBLE_EQ(CB.EFN(1) + CB.EFP(1), CB.EG(1));
    // The density rises across the junction: the mesh check sees it.
    EXPECT_GE(CB.KRMAX, 100);
    EXPECT_EQ(sim::NEWRUN.KREL(1), 0);
    EXPECT_EQ(sim::NEWRUN.KREL(2), 0);
    // Life times scaled after the equilibrium with the doping dependence.
    const double f = CB.CSCALE / (1.0 + std::pow(1e4 / CB.NREF, CB.GAMAS));
    EXPECT_NEAR(CB.TAUNM(7), f * 3e-6, 1e-12 * f);
    EXPECT_NEAR(CB.TAUPM(7), f * 6e-7, 1e-12 * f);
    EXPECT_DOUBLE_EQ(CB.N1SRH, sim::NI(CB.LRES2));
    EXPECT_EQ(CB.P1SRH, CB.N1SRH);
}

TEST_F(DerivedArrays, UniformDeviceStaysFlat) {
    for (int i = 1; i <= NODES; ++i) CB.ND(i) = 1e4;
    sim::derived_arrays_from_profiles();
    EXPECT_NEAR(CB.UDIF, 0.0, 1e-12);
    for (int i = 2; i <= NODES; ++i) {
        EXPECT_NEAR(CB.N(i), CB.N(1), 1e-9 * CB.N(1)) << i;
        EXPECT_EQ(sim::NEWRUN.KREL(i), 0) << i;
    }
    EXPECT_NEAR(CB.N(1), 1e4, 1e-6);
    EXPECT_EQ(CB.KRMAX, 0);
    EXPECT_DOUBLE_EQ(sim::NEWRUN.NTMIN, 1e4);
    EXPECT_DOUBLE_EQ(sim::NEWRUN.CMAX, 1e4);
}

TEST_F(DerivedArrays, NodeIndicesOfRegionsGateAndAnode) {
    for (int i = 1; i <= NODES; ++i) CB.ND(i) = 1e4;
    sim::derived_arrays_from_profiles();
    EXPECT_EQ(CB.LRES1, 41);   // first node beyond 2.02 um
    EXPECT_EQ(CB.LRES3, 160);  // last node more than 2.02 um from the right end
    EXPECT_EQ(CB.LRES2, 101);  // first node beyond the middle
    EXPECT_EQ(CB.IGATE, 180);
    EXPECT_EQ(CB.IANOD, 21);
}

TEST_F(DerivedArrays, SecondProfilesCountOnlyWithTheirConcentration) {
    for (int i = 1; i <= NODES; ++i) CB.ND(i) = 1e4;
    CB.DP2 = 5.02e-4;  // without NAMAX2 the p depth stays DP1
    CB.DN2 = 5.02e-4;
    sim::derived_arrays_from_profiles();
    EXPECT_EQ(CB.LRES1, 41);
    EXPECT_EQ(CB.LRES3, 160);
    CB.NAMAX2 = 1e18;
    CB.NDMAX2 = 1e18;
    sim::derived_arrays_from_profiles();
    EXPECT_EQ(CB.LRES1, 101);
    EXPECT_EQ(CB.LRES3, 100);
}

TEST_F(DerivedArrays, RegionsCoveringTheDeviceLeaveTheMiddleNodeForTheReferenceDensity) {
    for (int i = 1; i <= NODES; ++i) CB.ND(i) = 1e4;
    CB.DP1 = 1.0;  // no node beyond either diffusion
    CB.DN1 = 1.0;
    CB.DXGATE = 1.0;
    CB.DXANOD = 1.0;
    sim::derived_arrays_from_profiles();
    EXPECT_EQ(CB.LRES1, NODES);
    EXPECT_EQ(CB.LRES3, 1);
    EXPECT_EQ(CB.IGATE, 1);
    EXPECT_EQ(CB.IANOD, NODES);
    // No node between the regions: the middle node stands in.
    EXPECT_EQ(CB.LRES2, (NODES + 1) / 2);
    EXPECT_DOUBLE_EQ(CB.N1SRH, sim::NI(CB.LRES2));
    EXPECT_GT(CB.N1SRH, 0.0);
}

TEST_F(DerivedArrays, CellsOfTheNodesFillTheDevice) {
    CB.DX(1) = 1e-5;
    CB.DX(NODES + 1) = 3e-5;
    CB.X(1) = CB.DX(1);
    for (int i = 2; i <= NODES + 1; ++i) CB.X(i) = CB.X(i - 1) + CB.DX(i);
    for (int i = 1; i <= NODES; ++i) CB.ND(i) = 1e4;
    sim::derived_arrays_from_profiles();
    EXPECT_DOUBLE_EQ(CB.DXZ(1), 1e-5 + 2.5e-6);
    EXPECT_DOUBLE_EQ(CB.DXZ(NODES), 2.5e-6 + 3e-5);
    EXPECT_DOUBLE_EQ(CB.DXZ(50), 5e-6);
    EXPECT_EQ(CB.XZ(1), 0.0);
    EXPECT_NEAR(CB.XZ(NODES + 1), CB.X(NODES + 1), 1e-15);
    EXPECT_DOUBLE_EQ(CB.CDIV(50), CB.TSCALE / (CB.Q * CB.CSCALE * 5e-6));
    EXPECT_DOUBLE_EQ(CB.UTDX(50), CB.KB * 300.0 / (CB.Q * 5e-6));
    EXPECT_EQ(CB.EPSZ(1), CB.EPS0 * CB.EPSR);
    EXPECT_EQ(CB.EPSZ(NODES + 1), CB.EPS0 * CB.EPSR);
    EXPECT_EQ(CB.TNODE(7), 300.0);
    EXPECT_EQ(CB.TEMPZ(NODES + 1), 300.0);
    EXPECT_EQ(CB.TEMPLI(7), 300.0);
    EXPECT_EQ(CB.TEMPRE(7), 300.0);
}

TEST_F(DerivedArrays, NarrowingOfAnUndopedDeviceIsZero) {
    // The logarithmic model: no doping gives no narrowing, not NaN.
    CB.BGNNC = true;
    CB.BGNNV = true;
    CB.BGNTYP = 1;
    sim::derived_arrays_from_profiles();
    for (int i = 1; i <= NODES; ++i) {
        EXPECT_EQ(CB.BGNC(i), 0.0) << i;
        EXPECT_EQ(CB.BGNV(i), 0.0) << i;
    }
    EXPECT_NEAR(CB.N(7), sim::NI(7), 1e-12 * sim::NI(7));  // the intrinsic start is the equilibrium
    EXPECT_EQ(CB.UDIF, 0.0);
}

TEST_F(DerivedArrays, NarrowingModelsAndTheirSwitches) {
    for (int i = 1; i <= NODES; ++i) {
        CB.ND(i) = 1e4;
        CB.NA(i) = 1e2;
    }
    CB.BGNNC = true;  // only the conduction band edge
    CB.BGNTYP = 0;
    sim::derived_arrays_from_profiles();
    EXPECT_NEAR(CB.BGNC(3), 2.46e-6 * std::pow(1e16, 0.234), 1e-15);
    EXPECT_EQ(CB.BGNV(3), 0.0);

    CB.BGNV(3) = 0.0;
    CB.BGNNV = true;
    CB.BGNTYP = 1;
    sim::derived_arrays_from_profiles();
    const double x = std::log((1e4 + 1e2) / 1e5);
    EXPECT_NEAR(CB.BGNC(3), 0.0045 * (x + std::sqrt(x * x + 0.5)), 1e-15);
    EXPECT_EQ(CB.BGNV(3), CB.BGNC(3));
}

TEST_F(DerivedArrays, DopingDependentPermittivityAndItsLimit) {
    CB.LOGEPS = true;
    for (int i = 1; i <= NODES; ++i) CB.ND(i) = 1e6;  // 1E18 cm**-3
    CB.ND(NODES) = 1e8;                              // 1E20: beyond the model's range
    CB.ND(NODES - 1) = 1e8;
    sim::derived_arrays_from_profiles();
    const double m = 1e18, d1 = 1.0 - 4.698e-7 * std::cbrt(m), mp = 1.907e-20 * m / d1;
    const double e = 11.7 + mp * (4 * 11.7 - 1) * (11.7 + 2) / (9 * 11.7 - mp * (11.7 + 2));
    EXPECT_NEAR(CB.EPSZ(50), CB.EPS0 * e, 1e-12 * CB.EPS0);
    EXPECT_EQ(CB.EPSZ(1), CB.EPSZ(2));
    EXPECT_DOUBLE_EQ(CB.EPSZ(NODES), CB.EPS0 * 1000.0);
    EXPECT_EQ(CB.EPSZ(NODES + 1), CB.EPSZ(NODES));
}

}  // namespace

}  // namespace derived_arrays_test
