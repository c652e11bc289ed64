// The carrier lifetimes per node from the deck's electron and hole lifetime
// tables (in s; the main program scales them afterwards).
#include <cstdint>
#include <string_view>

#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/physics/profil_steps.h"

namespace sim::profile {

namespace {

struct LifetimeTable {
    NodeArray& pos;  // cm
    NodeArray& val;  // s
    std::int32_t& count;
    NodeArray& result;
    int low_message, high_message;
    std::string_view lifetime_text;
};

void build(const LifetimeTable& t, FaultReport& faults) {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    const double xright = c.X(nmax);

    // The given first and last positions are replaced by the end nodes.
    const int n = table_count(t.pos, t.val);
    t.pos(1) = c.X(1);
    if (n > 1) t.pos(n) = xright;
    t.count = n;

    const double xlim = (c.ONE + c.EM12) * xright;
    double previous = c.X(1);
    for (c.I = 1; c.I <= n; ++c.I) {
        const int i = c.I;
        if (t.pos(i) < previous) faults.entry(MSG(t.low_message), i);
        if (t.pos(i) > xlim) faults.entry(MSG(t.high_message), i);
        if (t.val(i) <= c.ZERO) faults.entry(t.lifetime_text, i);
        previous = t.pos(i);
    }

    if (n > 1) {
        table_on_mesh(t.pos, t.val, n, c.ONE, t.result, false);
    } else {
        for (int j = 1; j <= nmax; ++j) t.result(j) = t.val(1);
    }
}

}  // namespace

void lifetime_tables(FaultReport& faults) {
    CBRecord& c = CB;
    build({c.TAUNX, c.TAUN0, c.NTAUN, c.TAUNM, 205, 206, " TAUN0.LE.0D0"}, faults);
    build({c.TAUPX, c.TAUP0, c.NTAUP, c.TAUPM, 208, 209, " TAUP0.LE.0D0"}, faults);
}

}  // namespace sim::profile
