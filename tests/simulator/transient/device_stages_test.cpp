// Tests of the device stages of a Newton pass: physics update and derived mesh
// quantities, recombination totals and local Jacobian terms,
// Scharfetter-Gummel currents and the total-current residual, Joule heat,
// continuity residuals and the convergence test.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "simulator/ground/cb.h"
#include "simulator/physics/bandt.h"
#include "simulator/physics/centre_occupancy.h"
#include "simulator/physics/centre_rates.h"
#include "simulator/physics/mobil.h"
#include "simulator/physics/quasi_fermi_levels.h"
#include "simulator/physics/trpequ.h"
#include "simulator/transient/update_stages.h"
#include "tests/simulator/physics/models_fixture.h"

namespace device_stages_test {

namespace {

using sim::CB;

// Bernoulli function computed directly, for arguments away from 0.
double bern(double x) { return x / std::expm1(x); }

// A small device of six nodes at 300 K with a graded electron density, no
// narrowing, the lifetime model, every optional model off.
class TransientDeviceTest : public modeltest::ModelsTest {
protected:
    // Nodes are indexed 1..NM and intervals 2..NM. DX and TEMPZ also carry the two outer entries 1
    // and NM+1, so arrays for this size are declared NM+1 long and read from 1.
    static constexpr int NM = 6;

    // Each test and each loop case calls SetUp again so that it starts from the same record. Later
    // cases then cannot see what earlier ones wrote into CB or STEPW.
    void SetUp() override {
        ModelsTest::SetUp();
        auto& c = CB;
        c.NMAX = NM;
        c.LTEMP = false;
        c.AVA = false;
        c.LOGMUE = false;
        c.LOGAUG = false;
        c.MODELL = 1;
        c.TEMP0 = 300.0;
        for (int i = 1; i <= NM + 1; ++i) {
            // The two outer widths are 1e-5. The inner widths grow with the index, from 1e-4*1.2 =
            // 1.2e-4 at i=2 to 1.6e-4 at i=6, so no two intervals are equal.
            c.DX(i) = (i == 1 || i == NM + 1) ? 1e-5 : 1e-4 * (1.0 + 0.1 * i);
            c.TEMPZ(i) = 300.0;
        }
        for (int i = 1; i <= NM; ++i) {
            c.TNODE(i) = 300.0;
            c.TNODE1(i) = 300.0;
            c.TEMPLI(i) = c.TEMPRE(i) = c.TEMPLI1(i) = c.TEMPRE1(i) = 300.0;
            // A node's cell takes half of each neighbouring interval. The end nodes take the whole
            // outer width instead, so DXZ(1) = 1e-5 + 0.6e-4 = 7e-5.
            c.DXZ(i) = (i == 1) ? c.DX(1) + 0.5 * c.DX(2)
                       : (i == NM) ? 0.5 * c.DX(NM) + c.DX(NM + 1)
                                   : 0.5 * (c.DX(i) + c.DX(i + 1));
            // CDIV turns a current difference over a cell into a rate. The residuals multiply
            // (J(i+1)-J(i)) by it, so it has to follow DXZ.
            c.CDIV(i) = c.TSCALE / (c.Q * c.CSCALE * c.DXZ(i));
            // N triples from node to node (3e3, 9e3, ...) and P halves (1e5, 5e4, ...). Every
            // interval therefore carries a nonzero diffusion current, and neighbouring nodes get
            // different mobilities.
            c.N(i) = 1e3 * std::pow(3.0, i);
            c.P(i) = 2e5 / std::pow(2.0, i);
            c.ND(i) = 1e4;
            c.NA(i) = 1.0;
            c.TAUNM(i) = c.TAUPM(i) = 1e-5;
        }
        // BANDT fills the band quantities before NI2(1) is read on the next line, so the SRH
        // densities come from the same 300 K state.
        sim::BANDT(NM);
        c.N1SRH = c.P1SRH = std::sqrt(c.NI2(1));
        // The coefficients 100, -100, 0 make the time term 100*(N - N1) plus BDF2 times N2. The
        // residual tests rebuild exactly this form.
        c.BDF0 = 100.0;
        c.BDF1 = -100.0;
        c.BDF2 = 0.0;
        // STEPW is global and outlives a test, so it is reset to a default StepWork. Only the two
        // scaled coefficients are filled in again.
        sim::STEPW = sim::StepWork{};
        sim::STEPW.BDFS0 = c.BDF0 / c.TSCALE;
        sim::STEPW.BDFS1 = c.BDF1 / c.TSCALE;
    }

    static double vt(double t) { return CB.KB * t / CB.Q; }
};

// ---------------------------------------------------------------- physics update

TEST_F(TransientDeviceTest, PhysicsUpdateWithoutLatticeTemperatureKeepsSetUpValues) {
    auto& c = CB;
    // The value 1.25 is a marker: it survives only if the update leaves BANDT out.
    c.EG(3) = 1.25;  // BANDT must not run
    // With LTEMP false the inner interval temperatures must stay as set. Only the two end entries
    // are copied from the end node temperatures.
    for (int i = 2; i <= NM; ++i) c.TEMPZ(i) = 305.0;
    c.TNODE(1) = 301.0;
    c.TNODE(NM) = 302.0;
    // Half node mobilities as MOBIL1 gives them for this state.
    double mun[NM + 1], mup[NM + 1];
    // MOBIL1 is called node by node to get each node's own mobility. The interval value checked
    // further down is the sum of the two nodes that bound it, and interval 1 stays zero.
    for (int i = 1; i <= NM; ++i) {
        sim::MOBIL1(i);
        mun[i] = c.MUN(i);
        mup[i] = c.MUP(i);
    }
    // With TOLD1 zero and ITNUM 2, KONV(3) is preset false. It must come back still false, because
    // the heat step does not run.
    c.KONV(3) = false;
    c.ITNUM = 2;
    c.TOLD1 = 0.0;
    sim::step_physics_update();
    sim::step_quasi_fermi_levels();

    EXPECT_FALSE(bool(c.KONV(3)));  // no TDYN
    EXPECT_EQ(c.EG(3), 1.25);
    EXPECT_EQ(c.TEMPZ(1), 301.0);
    EXPECT_EQ(c.TEMPZ(NM + 1), 302.0);
    for (int i = 2; i <= NM; ++i) EXPECT_EQ(c.TEMPZ(i), 305.0) << i;
    EXPECT_EQ(c.MUN(1), 0.0);
    EXPECT_EQ(c.MUP(1), 0.0);
    for (int i = 2; i <= NM; ++i) {
        EXPECT_DOUBLE_EQ(c.MUN(i), mun[i - 1] + mun[i]) << i;
        EXPECT_DOUBLE_EQ(c.MUP(i), mup[i - 1] + mup[i]) << i;
        EXPECT_NE(mun[i - 1], mun[i]);  // the graded density makes the sweep order visible
        // UTDX takes the interval temperature of 305 K, not the 300 K of the nodes.
        EXPECT_DOUBLE_EQ(c.UTDX(i), vt(305.0) / c.DX(i)) << i;
    }
    for (int i = 1; i <= NM; ++i) {
        // EFN is the thermal voltage of the node times ln(NC/N). It is positive while N is below
        // NC.
        EXPECT_NEAR(c.EFN(i), vt(c.TNODE(i)) * std::log(c.NC(i) / c.N(i)), 1e-14) << i;
        EXPECT_NEAR(c.EFP(i), vt(c.TNODE(i)) * std::log(c.NV(i) / c.P(i)), 1e-14) << i;
    }
}

TEST_F(TransientDeviceTest, QuasiFermiDistanceVanishesAtBandEdgeDensity) {
    auto& c = CB;
    // With the density equal to the band-edge density the logarithm is ln 1 = 0. The next test
    // checks that this holds only at the node that was set.
    c.N(4) = c.NC(4);
    c.P(2) = c.NV(2);
    c.ITNUM = 1;
    sim::step_physics_update();
    sim::step_quasi_fermi_levels();
    EXPECT_NEAR(c.EFN(4), 0.0, 1e-15);
    EXPECT_NEAR(c.EFP(2), 0.0, 1e-15);
    EXPECT_GT(std::fabs(c.EFN(3)), 1e-3);
}

// The distances are computed when read, from the state of the last update:
// a state changed since (a Newton correction, a rejected step) does not
// enter them, a second read changes nothing, and a writer of its own keeps
// its values.
TEST_F(TransientDeviceTest, QuasiFermiDistancesAreThoseOfTheLastUpdate) {
    auto& c = CB;
    c.ITNUM = 1;
    sim::step_physics_update();
    // The state seen by the update is saved first. Then N, P and TNODE are changed and EFN/EFP
    // poisoned with -1, so any use of the later state shows in the result.
    double n[NM + 1], p[NM + 1], t[NM + 1];
    for (int i = 1; i <= NM; ++i) {
        n[i] = c.N(i);
        p[i] = c.P(i);
        t[i] = c.TNODE(i);
        c.N(i) *= 3.0;
        c.P(i) *= 0.5;
        c.TNODE(i) += 40.0;
        c.EFN(i) = c.EFP(i) = -1.0;
    }
    sim::step_quasi_fermi_levels();
    for (int i = 1; i <= NM; ++i) {
        EXPECT_NEAR(c.EFN(i), vt(t[i]) * std::log(c.NC(i) / n[i]), 1e-14) << i;
        EXPECT_NEAR(c.EFP(i), vt(t[i]) * std::log(c.NV(i) / p[i]), 1e-14) << i;
    }
    // A value written after the read must survive a second read: the read computes the distances
    // only once per update.
    c.EFN(2) = 7.0;
    sim::step_quasi_fermi_levels();
    EXPECT_EQ(c.EFN(2), 7.0);

    // quasi_fermi_levels_written marks EFN/EFP as written by another writer. The following read
    // then keeps 8.0 rather than recomputing.
    sim::step_physics_update();
    sim::quasi_fermi_levels_written();
    c.EFN(2) = 8.0;
    sim::step_quasi_fermi_levels();
    EXPECT_EQ(c.EFN(2), 8.0);
}

TEST_F(TransientDeviceTest, PhysicsUpdateRunsHeatStepOnlyWhenDue) {
    struct Case {
        double told1;
        int itnum;
        bool tdyn;
    };
    // The heat step is expected at every pass while TOLD1 is zero. With TOLD1 at 0.5 it is
    // expected on pass 2 but not on pass 1.
    const Case cases[] = {{0.0, 1, true}, {0.0, 3, true}, {0.5, 1, false}, {0.5, 2, true}};
    for (const Case& k : cases) {
        SetUp();
        auto& c = CB;
        c.LTEMP = true;
        c.AVA = false;
        // The contact-side parameters get nonzero values so that a heat step has something to work
        // with when it runs.
        c.DXMETL = c.DXMETR = 1e-4;
        c.LAMBDL = c.LAMBDR = 2.0;
        c.RHOMCL = c.RHOMCR = 2.5;
        // T is set 0.01 past TOLD1, so each case takes the same short step.
        c.T = k.told1 + 0.01;
        c.TOLD1 = k.told1;
        c.ITNUM = k.itnum;
        c.EG(3) = 7.0;  // BANDT overwrites it
        // Node 4 starts 10 K hotter than its neighbours in both the current and the previous
        // temperature. It drops below 310 exactly when the heat step ran, which is what the
        // comparison with k.tdyn tests.
        c.TNODE(4) = c.TNODE1(4) = 310.0;  // a heat step lets the hot node cool
        sim::step_physics_update();
        EXPECT_EQ(c.TNODE(4) < 310.0, k.tdyn) << k.told1 << " " << k.itnum;
        // EG(3) was set to 7.0 and must come out below 2 in every case. So with LTEMP on, BANDT
        // runs whether or not the heat step does.
        EXPECT_LT(c.EG(3), 2.0);
        // An inner interval takes the mean of its two node temperatures, e.g. (300 + 310)/2 = 305
        // when node 4 did not cool.
        EXPECT_DOUBLE_EQ(c.TEMPZ(4), 0.5 * (c.TNODE(3) + c.TNODE(4)));
        EXPECT_DOUBLE_EQ(c.TEMPZ(5), 0.5 * (c.TNODE(4) + c.TNODE(5)));
        EXPECT_EQ(c.TEMPZ(1), c.TNODE(1));
        EXPECT_EQ(c.TEMPZ(NM + 1), c.TNODE(NM));
    }
}

// ---------------------------------------------------------------- recombination totals

class TransientDeviceRecombinationTest : public TransientDeviceTest {
protected:
    void SetUp() override {
        TransientDeviceTest::SetUp();
        // All 18 family rates, the Auger totals and their derivatives start at zero, so each test
        // sees only the rates it sets.
        clear_rates();
    }
    static void clear_rates() {
        auto& c = CB;
        for (int i = 1; i <= NM; ++i) {
            for (sim::NodeArray* a : families()) (*a)(i) = 0.0;
            c.REKN(i) = c.REKP(i) = 0.0;
            c.DRNDN(i) = c.DRNDP(i) = c.DRPDN(i) = c.DRPDP(i) = 0.0;
        }
    }
    static std::vector<sim::NodeArray*> families() {
        auto& c = CB;
        // The order matters: the nine electron families come first and the nine hole families
        // follow in the same order. RCNDO is index 0 and RCPDO index 9, which zero_rates relies
        // on.
        return {&c.RCNDO, &c.RCNAK, &c.RCNRZA, &c.RCNRZD, &c.RCNPTA, &c.RCNPTD, &c.RCNAZ, &c.RCNVZ, &c.RCNKZ,
                &c.RCPDO, &c.RCPAK, &c.RCPRZA, &c.RCPRZD, &c.RCPPTA, &c.RCPPTD, &c.RCPAZ, &c.RCPVZ, &c.RCPKZ};
    }
};

TEST_F(TransientDeviceRecombinationTest, NoRatesLeaveOnlyTimeAndContactTerms) {
    auto& c = CB;
    sim::step_recombination_totals();
    // These two guards make sure the boundary derivatives are nonzero. Otherwise the boundary rows
    // below would not show whether the contact terms were added.
    ASSERT_NE(c.DSNLN, 0.0);
    ASSERT_NE(c.DSPRP, 0.0);
    for (int i = 1; i <= NM; ++i) {
        EXPECT_EQ(c.AEJ(i), 0.0);
        EXPECT_EQ(c.REKN(i), 0.0);
        EXPECT_EQ(c.REKP(i), 0.0);
    }
    for (int i = 2; i < NM; ++i) {
        // With no rates an inner row holds only the time coefficient: -BDF0 = -100 on the diagonal
        // and 0 across carriers.
        EXPECT_EQ(c.DFNDN(i, 2), -100.0);
        EXPECT_EQ(c.DFNDP(i, 2), 0.0);
        EXPECT_EQ(c.DFPDN(i, 2), 0.0);
        EXPECT_EQ(c.DFPDP(i, 2), -100.0);
    }
    // The end rows add the contact derivatives scaled by the end cell's CDIV. The left end uses
    // DSNL*, the right end DSPR*, and both the N and the P rows take the same contact term.
    const double fl = c.CDIV(1), fr = c.CDIV(NM);
    EXPECT_DOUBLE_EQ(c.DFNDN(1, 2), -100.0 - c.DSNLN * fl);
    EXPECT_DOUBLE_EQ(c.DFNDP(1, 2), -c.DSNLP * fl);
    EXPECT_DOUBLE_EQ(c.DFPDN(1, 2), -c.DSNLN * fl);
    EXPECT_DOUBLE_EQ(c.DFPDP(1, 2), -100.0 - c.DSNLP * fl);
    EXPECT_DOUBLE_EQ(c.DFNDN(NM, 2), -100.0 - c.DSPRN * fr);
    EXPECT_DOUBLE_EQ(c.DFNDP(NM, 2), -c.DSPRP * fr);
    EXPECT_DOUBLE_EQ(c.DFPDN(NM, 2), -c.DSPRN * fr);
    EXPECT_DOUBLE_EQ(c.DFPDP(NM, 2), -100.0 - c.DSPRP * fr);
    // SURREC's contact currents are in place.
    EXPECT_DOUBLE_EQ(c.JP(1), c.JDI(1) - c.JN(1));
}

TEST_F(TransientDeviceRecombinationTest, TotalsScaleRatesAndDerivatives) {
    auto& c = CB;
    c.PTKON = -1.0;  // the totals take every family whatever the switches
    c.HE1 = c.HE2 = 0.0;
    const auto fam = families();
    // Family f gets 0.001*(f+1). The electron families sum to 0.001*45 and the hole families to
    // 0.001*126, which gives the expected totals.
    for (std::size_t f = 0; f < fam.size(); ++f) (*fam[f])(3) = 0.001 * double(f + 1);
    c.REKN(3) = c.REKP(3) = 0.5;  // Auger
    c.DRNDN(3) = 2.0;
    c.DRNDP(3) = 3.0;
    c.DRPDN(3) = 4.0;
    c.DRPDP(3) = 5.0;
    // The totals add the family rates to the Auger term and scale by 1e6: REKN(3) = 1e6*(0.5 +
    // 0.045) = 545000.
    sim::step_recombination_totals();
    EXPECT_NEAR(c.REKN(3), 1e6 * (0.5 + 0.001 * 45), 1e-6);   // 1+..+9
    EXPECT_NEAR(c.REKP(3), 1e6 * (0.5 + 0.001 * 126), 1e-6);  // 10+..+18
    // The derivatives are scaled by 1e6 with their sign reversed. The diagonal ones also take
    // -BDF0, so -2e6 - 100.
    EXPECT_DOUBLE_EQ(c.DFNDN(3, 2), -2e6 - 100.0);
    EXPECT_DOUBLE_EQ(c.DFNDP(3, 2), -3e6);
    EXPECT_DOUBLE_EQ(c.DFPDN(3, 2), -4e6);
    EXPECT_DOUBLE_EQ(c.DFPDP(3, 2), -5e6 - 100.0);
}

// A lifetime-model pass whose totals never came (its run ended in between)
// says nothing of the rates of a record filled anew.
TEST_F(TransientDeviceRecombinationTest, AFreshRecordForgetsTheLastLifetimePass) {
    // The lifetime pass sets LIFETIME_RATES_ONLY. SetUp then fills a new record before any totals
    // step has consumed that flag.
    CB.MODELL = 1;
    sim::TRPUPD();
    sim::TRPRT_ALL(NM);
    ASSERT_TRUE(sim::LIFETIME_RATES_ONLY);
    SetUp();
    auto& c = CB;
    // RCNAK and RCPKZ are not the DO families. They must still be summed, giving 1e6*0.002 = 2000
    // and 1e6*0.003 = 3000.
    c.RCNAK(3) = 0.002;
    c.RCPKZ(3) = 0.003;
    sim::step_recombination_totals();
    EXPECT_NEAR(c.REKN(3), 2000.0, 1e-9);
    EXPECT_NEAR(c.REKP(3), 3000.0, 1e-9);
}

// Heat of one family: its electron rate rn and hole rate rp at node 2, with
// the narrowing at 350 K; the expected value is the level's depth below EC
// times rn plus the rest of the gap times rp.
TEST_F(TransientDeviceRecombinationTest, HeatOfEachLevelFollowsItsBandEdge) {
    auto& c = CB;
    const double t = 350.0, eg = 1.05;
    const double bgc = 0.02, bgv = 0.03;
    c.BGNCTK = 0.004;
    c.BGNVTK = -0.001;
    // The narrowing grows with the 50 K above TEMP0: dec = 1.2*0.02 = 0.024 and dev = 0.95*0.03 =
    // 0.0285. Depths from EC subtract dec, depths from EV add dev.
    const double dec = (1 + 0.004 * 50) * bgc, dev = (1 - 0.001 * 50) * bgv;
    c.ECDDO = 0.045;
    c.EAVAK = 0.044;
    c.ECARZ = 0.35;
    c.EGCARZ = 0.77;
    c.EDVRZ = 0.40;
    c.EGDVRZ = 0.72;
    c.ECAPT = 0.23;
    c.EDVPT = 0.32;
    c.ECAAZ = 0.17;
    c.ECAVZ = 0.42;
    c.EDVKZ = 0.35;
    struct Case {
        const char* name;
        sim::NodeArray* rn;
        sim::NodeArray* rp;
        bool tkrza, tkrzd;
        double ptkon, he1, he2;
        double depth_below_ec;  // 0 with `counted` false
        bool counted;
    };
    // TKRZA and TKRZD choose whether a level is counted from EC or from EV. PTKON above zero
    // counts the PT families, and HE1 or HE2 nonzero count the AZ, VZ and KZ families. The two
    // "off" rows expect no heat at all.
    const Case cases[] = {
        {"DO", &c.RCNDO, &c.RCPDO, true, true, 0, 0, 0, 0.045 - dec, true},
        {"AK", &c.RCNAK, &c.RCPAK, true, true, 0, 0, 0, eg - (0.044 - dev), true},
        {"RZA from EC", &c.RCNRZA, &c.RCPRZA, true, true, 0, 0, 0, 0.35 - dec, true},
        {"RZA from EV", &c.RCNRZA, &c.RCPRZA, false, true, 0, 0, 0, eg - (0.77 - dev), true},
        {"RZD from EV", &c.RCNRZD, &c.RCPRZD, true, true, 0, 0, 0, eg - (0.40 - dev), true},
        {"RZD from EC", &c.RCNRZD, &c.RCPRZD, true, false, 0, 0, 0, 0.72 - dec, true},
        {"PTA", &c.RCNPTA, &c.RCPPTA, true, true, 5.0, 0, 0, 0.23 - dec, true},
        {"PTD", &c.RCNPTD, &c.RCPPTD, true, true, 5.0, 0, 0, eg - (0.32 - dev), true},
        {"PTA off", &c.RCNPTA, &c.RCPPTA, true, true, 0.0, 0, 0, 0, false},
        {"AZ by HE1", &c.RCNAZ, &c.RCPAZ, true, true, 0, 1e12, 0, 0.17 - dec, true},
        {"VZ by HE2", &c.RCNVZ, &c.RCPVZ, true, true, 0, 0, 1e12, 0.42 - dec, true},
        {"KZ by HE2", &c.RCNKZ, &c.RCPKZ, true, true, 0, -1, 1e12, eg - (0.35 - dev), true},
        {"KZ off", &c.RCNKZ, &c.RCPKZ, true, true, 0, 0, 0, 0, false},
    };
    for (const Case& k : cases) {
        clear_rates();
        c.TNODE(2) = t;
        c.EG(2) = eg;
        c.BGNC(2) = bgc;
        c.BGNV(2) = bgv;
        c.TKRZA = k.tkrza;
        c.TKRZD = k.tkrzd;
        c.PTKON = k.ptkon;
        c.HE1 = k.he1;
        c.HE2 = k.he2;
        (*k.rn)(2) = 3e-3;
        (*k.rp)(2) = 7e-3;
        sim::step_recombination_totals();
        // For DO: depth = 0.045 - 0.024 = 0.021, so q = 0.021*3e-3 + 1.029*7e-3 = 7.266e-3.
        const double q = k.counted ? k.depth_below_ec * 3e-3 + (eg - k.depth_below_ec) * 7e-3 : 0.0;
        EXPECT_NEAR(c.AEJ(2), 160218.92 * q, 1e-9 * 160218.92 * 0.01) << k.name;
        // Whether or not a family's heat counts, its rates still enter the totals: 1e6*3e-3 and
        // 1e6*7e-3.
        EXPECT_NEAR(c.REKN(2), 3e3, 1e-9) << k.name;
        EXPECT_NEAR(c.REKP(2), 7e3, 1e-9) << k.name;
    }
}

TEST_F(TransientDeviceRecombinationTest, AugerHeatTakesTheBandGap) {
    auto& c = CB;
    c.EG(4) = 1.1;
    // The Auger totals and the DO rates are equal for electrons and holes. Since depth*r + (EG -
    // depth)*r = EG*r, ECDDO drops out and AEJ takes EG times 2e-3 + 1e-3.
    c.REKN(4) = c.REKP(4) = 2e-3;
    c.RCNDO(4) = c.RCPDO(4) = 1e-3;  // lifetime model: U in both DO rates
    c.ECDDO = 0.3;
    sim::step_recombination_totals();
    EXPECT_NEAR(c.AEJ(4), 160218.92 * 1.1 * 3e-3, 1e-9);
    // The totals are 1e6*(2e-3 + 1e-3) = 3000 for each carrier.
    EXPECT_NEAR(c.REKN(4), 3e3, 1e-9);
    EXPECT_NEAR(c.REKP(4), 3e3, 1e-9);
}

// ---------------------------------------------------------------- currents

class TransientDeviceCurrentsTest : public TransientDeviceTest {
protected:
    void SetUp() override {
        TransientDeviceTest::SetUp();
        auto& c = CB;
        for (int i = 2; i <= NM; ++i) {
            // step_physics_update does not run here, so UTDX, the mobilities and the fields are
            // set directly. The currents then depend only on these inputs.
            c.UTDX(i) = vt(c.TEMPZ(i)) / c.DX(i);
            c.MUN(i) = 1400.0 - 10.0 * i;
            c.MUP(i) = 450.0 + 5.0 * i;
            c.EFELD(i) = c.EFELD1(i) = c.EFELD2(i) = 0.0;
            c.JDI(i) = 0.0;
        }
    }
    // This is the coefficient at a zero argument, where the Bernoulli function is 1. The other
    // checks divide by it to get the Bernoulli value itself.
    static double gsg(int i) { return CB.KB12 * CB.TEMPZ(i) / CB.DX(i); }
};

TEST_F(TransientDeviceCurrentsTest, ZeroFieldGivesDiffusionCurrents) {
    auto& c = CB;
    sim::step_currents();
    for (int i = 2; i <= NM; ++i) {
        for (double v : {sim::CNL(i), sim::CNR(i), sim::CPL(i), sim::CPR(i)}) EXPECT_DOUBLE_EQ(v, gsg(i)) << i;
        // At zero field the electron current is the mobility times gsg times the density step.
        // With N tripling towards the right it is positive; the hole current takes the left node
        // minus the right.
        EXPECT_DOUBLE_EQ(c.JN(i), c.MUN(i) * gsg(i) * (c.N(i) - c.N(i - 1))) << i;
        EXPECT_DOUBLE_EQ(c.JP(i), c.MUP(i) * gsg(i) * (c.P(i - 1) - c.P(i))) << i;
        // At zero argument the derivatives are ∓0.5, the Bernoulli slope there being -1/2.
        EXPECT_DOUBLE_EQ(sim::DCNL(i), -0.5);
        EXPECT_DOUBLE_EQ(sim::DCNR(i), 0.5);
    }
}

TEST_F(TransientDeviceCurrentsTest, StrongFieldGivesUpstreamDrift) {
    auto& c = CB;
    // The argument is EFELD/UTDX = 60. The test expects an exact 0 on one side and gsg*60 on the
    // other, with no tiny remainder.
    c.EFELD(3) = 60.0 * c.UTDX(3);   // electrons carried by node 3 alone
    c.EFELD(4) = -60.0 * c.UTDX(4);  // by node 3 (the left node) alone
    sim::step_currents();
    EXPECT_EQ(sim::CNL(3), 0.0);
    EXPECT_DOUBLE_EQ(sim::CNR(3), gsg(3) * 60.0);
    EXPECT_EQ(sim::CNR(4), 0.0);
    EXPECT_DOUBLE_EQ(sim::CNL(4), gsg(4) * 60.0);
    // Drift limit: mu * q * n * E with n of the upstream node (in A/cm**2).
    EXPECT_NEAR(c.JN(3), c.MUN(3) * c.Q12 * c.N(3) * c.EFELD(3), 1e-12 * std::fabs(c.JN(3)));
    // A negative field turns the direction round: the electron current is carried by N(3), the
    // left node, on both intervals 3 and 4.
    EXPECT_NEAR(c.JN(4), c.MUN(4) * c.Q12 * c.N(3) * c.EFELD(4), 1e-12 * std::fabs(c.JN(4)));
    // Holes move with a positive field, so on interval 3 the upstream hole node is node 2.
    EXPECT_NEAR(c.JP(3), c.MUP(3) * c.Q12 * c.P(2) * c.EFELD(3), 1e-12 * std::fabs(c.JP(3)));
}

TEST_F(TransientDeviceCurrentsTest, TemperatureStepAndNarrowingShiftTheArguments) {
    auto& c = CB;
    // Only TNODE(4) moves to 330 K. The step y = (330-300)/(330+300) = 30/630 enters the arguments
    // of interval 4 but not of interval 3.
    c.TNODE(4) = 330.0;
    c.BGNC(3) = 0.01;
    c.BGNV(3) = 0.02;
    c.BGNCTK = 0.002;
    c.EFELD(4) = 1.5 * c.UTDX(4);
    sim::step_currents();
    const double x = 1.5, y = 30.0 / 630.0;
    const double qk = c.Q / c.KB;
    // Interval 3 sees the narrowing of node 3 against none at node 2,
    // interval 4 the temperature step and the narrowing going away.
    const double a3 = 0.01 / 300.0, b3 = 0.02 / 300.0;
    const double argn3 = -qk * a3, argp3 = qk * b3;
    // In interval 4 the field x and the temperature step y add for electrons and subtract for
    // holes. The narrowing of node 3 enters with the sign opposite to interval 3.
    const double argn4 = x + y + qk * a3, argp4 = x - y - qk * b3;
    EXPECT_NEAR(sim::CNL(3) / gsg(3), bern(argn3), 1e-12);
    EXPECT_NEAR(sim::CNR(3) / gsg(3), bern(-argn3), 1e-12);
    EXPECT_NEAR(sim::CPR(3) / gsg(3), bern(argp3), 1e-12);
    EXPECT_NEAR(sim::CPL(3) / gsg(3), bern(-argp3), 1e-12);
    EXPECT_NEAR(sim::CNL(4) / gsg(4), bern(argn4), 1e-12);
    EXPECT_NEAR(sim::CNR(4) / gsg(4), bern(-argn4), 1e-12);
    EXPECT_NEAR(sim::CPR(4) / gsg(4), bern(argp4), 1e-12);
    EXPECT_NEAR(sim::CPL(4) / gsg(4), bern(-argp4), 1e-12);
}

TEST_F(TransientDeviceCurrentsTest, TotalCurrentResidualAddsDisplacementCurrent) {
    auto& c = CB;
    // BDFS2 weighs the field of the pass before last. EFELD, EFELD1 and EFELD2 differ, so every
    // term of the displacement current shows in FE.
    sim::STEPW.BDFS2 = 2.5e5;
    for (int i = 2; i <= NM; ++i) {
        c.EFELD(i) = 100.0 * i;
        c.EFELD1(i) = 90.0 * i;
        c.EFELD2(i) = 70.0 * i;
        c.JDI(i) = 3.0;
    }
    sim::step_currents();
    for (int i = 2; i <= NM; ++i) {
        // At i=2: 1e8*(200 - 180) + 2.5e5*140 = 2.035e9, times EPSZ. FE adds this to JP + JN and
        // subtracts JDI.
        const double disp = c.EPSZ(i) * (1e8 * 100.0 * i - 1e8 * 90.0 * i + 2.5e5 * 70.0 * i);
        EXPECT_NEAR(sim::FE(i), c.JP(i) + c.JN(i) - 3.0 + disp, 1e-9 * (std::fabs(c.JN(i)) + 1.0)) << i;
    }
}

TEST_F(TransientDeviceCurrentsTest, ImpactIonisationOnlyWhenSwitchedOn) {
    auto& c = CB;
    for (int i = 1; i <= NM; ++i) {
        c.REKN(i) = 1.0;
        c.REKP(i) = 2.0;
        c.AEJ(i) = 3.0;
    }
    // A field of 2e5 in every interval gives ionisation something to produce once AVA is switched
    // on.
    for (int i = 2; i <= NM; ++i) c.EFELD(i) = 2e5;
    sim::step_currents();
    // With AVA off, the rates and the heat keep exactly the values set before the call.
    for (int i = 1; i <= NM; ++i) {
        EXPECT_EQ(c.REKN(i), 1.0);
        EXPECT_EQ(c.REKP(i), 2.0);
        EXPECT_EQ(c.AEJ(i), 3.0);
    }
    c.AVA = true;
    sim::step_currents();
    bool generated = false;
    for (int i = 1; i <= NM; ++i) {
        const double g = sim::GENAV(i);
        generated = generated || g > 0.0;
        // With AVA on, GENAV of a node is taken off both rate totals. The heat loses that rate
        // times EG with the factor shown.
        EXPECT_DOUBLE_EQ(c.REKN(i), 1.0 - g) << i;
        EXPECT_DOUBLE_EQ(c.REKP(i), 2.0 - g) << i;
        EXPECT_DOUBLE_EQ(c.AEJ(i), 3.0 - 0.16021892 * g * c.EG(i)) << i;
    }
    // At least one node must generate, otherwise the equalities above would hold trivially.
    EXPECT_TRUE(generated);
}

// ---------------------------------------------------------------- residuals and convergence

class TransientDeviceResidualTest : public TransientDeviceTest {
protected:
    void SetUp() override {
        TransientDeviceTest::SetUp();
        auto& c = CB;
        for (int i = 1; i <= NM + 1; ++i) {
            c.JN(i) = c.JP(i) = c.JDI(i) = 0.0;
            c.EFELD(i) = 0.0;
        }
        for (int i = 1; i <= NM; ++i) {
            c.AEJ(i) = c.REKN(i) = c.REKP(i) = 0.0;
            c.BGNC(i) = c.BGNV(i) = 0.0;
            // N1 = N, P1 = P and N2 = P2 = 0 make the time term zero. With zero currents and rates
            // every residual starts at 0.
            c.N1(i) = c.N(i);
            c.P1(i) = c.P(i);
            c.N2(i) = c.P2(i) = 0.0;
            c.EG(i) = 1.12;
            sim::FE(i) = 0.0;
        }
        c.EKONL = c.EKONR = 0.0;
        // The anode is node 2 and the gate node 5. T and TOLD1 make a step of 0.1, and KONV(2) and
        // KONV(3) start as settled.
        c.IANOD = 2;
        c.IGATE = 5;
        c.IAN = c.IG = c.UG = 0.0;
        c.RG = 1e6;
        c.AQUER = 1.5;
        c.T = 0.3;
        c.TOLD1 = 0.2;
        c.ITNUM = 1;
        c.KONV(2) = c.KONV(3) = true;
        c.DTCLMP = false;
        c.PDIO1 = c.WDIO1 = c.WR1 = c.IC = c.IC1 = c.R = 0.0;
    }
};

TEST_F(TransientDeviceResidualTest, SteadyStateConvergesOnFirstPass) {
    auto& c = CB;
    sim::step_residuals_and_convergence();
    for (int i = 1; i <= NM; ++i) {
        EXPECT_EQ(c.FN(i), 0.0);
        EXPECT_EQ(c.FP(i), 0.0);
        EXPECT_EQ(c.AEJ(i), 0.0);
    }
    // With all residuals zero, KONV 4, 5 and 6 and CONVGD come out true on the first pass, and
    // DELTA comes out 0.
    EXPECT_TRUE(bool(c.KONV(4)));
    EXPECT_TRUE(bool(c.KONV(5)));
    EXPECT_TRUE(bool(c.KONV(6)));
    EXPECT_TRUE(bool(c.CONVGD));
    EXPECT_EQ(c.DELTA, 0.0);
}

TEST_F(TransientDeviceResidualTest, ResidualsFollowCurrentsRatesAndTimeDerivative) {
    auto& c = CB;
    // BDF2 = 30 brings N2 and P2 into the time term alongside the 100*(N - N1) part.
    c.BDF2 = 30.0;
    for (int i = 1; i <= NM + 1; ++i) {
        c.JN(i) = 0.2 * i * i;
        c.JP(i) = 1.0 - 0.1 * i;
    }
    for (int i = 1; i <= NM; ++i) {
        c.REKN(i) = 5.0 * i;
        c.REKP(i) = 4.0 * i;
        c.N2(i) = 0.5 * c.N(i);
        c.P2(i) = 2.0 * c.P(i);
        // Raising N by 1% makes the time term nonzero. At node 1: 100*3030 - 100*3000 + 30*1500 =
        // 48000, plus REKN 5.
        c.N(i) *= 1.01;
    }
    sim::step_residuals_and_convergence();
    for (int i = 1; i <= NM; ++i) {
        const double fn = (c.JN(i + 1) - c.JN(i)) * c.CDIV(i) -
                          (100.0 * c.N(i) + c.REKN(i) - 100.0 * c.N1(i) + 30.0 * c.N2(i));
        // The hole row is the electron row with the current divergence reversed in sign.
        const double fp = -(100.0 * c.P(i) + c.REKP(i) - 100.0 * c.P1(i) + 30.0 * c.P2(i)) -
                          (c.JP(i + 1) - c.JP(i)) * c.CDIV(i);
        EXPECT_NEAR(c.FN(i), fn, 1e-9 * std::fabs(fn)) << i;
        EXPECT_NEAR(c.FP(i), fp, 1e-9 * std::fabs(fp)) << i;
    }
    // The residuals are large, so KONV(4) is false. CONVGD stays true on pass 1.
    EXPECT_FALSE(bool(c.KONV(4)));
    EXPECT_TRUE(bool(c.CONVGD));  // a further pass is allowed
}

TEST_F(TransientDeviceResidualTest, JouleAndContactHeatAndPower) {
    auto& c = CB;
    // Only interval 3 carries current. Interval 4 has the narrowing step back but no current, so
    // it adds no heat.
    c.EFELD(3) = 2e4;
    c.JN(3) = 4.0;
    c.JP(3) = 1.0;
    c.BGNC(3) = 0.01;  // narrowing steps at interval 3 and back at interval 4
    c.BGNV(3) = 0.02;
    c.JN(4) = 0.0;
    c.JP(4) = 0.0;
    c.JN(1) = 0.3;
    c.JP(NM + 1) = 0.4;
    c.JDI(1) = 2.0;
    c.JDI(NM + 1) = 2.5;
    c.EKONL = 0.1;
    c.EKONR = 0.2;
    c.R = 10.0;
    c.IC = 3.0;
    c.IC1 = 1.0;
    c.PDIO1 = 50.0;
    c.WDIO1 = 1e-3;
    c.WR1 = 2e-3;
    sim::step_residuals_and_convergence();
    // The heat of interval 3 is J*E*DX plus JP*BGNV minus JN*BGNC, halved between nodes 2 and 3.
    // With DX(3) = 1.3e-4: 0.5*(13 + 0.02 - 0.04) = 6.49.
    const double h = 0.5 * (5.0 * 2e4 * c.DX(3) + 1.0 * 0.02 - 4.0 * 0.01);
    EXPECT_DOUBLE_EQ(c.AEJ(2), h / c.DXZ(2));
    EXPECT_DOUBLE_EQ(c.AEJ(3), h / c.DXZ(3));
    // An end node takes the end current times EG plus the contact term times JDI, over its cell
    // width. The left end uses JN(1), the right end JP(NM+1).
    EXPECT_DOUBLE_EQ(c.AEJ(1), (0.3 * 1.12 + 0.1 * 2.0) / c.DXZ(1));
    EXPECT_DOUBLE_EQ(c.AEJ(NM), (0.4 * 1.12 + 0.2 * 2.5) / c.DXZ(NM));
    double s = 0.0;
    for (int i = 1; i <= NM; ++i) s += c.AEJ(i) * c.DXZ(i);
    // PDIO is AQUER times the sum of each node's heat times its cell width.
    EXPECT_DOUBLE_EQ(c.PDIO, 1.5 * s);
    // The step is taken as 0.1*1e-6 here, T - TOLD1 being 0.1.
    const double dt = 0.1 * 1e-6;
    // Energy is integrated by the trapezoidal rule: WDIO1 plus half the step times the sum of the
    // powers now and before.
    EXPECT_DOUBLE_EQ(c.WDIO, 1e-3 + 0.5 * dt * (c.PDIO + 50.0));
    // The resistor energy uses R*(IC^2 + IC1^2) = 10*(9 + 1) in the same rule.
    EXPECT_DOUBLE_EQ(c.WR, 2e-3 + 0.5 * dt * 10.0 * (9.0 + 1.0));
}

TEST_F(TransientDeviceResidualTest, InnerContactCurrentsEnterMajorityRow) {
    struct Case {
        double nd_anode, nd_gate;  // NA is 1.0 at both nodes
        bool anode_in_fn, gate_in_fn;
    };
    // In the first case ND exceeds NA at both nodes. In the second ND(2) equals NA, which already
    // routes the anode current to the hole row, and ND(5) is below NA.
    const Case cases[] = {{1e4, 1e4, true, true}, {1.0, 0.5, false, false}};
    for (const Case& k : cases) {
        SetUp();
        auto& c = CB;
        c.ND(2) = k.nd_anode;
        c.ND(5) = k.nd_gate;
        c.IAN = 2.0;
        c.IG = 0.5;
        c.UG = 3e5;  // gate resistor current 0.3
        sim::STEPW.FANOD = 7.0;
        sim::STEPW.FGATE = 11.0;
        sim::step_residuals_and_convergence();
        // The anode term is IAN*FANOD = 14. The gate term is (IG - UG/RG)*FGATE = (0.5 - 0.3)*11 =
        // 2.2.
        const double ia = 2.0 * 7.0, ig = (0.5 - 0.3) * 11.0;
        // The contact current goes into FN with a minus sign or into FP with a plus sign, never
        // both.
        EXPECT_NEAR(c.FN(2), k.anode_in_fn ? -ia : 0.0, 1e-12);
        EXPECT_NEAR(c.FP(2), k.anode_in_fn ? 0.0 : ia, 1e-12);
        EXPECT_NEAR(c.FN(5), k.gate_in_fn ? -ig : 0.0, 1e-12);
        EXPECT_NEAR(c.FP(5), k.gate_in_fn ? 0.0 : ig, 1e-12);
    }
}

// A residual of r A/cm**2 at node 3 with total current density j nearby.
TEST_F(TransientDeviceResidualTest, ConvergenceDecisionTable) {
    struct Case {
        double jdi, residual;  // residual as a current density
        int itnum;
        bool konv2, konv3, dtclmp;
        bool konv4, konv5, convgd;
    };
    // With JDI 0 the residual is measured against 0.1 A/cm**2 and 1e-4 is the limit, so 0.9e-5
    // passes and 1.1e-5 fails. With JDI 100 the limit is 1e-2. KONV(5) is true on passes 1 and 3
    // and false on pass 4 in every row.
    const Case cases[] = {
        {0.0, 0.9e-5, 1, true, true, false, true, true, true},    // measured against 0.1 A/cm**2
        {0.0, 1.1e-5, 1, true, true, false, false, true, true},
        {100.0, 0.9e-2, 4, true, true, false, true, false, true},  // converged in the last pass
        {100.0, 1.1e-2, 4, true, true, false, false, false, false},
        {100.0, 1.1e-2, 4, true, true, true, false, false, true},  // smallest step
        {0.0, 0.0, 4, false, true, false, true, false, false},     // circuit not settled
        {0.0, 0.0, 4, true, false, false, true, false, false},     // temperature not settled
        {0.0, 0.0, 3, true, false, false, true, true, true},
    };
    for (const Case& k : cases) {
        SetUp();
        auto& c = CB;
        for (int i = 1; i <= NM + 1; ++i) c.JDI(i) = k.jdi;
        // A hole current into node 3 of `residual` A/cm**2 unbalanced.
        c.JP(4) = -k.residual;
        c.JP(5) = -k.residual;
        c.JP(6) = -k.residual;
        c.JP(7) = -k.residual;
        c.ITNUM = k.itnum;
        c.KONV(2) = k.konv2;
        c.KONV(3) = k.konv3;
        // KONV(6), CONVGD and DELTA are preset to the wrong values, so each assertion shows that
        // the step really wrote them.
        c.KONV(6) = false;
        c.DTCLMP = k.dtclmp;
        c.CONVGD = !k.convgd;
        c.DELTA = 1.0;
        sim::step_residuals_and_convergence();
        const std::string tag = std::to_string(k.residual) + " it " + std::to_string(k.itnum);
        EXPECT_EQ(bool(c.KONV(4)), k.konv4) << tag;
        EXPECT_EQ(bool(c.KONV(5)), k.konv5) << tag;
        EXPECT_EQ(bool(c.CONVGD), k.convgd) << tag;
        EXPECT_TRUE(bool(c.KONV(6))) << tag;
        EXPECT_EQ(c.DELTA, 0.0) << tag;
        EXPECT_EQ(sim::FE(1), 0.0);
    }
}

TEST_F(TransientDeviceResidualTest, FieldResidualCountsInTheMeasure) {
    auto& c = CB;
    // FE enters the measure too: 2e-5/0.1 = 2e-4 > 1e-4 fails, while 0.5e-5/0.1 = 5e-5 passes.
    sim::FE(4) = 2e-5;  // against 0.1 A/cm**2: 2e-4 > 1e-4
    sim::step_residuals_and_convergence();
    EXPECT_FALSE(bool(c.KONV(4)));
    // SetUp clears FE(4) along with the rest before the second value is tried.
    SetUp();
    sim::FE(4) = 0.5e-5;
    sim::step_residuals_and_convergence();
    EXPECT_TRUE(bool(c.KONV(4)));
}

// The rates of all nodes at once: what TRPRT1 and TRPRT2 give node by node,
// bit for bit, for the lifetime model and the centre model.
TEST_F(TransientDeviceRecombinationTest, RatesOfAllNodesMatchNodeByNode) {
    auto& c = CB;
    for (int model : {1, 0}) {
        c.MODELL = model;
        sim::TRPUPD();
        // A stale 5.0 at node 3 in every family must be overwritten by TRPRT_ALL, or the
        // comparison below catches it.
        for (sim::NodeArray* a : families()) (*a)(3) = 5.0;  // stale values must go
        sim::TRPRT_ALL(NM);
        EXPECT_EQ(sim::LIFETIME_RATES_ONLY, model == 1);
        EXPECT_EQ(c.I, NM + 1);
        std::vector<std::vector<double>> all;
        // data() starts at node 1, so element i-1 of each snapshot is node i.
        for (sim::NodeArray* a : families()) all.emplace_back(a->data(), a->data() + NM);
        const std::vector<double> drndn(c.DRNDN.data(), c.DRNDN.data() + NM), drpdp(c.DRPDP.data(),
                                                                                 c.DRPDP.data() + NM);
        // TRPRT1 and TRPRT2 take their node from CB.I, so the loop variable is CB.I itself.
        for (c.I = 1; c.I <= NM; ++c.I) {
            sim::TRPRT1();
            sim::TRPRT2();
        }
        const auto fam = families();
        for (std::size_t f = 0; f < fam.size(); ++f)
            for (int i = 1; i <= NM; ++i) EXPECT_EQ(all[f][i - 1], (*fam[f])(i)) << "model " << model << " family " << f;
        for (int i = 1; i <= NM; ++i) {
            EXPECT_EQ(drndn[i - 1], c.DRNDN(i)) << i;
            EXPECT_EQ(drpdp[i - 1], c.DRPDP(i)) << i;
        }
    }
    // The flag is global. It is cleared so that the next test does not start from a lifetime pass.
    sim::LIFETIME_RATES_ONLY = false;
}

// After the lifetime model's rates the totals skip the zero families: they
// must come out as the sum over every family does, and only once.
TEST_F(TransientDeviceRecombinationTest, LifetimeTotalsMatchTheSumOverAllFamilies) {
    auto& c = CB;
    c.MODELL = 1;
    c.LOGAUG = true;
    // At node 2, N = P = sqrt(NI2) makes the lifetime rate zero. The narrowing at node 4 gives the
    // heat a nonzero shift there.
    c.P(2) = c.N(2) = std::sqrt(c.NI2(2));  // equilibrium: a zero rate
    c.BGNC(4) = 0.01;
    struct Result {
        std::vector<double> aej, rekn, rekp;
    };
    auto run = [&](bool skip) {
        sim::TRPUPD();
        sim::TRPRT_ALL(NM);
        // REKN and REKP at node 2 are set to -0.0. The sign checks therefore see whether skipping
        // a family changes a zero's sign.
        for (int i = 1; i <= NM; ++i) c.REKN(i) = c.REKP(i) = (i == 2) ? -0.0 : 1e-3 * i;
        // The flag is forced to compare the skipping path with the full sum. Either way the totals
        // step must clear it afterwards.
        sim::LIFETIME_RATES_ONLY = skip;
        sim::step_recombination_totals();
        EXPECT_FALSE(sim::LIFETIME_RATES_ONLY);
        Result r;
        for (int i = 1; i <= NM; ++i) {
            r.aej.push_back(c.AEJ(i));
            r.rekn.push_back(c.REKN(i));
            r.rekp.push_back(c.REKP(i));
        }
        return r;
    };
    const Result fast = run(true), full = run(false);
    for (int i = 0; i < NM; ++i) {
        // bit for bit, the sign of a zero included
        EXPECT_EQ(std::signbit(fast.aej[i]), std::signbit(full.aej[i])) << i + 1;
        EXPECT_EQ(fast.aej[i], full.aej[i]) << i + 1;
        EXPECT_EQ(std::signbit(fast.rekn[i]), std::signbit(full.rekn[i])) << i + 1;
        EXPECT_EQ(fast.rekn[i], full.rekn[i]) << i + 1;
        EXPECT_EQ(fast.rekp[i], full.rekp[i]) << i + 1;
    }
}

// The occupancy step leaves +0 in every density and derivative it does not
// compute, whatever they held: also -0, and also where only one node held
// something.
TEST_F(TransientDeviceRecombinationTest, OccupancyStepClearsWhatItDoesNotCompute) {
    auto& c = CB;
    c.MODELL = 1;
    // The marker values are -0.0 at one node, 4.0 at the last node and -2.0 at the first. Each
    // must become +0, and the signbit check catches a remaining -0.
    c.NRZN(3) = -0.0;
    c.DNPTNN(NM) = 4.0;
    sim::DNRZPP(1) = -2.0;
    sim::TRPUPD();
    for (int i = 1; i <= NM; ++i) {
        EXPECT_FALSE(std::signbit(c.NRZN(i))) << i;
        EXPECT_EQ(c.NRZN(i), 0.0) << i;
        EXPECT_EQ(c.DNPTNN(i), 0.0) << i;
        EXPECT_EQ(sim::DNRZPP(i), 0.0) << i;
        // NDP must equal ND at every node after the lifetime occupancy step.
        EXPECT_EQ(c.NDP(i), c.ND(i)) << i;
    }
}

// ---------------------------------------------------------------- clears kept between passes

// The lifetime model's occupancy step and rates leave the centre arrays and
// the zero family rates +0 and remember having done so; whatever else writes
// them must make the next pass clear them again.
class KeptClearsTest : public TransientDeviceRecombinationTest {
protected:
    static std::vector<sim::NodeArray*> centre_arrays() {
        auto& c = CB;
        return {&c.NRZN,   &c.NRZP,   &c.NPTP,   &c.DNPTPN, &c.DNPTPP, &c.NPTN,
                &c.DNPTNN, &c.DNPTNP, &c.NAZN,   &c.DNAZNN, &c.DNAZNP, &c.NVZN,
                &c.DNVZNN, &c.DNVZNP, &c.NKZP,   &c.DNKZPN, &c.DNKZPP, &sim::DNRZNN,
                &sim::DNRZNP, &sim::DNRZPN, &sim::DNRZPP, &sim::DNDPN, &sim::DNDPP, &sim::DNANN, &sim::DNANP};
    }
    static std::vector<sim::NodeArray*> zero_rates() {
        std::vector<sim::NodeArray*> f = families();
        // RCPDO at index 9 is erased first. Erasing index 0 first would shift it to index 8.
        f.erase(f.begin() + 9);  // RCPDO
        f.erase(f.begin());      // RCNDO
        return f;
    }
    // Comparing the bit pattern with 0 rejects -0.0, which compares equal to 0.0 as a double.
    static bool plus_zero(double v) { return std::bit_cast<std::uint64_t>(v) == 0; }
    // Whether any of the arrays holds something other than +0 at nodes 1..nmax.
    static bool any_set(const std::vector<sim::NodeArray*>& arrays, int nmax) {
        for (sim::NodeArray* a : arrays)
            for (int i = 1; i <= nmax; ++i)
                if (!plus_zero((*a)(i))) return true;
        return false;
    }
    static void lifetime_pass() {
        sim::TRPUPD();
        // The pass follows CB.NMAX, so a test can shrink the node count between passes.
        sim::TRPRT_ALL(CB.NMAX);
    }
    // Platinum with unit capture coefficients and emission densities.
    static void platinum_on() {
        auto& c = CB;
        // A positive PTKON and unit coefficients make the platinum occupancy nonzero, so the
        // writers below leave something in the centre arrays.
        c.PTKON = 0.5;
        for (int i = 1; i <= NM; ++i)
            for (sim::NodeArray* a : {&c.CNPTA, &c.CPPTA, &c.CNPTD, &c.CPPTD, &c.KACPT, &c.KAVPT, &c.KDCPT, &c.KDVPT})
                (*a)(i) = 1.0;
    }
};

TEST_F(KeptClearsTest, EveryOtherWriterOfTheCentreArraysMakesTheStepClearThemAgain) {
    struct Writer {
        const char* name;
        std::function<void()> write;
    };
    const Writer writers[] = {
        {"steady state of one node",
         [] {
             // PTKON is saved and restored, so the following lifetime pass runs with the fixture's
             // switch and only the arrays differ.
             const double off = CB.PTKON;
             platinum_on();
             sim::TRPJAC(3);
             CB.PTKON = off;
         }},
        {"occupancy step of the centre model",
         [] {
             const double off = CB.PTKON;
             platinum_on();
             // The centre model is switched on only for this one occupancy step and switched back
             // before the lifetime pass.
             CB.MODELL = 0;
             sim::TRPUPD();
             CB.MODELL = 1;
             CB.PTKON = off;
         }},
        {"equilibrium occupancy",
         [] {
             auto& c = CB;
             c.HE1 = 1.0;
             c.NKEE = 2.0;
             for (int i = 1; i <= NM; ++i) c.KDCKZ(i) = 1.0;
             sim::TRPEQU();
             c.HE1 = 0.0;
         }},
        {"reset to time zero",
         [] {
             // The levels are filled, a value at node 4 is changed, and the reset then writes the
             // arrays from the record.
             sim::step_fill_levels();
             CB.NKZP2(4) = 3.0;
             sim::step_reset_to_start();
         }},
    };
    for (const Writer& w : writers) {
        SetUp();
        lifetime_pass();
        // The first pass must leave every array +0. The writer must then leave something else, or
        // the final check would prove nothing.
        ASSERT_FALSE(any_set(centre_arrays(), NM)) << w.name;
        w.write();
        ASSERT_TRUE(any_set(centre_arrays(), NM)) << w.name << " wrote nothing";
        lifetime_pass();
        EXPECT_FALSE(any_set(centre_arrays(), NM)) << w.name;
        // NDP must again equal ND after the lifetime pass clears the arrays.
        for (int i = 1; i <= NM; ++i) EXPECT_EQ(CB.NDP(i), CB.ND(i)) << w.name << " " << i;
    }
}

TEST_F(KeptClearsTest, EveryOtherWriterOfTheFamilyRatesMakesTheRatesClearThemAgain) {
    struct Writer {
        const char* name;
        void (*rate)();
    };
    const Writer writers[] = {{"electron rates", sim::TRPRT1}, {"hole rates", sim::TRPRT2}};
    for (const Writer& w : writers) {
        SetUp();
        auto& c = CB;
        lifetime_pass();
        ASSERT_FALSE(any_set(zero_rates(), NM)) << w.name;
        // Partly ionised acceptors at node 3 under the centre model.
        c.MODELL = 0;
        // Acceptor rates and a half-filled NAN_ at node 3 give the rate routine nonzero values to
        // write under the centre model.
        c.RNAK(3) = c.RPAK(3) = 1.0;
        c.NAN_(3) = 0.5;
        c.I = 3;
        w.rate();
        c.MODELL = 1;
        ASSERT_TRUE(any_set(zero_rates(), NM)) << w.name << " wrote nothing";
        lifetime_pass();
        EXPECT_FALSE(any_set(zero_rates(), NM)) << w.name;
    }
}

// A new record is a new run: nothing carries over from what an earlier one
// left cleared.
TEST_F(KeptClearsTest, NewRecordIsClearedAgain) {
    auto& c = CB;
    lifetime_pass();
    SetUp();
    // The earlier record's pass had cleared everything. Values written into the new record,
    // including a -0.0, must still be cleared.
    c.NPTN(2) = 5.0;
    c.DNKZPP(NM) = -1.0;
    c.RCNKZ(2) = 5.0;
    c.RCPPTA(NM) = -0.0;
    lifetime_pass();
    EXPECT_FALSE(any_set(centre_arrays(), NM));
    EXPECT_FALSE(any_set(zero_rates(), NM));
}

// What a pass on fewer nodes cleared says nothing of the nodes beyond.
TEST_F(KeptClearsTest, MoreNodesThanLastClearedAreClearedToo) {
    auto& c = CB;
    c.NPTN(5) = 4.0;
    c.RCNAZ(NM) = 4.0;
    // These two calls mark the arrays as changed, so the next pass must clear them.
    sim::occupancy_arrays_changed();
    sim::rate_arrays_changed();
    c.NMAX = 3;
    // A pass on three nodes clears only nodes 1..3. The values at node 5 and at node NM survive,
    // as the two assertions show.
    lifetime_pass();
    ASSERT_EQ(c.NPTN(5), 4.0);
    ASSERT_EQ(c.RCNAZ(NM), 4.0);
    c.NMAX = NM;
    // Back at NM nodes, the pass must also clear nodes 4..NM.
    lifetime_pass();
    EXPECT_FALSE(any_set(centre_arrays(), NM));
    EXPECT_FALSE(any_set(zero_rates(), NM));
}

// The thermal voltage per interval width of every pass is that of its own
// inputs, whatever changed since the last pass.
TEST_F(TransientDeviceTest, ThermalVoltagePerWidthFollowsEveryChangeOfItsInputs) {
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // Each change touches one input of UTDX between two updates. The second update must give
    // KB*TEMPZ/(Q*DX) from the inputs as they are now.
    const Change changes[] = {
        {"nothing", [] {}},
        {"a cell width", [] { CB.DX(3) *= 2.0; }},
        {"an inner interval temperature", [] { CB.TEMPZ(4) = 310.0; }},
        {"the value itself, as the set-up writes its own", [] { CB.UTDX(5) = -1.0; }},
        {"the elementary charge", [] { CB.Q *= 1.5; }},
        {"more nodes than the last pass, which had another charge",
         [] {
             // The pass on fewer nodes runs with another charge and NMAX is then restored. The
             // nodes beyond it must not keep values from the first pass.
             CB.NMAX = NM - 2;
             CB.Q *= 1.5;
             sim::step_physics_update();
             CB.NMAX = NM;
         }},
        {"the lattice temperature",
         [] {
             auto& c = CB;
             c.LTEMP = true;
             c.TOLD1 = 0.5;
             c.ITNUM = 1;  // no heat step: the node temperatures stay as set
             c.TNODE(4) = 330.0;
         }},
    };
    for (const Change& k : changes) {
        SetUp();
        auto& c = CB;
        // The first update leaves UTDX from the fixture's inputs. The change then follows, and the
        // second update must react to it.
        sim::step_physics_update();
        k.apply();
        sim::step_physics_update();
        for (int i = 2; i <= NM; ++i) {
            const double want = c.KB * c.TEMPZ(i) / (c.Q * c.DX(i));
            // The bit patterns are compared, so the value must be computed exactly as
            // KB*TEMPZ/(Q*DX).
            EXPECT_EQ(std::bit_cast<std::uint64_t>(c.UTDX(i)), std::bit_cast<std::uint64_t>(want))
                << k.name << " " << i;
        }
    }
    // The changes did reach the inputs.
    EXPECT_EQ(CB.TEMPZ(4), 0.5 * (330.0 + CB.TNODE(3)));
}

}  // namespace

}  // namespace device_stages_test
