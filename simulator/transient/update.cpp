// UPDATE, the time step of the transient: one attempt at the time T that the
// transient loop has set, solved by a damped Newton iteration from the
// predicted state.
#include <cmath>

#include "simulator/ground/cb.h"
#include "simulator/transient/update_stages.h"

namespace sim {

namespace {

// The circuit stage of the pass for the circuit kind; kind 3 has no circuit to update.
void circuit_of_kind() {
    switch (CB.SIMTYP) {
    case 0:
        step_switching_circuit();
        break;
    case 1:
    case 2:
    case 4:
    case 5:
        step_current_source_circuit();
        break;
    default:
        break;
    }
}

}  // namespace

void step_pass_head() {
    CBRecord& c = CB;
    STEPW.JDIOLD = c.IDI / c.AQUER;
    STEPW.UDIOLD = c.UDIO;
    ++c.ITNUM;
    ++c.NITER;
    step_terminal_voltages();
    circuit_of_kind();
    step_contact_currents();
}

void step_evaluate_pass() {
    step_pass_head();
    step_physics_update();
    step_recombination_totals();
    step_currents();
    step_residuals_and_convergence();
}

bool step_enter_attempt() {
    CBRecord& c = CB;
    c.DELTA = 1.0e-6;
    // The recovery charge of a rejected attempt is no part of the next one.
    c.QRR = c.QRR1;
    STEPW.FANOD = c.CDIV(c.IANOD) / c.AQUER;
    STEPW.FGATE = c.CDIV(c.IGATE) / c.AQUER;
    c.ITNUM = 0;
    c.KONV(1) = true;
    const bool second_order = c.TOLD2 > c.ZERO;
    step_predictor();

    // A prediction cut by the density band is not worth iterating on, unless
    // the step cannot be made smaller.
    c.CONVGD = c.KONV(1);
    if (c.DTCLMP) {
        c.CONVGD = true;
    } else if (!c.KONV(1)) {
        if (!second_order) step_reset_to_start();
        c.CONVGD = false;
        return false;
    }

    STEPW.BDFS0 = c.BDF0 / c.TSCALE;
    STEPW.BDFS1 = c.BDF1 / c.TSCALE;
    STEPW.BDFS2 = c.BDF2 / c.TSCALE;
    return true;
}

namespace {

// At the smallest step every pass counts as usable, so the iteration has no
// exit of its own when it never settles: far beyond what a normal step takes
// (the current search alone stops at 25), the run ends as not converging.
constexpr int FLOOR_PASS_LIMIT = 200;

bool pass_converged() {
    const CBRecord& c = CB;
    return bool(c.KONV(2)) && bool(c.KONV(3)) && bool(c.KONV(4));
}

}  // namespace

void UPDATE() {
    CBRecord& c = CB;
    if (c.T <= c.ZERO) {
        step_fill_levels();
        return;
    }

    if (!step_enter_attempt()) return;

    for (;;) {
        step_evaluate_pass();
        if (pass_converged()) {
            c.CONVGD = true;
            if (std::fabs(c.TOLD1) <= c.TINY)
                step_accept_shift();  // the first step has no error estimate
            else
                step_error_estimate();
            return;
        }
        if (!c.CONVGD) {
            step_reject();
            return;
        }
        if (c.DTCLMP && c.ITNUM >= FLOOR_PASS_LIMIT) transient_no_convergence();
        step_newton_matrix();
        step_coupled_solve();
    }
}

}  // namespace sim
