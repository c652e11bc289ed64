// The concentration tables of the deck: acceptors and donors add to the
// analytic doping, the recombination-centre table sets NRZ.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/physics/profil_steps.h"

namespace sim::profile {

namespace {

struct ConcentrationTable {
    NodeArray& pos;  // cm
    NodeArray& val;  // cm**-3
    std::int32_t& count;
    NodeArray& profile;
    // A doping table adds to the analytic doping and, when it stops short of
    // the right end, gets one entry there; the centre table sets its profile
    // and has its last entry moved to the right end.
    bool doping;
    int low_message, high_message;
    std::string_view negative_text, high_text;
};

void build(const ConcentrationTable& t, FaultReport& faults) {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    const double xright = c.X(nmax);

    int n = table_count(t.pos, t.val);
    t.pos(1) = c.X(1);
    if (n > 1) {
        if (t.doping) {
            // The appended entry keeps the value stored after the last counted
            // one: the zero that ended the table, or entry NMAX + 1. A table
            // that fills its whole storage gets no entry beyond it.
            if (t.pos(n) < xright && n < NodeArray::size()) {
                ++n;
                t.pos(n) = xright;
            }
            if (t.pos(n) > xright) t.pos(n) = xright;
        } else {
            t.pos(n) = xright;
        }
    }
    t.count = n;

    const double xlim = (c.ONE + c.EM12) * xright;
    double previous = c.X(1);
    for (c.I = 1; c.I <= n; ++c.I) {
        const int i = c.I;
        if (t.pos(i) < previous) faults.entry(MSG(t.low_message), i);
        if (t.pos(i) > xlim) faults.entry(MSG(t.high_message), i);
        if (t.val(i) < c.ZERO) faults.entry(t.negative_text, i);
        if (t.val(i) > c.EP23) faults.entry(t.high_text, i);
        previous = t.pos(i);
    }

    if (n > 1) {
        table_on_mesh(t.pos, t.val, n, c.CSCALE, t.profile, t.doping);
    } else if (std::fabs(t.val(1)) > c.TINY) {
        // One entry: a constant over the device, wherever its position.
        const double v = t.val(1) / c.CSCALE;
        for (int i = 1; i <= nmax; ++i) {
            if (t.doping)
                t.profile(i) += v;
            else
                t.profile(i) = v;
        }
    }
}

}  // namespace

void acceptor_table(FaultReport& faults) {
    CBRecord& c = CB;
    build({c.AKZX, c.AKZ0, c.NAKZ, c.NA, true, 173, 174, " AKZ0.LT.0D0", " AKZ0.GT.1D23"}, faults);
}

void donor_table(FaultReport& faults) {
    CBRecord& c = CB;
    build({c.DONX, c.DON0, c.NDON, c.ND, true, 177, 178, " DON0.LT.0D0", " DON0.GT.1D23"}, faults);
}

void centre_table(FaultReport& faults) {
    CBRecord& c = CB;
    build({c.NRZX, c.NRZ0, c.NNRZ, c.NRZ, false, 187, 188, " NRZ0.LT.0D0", " NRZ0.GT.1D23"}, faults);
}

}  // namespace sim::profile
