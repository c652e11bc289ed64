// The closing stage of a Newton pass: the linear system of the continuity
// rows, the interval fields and the circuit is solved, and the limited
// corrections are applied to EFELD, N and P.
//
// The field corrections are eliminated into the 2x2-block band, which GLMAT2
// solves. The circuit enters through one scalar, the change DJ of the total
// current density common to all intervals: the solution for a trial DJ gives
// a diode-voltage correction whose circuit response DJDU * dU must equal DJ.
// That fixed point is searched with ROOTST, solving the system afresh from a
// saved copy for every trial.
#include <algorithm>
#include <cmath>

#include "platform/fortran_io.h"
#include "simulator/cb.h"
#include "simulator/control/msgtab.h"
#include "simulator/control/newpag.h"
#include "simulator/control/prgend.h"
#include "simulator/physics/avalan.h"
#include "simulator/physics/glmat.h"
#include "simulator/physics/rootst.h"
#include "simulator/transient/field_check.h"
#include "simulator/transient/update_stages.h"

namespace sim {

namespace {

constexpr int MAX_CURRENT_ITERATIONS = 25;
// A relative change of DJ below this counts as stagnation of the search.
constexpr double STAGNATION = 1e-15;

// The fifteen arrays the elimination and the block solve change, saved once
// per pass so that every trial DJ starts from the assembled system. They live
// only within one closing stage.
struct SystemCopy {
    double fn[NODES], fp[NODES], fe[NODES];
    double band[4][3 * NODES];
};
SystemCopy SAVED;

BandArray* const BANDS[4] = {&CB.DFNDN, &CB.DFNDP, &CB.DFPDN, &CB.DFPDP};

void save_system(int nmax) {
    CBRecord& c = CB;
    std::copy_n(c.FN.data(), nmax, SAVED.fn);
    std::copy_n(c.FP.data(), nmax, SAVED.fp);
    std::copy_n(FE.data(), nmax, SAVED.fe);
    for (int b = 0; b < 4; ++b)
        for (int col = 0; col < 3; ++col)
            std::copy_n(BANDS[b]->data() + col * NODES, nmax, SAVED.band[b] + col * NODES);
}

void restore_system(int nmax) {
    CBRecord& c = CB;
    std::copy_n(SAVED.fn, nmax, c.FN.data());
    std::copy_n(SAVED.fp, nmax, c.FP.data());
    std::copy_n(SAVED.fe, nmax, FE.data());
    for (int b = 0; b < 4; ++b)
        for (int col = 0; col < 3; ++col)
            std::copy_n(SAVED.band[b] + col * NODES, nmax, BANDS[b]->data() + col * NODES);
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

// Adds t times the field row of interval i to a continuity row: `row` is the
// band of that row (electron or hole, N or P column pair) and `node` its node,
// i-1 or i; col0 is the band column of node i-1 in that row.
struct RowTarget {
    BandArray& dn;
    BandArray& dp;
    NodeArray& rhs;
};

inline void eliminate_into(const RowTarget& r, int node, int col0, double t, double edn_l, double edn_r,
                           double edp_l, double edp_r, double fe) {
    r.dn(node, col0) += t * edn_l;
    r.dn(node, col0 + 1) += t * edn_r;
    r.dp(node, col0) += t * edp_l;
    r.dp(node, col0 + 1) += t * edp_r;
    r.rhs(node) += t * fe;
}

// Shifts the system by the trial DJ and eliminates every field correction.
void shift_and_eliminate(double dj) {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    c.FN(nmax) = c.FN(nmax) - dj * c.CDIV(nmax);
    c.FP(1) = c.FP(1) - dj * c.CDIV(1);
    const RowTarget electron{c.DFNDN, c.DFNDP, c.FN};
    const RowTarget hole{c.DFPDN, c.DFPDP, c.FP};
    for (int i = 2; i <= nmax; ++i) {
        FE(i) = FE(i) + dj;
        const double s = c.ONE / c.DFEDE(i);
        const double nl = c.DFEDNL(i), nr = c.DFEDNR(i), pl = c.DFEDPL(i), pr = c.DFEDPR(i);
        const double fe = FE(i);
        // the row of node i holds nodes i-1 and i in columns 1 and 2, the
        // row of node i-1 in columns 2 and 3
        eliminate_into(hole, i, 1, -s * c.DFPDEL(i), nl, nr, pl, pr, fe);
        eliminate_into(hole, i - 1, 2, -s * c.DFPDER(i - 1), nl, nr, pl, pr, fe);
        eliminate_into(electron, i, 1, -s * c.DFNDEL(i), nl, nr, pl, pr, fe);
        eliminate_into(electron, i - 1, 2, -s * c.DFNDER(i - 1), nl, nr, pl, pr, fe);
    }
}

// Back substitution of the field corrections; returns the circuit response of
// the integrated voltage correction.
double field_corrections_and_response() {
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

void apply_corrections() {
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
        shift_and_eliminate(dj);
        GLMAT2(c.FN.data(), c.DFNDN.data(), c.DFNDP.data(), c.FP.data(), c.DFPDN.data(), c.DFPDP.data(), c.IUERR,
               nmax, NODES, c.LINES, c.TINY, c.ONE, c.IUPROT, "UPDATE");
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
