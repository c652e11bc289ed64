// A node with every kind of centre present and coefficients whose emission
// densities satisfy n1*p1 = NI2, for the tests of the occupancy and rate
// routines.
#pragma once

#include "simulator/ground/cb.h"
#include "tests/support/sim_state.h"

namespace anftest {

inline constexpr double NI2 = 1.589264353e-4;  // scaled, silicon at 300 K

// One level: n1 given, p1 = NI2/n1.
inline void level(sim::NodeArray& n1, sim::NodeArray& p1, double value, int k) {
    n1(k) = value;
    p1(k) = NI2 / value;
}

// Fills node k with donors, acceptors, both RZ levels, platinum and the
// three irradiation centres.
inline void full_node(int k) {
    using sim::CB;
    CB.ND(k) = 5.0e4;
    CB.NA(k) = 2.0e3;
    CB.NRZ(k) = 40.0;
    CB.NI2(k) = NI2;
    CB.NKHE(k) = 3.0;
    CB.NAHE(k) = 7.0;
    CB.NVHE(k) = 2.0;
    level(CB.KDC, CB.KDV, 2.0e7, k);
    level(CB.KAC, CB.KAV, 3.0e-11, k);
    level(CB.KAC2, CB.KAV2, 5.0e-3, k);
    level(CB.KDC2, CB.KDV2, 1.5e-5, k);
    level(CB.KACPT, CB.KAVPT, 2.0e-2, k);
    level(CB.KDCPT, CB.KDVPT, 4.0e-6, k);
    level(CB.KACAZ, CB.KAVAZ, 8.0e1, k);
    level(CB.KACVZ, CB.KAVVZ, 6.0e-1, k);
    level(CB.KDCKZ, CB.KDVKZ, 3.0e-7, k);
    CB.RNDO(k) = 1.1e-8;
    CB.RPDO(k) = 3.0e-9;
    CB.RNAK(k) = 2.0e-9;
    CB.RPAK(k) = 4.0e-8;
    CB.ANRZ(k) = 1.7e-7;
    CB.APRZ(k) = 9.0e-8;
    CB.BNRZ(k) = 2.5e-8;
    CB.BPRZ(k) = 6.7e-8;
    CB.CNPTA(k) = 1.5e-7;
    CB.CPPTA(k) = 8.9e-8;
    CB.CNPTD(k) = 3.3e-8;
    CB.CPPTD(k) = 3.0e-8;
    CB.CNAZ(k) = 5.0e-8;
    CB.CPAZ(k) = 1.0e-7;
    CB.CNVZ(k) = 2.0e-8;
    CB.CPVZ(k) = 4.0e-8;
    CB.CNKZ(k) = 1.2e-8;
    CB.CPKZ(k) = 7.0e-8;
}

inline void full_record(int nmax) {
    using sim::CB;
    testsupport::fresh_simulator_state();
    CB.NMAX = nmax;
    CB.MODELL = 0;
    CB.RZAON = true;
    CB.RZBON = true;
    CB.PTKON = 25.0;
    CB.HE1 = 1.0e11;
    CB.NKEE = 1.0;
    CB.NAEE = 0.5;
    CB.NVEE = 0.25;
    for (int k = 1; k <= nmax; ++k) full_node(k);
}

}  // namespace anftest
