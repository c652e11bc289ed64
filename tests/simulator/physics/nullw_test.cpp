#include "simulator/physics/nullw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/prgend.h"
#include "simulator/physics/bandt.h"
#include "tests/support/sim_state.h"
#include "tests/support/temp_drive.h"

namespace nullw_test {

namespace {

using sim::CB;

const char* PROT = "C:\\Kavro_win\\Kavro-output.dat";

// A mesh of n nodes with equal steps at 300 K, silicon permittivity,
// fully ionised dopants and no band-gap narrowing; NA and ND set by the test.
class ZeroBias : public ::testing::Test {
protected:
    testsupport::TempDrive drive;

    void SetUp() override {
        testsupport::fresh_simulator_state();
        sim::RESULT_FILES_OWNED = {true, true, true};
        platform::OpenSpec prot;
        prot.name = PROT;
        prot.status = platform::FileStatus::Replace;
        ASSERT_EQ(platform::open_unit(CB.IUPROT, prot), 0);
        CB.DIALOG = false;
        CB.IUERR = CB.IUPROT;
        CB.DTOUT = 0;  // no final picture when the equilibrium ends the run
    }

    void mesh(int n, double step) {
        auto& c = CB;
        c.NMAX = n;
        c.TEMP0 = 300.0;
        c.MODELL = 1;
        for (int i = 1; i <= n + 1; ++i) {
            c.DX(i) = step;
            c.EPSZ(i) = c.EPS0 * c.EPSR;
            c.TEMPZ(i) = 300.0;
        }
        for (int i = 1; i <= n; ++i) c.TNODE(i) = 300.0;
        sim::BANDT(n);
        for (int i = 1; i <= n; ++i) {
            c.DXZ(i) = i == 1 ? c.DX(1) + 0.5 * c.DX(2)
                     : i == n ? 0.5 * c.DX(n) + c.DX(n + 1)
                              : 0.5 * (c.DX(i) + c.DX(i + 1));
            if (i >= 2) c.UTDX(i) = -c.TEMPZ(i) / (c.QDK * c.DX(i));
        }
        c.IANOD = 2;
        c.IGATE = n - 1;
    }

    // Charge-neutral start: the majority density on each side.
    void neutral_start() {
        for (int i = 1; i <= CB.NMAX; ++i) {
            const double net = CB.ND(i) - CB.NA(i);
            const double ni = std::sqrt(CB.NI2(i));
            CB.N(i) = net > 0 ? ni + net : CB.NI2(i) / (ni - net);
        }
    }

    std::string protocol() {
        platform::flush_unit(CB.IUPROT);
        return drive.read_file(PROT);
    }

    int run_to_end() {
        testsupport::ConsoleCapture console("\n");
        try {
            sim::NULLW();
        } catch (const platform::ProgramStop& stop) {
            return stop.status;
        }
        ADD_FAILURE() << "NULLW returned";
        return -1;
    }
};

TEST_F(ZeroBias, AbruptJunctionBuildsItsDiffusionVoltage) {
    const int n = 200;
    mesh(n, 5e-6);
    for (int i = 1; i <= n; ++i) {
        CB.NA(i) = i <= n / 2 ? 1e4 : 0.0;  // 1E16 cm**-3
        CB.ND(i) = i <= n / 2 ? 0.0 : 1e4;
    }
    neutral_start();
    sim::NULLW();

    const double kt_q = -300.0 / CB.QDK;
    EXPECT_NEAR(CB.UDIF, kt_q * std::log(CB.N(n) / CB.N(1)), 1e-12);
    EXPECT_GT(CB.UDIF, 0.68);
    EXPECT_LT(CB.UDIF, 0.73);
    // Far from the junction the device is neutral and intrinsic mass action holds.
    EXPECT_NEAR(CB.N(n), 1e4, 1e-3);
    EXPECT_NEAR(CB.P(1), 1e4, 1e-3);
    EXPECT_NEAR(CB.N(1) * CB.P(1), CB.NI2(1), 1e-12 * CB.NI2(1));
    EXPECT_EQ(CB.N0(n / 2), CB.N(n / 2));
    EXPECT_EQ(CB.P0(1), CB.P(1));
    // The field peaks at the junction, pointing from n to p (negative here).
    EXPECT_GT(CB.EFMAX, 1e4);
    EXPECT_LT(CB.EFELD(n / 2 + 1), 0.0);
    EXPECT_LE(CB.ITER, 25);
    EXPECT_NEAR(CB.UDIFA, -CB.EFELD(2) * CB.DX(2), 1e-15);
    EXPECT_NEAR(CB.UDIFG, -CB.EFELD(n) * CB.DX(n), 1e-15);
    // The first protocol line of the iteration, then one line per pass.
    const std::string prot = protocol();
    EXPECT_NE(prot.find("\r\n Test output of subr NULLW, error boundary= 0.10000D-05\r\n\r\n Counter=   1  KONERR="),
              std::string::npos)
        << prot;
    EXPECT_NE(prot.find(" Counter=" + std::string(CB.ITER < 10 ? "   " : "  ") + std::to_string(CB.ITER)),
              std::string::npos);
}

TEST_F(ZeroBias, UniformDeviceStaysFlat) {
    const int n = 40;
    mesh(n, 1e-4);
    for (int i = 1; i <= n; ++i) CB.ND(i) = 1e3;
    for (int i = 1; i <= n; ++i) CB.N(i) = 1e3 * (1.0 + 0.3 * std::sin(i));  // off the equilibrium
    sim::NULLW();
    EXPECT_NEAR(CB.UDIF, 0.0, 1e-12);
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(CB.N(i), CB.N(1), 1e-9 * CB.N(1)) << i;
    EXPECT_NEAR(CB.N(1), 1e3, 1e-6);
    for (int i = 2; i <= n; ++i) EXPECT_NEAR(CB.EFELD(i), 0.0, 1e-6);
    EXPECT_EQ(CB.NDP(5), CB.ND(5));  // fully ionised
}

TEST_F(ZeroBias, AStartAtEquilibriumEndsAfterOneEvaluation) {
    const int n = 10;
    mesh(n, 1e-4);
    for (int i = 1; i <= n; ++i) CB.ND(i) = 1e3;
    // the neutral density itself: P + ND = N
    const double p = 2.0 * CB.NI2(1) / (std::sqrt(1e6 + 4 * CB.NI2(1)) + 1e3);
    for (int i = 1; i <= n; ++i) CB.N(i) = CB.NI2(i) / p;
    const double before = CB.N(3);
    sim::NULLW();
    EXPECT_EQ(CB.ITER, 1);
    EXPECT_EQ(CB.N(3), before);
    EXPECT_EQ(CB.P(3), CB.NI2(3) / before);
}

TEST_F(ZeroBias, NoConvergenceWithinTwentyFivePassesEndsTheRun) {
    const int n = 10;
    mesh(n, 1e-4);
    // A start 1E38 below the density: 20-fold steps cannot get there in 25 passes.
    for (int i = 1; i <= n; ++i) {
        CB.ND(i) = 1e8;
        CB.N(i) = 1e-30;
    }
    EXPECT_EQ(run_to_end(), 4);
    EXPECT_EQ(CB.ITER, 26);
    const std::string prot = protocol();
    EXPECT_NE(prot.find(" Counter=  25"), std::string::npos);
    EXPECT_EQ(prot.find(" Counter=  26"), std::string::npos);
    EXPECT_NE(prot.find(" Iteration in subr. NULLW does not converge       \r\n"), std::string::npos) << prot;
}

TEST_F(ZeroBias, ZeroPivotEndsTheRunThroughTheSolver) {
    const int n = 8;
    mesh(n, 1e-4);
    for (int i = 1; i <= n; ++i) {
        CB.ND(i) = 1e3;
        CB.N(i) = 1e2;
        CB.EPSZ(i) = 0.0;  // no coupling: each row holds only its own charge
    }
    CB.EPSZ(n + 1) = 0.0;
    CB.DXZ(5) = 0.0;  // and node 5 has none
    EXPECT_EQ(run_to_end(), 4);
    const std::string prot = protocol();
    EXPECT_NE(prot.find("\r\n\r\n DFNDN(   5,2) is zero in subroutine GLMAT1\r\n"
                        " Call from subroutine GLMAT1 in subroutine NULLW \r\n"),
              std::string::npos)
        << prot;
    EXPECT_NE(prot.find(" program end, TYP =  4"), std::string::npos);
}

}  // namespace

}  // namespace nullw_test
