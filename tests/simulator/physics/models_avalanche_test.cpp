/*
 * Checks the avalanche routines. AVALN0 computes, per interval between neighbouring nodes, the
 * ionisation coefficients ALPHAN and ALPHAP and the generation from the current magnitudes, then
 * adds it onto the nodes as GENAV. AVALN1 forms the density derivatives DGDN and DGDP from the
 * current derivatives, and AVALN2 forms the field derivative DGDE. Both read the coefficients
 * AVALN0 left, so every test calls AVALN0 first. AVALN3 gives the generation of a single interval
 * in GENAV1 at the device temperature.
 */
#include "simulator/physics/avalan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/simulator/physics/models_fixture.h"

namespace models_avalanche_test {

namespace {

using modeltest::ModelsTest;
using sim::CB;

class Avalanche : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        CB.NMAX = 4;
        // Inputs are set up to index 5, so every interval 2..NMAX and its neighbours read defined
        // values.
        for (int i = 1; i <= 5; ++i) {
            CB.TEMPZ(i) = 300.0;
            CB.EFELD(i) = 2.0e5;
            CB.JN(i) = 40.0;
            CB.JP(i) = 10.0;
        }
    }
    // The interval generation of AVALN0 for interval i.
    static double interval_generation(int i) { return sim::GENAVZ(i - 1); }
};

TEST_F(Avalanche, CoefficientsOfTheDefaultsAt300Kelvin) {
    CB.EFELD(3) = -2.0e5;  // the sign of the field does not matter
    sim::AVALN0();
    // The expected coefficients carry the factor 0.5*1e-6/(q*1e12), with q = 1.6021892e-19, the
    // elementary charge.
    const double scale = 0.5 * 1e-6 / (1.6021892e-19 * 1e12);
    for (int i : {2, 3}) {
        EXPECT_NEAR(sim::ALPHAN(i) / (7.03e5 * std::exp(-6.155) * scale), 1.0, 1e-13) << i;
        EXPECT_NEAR(sim::ALPHAP(i) / (1.582e6 * std::exp(-10.18) * scale), 1.0, 1e-13) << i;
        // Interval generation = |JN|*ALPHAN + |JP|*ALPHAP = 40*ALPHAN + 10*ALPHAP.
        EXPECT_NEAR(interval_generation(i) / (40.0 * sim::ALPHAN(i) + 10.0 * sim::ALPHAP(i)), 1.0, 1e-15);
    }
}

TEST_F(Avalanche, NothingAtOrBelowTheThresholdField) {
    CB.EFELD(2) = 1.0e4;
    CB.EFELD(3) = -1.0e4;
    // A field of magnitude 1e4, the EAVMIN the fixture sets, gives no generation; the next double
    // above it does.
    CB.EFELD(4) = std::nextafter(1.0e4, 2.0e4);
    sim::AVALN0();
    for (int i : {2, 3}) {
        EXPECT_EQ(sim::ALPHAN(i), 0.0);
        EXPECT_EQ(sim::ALPHAP(i), 0.0);
        EXPECT_EQ(interval_generation(i), 0.0);
    }
    EXPECT_GT(interval_generation(4), 0.0);
    sim::DGDN(2) = sim::DGDP(2) = sim::DGDE(2) = 5.0;
    CB.DJNDN(2) = CB.DJPDN(2) = CB.DJNDP(2) = CB.DJPDP(2) = 1.0;
    // Below the threshold both derivative routines overwrite the preset 5s with zeros.
    sim::AVALN1();
    sim::AVALN2();
    EXPECT_EQ(sim::DGDN(2), 0.0);
    EXPECT_EQ(sim::DGDP(2), 0.0);
    EXPECT_EQ(sim::DGDE(2), 0.0);
}

// NMAX = 4: each node takes its two neighbouring intervals, an end node its one.
TEST_F(Avalanche, NodeGenerationFromTheNeighbouringIntervals) {
    CB.JN(2) = 10.0;
    CB.JN(3) = -20.0;  // magnitudes: never negative
    CB.JN(4) = 40.0;
    CB.JP(2) = CB.JP(3) = CB.JP(4) = 0.0;
    sim::AVALN0();
    const double g2 = interval_generation(2), g3 = interval_generation(3), g4 = interval_generation(4);
    // Equal fields and temperatures give equal coefficients, so generation scales with |JN|: 10,
    // 20 and 40.
    EXPECT_DOUBLE_EQ(g3, 2.0 * g2);
    EXPECT_DOUBLE_EQ(g4, 4.0 * g2);
    // Node k takes intervals k and k+1; node 1 gets only interval 2 and node 4 only interval 4.
    EXPECT_EQ(sim::GENAV(1), g2);
    EXPECT_EQ(sim::GENAV(2), g2 + g3);
    EXPECT_EQ(sim::GENAV(3), g3 + g4);
    EXPECT_EQ(sim::GENAV(4), g4);
    EXPECT_EQ(CB.I, 4);
}

// AVALN3 uses the numerators at TEMP0; AVALN0 those of TEMPZ. They agree when
// the interval is at the device temperature.
TEST_F(Avalanche, SingleIntervalAtTheDeviceTemperature) {
    ASSERT_NEAR(CB.TEMP0, 398.15, 1e-12);
    // AVALN3 works at TEMP0, which the fixture converted to kelvin.
    CB.TEMPZ(3) = CB.TEMP0;
    CB.EFELD(3) = -1.7e5;
    CB.JN(3) = -25.0;
    sim::AVALN0();
    sim::AVALN3(3);
    EXPECT_NEAR(CB.GENAV1 / interval_generation(3), 1.0, 1e-13);
    sim::AVALN3(2);  // at 300 K the numerators differ
    // Interval 2 is at 300 K, below TEMP0, and AVALN0 gives it the larger generation.
    EXPECT_LT(CB.GENAV1, 0.9 * interval_generation(2));
    CB.EFELD(2) = 1.0e4;
    sim::AVALN3(2);
    // AVALN3 keeps the same field threshold.
    EXPECT_EQ(CB.GENAV1, 0.0);
}

TEST_F(Avalanche, DensityDerivativesCarryTheSignsOfTheCurrents) {
    CB.JN(2) = -40.0;
    CB.JP(3) = 0.0;  // zero counts as positive
    CB.TEMPZ(3) = 420.0;
    sim::AVALN0();
    for (int i = 2; i <= 4; ++i) {
        CB.DJNDN(i) = 2.0, CB.DJPDN(i) = 3.0, CB.DJNDP(i) = 5.0, CB.DJPDP(i) = 7.0;
    }
    sim::AVALN1();
    const double an2 = sim::ALPHAN(2), ap2 = sim::ALPHAP(2), an3 = sim::ALPHAN(3), ap3 = sim::ALPHAP(3);
    // JN(2) < 0 flips the sign of the electron terms, while the positive JP(2) leaves the hole
    // terms positive.
    EXPECT_DOUBLE_EQ(sim::DGDN(2), -an2 * 2.0 + ap2 * 3.0);
    EXPECT_DOUBLE_EQ(sim::DGDP(2), -an2 * 5.0 + ap2 * 7.0);
    EXPECT_DOUBLE_EQ(sim::DGDN(3), an3 * 2.0 + ap3 * 3.0);
    EXPECT_DOUBLE_EQ(sim::DGDP(3), an3 * 5.0 + ap3 * 7.0);
}

// With the current derivatives zero DGDE is the field derivative of the
// interval generation; the current terms add with their signs.
TEST_F(Avalanche, FieldDerivativeMatchesDifferenceQuotient) {
    CB.TEMPZ(2) = 350.0;
    CB.TEMPZ(3) = 350.0;
    CB.EFELD(3) = -1.5e5;
    CB.JN(3) = -30.0;
    CB.JP(3) = 12.0;
    for (int i = 2; i <= 4; ++i) sim::DJNDE(i) = sim::DJPDE(i) = 0.0;
    for (int i : {2, 3}) {
        const double e0 = CB.EFELD(i), h = 1e-5 * std::fabs(e0);
        CB.EFELD(i) = e0 + h;
        sim::AVALN0();
        const double up = interval_generation(i);
        CB.EFELD(i) = e0 - h;
        sim::AVALN0();
        const double down = interval_generation(i);
        CB.EFELD(i) = e0;
        sim::AVALN0();
        sim::AVALN2();
        // Relative step 1e-5, checked on both a positive and a negative field.
        EXPECT_NEAR(sim::DGDE(i) / ((up - down) / (2 * h)), 1.0, 1e-7) << i;
    }
    const double R = sim::DGDE(3);
    sim::DJNDE(3) = 0.5;
    sim::DJPDE(3) = 0.25;
    sim::AVALN2();
    // The current-derivative terms add with the currents' signs: JN(3) < 0 gives -0.5*ALPHAN and
    // JP(3) > 0 gives +0.25*ALPHAP.
    EXPECT_NEAR(sim::DGDE(3), 0.25 * sim::ALPHAP(3) + (-0.5 * sim::ALPHAN(3) + R), 1e-12 * std::fabs(R));
}

}  // namespace

}  // namespace models_avalanche_test
