/*
 * Computes, for nodes 1..NN, the band gap (temperature-dependent, minus band-gap narrowing), the
 * effective densities of states NC and NV from temperature-dependent masses, and NI2 as
 * NC·NV·exp(QDK·EG/T).
 */
#include "simulator/physics/bandt.h"

#include <cmath>

#include "simulator/ground/cb.h"

namespace sim {

void BANDT(const int& NN) {
    CBRecord& c = CB;
    const double tref = c.TREF;
    int i = 1;
    for (; i <= NN; ++i) {
        const double T = c.TNODE(i);
        const double dT = T - tref;
        c.EG(i) = c.EG0 + c.EGALF * T * T / (T + c.EGBET) - (1.0 + c.BGNCTK * dT) * c.BGNC(i) -
                  (1.0 + c.BGNVTK * dT) * c.BGNV(i);
        // MCSTAR and MVSTAR are single record fields, so after the call they hold the last node's
        // values.
        c.MCSTAR = (c.MNC2 * T + c.MNC1) * T + c.MNC0;
        const double mct = c.MCSTAR * T;
        // NCPRE·(m·T)^1.5 is formed as mct·sqrt(mct).
        c.NC(i) = c.NCPRE * mct * std::sqrt(mct);
        c.MVSTAR = c.MPC0 + c.MPC1 * T + c.MPC2 * std::sqrt(T);
        const double mvt = c.MVSTAR * T;
        c.NV(i) = c.NCPRE * mvt * std::sqrt(mvt);
        c.NI2(i) = c.NC(i) * c.NV(i) * std::exp(c.QDK * c.EG(i) / T);
    }
    c.I = NN < 1 ? 1 : i;
}

}  // namespace sim
