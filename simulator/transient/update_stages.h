// The stages of one attempt of the time step UPDATE and of its Newton passes.
//
// UPDATE (update.cpp) runs them in this order per attempt:
//   start call (T <= 0):            step_fill_levels
//   entry of an attempt:            step_predictor
//   each Newton pass:               step_terminal_voltages,
//                                   circuit by SIMTYP (step_switching_circuit |
//                                   step_current_source_circuit | nothing),
//                                   step_contact_currents, step_physics_update
//                                   (calls TDYN), step_recombination_totals,
//                                   step_currents, step_residuals_and_convergence
//   converged:                      step_error_estimate / step_accept_shift
//   not converged, pass allowed:    step_newton_matrix, step_coupled_solve
//   not converged, no pass left:    step_reject
// Every stage works on sim::CB; values that live only during one call of
// UPDATE and pass between stages are in sim::STEPW.
#pragma once

namespace sim {

// Working values of one call of UPDATE (not part of the restart image).
struct StepWork {
    // BDF0..BDF2 divided by TSCALE (per second); set by UPDATE before the passes.
    double BDFS0 = 0, BDFS1 = 0, BDFS2 = 0;
    // Weights of the quadratic extrapolation from levels 1..3 to T (second order only);
    // step_predictor -> step_error_estimate.
    double EXT0 = 0, EXT1 = 0, EXT2 = 0;
    // DIVF(IANOD)/AQUER and DIVF(IGATE)/AQUER; set by UPDATE at the entry of an attempt.
    double FANOD = 0, FGATE = 0;
    // IDI/AQUER and UDIO at the start of the pass; set by UPDATE, read by step_contact_currents.
    double JDIOLD = 0, UDIOLD = 0;
    // d(IDI/AQUER)/dUDIO (A/cm**2 per V), 0 for a pure current source; circuit stages ->
    // step_coupled_solve.
    double DJDU = 0;
    // Tolerance of the closing stage's current loop; step_contact_currents -> step_coupled_solve.
    double TOLJ = 0;
};
inline StepWork STEPW;

// The Newton pass counter of the present call of UPDATE is CB.ITNUM.

// The quasi-Fermi distances EFN, EFP of the last step_physics_update: see
// simulator/physics/quasi_fermi_levels.h.

// ---- Time levels, error estimate and acceptance
// Start call: copies the present state into levels 1..3 (times stay as they are).
void step_fill_levels();
// Error estimate of a converged attempt (|TOLD1| > EPSMIN): sets DELTA and KONV(6); accepted ->
// step_accept_shift, CONVGD true; rejected -> CONVGD false (reset when |TOLD2| <= EPSMIN).
void step_error_estimate();
// Moves the time levels on (level 2 -> 3, 1 -> 2, present -> 1, TOLD1 := T); CONVGD true.
void step_accept_shift();
// Reset to the start state: present and all levels := the state at time 0, T := 0, CONVGD false.
void step_reset_to_start();
// Rejection of an attempt whose Newton passes are used up: restores level 1 of TNODE, TEMPLI,
// TEMPRE, EFELD, N, P in the first step, resets to the start state in the second, else nothing;
// CONVGD stays false.
void step_reject();

// ---- An attempt and its passes, as UPDATE runs them
// The entry of an attempt: the step's start values, step_predictor and the BDF coefficients per
// second. Returns false (CONVGD false; in the first step the start state restored) when the
// density band cut the prediction and the step is not at its floor: no pass follows.
bool step_enter_attempt();
// The start of every pass: the values at its start (STEPW.JDIOLD, UDIOLD), the pass counters
// ITNUM and NITER, terminal voltages, the circuit of the kind and the contact currents.
void step_pass_head();
// Everything a pass evaluates at the present iterate, up to the convergence test:
// step_pass_head and the device stages.
void step_evaluate_pass();

// ---- Step coefficients and predictor
// Sets BDF0..BDF2 (and STEPW.EXT0..EXT2), overwrites TNODE/TEMPLI/TEMPRE/EFELD/N/P by the
// prediction and clears KONV(1) when the density band cut a prediction.
void step_predictor();

// ---- Terminal voltages and circuits
// UDIO, UG, UAN from the present EFELD.
void step_terminal_voltages();
// Circuit kind 0 (switching circuit, calls TIMTAB, ROOTST): IL0, IL, UC, IC, UL, IDI,
// STEPW.DJDU; ends the run with code 4 when a fixed-point loop of IL0 fails.
void step_switching_circuit();
// Circuit kinds 1, 2, 4, 5 (current sources; 2, 4, 5 call TIMTAB): IDI (IL, IL0, UC, IC where
// the kind has them), STEPW.DJDU.
void step_current_source_circuit();
// JDI over all intervals, anode-short and gate currents (IAN), KONV(2), STEPW.TOLJ and,
// with kind 0, QRR.
void step_contact_currents();

// ---- Device physics, currents and residuals
// TDYN (when LTEMP and (ITNUM > 1 or |TOLD1| <= EPSMIN); sets KONV(3)), BANDT, TRPCOF,
// TRPUPD, per node TRPRT1/TRPRT2, AUGER0, MOBIL1 and the derived mesh quantities.
void step_physics_update();
// Recombination totals REKN/REKP, recombination heat, local Jacobian terms; SURREC.
void step_recombination_totals();
// Scharfetter-Gummel currents JN/JP, total-current residual FE, HIFLD0, AVALN0 (GAVA).
void step_currents();
// Joule heat AEJ, continuity residuals FN/FP, PDIO, WDIO, WR; convergence test: KONV(4),
// KONV(5) = (ITNUM < 4), KONV(6) := true, DELTA := 0, CONVGD := KONV(5) or DTCLMP.
void step_residuals_and_convergence();

// ---- Newton matrix and the closing stage
// Builds DFNDN..DFPDP, the field couplings and DFEDE (AVALN1); ends the run with code 4 when
// a DFEDE is zero.
void step_newton_matrix();
// Closing stage: AVALN2, the coupled solve through STEPW.DJDU (GLMAT2, ROOTST) and the damped
// update of EFELD, N, P; ends the run with code 4 when the current loop fails.
void step_coupled_solve();

// ---- Lattice temperature
// One step of the lattice-temperature equation: TEMPLI, TNODE, TEMPRE, KONV(3); I := NMAX+1.
void TDYN();

// The time step itself: one attempt at T (or the start call with T <= 0).
void UPDATE();

// A step that cannot converge at the smallest step: message 126 with T and H
// on the error unit, end code 4.
[[noreturn]] void transient_no_convergence();

}  // namespace sim
