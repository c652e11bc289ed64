// The switching circuit (circuit kind 0), solved for the present diode
// voltage in every Newton pass.
//
// One loop holds the drive source, the saturable inductor (L0 below the step
// current IST, L0*IST**2/(IL0+IK)**2 above it), the linear inductance L1+LTAB
// with its parallel resistor RL1PAR, the diode and the transistor, whose
// resistance RTAB carries IL0 - I0 (the load current I0 bypasses it). The
// diode is shunted by an R-L-C snubber and by CPAR. Eliminating the current
// of the linear inductance leaves one equation for the loop current IL0; with
// the saturable inductor that equation is a fixed point in IL0, found by the
// bracketing secant search ROOTST.
#include <algorithm>
#include <cmath>

#include "platform/fortran_io.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/newpag.h"
#include "simulator/ground/prgend.h"
#include "simulator/physics/rootst.h"
#include "simulator/physics/timtab.h"
#include "simulator/transient/snubber.h"
#include "simulator/transient/update_stages.h"

namespace sim {

namespace {

constexpr int MAX_LOOP_ITERATIONS = 25;
constexpr int MSG_FIRST_LOOP = 118, MSG_SECOND_LOOP = 120, MSG_NOT_CONVERGED = 119;

// The saturable inductance has a pole at IL0 = -IK; it is held below this
// bound (H), far above any inductance of a real circuit, so that the loop
// equation stays finite there.
constexpr double LNL_BOUND = 1e30;

// Drive voltage at the present time: UD plus the oscillation while its
// window (TI1S, TI1S+TI2S) is open.
double source_voltage() {
    const CBRecord& c = CB;
    const double t = c.T;
    if (!(c.TI1S < t && t < c.TI1S + c.TI2S)) return c.UD;

    double aosc = c.AMPL;
    if (c.FREQ < 0.0) {
        // Square wave: on during the even half periods counted from TI1S.
        const double half_period = -0.5 / (c.FREQ * c.TSCALE);
        const double n = std::trunc((t - c.TI1S) / half_period);
        aosc = std::fmod(n, 2.0) == 0.0 ? c.AMPL : 0.0;
        return c.UD + aosc;
    }
    if (c.FREQ > 0.0) aosc = c.AMPL * std::sin(2.0 * c.PI * c.FREQ * (t - c.TI1S) * c.TSCALE);

    // Rising and falling slopes of length TI3S; a window too short for two
    // full slopes is a triangle.
    if (2.0 * c.TI3S >= c.TI2S) {
        if (t < c.TI1S + 0.5 * c.TI2S)
            aosc *= (t - c.TI1S) / c.TI3S;
        else
            aosc *= (c.TI1S + c.TI2S - t) / c.TI3S;
    } else if (t < c.TI1S + c.TI3S) {
        aosc *= (t - c.TI1S) / c.TI3S;
    } else if (t > c.TI1S + c.TI2S - c.TI3S) {
        aosc *= (c.TI1S + c.TI2S - t) / c.TI3S;
    }
    return c.UD + aosc;
}

// The loop equation at this pass, for a given inductance of the saturable
// inductor and a given diode voltage.
struct Loop {
    double usrc;  // drive voltage
    double udio;  // diode voltage
    double lsum;  // L1 + LTAB
    double h0;    // history of IL0 in D(IL0)
    double h1;    // LSUM times the history of IL in D(IL)
    double g;     // RL1PAR + BDFS0*LSUM

    // Denominator of the loop current.
    double den(double lnl) const {
        const CBRecord& c = CB;
        return (lnl * STEPW.BDFS0 + c.RTAB) * g + lsum * STEPW.BDFS0 * c.RL1PAR;
    }
    // Loop current F(lnl).
    double current(double lnl) const {
        const CBRecord& c = CB;
        return ((c.RTAB * c.I0 - lnl * h0 - udio - usrc) * g - h1 * c.RL1PAR) / den(lnl);
    }
};

// Inductance of the saturable inductor at loop current x.
double saturated_inductance(double x) {
    const CBRecord& c = CB;
    const double s = x + c.IK;
    double lnl = c.L0I2 / (s * s);
    if (!(lnl <= LNL_BOUND)) lnl = LNL_BOUND;
    return lnl;
}

[[noreturn]] void loop_failure(int msg) {
    CBRecord& c = CB;
    if (c.IUERR == c.IUPROT) NEWPAG(c.IUPROT, c.LINES, 3);
    platform::write_record(c.IUERR, " ");
    platform::write_record(c.IUERR, MSGT(msg));
    platform::write_record(c.IUERR, MSGT(MSG_NOT_CONVERGED));
    PRGEND(4);
}

// Fixed point x = F(LNL(x)) of the loop with the saturable inductor, from the
// start value x. Stops at an exact fixed point, when the distance |x - F|
// no longer shrinks (returning the better iterate before the last step), or
// when the search no longer moves; more than 25 iterations end the run.
double saturated_loop_current(const Loop& loop, double x, int failure_msg) {
    CBRecord& c = CB;
    double saved = x;
    double dprev = 0.0;
    c.ITROOT = 0;
    for (;;) {
        c.ITROOT += 1;
        if (c.ITROOT > MAX_LOOP_ITERATIONS) loop_failure(failure_msg);
        const double g = loop.current(saturated_inductance(x));
        const double d = std::fabs(x - g);
        if (d <= c.TINY) return x;
        if (c.ITROOT > 1 && !(d < dprev)) return saved;
        dprev = d;
        saved = x;
        ROOTST(x, g, c.ITROOT, c.TENTH, c.HALF, c.ONE, c.TEN);
        if (!(std::fabs(x - saved) > c.TINY)) return saved;
    }
}

}  // namespace

void step_switching_circuit() {
    TIMTAB();

    CBRecord& c = CB;
    StepWork& w = STEPW;

    Loop loop{};
    loop.usrc = source_voltage();
    loop.udio = c.UDIO;
    loop.lsum = c.L1 + c.LTAB;
    loop.h0 = w.BDFS1 * c.IL01 + w.BDFS2 * c.IL02;
    loop.h1 = loop.lsum * (w.BDFS1 * c.IL1 + w.BDFS2 * c.IL2);
    loop.g = c.RL1PAR + w.BDFS0 * loop.lsum;

    // Loop current with the unsaturated inductance; above the step current
    // the saturable inductor takes over.
    c.ITROOT = 0;
    const double x0 = loop.current(c.L0);
    const bool linear = std::fabs(x0) <= c.IST || std::fabs(c.L0) <= c.TINY;
    double lnl = c.L0;
    if (linear) {
        c.IL0 = x0;
    } else {
        c.IL0 = saturated_loop_current(loop, c.IL0, MSG_FIRST_LOOP);
        lnl = saturated_inductance(c.IL0);
    }

    const double den = loop.den(lnl);
    const double il0 = c.IL0, rtab = c.RTAB, rpar = c.RL1PAR, h0 = loop.h0, h1 = loop.h1;
    c.IL = ((rpar * c.I0 - h1) * rtab - (h1 * w.BDFS0 + h0 * rpar) * lnl - (h1 + c.UDIO + loop.usrc) * rpar) / den;
    const double snubber_admittance = solve_snubber();
    c.UL = -loop.usrc - c.UDIO - (il0 - c.I0) * rtab;
    c.IDI = c.IL - c.IC - c.CPAR * diode_voltage_rate();

    // d(IL0)/dUDIO: analytic for the linear inductor; with the saturable one a
    // difference quotient over a second fixed-point search at UDIO + delta.
    double k = -loop.g / den;
    if (!linear) {
        const double k1 = k;
        const double delta =
            1e-8 * std::max({1e-4, -std::fabs(il0) / k1, std::fabs(loop.usrc + c.UDIO - rtab * c.I0)});
        Loop shifted = loop;
        shifted.udio = c.UDIO + delta;
        const double x1 = saturated_loop_current(shifted, il0, MSG_SECOND_LOOP);
        k = (x1 - il0) / delta;
    }
    w.DJDU = (k - snubber_admittance) / c.AQUER;
}

}  // namespace sim
