// The result block: the circuit state at the present time and the profiles of
// the device. MODE 2 writes the header and a short monitor table to the
// screen; every other MODE starts a new protocol page and writes the header
// and the node tables there (MODE 1 the short block, otherwise the full one).
#include <algorithm>
#include <cmath>

#include "platform/fortran_io.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/clock.h"
#include "simulator/ground/msgtab.h"
#include "simulator/physics/quasi_fermi_levels.h"
#include "simulator/results/resout_detail.h"
#include "simulator/results/result_writers.h"

namespace sim {

namespace resout {

MonitorNodes monitor_nodes() {
    const int nmax = std::clamp(CB.NMAX, 1, NODES);
    const auto inside = [nmax](int l) { return std::clamp(l, 1, nmax); };
    return {inside(CB.LRES1), inside(CB.LRES2), inside(CB.LRES3)};
}

}  // namespace resout

namespace {

// Values of the header that the block computes on the way.
struct Derived {
    double hp, hn;   // emitter parameters at the left and right monitor node (cm**4/s)
    double utr;      // voltage of the switching transistor (V)
    double jdi;      // diode current density (A/cm**2)
    double irg;      // current through the gate resistor (A)
    double power;    // U*I: the power the circuit delivers into the device (W)
};

// current / (q * (P*N - NI2)) at a node; with a vanishing excess product the
// parameter has no meaning and the product itself is shown.
double emitter_parameter(int node, double current) {
    const double d = CB.P(node) * CB.N(node) - CB.NI2(node);
    if (std::fabs(d) > CB.TINY) return current / (d * CB.Q24);
    return d;
}

Derived derived_values(const resout::MonitorNodes& nodes) {
    const CBRecord& c = CB;
    Derived v{};
    v.hp = emitter_parameter(nodes.l1, c.JN(nodes.l1 + 1));
    v.hn = emitter_parameter(nodes.l3, c.JP(nodes.l3));
    // At the start a transistor with a resistance holds the whole battery
    // voltage; later its voltage follows from the current it takes over.
    v.utr = (c.T < c.TINY && c.RTAB > c.TINY) ? c.UD : (c.I0 - c.IL) * c.RTAB;
    v.jdi = c.IDI / c.AQUER;
    v.irg = c.UG / c.RG;
    v.power = c.UDIO * c.IDI - c.IAN * c.UAN + (c.IG - c.UG / c.RG) * c.UG;
    return v;
}

// Eleven records: empty, counters, times, empty, seven rows of circuit values.
constexpr const char* HEADER_FORMAT =
    "(/, A, I7, A, F10.2, A, I8,"
    " /, ' T   =', 1PE14.7, ' s  DT  =', E14.7, A, I8,"
    " /,"
    " /, ' UDIO=', E14.7, ' V  UDIF=', E14.7, ' V     UL  =', E14.7, ' V',"
    " /, ' IDI =', E14.7, ' A  JDI =', E14.7, ' A/cm2 IL  =', E14.7, ' A',"
    " /, ' IG  =', E14.7, ' A  UG  =', E14.7, ' V     IRG =', E14.7, ' A',"
    " /, ' IAN =', E14.7, ' A  UAN =', E14.7, ' V     UTR =', E14.7, ' V',"
    " /, ' IC  =', E14.7, ' A  UC  =', E14.7, ' V     HP  =', E14.7, ' cm**4/s',"
    " /, ' PDIO=', E14.7, ' W  U*I =', E14.7, ' W     HN  =', E14.7, ' cm**4/s',"
    " /, ' WDIO=', E14.7, ' Ws WR  =', E14.7, ' Ws    QRR =', E14.7, ' uAs')";

void write_header(int unit, const Derived& v) {
    const CBRecord& c = CB;
    platform::write_fmt(unit, HEADER_FORMAT,
                        {MSGT(219), c.PXZ, MSGT(220), c.TELAPS, MSGT(221), c.NSTEP,  //
                         c.T * c.TSCALE, c.DT * c.TSCALE, MSGT(222), c.NITER,        //
                         c.UDIO, c.UDIF, c.UL,                                       //
                         c.IDI, v.jdi, c.IL,                                         //
                         c.IG, c.UG, v.irg,                                          //
                         c.IAN, c.UAN, v.utr,                                        //
                         c.IC, c.UC, v.hp,                                           //
                         c.PDIO, v.power, v.hn,                                      //
                         c.WDIO, c.WR, c.QRR});
}

}  // namespace

void RESOUT(const int& MODE) {
    step_quasi_fermi_levels();
    CLOCK(CB.TSTART, CB.TELAPS);

    const bool screen = MODE == 2;
    const int unit = screen ? CB.IUSCR : CB.IUPROT;
    if (!screen) platform::write_fmt(CB.IUPROT, "(A1)", {"\f"});

    const resout::MonitorNodes nodes = resout::monitor_nodes();
    write_header(unit, derived_values(nodes));

    if (screen) {
        if (!CB.ZKURZ) resout::screen_table(nodes);
        return;
    }
    // The form feed and the header fill the first lines of the page.
    CB.LINES = 16;
    resout::protocol_tables(MODE != 1);
}

}  // namespace sim
