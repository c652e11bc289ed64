// The field of every inner interval for the present densities: a Newton
// iteration on the field until the interval's electron and hole currents add
// up to the total current. When the field would leave MAXFLD, the interval
// falls back to adjusting its end densities instead and takes its field from
// Gauss's law over the cell to its left.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/fortran_io.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/prgend.h"
#include "simulator/physics/anf_internal.h"
#include "simulator/physics/bernou.h"
#include "simulator/physics/centre_occupancy.h"
#include "simulator/physics/mobil.h"

namespace sim::anf {

NodeArray DELN, DELP, SETTLE;

void bernoulli(int i) {
    const double x = CB.EFELD(i) / CB.UTDX(i);
    const double xn = x + EBGN(i);
    const double xp = x - CB.HBGN(i);
    BERNOU(xn, CB.BN(i), CB.BNM(i), CB.DBN(i), CB.DBNM(i), CB.ZERO, CB.HALF, CB.ONE, CB.TWO, CB.THREE, CB.SIX,
           CB.EIGHT, CB.C24, CB.C47, CB.EM4);
    BERNOU(xp, CB.BP(i), CB.BPM(i), CB.DBP(i), CB.DBPM(i), CB.ZERO, CB.HALF, CB.ONE, CB.TWO, CB.THREE, CB.SIX,
           CB.EIGHT, CB.C24, CB.C47, CB.EM4);
}

double interval_currents(int i, double sn, double sp) {
    CB.JN(i) = (CB.BNM(i) * CB.N(i) - CB.BN(i) * CB.N(i - 1)) * KTDX(i);
    CB.JP(i) = (CB.BPM(i) * CB.P(i - 1) - CB.BP(i) * CB.P(i)) * KTDX(i);
    CB.MUN(i) = sn;
    CB.MUP(i) = sp;
    HIFLD1(i);
    CB.JN(i) *= CB.MUN(i);
    CB.JP(i) *= CB.MUP(i);
    return CB.JDI(i) - CB.JN(i) - CB.JP(i);
}

double finish_tolerance(const Call& c, int i) {
    const double terms = (std::fabs(CB.BNM(i) * CB.N(i)) + std::fabs(CB.BN(i) * CB.N(i - 1))) * KTDX(i) * CB.MUN(i) +
                         (std::fabs(CB.BPM(i) * CB.P(i - 1)) + std::fabs(CB.BP(i) * CB.P(i))) * KTDX(i) * CB.MUP(i);
    return std::max(c.TOLJ, 4.0 * std::numeric_limits<double>::epsilon() * terms);
}

void field_derivatives(int i) {
    DJNDE(i) = ((CB.DBNM(i) * CB.N(i) - CB.DBN(i) * CB.N(i - 1)) * CB.Q12 + HFDN(i)) * CB.MUN(i);
    DJPDE(i) = ((CB.DBPM(i) * CB.P(i - 1) - CB.DBP(i) * CB.P(i)) * CB.Q12 + HFDP(i)) * CB.MUP(i);
}

namespace {

enum class Mode { Field, Density };

// The iterate of an interval that did not finish, to which a finished
// interval returns.
struct Saved {
    double efeld, jn, jp, bn, bnm, dbn, dbnm;
};

Saved save(int i) {
    return {CB.EFELD(i), CB.JN(i), CB.JP(i), CB.BN(i), CB.BNM(i), CB.DBN(i), CB.DBNM(i)};
}

// A corrected density, within a factor 10 of the value it replaces.
double clipped(double value, double old) { return std::max(std::min(value, 10.0 * old), 0.1 * old); }

// Density mode: the end densities that let the interval carry its current at
// the present field. Uses the interval mobilities of the preceding HIFLD1.
void correct_densities(int i, Mode previous) {
    const double mun = CB.MUN(i), mup = CB.MUP(i), ktdx = KTDX(i);
    if (CB.EFELD(i) > 0.0) {
        if (previous == Mode::Field) {
            const double n = (mun * CB.BN(i) * CB.N(i - 1) + CB.JDI(i) / ktdx - mup * CB.BPM(i) * CB.P(i - 1) +
                              mup * CB.BP(i) * CB.P(i)) /
                             (mun * CB.BNM(i));
            CB.N(i) = clipped(n, CB.N(i));
        } else {
            const double n = (CB.JN(i - 1) / (mun * ktdx) + CB.BN(i) * CB.N(i - 1)) / CB.BNM(i);
            CB.N(i) = clipped(n, CB.N(i));
            const double p = (CB.JP(i - 1) / (mup * ktdx) + CB.BP(i) * CB.P(i)) / CB.BPM(i);
            CB.P(i - 1) = clipped(p, CB.P(i - 1));
        }
    } else {
        if (previous == Mode::Field) {
            const double p = (mun * CB.BNM(i) * CB.N(i) - mun * CB.BN(i) * CB.N(i - 1) - CB.JDI(i) / ktdx +
                              mup * CB.BPM(i) * CB.P(i - 1)) /
                             (mup * CB.BP(i));
            CB.P(i) = clipped(p, CB.P(i));
        } else {
            const double n = (CB.BNM(i) * CB.N(i) - CB.JN(i - 1) / (mun * ktdx)) / CB.BN(i);
            CB.N(i - 1) = clipped(n, CB.N(i - 1));
            const double p = (CB.BPM(i) * CB.P(i - 1) - CB.JP(i - 1) / (mup * ktdx)) / CB.BP(i);
            CB.P(i) = clipped(p, CB.P(i));
        }
    }
}

// Density mode: the field from Gauss's law over the cell of node i-1.
void gauss_field(int i) {
    const int left = i - 1;
    TRPJAC(left);
    CB.EFELD(i) = (CB.EPSZ(i - 1) * CB.EFELD(i - 1) + cell_charge(i - 1)) / CB.EPSZ(i);
}

// Perturbation sizes of the interval for the Jacobian, from the field and the
// Bernoulli values of the returned iterate.
void perturbation_sizes(int i, const Saved& s) {
    const double scale = std::max(1.0, std::fabs(CB.EFELD(i)) / CB.UTDX(i));
    const double d = 1.0e-8 * scale;
    const double q = (CB.P(i - 1) + CB.N(i)) * s.dbnm - (CB.P(i) + CB.N(i - 1)) * s.dbn;
    const double divn = s.dbnm + s.bnm / d;
    const double divp = s.dbn + s.bn / d;
    DELN(i) = (std::fabs(divn) > CB.TINY) ? q / divn : 0.0;
    DELP(i) = (std::fabs(divp) > CB.TINY) ? q / divp : 0.0;
}

}  // namespace

Next field_iteration(Call& c) {
    const int nmax = CB.NMAX;
    Mode previous = Mode::Field;  // final mode of the interval to the left

    for (CB.I = 2; CB.I <= nmax; ++CB.I) {
        const int i = CB.I;
        Mode mode = Mode::Field;
        MUNND(i) = CB.MUN(i);
        MUPND(i) = CB.MUP(i);
        double sn = MUNND(i - 1) + CB.MUN(i);
        double sp = MUPND(i - 1) + CB.MUP(i);
        CB.ITER = 0;
        double resprev = 0.0;
        Saved saved{};

        for (;;) {
            ++CB.ITER;
            if (CB.ITER > 25) {
                announce(2);
                platform::write_fmt(CB.IUERR, "(/, A, ' L=', I4)", {joined({MSGT(156), MSGT(149)}, 100), i});
                PRGEND(4);
            }
            bernoulli(i);
            if (mode == Mode::Density) {
                correct_densities(i, previous);
                MOBIL1(CB.I);
                MUNND(i) = CB.MUN(i);
                MUPND(i) = CB.MUP(i);
                if (previous == Mode::Density) {
                    const int left = i - 1;
                    MOBIL1(left);
                    MUNND(i - 1) = CB.MUN(i - 1);
                    MUPND(i - 1) = CB.MUP(i - 1);
                }
                sn = MUNND(i - 1) + CB.MUN(i);
                sp = MUPND(i - 1) + CB.MUP(i);
            }
            const double res = interval_currents(i, sn, sp);
            double step = 0.0;
            if (mode == Mode::Field) {
                field_derivatives(i);
                const double d = DJNDE(i) + DJPDE(i);
                if (!(std::fabs(d) > 1.0e-300 * std::fabs(res))) {
                    give_up(c, " 1");
                    return Next::GiveUp;
                }
                step = res / d;
            }
            // Finished when the residual no longer changes: the iterate
            // before this one is kept.
            const double settle = finish_tolerance(c, i);
            if (CB.ITER > 1 && std::fabs(resprev - res) <= settle) {
                SETTLE(i) = settle;
                break;
            }

            resprev = res;
            saved = save(i);
            if (mode == Mode::Field) {
                CB.EFELD(i) += step;
                if (std::fabs(CB.EFELD(i)) < CB.MAXFLD) continue;
                mode = Mode::Density;
                CB.ITER = 0;
            }
            gauss_field(i);
            CB.MUN(i) = sn;
            CB.MUP(i) = sp;
            HIFLD1(CB.I);
        }

        CB.EFELD(i) = saved.efeld;
        CB.JN(i) = saved.jn;
        CB.JP(i) = saved.jp;
        previous = mode;
        perturbation_sizes(i, saved);
        GENAV(i) = 0.0;
    }
    GENAV(1) = 0.0;
    return Next::Go;
}

}  // namespace sim::anf
