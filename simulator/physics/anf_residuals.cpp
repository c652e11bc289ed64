// The two equations of every node for the present densities and fields: the
// charge balance FN of the node's cell and the electron continuity FP, with
// the field-independent part of their Jacobian diagonal, and the convergence
// measure of the pass.
#include <algorithm>
#include <cmath>

#include "simulator/ground/cb.h"
#include "simulator/physics/anf_internal.h"
#include "simulator/physics/auger.h"
#include "simulator/physics/avalan.h"
#include "simulator/physics/centre_occupancy.h"
#include "simulator/physics/centre_rates.h"
#include "simulator/physics/surrec.h"

namespace sim::anf {

// Sets FN, FP and the field-independent diagonal blocks with plain assignment; the Jacobian sweeps
// later add their interval terms onto DFNDN(k,2) and DFPDN(k,2) with +=, so this step must run
// before them in each pass.
void residuals(Call& c) {
    const int nmax = CB.NMAX;
    if (bool(CB.AVA)) AVALN0();
    for (CB.I = 1; CB.I <= nmax; ++CB.I) {
        TRPJAC(CB.I);
        TRPRT1();
    }
    // AUGER0 overwrites REKN with the Auger rate (zero without LOGAUG), so the sum below starts
    // from it rather than from the previous pass.
    AUGER0();

    for (int k = 1; k <= nmax; ++k) {
        const double q = CB.Q12 * CB.DXZ(k);
        CB.FN(k) = cell_charge(k);
        CB.DFNDN(k, 2) = (DNDPN(k) - 1.0 - DNANN(k) + DNRZPN(k) - DNRZNN(k) + CB.DNPTPN(k) - CB.DNPTNN(k) -
                          CB.DNAZNN(k) - CB.DNVZNN(k) + CB.DNKZPN(k)) *
                         q;
        CB.DFNDP(k, 2) = (1.0 + DNDPP(k) - DNANP(k) + DNRZPP(k) - DNRZNP(k) + CB.DNPTPP(k) - CB.DNPTNP(k) -
                          CB.DNAZNP(k) - CB.DNVZNP(k) + CB.DNKZPP(k)) *
                         q;
        CB.REKN(k) = (CB.REKN(k) + CB.RCNDO(k) + CB.RCNAK(k) + CB.RCNRZA(k) + CB.RCNRZD(k) + CB.RCNPTA(k) +
                      CB.RCNPTD(k) + CB.RCNAZ(k) + CB.RCNVZ(k) + CB.RCNKZ(k)) *
                     CB.MEGA;
        CB.DFPDN(k, 2) = CB.MEGA * CB.DRNDN(k);
        CB.DFPDP(k, 2) = CB.MEGA * CB.DRNDP(k);
    }

    SURREC();
    // Surface recombination enters only the continuity diagonal of the two end nodes, scaled by
    // CDIV like the current divergence.
    CB.DFPDN(1, 2) += CB.DSNLN * CB.CDIV(1);
    CB.DFPDP(1, 2) += CB.DSNLP * CB.CDIV(1);
    CB.DFPDN(nmax, 2) += CB.DSPRN * CB.CDIV(nmax);
    CB.DFPDP(nmax, 2) += CB.DSPRP * CB.CDIV(nmax);

    const bool anode_n = CB.ND(CB.IANOD) > CB.NA(CB.IANOD);
    const bool gate_n = CB.ND(CB.IGATE) > CB.NA(CB.IGATE);
    const double floor_charge = 0.2 * c.EPSSI;
    c.RESMAX = 0.0;
    for (int k = 1; k <= nmax; ++k) {
        // With the avalanche generation taken off, REKN holds the net recombination.
        CB.REKN(k) -= GENAV(k);
        const double e1 = CB.EPSZ(k) * CB.EFELD(k), e2 = CB.EPSZ(k + 1) * CB.EFELD(k + 1);
        CB.FN(k) = (e1 - e2) + CB.FN(k);
        CB.FP(k) = (CB.JN(k) - CB.JN(k + 1)) * CB.CDIV(k) + CB.REKN(k);
        if (k == CB.IANOD && anode_n) CB.FP(k) += CB.IAN * c.SRCAN;
        if (k == CB.IGATE && gate_n) CB.FP(k) += (CB.IG - CB.UG / CB.RG) * c.SRCGA;
        // The 0.2*EPSSI floor keeps the ratio finite where both fields are zero: then FN =
        // 0.2*EPSSI*1e-6 gives rn = 1e-6.
        const double rn = std::fabs(CB.FN(k)) / (floor_charge + std::max(std::fabs(e1), std::fabs(e2)));
        const double rp = std::fabs(CB.FP(k)) /
                          ((0.01 + std::max(std::fabs(CB.JDI(k)), std::fabs(CB.JDI(k + 1)))) * CB.CDIV(k));
        // A RESMAX at or below 1e-5 makes newton_correction halve the step.
        c.RESMAX = std::max({c.RESMAX, rn, rp});
    }
}

}  // namespace sim::anf
