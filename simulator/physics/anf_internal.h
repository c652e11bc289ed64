// The steps of the stationary starting solution ANF and the values they share
// while one call of ANF runs. Only the anf_*.cpp files include this.
//
// The unknowns of the Newton passes are N and P at the nodes; the field of
// every inner interval is re-solved so that the interval's electron and hole
// currents carry the total current density JDI.
#pragma once

#include <string>
#include <string_view>

#include "simulator/ground/cb.h"

namespace sim::anf {

// Values of one call of ANF.
struct Call {
    int ZAHLMX = 25;      // pass limit; a hopeless step lowers it to the current pass
    int NEGCNT = 0;       // failed plausibility checks of the converged state
    double TOLJ = 0.0;    // tolerance of the interval field solves (A/cm**2)
    double EPSSI = 0.0;   // permittivity of silicon (F/cm)
    double SRCAN = 0.0;   // CDIV(IANOD)/AQUER: anode-short source factor
    double SRCGA = 0.0;   // CDIV(IGATE)/AQUER: gate source factor
    double RESMAX = 0.0;  // convergence measure of the pass
};

// What a step tells the pass loop.
enum class Next {
    Go,      // carry on with the next step of the pass
    GiveUp,  // ZAHLMX has been lowered: back to the pass head, which stops
};

// Perturbation sizes of the Jacobian, per interval 2..NMAX. They live apart
// from the recombination derivatives, which the residual step rebuilds
// between the field iteration that sets them and the sweeps that use them.
extern NodeArray DELN, DELP;

// The finish tolerance with which the field of each interval 2..NMAX was
// settled in the last field iteration: the accuracy of its current densities.
extern NodeArray SETTLE;

// ---- Steps of the pass (one file each)
void initial_estimate(Call& c);
Next field_iteration(Call& c);
void residuals(Call& c);
Next jacobian(Call& c);
void newton_correction(Call& c);
Next end_values(Call& c);

// ---- Pieces shared by the steps

// UG, UAN, IAN and JDI of the present field, as at every pass head.
void circuit_from_field();

// The charge of node k in the cell form: the space charge of all species
// times QDS*DXZ(k), with TRPJAC's densities of that node.
double cell_charge(int k);

// Bernoulli values of interval i for its present field.
void bernoulli(int i);
// JN(i), JP(i) with the high-field mobility from the mobility sums SN, SP;
// returns the residual JDI(i) - JN(i) - JP(i).
double interval_currents(int i, double sn, double sp);
// The change of the residual between two iterates below which the field of
// interval i is settled, after interval_currents: TOLJ, or the rounding error
// of the interval's current terms where those are so large (heavily doped
// contact regions at a small total current) that TOLJ is below it.
double finish_tolerance(const Call& c, int i);
// DJNDE(i), DJPDE(i) after interval_currents.
void field_derivatives(int i);

// A text of the error records: the parts joined, each without its trailing
// blanks, then padded with blanks to the width.
std::string joined(std::initializer_list<std::string_view> parts, std::size_t width);

// Records to IUERR: NEWPAG first when IUERR is the protocol.
void announce(int lines);

// " change of ZAHLMX NR" with the code of the giving-up step; sets ZAHLMX.
void give_up(Call& c, std::string_view code);

}  // namespace sim::anf
