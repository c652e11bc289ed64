// First guess of the starting solution: the equilibrium of NULLW carried to
// the working point with current. The currents are spread over the device,
// every node is made neutral with a recombination that carries the local
// divergence of the guessed electron current, and a first field follows from
// the total current.
#include <algorithm>
#include <cmath>

#include "platform/fortran_io.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/prgend.h"
#include "simulator/physics/anf_internal.h"
#include "simulator/physics/auger.h"
#include "simulator/physics/centre_occupancy.h"
#include "simulator/physics/centre_rates.h"
#include "simulator/physics/mobil.h"

namespace sim::anf {

namespace {

constexpr double CURRENT_FLOOR = 1.0e-30;  // a current at or below it counts as none

void guess_currents() {
    const int nmax = CB.NMAX;
    const double jdi = CB.IDI / CB.AQUER;
    for (int i = 1; i <= nmax + 1; ++i) CB.JDI(i) = jdi;
    for (int i = CB.IGATE + 1; i <= nmax + 1; ++i) CB.JDI(i) += CB.IG / CB.AQUER;

    // The electron current rises linearly from the left to the right contact.
    if (std::fabs(CB.IDI) > CURRENT_FLOOR) {
        const double slope = CB.IDI / (CB.AQUER * CB.X(nmax + 1));
        for (int i = 2; i <= nmax; ++i) CB.JN(i) = slope * (CB.X(i) - 0.5 * CB.DX(i));
    }
    CB.JP(1) = jdi;
    CB.JN(nmax + 1) = jdi;
    // An n-type gate node passes the gate current on to the electrons.
    if (CB.ND(CB.IGATE) > CB.NA(CB.IGATE))
        for (int i = CB.IGATE + 1; i <= nmax + 1; ++i) CB.JN(i) += CB.IG / CB.AQUER;
    for (int i = 1; i <= nmax + 1; ++i) CB.JP(i) = CB.JDI(i) - CB.JN(i);

    if (std::fabs(CB.IDI) > CURRENT_FLOOR || std::fabs(CB.IG) > CURRENT_FLOOR)
        for (int i = 1; i <= nmax + 1; ++i) CB.EFELD(i) = 0.0;
}

// Diffusion factor and band-gap-narrowing steps of every inner interval.
void interval_coefficients() {
    const double cn = (1.0 + CB.BGNCTK * (CB.TEMP0 - CB.TREF)) * CB.QDKT;
    const double cp = (1.0 + CB.BGNVTK * (CB.TEMP0 - CB.TREF)) * CB.QDKT;
    for (int i = 2; i <= CB.NMAX; ++i) {
        KTDX(i) = CB.KTC / CB.DX(i);
        EBGN(i) = (CB.BGNC(i - 1) - CB.BGNC(i)) * cn;
        CB.HBGN(i) = (CB.BGNV(i - 1) - CB.BGNV(i)) * cp;
    }
}

// Charge term, recombination and their diagonal derivatives of node k.
void node_terms(int k) {
    TRPJAC(k);
    const double c = CB.Q12 * CB.DXZ(k);
    CB.FN(k) = cell_charge(k);
    CB.DFNDN(k, 2) = (DNDPN(k) - 1.0 - DNANN(k) + DNRZPN(k) - DNRZNN(k) + CB.DNPTPN(k) - CB.DNPTNN(k) -
                      CB.DNAZNN(k) - CB.DNVZNN(k) + CB.DNKZPN(k)) *
                     c;
    CB.DFNDP(k, 2) = (1.0 + DNDPP(k) - DNANP(k) + DNRZPP(k) - DNRZNP(k) + CB.DNPTPP(k) - CB.DNPTNP(k) -
                      CB.DNAZNP(k) - CB.DNVZNP(k) + CB.DNKZPP(k)) *
                     c;
    TRPRT1();
    AUGER1();
    CB.REKN(k) = (CB.REKN(k) + CB.RCNDO(k) + CB.RCNAK(k) + CB.RCNRZA(k) + CB.RCNRZD(k) + CB.RCNPTA(k) +
                  CB.RCNPTD(k) + CB.RCNAZ(k) + CB.RCNVZ(k) + CB.RCNKZ(k)) *
                 CB.MEGA;
    CB.DFPDN(k, 2) = CB.MEGA * CB.DRNDN(k);
    CB.DFPDP(k, 2) = CB.MEGA * CB.DRNDP(k);
}

// Neutral densities of node I (the shared index) whose recombination carries
// the divergence of the guessed electron current: a 2x2 Newton iteration.
void start_node(const Call& c) {
    const int k = CB.I;
    const double nmin = 1.0e-4 * std::min(CB.N0(k), CB.P0(k));
    CB.ITNUM = 0;
    for (;;) {
        ++CB.ITNUM;
        CB.NITER = CB.ITNUM;
        if (CB.ITNUM > 50) {
            announce(3);
            platform::write_fmt(CB.IUERR, "(/, A, ' L=', I4)", {joined({MSGT(155), MSGT(149)}, 100), k});
            PRGEND(4);
        }
        node_terms(k);
        const double e1 = CB.EPSZ(k) * CB.EFELD(k), e2 = CB.EPSZ(k + 1) * CB.EFELD(k + 1);
        const double rp = e1 + CB.FN(k) - e2;
        double rc = (CB.JN(k) - CB.JN(k + 1)) * CB.CDIV(k) + CB.REKN(k);
        if (k == CB.IGATE && CB.ND(CB.IGATE) > CB.NA(CB.IGATE)) rc += CB.IG * c.SRCGA;

        const bool balanced =
            std::fabs(rp) <= (c.EPSSI + std::max(std::fabs(e1), std::fabs(e2))) * 1.0e-6 &&
            std::fabs(rc) <= (0.01 + std::max(std::fabs(CB.JDI(k)), std::fabs(CB.JDI(k + 1)))) * 1.0e-6 * CB.CDIV(k);
        // A density driven onto its floor ends the node as it stands.
        const bool floored =
            std::fabs(CB.N(k) - nmin) <= 1.0e-14 * nmin || std::fabs(CB.P(k) - nmin) <= 1.0e-14 * nmin;
        if (balanced || floored) return;

        const double det = CB.DFNDN(k, 2) * CB.DFPDP(k, 2) - CB.DFNDP(k, 2) * CB.DFPDN(k, 2);
        if (!(std::fabs(det) > CB.TINY)) {
            announce(4);
            platform::write_fmt(CB.IUERR,
                                "(/, A, I4, /, ' DFNDN=', 1P, D12.5, '   DFNDP=', D12.5, /, ' DFPDN=', D12.5, "
                                "'   DFPDP=', D12.5)",
                                {MSGT(148), k, CB.DFNDN(k, 2), CB.DFNDP(k, 2), CB.DFPDN(k, 2), CB.DFPDP(k, 2)});
            PRGEND(4);
        }
        double dn = (rc * CB.DFNDP(k, 2) - rp * CB.DFPDP(k, 2)) / det;
        double dp = (rp * CB.DFPDN(k, 2) - rc * CB.DFNDN(k, 2)) / det;
        const double n = CB.N(k), p = CB.P(k);
        dn = std::max(std::min(dn, 19.0 * n), -0.95 * n);
        dp = std::max(std::min(dp, 19.0 * p), -0.95 * p);
        CB.N(k) = std::max(n + dn, nmin);
        CB.P(k) = std::max(p + dp, nmin);
    }
}

// The field of every inner interval that lets the present densities carry
// the total current with the low-field mobilities.
void first_field() {
    for (int i = 2; i <= CB.NMAX; ++i) {
        const double sn = CB.MUN(i - 1) + CB.MUN(i);
        const double sp = CB.MUP(i - 1) + CB.MUP(i);
        const double diffusion = ((CB.P(i) - CB.P(i - 1)) * sp - (CB.N(i) - CB.N(i - 1)) * sn) * KTDX(i);
        const double conduction = ((CB.P(i) + CB.P(i - 1)) * sp + (CB.N(i) + CB.N(i - 1)) * sn) * 0.5 * CB.Q12;
        CB.EFELD(i) = (diffusion + CB.JDI(i)) / conduction;
    }
}

}  // namespace

void initial_estimate(Call& c) {
    guess_currents();
    interval_coefficients();

    CB.MAXFLD = 1.0e7;
    c.TOLJ = (std::max(std::fabs(CB.IDI), std::fabs(CB.IG)) / CB.AQUER + 1.0) * 1.0e-10;
    c.EPSSI = CB.EPS0 * CB.EPSR;
    c.SRCAN = CB.CDIV(CB.IANOD) / CB.AQUER;
    c.SRCGA = CB.CDIV(CB.IGATE) / CB.AQUER;

    if (std::fabs(CB.IDI) > CURRENT_FLOOR)
        for (CB.I = 1; CB.I <= CB.NMAX; ++CB.I) start_node(c);

    for (CB.I = 1; CB.I <= CB.NMAX; ++CB.I) MOBIL1(CB.I);
    first_field();
    CB.ITNUM = 0;
}

}  // namespace sim::anf
