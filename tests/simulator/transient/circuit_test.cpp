// Terminal voltages, the switching circuit, the current-source circuits and
// the contact currents of one Newton pass, on hand-made states.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/deck/deck_defaults.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/prgend.h"
#include "simulator/transient/update_stages.h"
#include "tests/support/sim_state.h"
#include "tests/support/temp_drive.h"

namespace circuit_test {

namespace {

using sim::CB;
using sim::STEPW;

// Time derivative with the step's per-second coefficients.
double rate(double x, double x1, double x2) {
    return STEPW.BDFS0 * x + STEPW.BDFS1 * x1 + STEPW.BDFS2 * x2;
}

class TransientCircuit : public ::testing::Test {
protected:
    testsupport::TempDrive drive;

    void SetUp() override {
        testsupport::fresh_simulator_state();
        sim::set_deck_defaults();
        sim::RESULT_FILES_OWNED = {true, true, true};
        STEPW = sim::StepWork{};
        CB.DIALOG = false;
        CB.IUERR = CB.IUSCR;
        CB.DTOUT = 0;  // no final picture when the run ends
        CB.NMAX = 10;
        CB.TFIN = 2e-6;
        CB.TFINS = CB.TFIN / CB.TSCALE;
        CB.AQUER = 1.66;

        // switching circuit of the example: 600 V, 300 A, 3 uH
        CB.SIMTYP = 0;
        CB.UD = 600.0;
        CB.AMPL = 0.0;
        CB.FREQ = 0.0;
        CB.TI1 = CB.TI2 = CB.TI3 = 0.0;
        CB.I0 = 300.0;
        CB.L0 = 0.0;
        CB.IK = 0.0;
        CB.IST = 1.0;
        CB.L1 = 3e-6;
        CB.RL1PAR = 50.0;
        CB.R = 2.0;
        CB.L2 = 1e-8;
        CB.C = 1e-7;
        CB.CPAR = 2e-9;
        set_tables(0.5, 1e-7, 0.0);
        derive_circuit_words();

        // second-order step of 0.01 us after steps of 0.02 us
        step_coefficients(0.01, 0.02);
        CB.T = 0.05;
        CB.TOLD1 = 0.04;
        CB.TOLD2 = 0.02;
        CB.UDIO = -3.0;
        CB.UDIO1 = -1.0;
        CB.UDIO2 = 0.5;
        CB.IL1 = 290.0;
        CB.IL2 = 295.0;
        CB.IL01 = 291.0;
        CB.IL02 = 296.0;
        CB.IC1 = 0.3;
        CB.IC2 = 0.1;
        CB.UC1 = -0.8;
        CB.UC2 = 0.4;
        CB.IL0 = 291.0;
    }

    // One-point time tables: transistor resistance, inductance, gate current.
    static void set_tables(double r, double l, double ig) {
        CB.RZEIT(1) = 0.0;
        CB.RWERT(1) = r;
        CB.LZEIT(1) = 0.0;
        CB.LWERT(1) = l;
        CB.IGZEIT(1) = 0.0;
        CB.IGWERT(1) = ig;
        CB.TABINI = true;
    }

    static void derive_circuit_words() {
        CB.L0I2 = CB.L0 * CB.IST * CB.IST;
        CB.TI1S = CB.TI1 / CB.TSCALE;
        CB.TI2S = CB.TI2 / CB.TSCALE;
        CB.TI3S = CB.TI3 / CB.TSCALE;
        CB.ZKS = CB.ZK / CB.TSCALE;
    }

    // Variable-step BDF2 per second for the step dt after the step h1 (us).
    static void step_coefficients(double dt, double h1) {
        const double s = 1.0 / CB.TSCALE;
        STEPW.BDFS0 = s * (2 * dt + h1) / (dt * (dt + h1));
        STEPW.BDFS1 = -s * (dt + h1) / (dt * h1);
        STEPW.BDFS2 = s * dt / (h1 * (dt + h1));
    }

    // Drive voltage that the circuit used, recovered from the inductor voltage.
    static double source_used() { return -CB.UL - CB.UDIO - (CB.IL0 - CB.I0) * CB.RTAB; }

    // Residuals of the circuit equations at the present state, each scaled
    // by the size of its terms; lnl is the inductance of the saturable part.
    static void expect_circuit_equations_hold(double lnl) {
        const double usrc = source_used();
        const double lsum = CB.L1 + CB.LTAB;
        const double v_l0 = lnl * rate(CB.IL0, CB.IL01, CB.IL02);
        const double v_l1 = lsum * rate(CB.IL, CB.IL1, CB.IL2);
        const double v_par = CB.RL1PAR * (CB.IL0 - CB.IL);
        const double v_tr = CB.RTAB * (CB.IL0 - CB.I0);
        // loop: source, both inductors, diode, transistor
        const double loop_scale = std::fabs(usrc) + std::fabs(v_l0) + std::fabs(v_par) + std::fabs(CB.UDIO) +
                                  std::fabs(v_tr);
        EXPECT_NEAR(usrc + v_l0 + v_par + CB.UDIO + v_tr, 0.0, 1e-9 * loop_scale);
        // linear inductance and its parallel resistor see one voltage
        EXPECT_NEAR(v_l1, v_par, 1e-9 * (std::fabs(v_l1) + std::fabs(v_par)) + 1e-9);
        expect_snubber_equations_hold();
        // inductor voltage
        EXPECT_NEAR(CB.UL, v_l0 + v_par, 1e-9 * loop_scale);
    }

    static void expect_snubber_equations_hold() {
        const double ic_rate = rate(CB.IC, CB.IC1, CB.IC2);
        const double uc_rate = rate(CB.UC, CB.UC1, CB.UC2);
        const double rhs = CB.R * CB.IC + CB.L2 * ic_rate + CB.UC;
        EXPECT_NEAR(CB.UDIO, rhs, 1e-9 * (std::fabs(CB.UDIO) + std::fabs(CB.UC) + 1.0));
        EXPECT_NEAR(CB.IC, CB.C * uc_rate, 1e-9 * (std::fabs(CB.IC) + 1e-3));
        EXPECT_NEAR(CB.IDI, CB.IL - CB.IC - CB.CPAR * rate(CB.UDIO, CB.UDIO1, CB.UDIO2),
                    1e-12 * std::fabs(CB.IL));
    }

    // Runs f, which must end the run; returns the exit status and the screen.
    template <class F>
    std::pair<int, std::string> expect_stop(F f) {
        testsupport::ConsoleCapture console("\n");
        int status = -1;
        try {
            f();
            ADD_FAILURE() << "the stage returned";
        } catch (const platform::ProgramStop& stop) {
            status = stop.status;
        }
        return {status, console.output()};
    }
};

// ---------------------------------------------------------------- voltages

TEST_F(TransientCircuit, TerminalVoltagesIntegrateTheFieldFromTheEquilibriumOffsets) {
    struct Case {
        int ianod, igate;
        double ug, uan;  // expected beyond the offsets
    };
    // EFELD(I)*DX(I) = I over I = 2..10
    for (int i = 1; i <= CB.NMAX + 1; ++i) {
        CB.DX(i) = 1e-3 * i;
        CB.EFELD(i) = 1000.0;
    }
    CB.EFELD(1) = CB.EFELD(11) = 7e9;  // end pieces carry no voltage
    CB.UDIF = -54.0;
    CB.UDIFA = 0.25;
    CB.UDIFG = -0.5;
    const Case cases[] = {
        {4, 7, 2 + 3 + 4, 8 + 9 + 10},
        {1, 10, 0.0, 0.0},  // empty paths: the offsets alone
        {2, 9, 2.0, 10.0},
    };
    for (const Case& k : cases) {
        CB.IANOD = k.ianod;
        CB.IGATE = k.igate;
        sim::step_terminal_voltages();
        EXPECT_NEAR(CB.UDIO, 0.0, 1e-12);
        EXPECT_NEAR(CB.UG, 0.25 + k.ug, 1e-12) << k.ianod;
        EXPECT_NEAR(CB.UAN, -0.5 + k.uan, 1e-12) << k.igate;
    }
}

// ---------------------------------------------------------------- kind 0

TEST_F(TransientCircuit, LinearInductorSatisfiesTheCircuitEquations) {
    for (double l0 : {0.0, 2e-7}) {
        CB.L0 = l0;
        CB.IST = 1e6;  // far above the loop current: the inductor stays linear
        derive_circuit_words();
        sim::step_switching_circuit();
        EXPECT_EQ(CB.RTAB, 0.5);
        EXPECT_EQ(CB.LTAB, 1e-7);
        EXPECT_DOUBLE_EQ(source_used(), 600.0);
        expect_circuit_equations_hold(l0);
        EXPECT_EQ(CB.ITROOT, 0);
    }
}

TEST_F(TransientCircuit, DerivativeCouplesTheLoopCurrentAndTheSnubber) {
    // DJDU = (dIL0/dUDIO - d(IC + CPAR*D(UDIO))/dUDIO)/AQUER: for the linear
    // inductor and for the saturated one (difference quotient).
    struct Case {
        double l0, ik, ist;
    };
    for (const Case& k : {Case{2e-7, 0.0, 1e6}, Case{2e-6, 10.0, 50.0}}) {
        CB.L0 = k.l0;
        CB.IK = k.ik;
        CB.IST = k.ist;
        derive_circuit_words();
        const double udio = CB.UDIO, du = 1e-3;
        auto state_at = [&](double u, double& il0, double& shunt) {
            CB.UDIO = u;
            CB.IL0 = 291.0;
            sim::step_switching_circuit();
            il0 = CB.IL0;
            shunt = CB.IC + CB.CPAR * rate(CB.UDIO, CB.UDIO1, CB.UDIO2);
        };
        double ilp, shp, ilm, shm, il, sh;
        state_at(udio + du, ilp, shp);
        state_at(udio - du, ilm, shm);
        state_at(udio, il, sh);
        const double k_fd = (ilp - ilm) / (2 * du), s_fd = (shp - shm) / (2 * du);
        const double expected = (k_fd - s_fd) / CB.AQUER;
        EXPECT_NEAR(STEPW.DJDU, expected, 1e-5 * std::fabs(expected)) << k.l0;
        EXPECT_LT(STEPW.DJDU, 0.0);
    }
}

TEST_F(TransientCircuit, SaturatedInductorSolvesItsFixedPoint) {
    CB.L0 = 2e-6;
    CB.IK = 10.0;
    CB.IST = 50.0;
    derive_circuit_words();
    for (double start : {291.0, -5.0, 1e4}) {
        CB.IL0 = start;
        sim::step_switching_circuit();
        const double lnl = CB.L0I2 / ((CB.IL0 + CB.IK) * (CB.IL0 + CB.IK));
        expect_circuit_equations_hold(lnl);
        EXPECT_GT(CB.ITROOT, 1);
        EXPECT_LE(CB.ITROOT, 25);
        EXPECT_GT(std::fabs(CB.IL0), CB.IST);
    }
}

TEST_F(TransientCircuit, SaturatedInductorAtItsPoleStaysFinite) {
    CB.L0 = 2e-6;
    CB.IK = 10.0;
    CB.IST = 50.0;
    derive_circuit_words();
    CB.IL0 = -CB.IK;  // the search starts on the pole of L0*IST**2/(IL0+IK)**2
    sim::step_switching_circuit();
    EXPECT_TRUE(std::isfinite(CB.IL0));
    EXPECT_TRUE(std::isfinite(CB.IDI));
    EXPECT_TRUE(std::isfinite(STEPW.DJDU));
    const double lnl = CB.L0I2 / ((CB.IL0 + CB.IK) * (CB.IL0 + CB.IK));
    expect_circuit_equations_hold(lnl);
}

// A saturated loop whose secant search does not settle within 25 steps.
TEST_F(TransientCircuit, FirstLoopFailureEndsTheRun) {
    CB.L0 = 1e-7;
    CB.IK = 1.0;
    CB.IST = 10.0;
    derive_circuit_words();
    STEPW.BDFS0 = 1e6;  // first-order step of 1 us
    STEPW.BDFS1 = -1e6;
    STEPW.BDFS2 = 0.0;
    CB.IL0 = 0.0;
    CB.TFINS = 0.0;  // no time point on the way out
    auto [status, screen] = expect_stop([] { sim::step_switching_circuit(); });
    EXPECT_EQ(status, 4);
    EXPECT_EQ(CB.ITROOT, 26);
    EXPECT_NE(screen.find(" \n First iteration of IL\n in subroutine UPDATE does not converge.\n"), std::string::npos)
        << screen;
}

// The first loop settles, the perturbed one for the derivative does not; the
// error unit is the protocol, so the three lines are announced.
TEST_F(TransientCircuit, SecondLoopFailureIsAnnouncedOnTheProtocol) {
    platform::OpenSpec prot;
    prot.name = "C:\\Kavro_win\\Kavro-output.dat";
    prot.status = platform::FileStatus::Replace;
    ASSERT_EQ(platform::open_unit(CB.IUPROT, prot), 0);
    CB.IUERR = CB.IUPROT;
    CB.LINES = 103;
    CB.L0 = 1e-8;
    CB.IK = 100.0;
    CB.IST = 10.0;
    derive_circuit_words();
    STEPW.BDFS0 = 1e6 / 3.0;  // first-order step of 3 us
    STEPW.BDFS1 = -1e6 / 3.0;
    STEPW.BDFS2 = 0.0;
    CB.IL0 = -300.0;
    CB.TFINS = 0.0;
    auto [status, screen] = expect_stop([] { sim::step_switching_circuit(); });
    EXPECT_EQ(status, 4);
    const std::string text = drive.read_file("C:\\Kavro_win\\Kavro-output.dat");
    EXPECT_NE(text.find("\f\r\n \r\n Second iteration of IL\r\n in subroutine UPDATE does not converge.\r\n"),
              std::string::npos)
        << text;
}

TEST_F(TransientCircuit, LargeParallelResistorLeavesOneInductorCurrent) {
    CB.RL1PAR = 1e30;
    sim::step_switching_circuit();
    EXPECT_NEAR(CB.IL, CB.IL0, 1e-12 * std::fabs(CB.IL0));
    expect_snubber_equations_hold();
}

TEST_F(TransientCircuit, DriveVoltageFollowsTheOscillationWindow) {
    struct Case {
        double freq, ti1, ti2, ti3;  // Hz, us
        double t;                    // us
        double aosc;                 // expected oscillation, V
    };
    const double a = 40.0;
    const Case cases[] = {
        {0.0, 1, 0, 0, 1.0, 0.0},      // no window
        {0.0, 1, 10, 0, 1.0, 0.0},     // window opens only after TI1
        {0.0, 1, 10, 0, 11.0, 0.0},    // and is closed at its end
        {0.0, 1, 10, 0, 1.5, a},       // rectangle
        {0.0, 1, 10, 2, 2.0, 0.5 * a}, // trapezoid: rising slope
        {0.0, 1, 10, 2, 5.0, a},       //   plateau
        {0.0, 1, 10, 2, 10.0, 0.5 * a},//   falling slope
        {0.0, 1, 4, 3, 2.0, a / 3},    // triangle: rising
        {0.0, 1, 4, 3, 3.0, a * 2 / 3},//   from the middle on falling
        {0.0, 1, 4, 3, 4.0, a / 3},
        {1e5, 1, 20, 0, 3.5, a},       // sine, quarter period after TI1
        {1e5, 1, 20, 0, 6.0, 0.0},
        {1e5, 1, 20, 10, 3.5, 0.25 * a},// sine under the slope
        {-1e5, 1, 20, 0, 4.0, a},      // square wave, half period 5 us: on
        {-1e5, 1, 20, 0, 8.0, 0.0},    //   off
        {-1e5, 1, 20, 5, 13.0, a},     //   on again, no slopes
        {-1e4, 1, 20, 0, 20.0, a},     // window shorter than a half period
    };
    CB.AMPL = a;
    for (const Case& k : cases) {
        CB.FREQ = k.freq;
        CB.TI1 = k.ti1 * 1e-6;
        CB.TI2 = k.ti2 * 1e-6;
        CB.TI3 = k.ti3 * 1e-6;
        derive_circuit_words();
        CB.TI1S = k.ti1;  // exact solver times for the window edges
        CB.TI2S = k.ti2;
        CB.TI3S = k.ti3;
        CB.T = k.t;
        CB.IL0 = 291.0;
        sim::step_switching_circuit();
        EXPECT_NEAR(source_used(), 600.0 + k.aosc, 1e-9) << k.freq << " " << k.ti3 << " t=" << k.t;
        EXPECT_EQ(CB.AMPL, a);
    }
}

TEST_F(TransientCircuit, TimeTablesAreEvaluatedAtTheStepTime) {
    // R falls from 100 Ohm to 0.5 Ohm at 0.05 us: the transistor is still on
    CB.RZEIT(1) = 0.0;
    CB.RWERT(1) = 0.5;
    CB.RZEIT(2) = 0.1e-6;
    CB.RWERT(2) = 100.5;
    CB.TABINI = true;
    sim::step_switching_circuit();
    EXPECT_NEAR(CB.RTAB, 50.5, 1e-9);
    expect_circuit_equations_hold(CB.L0);
}

// ---------------------------------------------------------------- kinds 1..5

TEST_F(TransientCircuit, CurrentSourcesPrescribeTheDiodeCurrent) {
    struct Case {
        int kind;
        double t;      // us
        double idi;    // expected diode current
        bool timtab;   // the time tables are evaluated
    };
    CB.I0 = 100.0;
    CB.DLKMIN = 2.0;
    CB.ZK = 1e-6;
    derive_circuit_words();
    const Case cases[] = {
        {1, 0.0, 100.0, false},
        {1, 1.0, 100.0 * std::exp(-1.0), false},
        {4, 2.0, 100.0, true},  // T = TENDS: the whole amplitude
        {4, 0.5, 25.0, true},
        {5, 0.25 / (50.0 * 1e-6), 102.0, true},  // crest of the 50 Hz sine
        {5, 0.75 / (50.0 * 1e-6), 2.0, true},    // negative half wave: base only
    };
    for (const Case& k : cases) {
        CB.SIMTYP = k.kind;
        CB.T = k.t;
        CB.IG = -7.0;
        set_tables(0.5, 1e-7, 3.0);
        STEPW.DJDU = 99.0;
        sim::step_current_source_circuit();
        EXPECT_NEAR(CB.IDI, k.idi, 1e-9 * 100) << k.kind << " t=" << k.t;
        EXPECT_EQ(CB.IL, CB.IDI);
        EXPECT_EQ(CB.IL0, CB.IDI);
        EXPECT_EQ(STEPW.DJDU, 0.0);
        EXPECT_EQ(CB.IG, k.timtab ? 3.0 : -7.0) << k.kind;
    }
}

TEST_F(TransientCircuit, CurrentSourceBehindTheSnubber) {
    CB.SIMTYP = 2;
    CB.I0 = 100.0;
    CB.DLKMIN = 2.0;
    CB.ZK = 1e-6;
    derive_circuit_words();
    CB.T = 0.5;
    CB.IG = -7.0;
    set_tables(0.5, 1e-7, 3.0);
    sim::step_current_source_circuit();
    EXPECT_EQ(CB.IG, 3.0);
    EXPECT_NEAR(CB.IL, 100.0 * (1 - std::exp(-0.25)) + 2.0, 1e-12);
    EXPECT_EQ(CB.IL0, CB.IL);
    expect_snubber_equations_hold();

    // DJDU is minus the admittance of snubber and parallel capacitance
    const double idi = CB.IDI, djdu = STEPW.DJDU, du = 1e-3;
    CB.UDIO += du;
    sim::step_current_source_circuit();
    EXPECT_NEAR(djdu, (CB.IDI - idi) / du / CB.AQUER, 1e-6 * std::fabs(djdu));
    EXPECT_LT(djdu, 0.0);
}

TEST_F(TransientCircuit, KindThreeChangesNothing) {
    CB.SIMTYP = 3;
    CB.IDI = 5.0;
    CB.IL = 6.0;
    CB.IL0 = 7.0;
    CB.IG = -7.0;
    STEPW.DJDU = 99.0;
    sim::step_current_source_circuit();
    EXPECT_EQ(CB.IDI, 5.0);
    EXPECT_EQ(CB.IL, 6.0);
    EXPECT_EQ(CB.IL0, 7.0);
    EXPECT_EQ(CB.IG, -7.0);
    EXPECT_EQ(STEPW.DJDU, 0.0);
}

// ---------------------------------------------------------------- contacts

TEST_F(TransientCircuit, ContactCurrentsCarryAnodeShortAndGate) {
    CB.IDI = 16.6;
    CB.UAN = 0.3;
    CB.RAN = 0.1;  // IAN = 3 A
    CB.UG = 0.4;
    CB.RG = 0.2;   // 2 A through the gate resistor
    CB.IG = 5.0;   // 5 A from the table: 3 A net into the gate region
    CB.IANOD = 3;
    CB.IGATE = 8;
    sim::step_contact_currents();
    EXPECT_DOUBLE_EQ(CB.IAN, 3.0);
    for (int i = 1; i <= CB.NMAX + 1; ++i) {
        double j = 16.6;
        if (i <= 3) j -= 3.0;
        if (i >= 9) j += 3.0;
        EXPECT_NEAR(CB.JDI(i), j / 1.66, 1e-12) << i;
    }
    EXPECT_DOUBLE_EQ(STEPW.TOLJ, 1e-8 * (10.0 + 0.1));
}

TEST_F(TransientCircuit, CircuitTestNeedsCurrentAndVoltageSettled) {
    struct Case {
        double jold, uold;
        bool settled;
    };
    CB.IDI = 16.6;  // a = 10 A/cm**2
    CB.UDIO = 99.0;
    const double dj = 1e-6 * 10.1, du = 1e-6 * 100.0;
    const Case cases[] = {
        {10.0, 99.0, true},
        {10.0 + 0.9 * dj, 99.0 - 0.9 * du, true},
        {10.0 - 1.1 * dj, 99.0, false},
        {10.0, 99.0 + 1.1 * du, false},
        {-10.0, 99.0, false},
    };
    for (const Case& k : cases) {
        STEPW.JDIOLD = k.jold;
        STEPW.UDIOLD = k.uold;
        CB.KONV(2) = !k.settled;
        sim::step_contact_currents();
        EXPECT_EQ(bool(CB.KONV(2)), k.settled) << k.jold << " " << k.uold;
    }
}

TEST_F(TransientCircuit, RecoveryChargeCountsReverseCurrent) {
    struct Case {
        int kind;
        double idi, idi1;
        bool settled;
        double qrr;  // expected, uAs
    };
    // step of 0.01 us from 0.04 to 0.05; QRR[1] = 1 uAs
    const Case cases[] = {
        {0, -30.0, -10.0, true, 1.0 + 0.5 * 40.0 * 0.01},
        {0, -30.0, 10.0, true, 1.0 + 0.5 * 0.01 * 900.0 / 40.0},  // zero crossing: triangle only
        {0, -30.0, 0.0, true, 1.0 + 0.5 * 30.0 * 0.01},
        {0, 5.0, 10.0, true, 7.0},     // forward current: QRR as before
        {0, -30.0, -10.0, false, 7.0}, // circuit not settled
        {2, -30.0, -10.0, true, 7.0},  // only the switching circuit
    };
    for (const Case& k : cases) {
        CB.SIMTYP = k.kind;
        CB.IDI = k.idi;
        CB.IDI1 = k.idi1;
        CB.QRR = 7.0;
        CB.QRR1 = 1.0;
        CB.UDIO = 0.0;
        STEPW.JDIOLD = k.settled ? k.idi / CB.AQUER : 0.0;
        STEPW.UDIOLD = 0.0;
        sim::step_contact_currents();
        EXPECT_NEAR(CB.QRR, k.qrr, 1e-12) << k.kind << " " << k.idi << " " << k.idi1;
    }
}

}  // namespace

}  // namespace circuit_test
