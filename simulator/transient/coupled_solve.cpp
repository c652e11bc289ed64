// The closing stage of a Newton pass: the linear system of the continuity
// rows, the interval fields and the circuit is solved, and the limited
// corrections are applied to EFELD, N and P.
//
// The field corrections are eliminated into the 2x2-block band, which GLMAT2
// solves. The circuit enters through one scalar, the change DJ of the total
// current density common to all intervals: the solution for a trial DJ gives
// a diode-voltage correction whose circuit response DJDU * dU must equal DJ.
// That fixed point is searched with ROOTST: the matrix is eliminated and
// factorised once, and every trial solves it for its own right-hand side.
#include <algorithm>
#include <cmath>

#include "platform/fortran_io.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/newpag.h"
#include "simulator/ground/prgend.h"
#include "simulator/physics/avalan.h"
#include "simulator/physics/glmat.h"
#include "simulator/physics/glmat_rows.h"
#include "simulator/physics/node_loops.h"
#include "simulator/physics/rootst.h"
#include "simulator/transient/field_check.h"
#include "simulator/transient/update_stages.h"

namespace sim {

namespace {

constexpr int MAX_CURRENT_ITERATIONS = 25;
// A relative change of DJ below this counts as stagnation of the search.
constexpr double STAGNATION = 1e-15;

// The right-hand sides as assembled, saved once per pass so that every trial
// DJ starts from them; the matrix does not depend on DJ, so it is eliminated
// and factorised once per pass (INVERSES holds its block inverses). They live
// only within one closing stage.
struct SystemCopy {
    double fn[NODES], fp[NODES], fe[NODES];
    double inverses[4 * NODES];
};
SystemCopy SAVED;

void save_system(int nmax) {
    CBRecord& c = CB;
    std::copy_n(c.FN.data(), nmax, SAVED.fn);
    std::copy_n(c.FP.data(), nmax, SAVED.fp);
    std::copy_n(FE.data(), nmax, SAVED.fe);
}

void restore_system(int nmax) {
    CBRecord& c = CB;
    std::copy_n(SAVED.fn, nmax, c.FN.data());
    std::copy_n(SAVED.fp, nmax, c.FP.data());
    std::copy_n(SAVED.fe, nmax, FE.data());
}

// Field derivative of the impact-ionisation generation, added to the field
// couplings of the two nodes of every interval.
void add_generation_field_terms() {
    CBRecord& c = CB;
    AVALN2();
    const int nmax = c.NMAX;
    for (int i = 2; i <= nmax; ++i) {
        const double g = DGDE(i);
        c.DFNDER(i - 1) += g;
        c.DFPDER(i - 1) += g;
        c.DFNDEL(i) += g;
        c.DFPDEL(i) += g;
    }
}

[[noreturn]] void current_loop_failure() {
    CBRecord& c = CB;
    if (c.IUERR == c.IUPROT) NEWPAG(c.IUPROT, c.LINES, 3);
    // free-format records: one blank before each item
    platform::write_record(c.IUERR, "  ");
    platform::write_free(c.IUERR, {" ", MSG(122)});
    platform::write_free(c.IUERR, {" ", MSG(119)});
    PRGEND(4);
}

// Eliminates every field correction from the continuity rows: t times the
// field row of interval i is added to the rows of nodes i-1 and i. The row of
// node i holds nodes i-1 and i in band columns 1 and 2, the row of node i-1 in
// columns 2 and 3. The multipliers t do not depend on DJ.
struct Multipliers {
    double hole_i, hole_left, electron_i, electron_left;
};
inline Multipliers multipliers(const CBRecord& c, int i) {
    const double s = c.ONE / c.DFEDE(i);
    return {-s * c.DFPDEL(i), -s * c.DFPDER(i - 1), -s * c.DFNDEL(i), -s * c.DFNDER(i - 1)};
}

inline void eliminate_into(BandArray& dn, BandArray& dp, int node, int col0, double t, double edn_l, double edn_r,
                           double edp_l, double edp_r) {
    dn(node, col0) += t * edn_l;
    dn(node, col0 + 1) += t * edn_r;
    dp(node, col0) += t * edp_l;
    dp(node, col0 + 1) += t * edp_r;
}

// Eliminates the field correction of interval i from the matrix and, for
// the trial DJ, from the right-hand side.
// The right-hand-side part for the trial DJ: the field row of interval i
// shifted by DJ and added to the rows of nodes i-1 and i.
inline void eliminate_rhs(CBRecord& c, int i, double dj, const Multipliers& t) {
    FE(i) = FE(i) + dj;
    const double fe = FE(i);
    c.FP(i) += t.hole_i * fe;
    c.FP(i - 1) += t.hole_left * fe;
    c.FN(i) += t.electron_i * fe;
    c.FN(i - 1) += t.electron_left * fe;
}

inline void eliminate_interval(CBRecord& c, int i, double dj) {
    const Multipliers t = multipliers(c, i);
    const double nl = c.DFEDNL(i), nr = c.DFEDNR(i), pl = c.DFEDPL(i), pr = c.DFEDPR(i);
    eliminate_into(c.DFPDN, c.DFPDP, i, 1, t.hole_i, nl, nr, pl, pr);
    eliminate_into(c.DFPDN, c.DFPDP, i - 1, 2, t.hole_left, nl, nr, pl, pr);
    eliminate_into(c.DFNDN, c.DFNDP, i, 1, t.electron_i, nl, nr, pl, pr);
    eliminate_into(c.DFNDN, c.DFNDP, i - 1, 2, t.electron_left, nl, nr, pl, pr);
    eliminate_rhs(c, i, dj, t);
}

// The system shifted by the trial DJ at its two ends.
inline void shift_ends(CBRecord& c, int nmax, double dj) {
    c.FN(nmax) = c.FN(nmax) - dj * c.CDIV(nmax);
    c.FP(1) = c.FP(1) - dj * c.CDIV(1);
}

// The first trial: elimination, factorisation and forward solve in one
// sweep down the rows, so that the work of the eliminations and of the
// right-hand side fills the waits of the factorisation's chain of divisions.
// Row k is complete once intervals k and k+1 are eliminated, and row k+1
// must be complete before row k's elimination reduces it: interval k+2 is
// eliminated just before row k is factorised. Every element sees the same
// operations in the same order as elimination, factorisation and solve one
// after the other.
void first_trial(double dj) {
    using namespace glmat2_rows;
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    const Band b{c.DFNDN.data(), c.DFNDP.data(), c.DFPDN.data(), c.DFPDP.data(), NODES};
    double* const fn = c.FN.data();
    double* const fp = c.FP.data();
    shift_ends(c, nmax, dj);
    if (nmax >= 2) eliminate_interval(c, 2, dj);
    auto invert = [&](const Block& d, int k) {
        if (invert_row(d, SAVED.inverses, k, c.TINY, c.ONE)) return;
        GLMAT2_SINGULAR(k, d.a, d.b, d.c, d.d, c.IUERR, c.LINES, c.IUPROT, "UPDATE");
    };
    Block d = diagonal(b, 1);
    for (int k = 1; k <= nmax - 1; ++k) {
        if (k + 2 <= nmax) eliminate_interval(c, k + 2, dj);
        invert(d, k);
        d = eliminate_below(b, SAVED.inverses, k);
        forward_rhs(b, SAVED.inverses, fn, fp, k);
    }
    invert(d, nmax);
    scale_rhs(SAVED.inverses, fn, fp, nmax);
    back_substitute(b, fn, fp, nmax);
}

// A later trial: the matrix is factorised; the right-hand side is shifted by
// DJ, its field rows eliminated, and the system solved.
void later_trial(double dj) {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    shift_ends(c, nmax, dj);
    for (int i = 2; i <= nmax; ++i) eliminate_rhs(c, i, dj, multipliers(c, i));
    GLMAT2_SOLVE(c.FN.data(), c.FP.data(), SAVED.inverses, c.DFNDN.data(), c.DFNDP.data(), c.DFPDN.data(),
                 c.DFPDP.data(), nmax, NODES);
}

// Back substitution of the field corrections; returns the circuit response of
// the integrated voltage correction.
KAVRO_NODE_LOOP double field_corrections_and_response() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    double sum = c.ZERO;
    for (int i = 2; i <= nmax; ++i) {
        FE(i) = (FE(i) - c.FN(i - 1) * c.DFEDNL(i) - c.FN(i) * c.DFEDNR(i) - c.FP(i - 1) * c.DFEDPL(i) -
                 c.FP(i) * c.DFEDPR(i)) /
                c.DFEDE(i);
        sum += FE(i) * c.DX(i);
    }
    const double du = sum + c.HALF * (FE(2) * c.DX(1) + FE(nmax) * c.DX(nmax + 1));
    return STEPW.DJDU * du;
}

// A density correction limited so that the density stays within 0.05 and 20
// times its present value.
inline double limited(double correction, double density, double up, double down) {
    double d = correction;
    if (d > up * density) d = up * density;
    if (d < -down * density) d = -down * density;
    return d;
}

KAVRO_NODE_LOOP void apply_corrections() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    FE(1) = c.ZERO;
    for (int i = 1; i <= nmax; ++i) {
        c.EFELD(i) = c.EFELD(i) - FE(i);
        c.N(i) = c.N(i) + limited(-c.FN(i), c.N(i), c.C19, c.C095);
        c.P(i) = c.P(i) + limited(-c.FP(i), c.P(i), c.C19, c.C095);
    }
}

}  // namespace

void step_coupled_solve() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    check_field_coefficients();
    if (bool(c.AVA)) add_generation_field_terms();
    save_system(nmax);

    double dj = c.ZERO;
    c.ITROOT = 0;
    for (;;) {
        c.ITROOT = c.ITROOT + 1;
        if (c.ITROOT > MAX_CURRENT_ITERATIONS) current_loop_failure();
        if (c.ITROOT == 1)
            first_trial(dj);
        else
            later_trial(dj);
        const double v = field_corrections_and_response();
        if (std::fabs(v - dj) <= STEPW.TOLJ) break;
        const double previous = dj;
        ROOTST(dj, v, c.ITROOT, c.TENTH, c.HALF, c.ONE, c.TEN);
        if (!(std::fabs(dj - previous) > STAGNATION * (std::fabs(dj) + std::fabs(previous)))) break;
        restore_system(nmax);
    }
    apply_corrections();
}

}  // namespace sim
