/*
 * Checks BANDT, which fills the band gap, the state densities and the squared intrinsic density of
 * each node from CB.TNODE, and checks the constants that fresh_simulator_state derives. Each test
 * starts from that fresh state and pins the values at 300 K and 1000 K, the temperature scaling of
 * the narrowing terms, and a call with no nodes.
 */
#include "simulator/physics/bandt.h"

#include <gtest/gtest.h>

#include "simulator/ground/cb.h"
#include "tests/support/sim_state.h"

namespace bandt_test {

namespace {

using sim::CB;

class Bandt : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::fresh_simulator_state();
    }
};

TEST_F(Bandt, UndopedSiliconAt300And1000Kelvin) {
    CB.TNODE(1) = 300.0;
    CB.TNODE(2) = 1000.0;
    sim::BANDT(2);
    EXPECT_NEAR(CB.EG(1), 1.1188980900, 1e-10);
    EXPECT_NEAR(CB.NC(1), 3.219278504e7, 1e-2);
    EXPECT_NEAR(CB.NV(1), 3.094662083e7, 1e-2);
    EXPECT_NEAR(CB.NI2(1), 1.589264353e-4, 1e-13);
    EXPECT_NEAR(CB.EG(2), 0.8306900277, 1e-10);
    // the mass ratios are those of the last node
    EXPECT_NEAR(CB.MCSTAR, 1.39, 1e-12);
    EXPECT_NEAR(CB.MVSTAR, 1.442566596, 1e-9);
    // CB.I is left at the node count plus one: 3 after two nodes, and 1 after none.
    EXPECT_EQ(CB.I, 3);
}

TEST_F(Bandt, NarrowingScalesWithTheTemperatureDifference) {
    CB.BGNCTK = 0.01;
    CB.BGNVTK = -0.02;
    CB.BGNC(1) = 0.05;
    CB.BGNV(1) = 0.03;
    CB.TNODE(1) = 300.0;
    CB.TNODE(2) = 400.0;
    CB.BGNC(2) = 0.05;
    CB.BGNV(2) = 0.03;
    sim::BANDT(2);
    // At 300 K the narrowing terms enter unscaled: 0.05 + 0.03 = 0.08 below the undoped gap.
    EXPECT_NEAR(CB.EG(1), 1.1188980900 - 0.08, 1e-10);  // unscaled at 300 K
    const double eg400 = 1.1631 - 0.00072 * 400.0 * 400.0 / 1566.0;
    // 100 K above 300 K the factors are 1 + 0.01*100 = 2 and 1 - 0.02*100 = -1, so EG = eg400 -
    // 0.10 + 0.03.
    EXPECT_NEAR(CB.EG(2), eg400 - 2.0 * 0.05 - (1.0 - 2.0) * 0.03, 1e-12);
}

TEST_F(Bandt, NoNodesWritesNothing) {
    CB.MCSTAR = 7.0;
    CB.EG(1) = 5.0;
    // With no nodes, the mass ratios and the gap keep their earlier values.
    sim::BANDT(0);
    EXPECT_EQ(CB.MCSTAR, 7.0);
    EXPECT_EQ(CB.EG(1), 5.0);
    EXPECT_EQ(CB.I, 1);
}

TEST(Constants, DerivedValuesOfTheStartUp) {
    testsupport::fresh_simulator_state();
    EXPECT_NEAR(CB.NCPRE, 4829.112498128865, 1e-9);
    EXPECT_NEAR(CB.EPS0, 8.854187817620391e-14, 1e-27);
    EXPECT_DOUBLE_EQ(CB.PI, 3.141592653589793);
    EXPECT_DOUBLE_EQ(CB.TPMINC, -273.15);
    EXPECT_NEAR(CB.QHALF, 8.010946e-08, 1e-20);
    EXPECT_NEAR(CB.OMEGA, 3.141592653589793e-04, 1e-18);
    EXPECT_EQ(CB.ZERO, 0.0);
}

}  // namespace

}  // namespace bandt_test
