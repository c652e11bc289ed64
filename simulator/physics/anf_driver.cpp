// The stationary starting solution: Newton passes on the carrier densities
// until device and circuit are in a steady state at the present diode current.
#include "simulator/physics/anf.h"

#include <initializer_list>
#include <string>

#include "platform/fortran_io.h"
#include "platform/units.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/newpag.h"
#include "simulator/ground/prgend.h"
#include "simulator/physics/anf_internal.h"
#include "simulator/physics/circuit_coupling.h"
#include "simulator/physics/mobil.h"

namespace sim {

namespace anf {

std::string joined(std::initializer_list<std::string_view> parts, std::size_t width) {
    std::string s;
    for (std::string_view p : parts) s += platform::rtrim(p);
    s.resize(width, ' ');
    return s;
}

void announce(int lines) {
    if (CB.IUERR == CB.IUPROT) NEWPAG(CB.IUPROT, CB.LINES, lines);
}

void give_up(Call& c, std::string_view code) {
    c.ZAHLMX = CB.ITNUM;
    platform::write_record(CB.IUERR, joined({MSGT(157), code}, 52));
}

void circuit_from_field() {
    const int nmax = CB.NMAX;
    CB.UG = path_voltage(CB.UDIFA, 2, CB.IANOD);
    CB.UAN = path_voltage(CB.UDIFG, CB.IGATE + 1, nmax);
    distribute_contact_currents();
}

double cell_charge(int k) {
    const double rho = CB.P(k) - CB.N(k) + CB.NDP(k) - CB.NAN_(k) + CB.NRZP(k) - CB.NRZN(k) + CB.NPTP(k) -
                       CB.NPTN(k) - CB.NAZN(k) - CB.NVZN(k) + CB.NKZP(k);
    return rho * (CB.Q12 * CB.DXZ(k));
}

namespace {

// The pass limit is reached: the run ends as a numerical failure. A step that
// gave up has written its own record; only a plausibility failure keeps the
// head's text back, because its record already says what went wrong.
[[noreturn]] void pass_limit_stop(const Call& c) {
    announce(2);
    if (c.NEGCNT == 0) platform::write_fmt(CB.IUERR, "(/, A)", {joined({MSGT(155), MSGT(149)}, 100)});
    PRGEND(4);
}

}  // namespace

}  // namespace anf

void ANF() {
    using namespace anf;
    Call c;
    initial_estimate(c);

    for (;;) {
        // Pass head.
        ++CB.ITNUM;
        CB.NITER = CB.ITNUM;
        if (CB.ITNUM > c.ZAHLMX) pass_limit_stop(c);
        circuit_from_field();
        for (CB.I = 1; CB.I <= CB.NMAX; ++CB.I) MOBIL1(CB.I);
        MUNND(1) = CB.MUN(1);
        MUPND(1) = CB.MUP(1);

        if (field_iteration(c) == Next::GiveUp) continue;
        residuals(c);
        if (c.RESMAX <= 1.0e-6) {
            if (end_values(c) == Next::Go) return;
            continue;
        }
        if (jacobian(c) == Next::GiveUp) continue;
        newton_correction(c);
    }
}

}  // namespace sim
