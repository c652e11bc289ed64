// The last stretch of a new run: the device set-up in its fixed order, the
// input-data protocol, the stationary start at the initial working point of
// the simulation type (a sweep of working points for the characteristic of
// type 3), and the hand-over to the transient loop.
#include "simulator/control/new_run_setup.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fortran_io.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/prgend.h"
#include "simulator/physics/anf.h"
#include "simulator/physics/derived_arrays.h"
#include "simulator/results/input_protocol.h"
#include "simulator/results/live_plot.h"
#include "simulator/results/live_plot_record.h"
#include "simulator/results/result_writers.h"
#include "simulator/transient/subpse.h"
#include "simulator/transient/swst.h"

namespace sim {

namespace {

bool no_transient() { return std::fabs(CB.TFINS) <= CB.TINY; }

void pause_for_user() { SUBPSE(CB.IUKEY, CB.IUSCR, CB.TSTART, CB.TELAPS, CB.PXZ, CB.WINFLG); }

// The inductor current at which the stationary state is sought.
void initial_current() {
    switch (CB.SIMTYP) {
    case 2:
    case 5:
        CB.IL = CB.DLKMIN;
        break;
    case 4:
        CB.IL = CB.ZERO;
        break;
    default:
        CB.IL = CB.I0;
        break;
    }
    CB.IL0 = CB.IL;
    CB.IDI = CB.IL;
}

// The live plot's axes: the current from -1.5*I0 to I0, the voltage from
// -1.5*UD to 1.01*UD, the power up to the largest product of the two.
void open_live_plot() {
    const double ta = CB.TANFS * CB.TSCALE, te = CB.TFINS * CB.TSCALE;
    LIVE.IMIN = -1.5 * CB.I0;
    const double imax = CB.I0;
    double umin = -1.5 * CB.UD, umax = 1.01 * CB.UD;
    const double pmin = 0.0;
    double pmax = std::max(1.5 * std::fabs(CB.UD), 1.01 * std::fabs(CB.UD)) *
                  std::max(1.5 * std::fabs(CB.I0), std::fabs(CB.I0));
    LIVPLT(ta, te, LIVE.IMIN, imax, umin, umax, pmin, pmax, LIVE.XFAC, LIVE.YFAC, LIVE.UFAC, LIVE.PFAC, CBTXT.COMLN1,
           CBTXT.COMLN2, LIVE.NYP, LIVE.NXP, LIVE.IXOFF, LIVE.IYOFF);
}

// One stationary point at the initial current of the simulation type, with
// its outputs.
void stationary_point() {
    int K = 0;
    initial_current();
    if (CB.SIMTYP != 4) ANF();
    if (CB.IDI > CB.ZERO) refine_result_nodes();

    // The stationary state is an output when the output starts at time 0.
    if (std::fabs(CB.TANFS) <= CB.TINY) {
        if (CB.DTOUT != 0) WRDATX(K);
        if (CB.DIALOG) {
            RESOUT(2);
            if (CB.TFINS > CB.ZERO || CB.SIMTYP == 3) pause_for_user();
        }
        RESOUT(3);
    }
    // The page on which the step trace of the transient begins.
    if (CB.TFINS > CB.ZERO && !CB.DIALOG && !CB.ZKURZ)
        platform::write_fmt(CB.IUPROT, "(A1, /, A, /)", {std::string("\f"), MSG(123)});
    if (CB.WINFLG && CB.SIMTYP == 0) open_live_plot();
    WRDATT(K);
}

}  // namespace

// Ties go to the node scanned last.
void refine_result_nodes() {
    const int nmax = CB.NMAX;

    int cand = 1;
    double best = CB.N(1);
    for (int k = 2; k <= CB.LRES1; ++k)
        if (CB.N(k) >= best) {
            best = CB.N(k);
            cand = k;
        }
    CB.LRES1 = cand;

    cand = CB.LRES3;
    best = CB.P(nmax);
    for (int k = nmax - 1; k >= CB.LRES2; --k)
        if (CB.P(k) >= best) {
            best = CB.P(k);
            cand = k;
        }
    CB.LRES3 = cand;

    cand = CB.LRES2;
    best = CB.N(CB.LRES1) + CB.P(CB.LRES1);
    for (int k = CB.LRES1 + 1; k <= CB.LRES3 - 1; ++k)
        if (CB.N(k) + CB.P(k) <= best) {
            best = CB.N(k) + CB.P(k);
            cand = k;
        }
    CB.LRES2 = cand;
}

void new_run_setup() {
    derived_device_arrays();
    input_protocol_part1();
    input_protocol_part2();
    input_protocol_part3();

    int K = 0;
    if (CB.DTOUT != 0 && no_transient()) WRDATX(K);
    if (CB.DIALOG && CB.DISOUT) pause_for_user();
    if (no_transient()) RESOUT(1);

    for (;;) {
        stationary_point();
        if (CB.SIMTYP != 3) break;
        // The characteristic: the next working point a step per decade lower.
        CB.I0 = CB.I0 / std::pow(CB.TEN, CB.ONE / CB.DLKEXP);
        if (CB.I0 < CB.DLKMIN) {
            CB.TFINS = CB.ZERO;
            break;
        }
    }

    if (no_transient()) PRGEND(1);
    SWST();
}

}  // namespace sim
