// The doping of the device as a whole: no negative concentration, both kinds
// of dopant present, at least one p-type and one n-type node.
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/physics/profil_steps.h"

namespace sim::profile {

void net_doping_checks(FaultReport& faults) {
    CBRecord& c = CB;
    double sa = c.ZERO;
    double sd = c.ZERO;
    double dmax = c.ZERO;
    double dmin = c.ZERO;
    for (c.I = 1; c.I <= c.NMAX; ++c.I) {
        const int i = c.I;
        sa += c.NA(i);
        sd += c.ND(i);
        const double d = c.NA(i) - c.ND(i);
        if (dmax <= d) dmax = d;
        if (dmin >= d) dmin = d;
        if (c.NA(i) < c.ZERO) faults.entry(MSG(181), i);
        if (c.ND(i) < c.ZERO) faults.entry(MSG(182), i);
    }
    // Scaled densities: 1e-30 is 1e-18 cm**-3.
    if (sa <= c.EM30) faults.sum(MSG(183));
    if (sd <= c.EM30) faults.sum(MSG(184));
    if (dmax <= c.EM30) faults.sum(MSG(185));
    if (dmin >= -c.EM30) faults.sum(MSG(186));
}

}  // namespace sim::profile
