// Jacobian of the node equations by perturbation. One density at a time is
// moved by its perturbation size, the field of the interval it touches is
// re-solved, and the changes of the interval's displacement, electron current
// and avalanche generation per unit perturbation become matrix entries. Four
// sweeps cover N and P at the right and at the left end of every interval;
// the densities are perturbed and restored in place so that each evaluation
// sees exactly one changed density.
#include <cmath>

#include "platform/fortran_io.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/prgend.h"
#include "simulator/physics/anf_internal.h"
#include "simulator/physics/avalan.h"
#include "simulator/physics/mobil.h"

namespace sim::anf {

namespace {

enum class Sweep { RightN = 1, RightP = 2, LeftN = 3, LeftP = 4 };

// Densities and the one interval's values as they were before the
// construction, for a failure that ends the run in the middle of a sweep: the
// state the end of the run writes out holds no perturbed values.
void restore_before_stop(int i, double e0, double jn0, double jp0) {
    for (int k = 1; k <= CB.NMAX; ++k) {
        CB.N(k) = NALT(k);
        CB.P(k) = PALT(k);
    }
    CB.EFELD(i) = e0;
    CB.JN(i) = jn0;
    CB.JP(i) = jp0;
}

// Failure A: the field re-solve does not settle within 25 evaluations.
[[noreturn]] void resolve_stop(Sweep sweep, int i, double e0, double jn0, double jp0) {
    static constexpr int MESSAGE[] = {0, 180, 189, 190, 191};
    restore_before_stop(i, e0, jn0, jp0);
    announce(2);
    const std::string text = joined({MSGT(MESSAGE[int(sweep)]), MSGT(149)}, 100);
    if (sweep == Sweep::RightN || sweep == Sweep::RightP)
        platform::write_fmt(CB.IUERR, "(/, A, ' L=', I4)", {text, i});
    else
        platform::write_fmt(CB.IUERR, "(/, A, /, ' L+1=', I4)", {text, i});
    PRGEND(4);
}

class Construction {
public:
    explicit Construction(Call& c) : c_(c) {}

    // One interval of a sweep with its perturbation size s; false when the
    // field derivative vanished (failure B), after the record.
    bool interval(Sweep sweep, int i, double s) {
        const bool right = sweep == Sweep::RightN || sweep == Sweep::RightP;
        const bool by_n = sweep == Sweep::RightN || sweep == Sweep::LeftN;
        NodeArray& dj = by_n ? CB.DJNDN : CB.DJNDP;
        NodeArray& dg = by_n ? DGDN : DGDP;

        double f = 0.0;
        dj(i) = 0.0;
        dg(i) = 0.0;
        if (std::fabs(s) > CB.TINY) {
            const double e0 = CB.EFELD(i), jn0 = CB.JN(i), jp0 = CB.JP(i);
            // The perturbed node's mobility is its MOBIL1 value of the
            // perturbed state; the other node's is the kept one.
            const double sn = right ? MUNND(i - 1) + CB.MUN(i) : CB.MUN(i - 1) + MUNND(i);
            const double sp = right ? MUPND(i - 1) + CB.MUP(i) : CB.MUP(i - 1) + MUPND(i);
            if (!resolve(sweep, i, sn, sp, e0, jn0, jp0)) return false;
            const double v = 1.0 / s;
            if (bool(CB.AVA)) {
                // The pass's generation of interval i stands at GENAVZ(i - 1).
                AVALN3(CB.I);
                dg(i) = (CB.GENAV1 - GENAVZ(i - 1)) * v;
            }
            f = (CB.EFELD(i) - e0) * CB.EPSZ(i) * v;
            dj(i) = (CB.JN(i) - jn0) * v;
            CB.EFELD(i) = e0;
            CB.JN(i) = jn0;
            CB.JP(i) = jp0;
        }
        enter(sweep, i, f, dj(i), dg(i));
        return true;
    }

private:
    // Newton iteration on EFELD(i) alone, in field mode, keeping the earlier
    // of the two evaluations whose residuals agree within TOLJ.
    bool resolve(Sweep sweep, int i, double sn, double sp, double e0, double jn0, double jp0) {
        double resprev = 0.0, es = 0.0, jns = 0.0, jps = 0.0;
        CB.ITER = 0;
        for (;;) {
            ++CB.ITER;
            if (CB.ITER > 25) resolve_stop(sweep, i, e0, jn0, jp0);
            bernoulli(i);
            const double res = interval_currents(i, sn, sp);
            field_derivatives(i);
            const double d = DJNDE(i) + DJPDE(i);
            if (!(std::fabs(d) > 1.0e-300 * std::fabs(res))) {
                restore_before_stop(i, e0, jn0, jp0);
                static constexpr const char* CODE[] = {"", " 2", " 3", " 4", " 5"};
                give_up(c_, CODE[int(sweep)]);
                return false;
            }
            const double step = res / d;
            if (CB.ITER > 1 && std::fabs(resprev - res) <= finish_tolerance(c_, i)) {
                CB.EFELD(i) = es;
                CB.JN(i) = jns;
                CB.JP(i) = jps;
                return true;
            }
            resprev = res;
            es = CB.EFELD(i);
            jns = CB.JN(i);
            jps = CB.JP(i);
            CB.EFELD(i) = es + step;
        }
    }

    static void enter(Sweep sweep, int i, double f, double dj, double dg) {
        const double upper = dj * CB.CDIV(i) - dg;  // as the interval enters FP(i)
        switch (sweep) {
        case Sweep::RightN:
            CB.DFNDN(i - 1, 3) = -f;
            CB.DFPDN(i - 1, 3) = -dj * CB.CDIV(i - 1) - dg;
            CB.DFNDN(i, 2) += f;
            CB.DFPDN(i, 2) += upper;
            break;
        case Sweep::RightP:
            CB.DFNDP(i - 1, 3) = -f;
            CB.DFPDP(i - 1, 3) = -dj * CB.CDIV(i - 1) - dg;
            CB.DFNDP(i, 2) += f;
            CB.DFPDP(i, 2) += upper;
            break;
        case Sweep::LeftN:
            CB.DFNDN(i, 1) = f;
            CB.DFPDN(i, 1) = upper;
            CB.DFNDN(i - 1, 2) -= f;
            CB.DFPDN(i - 1, 2) = CB.DFPDN(i - 1, 2) - dj * CB.CDIV(i - 1) - dg;
            break;
        case Sweep::LeftP:
            CB.DFNDP(i, 1) = f;
            CB.DFPDP(i, 1) = upper;
            CB.DFNDP(i - 1, 2) -= f;
            CB.DFPDP(i - 1, 2) = CB.DFPDP(i - 1, 2) - dj * CB.CDIV(i - 1) - dg;
            break;
        }
    }

    Call& c_;
};

void mobilities(int first, int last) {
    for (CB.I = first; CB.I <= last; ++CB.I) MOBIL1(CB.I);
}

}  // namespace

Next jacobian(Call& c) {
    const int nmax = CB.NMAX;
    Construction k(c);

    for (int i = 1; i <= nmax; ++i) {
        NALT(i) = CB.N(i);
        PALT(i) = CB.P(i);
    }
    for (int i = 2; i <= nmax; ++i) CB.N(i) = NALT(i) + DELN(i);
    mobilities(2, nmax);

    // Sweep 1: N at the right end of every interval.
    for (CB.I = 2; CB.I <= nmax; ++CB.I) {
        const int i = CB.I;
        CB.N(i - 1) = NALT(i - 1);
        if (!k.interval(Sweep::RightN, i, DELN(i))) return Next::GiveUp;
        if (i >= 3) CB.P(i - 1) = PALT(i - 1) + DELP(i - 1);
    }
    CB.N(nmax) = NALT(nmax);
    CB.P(nmax) = PALT(nmax) + DELP(nmax);
    mobilities(2, nmax);

    // Sweep 2: P at the right end.
    for (CB.I = 2; CB.I <= nmax; ++CB.I) {
        const int i = CB.I;
        CB.P(i - 1) = PALT(i - 1);
        if (!k.interval(Sweep::RightP, i, DELP(i))) return Next::GiveUp;
        CB.N(i - 1) = NALT(i - 1) + DELP(i);
    }
    CB.P(nmax) = PALT(nmax);
    mobilities(1, nmax - 1);

    // Sweep 3: N at the left end, downwards so that the perturbed node still
    // holds its node mobility when its interval comes.
    for (CB.I = nmax; CB.I >= 2; --CB.I) {
        const int i = CB.I;
        CB.N(i) = NALT(i);
        if (!k.interval(Sweep::LeftN, i, DELP(i))) return Next::GiveUp;
        if (i < nmax) CB.P(i) = PALT(i) + DELN(i + 1);
    }
    CB.P(1) = PALT(1) + DELN(2);
    CB.N(1) = NALT(1);
    mobilities(1, nmax - 1);

    // Sweep 4: P at the left end.
    for (CB.I = nmax; CB.I >= 2; --CB.I) {
        const int i = CB.I;
        CB.P(i) = PALT(i);
        if (!k.interval(Sweep::LeftP, i, DELN(i))) return Next::GiveUp;
    }
    CB.P(1) = PALT(1);
    return Next::Go;
}

}  // namespace sim::anf
