#include "simulator/physics/nullw.h"

#include <algorithm>
#include <cmath>

#include "platform/fortran_io.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/newpag.h"
#include "simulator/ground/prgend.h"
#include "simulator/physics/glmat.h"
#include "simulator/physics/trpequ.h"

namespace sim {

namespace {

constexpr int MAX_ITERATIONS = 25;
// An iteration that no longer improves is accepted below this measure.
constexpr double STAGNATION_BOUND = 1.1e-5;

// Space charge of node i (scaled), the species summed in their fixed order.
inline double space_charge(const CBRecord& c, int i) {
    return c.P(i) - c.N(i) + c.NDP(i) - c.NAN_(i) + c.NRZP(i) - c.NRZN(i) + c.NPTP(i) - c.NPTN(i) - c.NAZN(i) -
           c.NVZN(i) + c.NKZP(i);
}

// Its derivative by N, the species in the same order and with the same signs.
inline double space_charge_by_n(const CBRecord& c, int i) {
    const double n = c.N(i);
    return -c.NI2(i) / (n * n) - 1.0 + DNDPN(i) - DNANN(i) + DNRZPN(i) - DNRZNN(i) + c.DNPTPN(i) - c.DNPTNN(i) -
           c.DNAZNN(i) - c.DNVZNN(i) + c.DNKZPN(i);
}

// Residual FN and Jacobian DFNDN of the Poisson equation with P = NI2/N and
// the field of each inner interval from the ratio of its electron densities.
// Returns the convergence measure: the largest residual relative to the
// displacement at the faces of the node's cell.
double evaluate(CBRecord& c) {
    const int nmax = c.NMAX;
    for (int i = 1; i <= nmax; ++i) c.P(i) = c.NI2(i) / c.N(i);
    if (c.MODELL == 0) TRPEQU();

    for (int i = 1; i <= nmax; ++i) {
        const double w = c.Q12 * c.DXZ(i);
        c.FN(i) = w * space_charge(c, i);
        c.DFNDN(i, 2) = w * space_charge_by_n(c, i);
    }
    for (int i = 2; i <= nmax; ++i) c.EFELD(i) = c.UTDX(i) * std::log(c.N(i - 1) / c.N(i)) - EBGN(i);

    auto D = [&c](int i) { return c.EPSZ(i) * c.EFELD(i); };
    auto CP = [&c](int i) { return c.EPSZ(i) * c.UTDX(i); };

    c.FN(1) = c.FN(1) + D(1) - D(2);
    c.DFNDN(1, 2) = c.DFNDN(1, 2) - CP(2) / c.N(1);
    c.DFNDN(1, 3) = CP(2) / c.N(2);
    c.FN(nmax) = c.FN(nmax) + D(nmax) - D(nmax + 1);
    c.DFNDN(nmax, 2) = c.DFNDN(nmax, 2) - CP(nmax) / c.N(nmax);
    c.DFNDN(nmax, 1) = CP(nmax) / c.N(nmax - 1);
    for (int i = 2; i <= nmax - 1; ++i) {
        c.DFNDN(i, 1) = CP(i) / c.N(i - 1);
        c.FN(i) = c.FN(i) + D(i) - D(i + 1);
        c.DFNDN(i, 3) = CP(i + 1) / c.N(i + 1);
        c.DFNDN(i, 2) = c.DFNDN(i, 2) - CP(i) / c.N(i) - CP(i + 1) / c.N(i);
    }

    // Floor of the scale: the displacement of 0.1 V/cm in silicon.
    const double floor = c.TENTH * c.EPSR * c.EPS0;
    double konerr = 0.0;
    for (int i = 1; i <= nmax; ++i) {
        const double scale = floor + std::max(std::fabs(D(i)), std::fabs(D(i + 1)));
        konerr = std::max(konerr, std::fabs(c.FN(i)) / scale);
    }
    return konerr;
}

[[noreturn]] void no_convergence(CBRecord& c) {
    if (c.IUERR == c.IUPROT) NEWPAG(c.IUPROT, c.LINES, 2);
    platform::write_record(c.IUERR, MSG(170));
    PRGEND(4);
}

// Potential difference between the nodes first-1 and last (V).
double potential_drop(const CBRecord& c, int first, int last) {
    double u = 0.0;
    for (int i = first; i <= last; ++i) u = u - c.EFELD(i) * c.DX(i);
    return u;
}

}  // namespace

void NULLW() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    const double bound = c.EM6;

    c.ITER = 0;
    c.EFMAX = std::max(std::fabs(c.EFELD(1)), std::fabs(c.EFELD(nmax + 1)));
    const double f = 1.0 + (c.TEMP0 - c.TREF) * c.BGNCTK;
    for (int i = 2; i <= nmax; ++i) EBGN(i) = f * (c.BGNC(i - 1) - c.BGNC(i)) / c.DX(i);
    if (c.MODELL == 1) {
        for (int i = 1; i <= nmax; ++i) {
            c.NAN_(i) = c.NA(i);
            c.NDP(i) = c.ND(i);
        }
    }

    NEWPAG(c.IUPROT, c.LINES, 3);
    platform::write_fmt(c.IUPROT, "(/, A, D12.5, /)", {MSGT(169), bound});

    double konmin = 1.0;
    for (;;) {
        c.ITER = c.ITER + 1;
        if (c.ITER > MAX_ITERATIONS) no_convergence(c);

        const double konerr = evaluate(c);
        NEWPAG(c.IUPROT, c.LINES, 1);
        platform::write_fmt(c.IUPROT, "(A, I4, '  KONERR=', D12.5)", {MSGT(171), c.ITER, konerr});

        if (konerr <= bound || (konerr <= STAGNATION_BOUND && konerr == konmin)) break;
        konmin = std::min(konmin, konerr);

        const int first = 1, ld = NODES;
        GLMAT1(c.FN.data(), c.DFNDN.data(), c.IUERR, first, nmax, ld, c.LINES, c.TINY, c.IUPROT, "NULLW ");

        const double damp = konerr < STAGNATION_BOUND ? c.HALF : c.ONE;
        for (int i = 1; i <= nmax; ++i) {
            double s = -c.FN(i);
            s = std::min(s, c.C19 * c.N(i));
            s = std::max(s, -c.C095 * c.N(i));
            c.N(i) = c.N(i) + damp * s;
        }
    }

    c.UDIF = 0.0;
    for (int i = 2; i <= nmax; ++i) {
        c.UDIF = c.UDIF - c.EFELD(i) * c.DX(i);
        c.EFMAX = std::max(c.EFMAX, std::fabs(c.EFELD(i)));
        c.N0(i) = c.N(i);
        c.P0(i) = c.P(i);
    }
    c.N0(1) = c.N(1);
    c.P0(1) = c.P(1);
    c.UDIFA = potential_drop(c, 2, c.IANOD);
    c.UDIFG = potential_drop(c, c.IGATE + 1, nmax);
}

}  // namespace sim
