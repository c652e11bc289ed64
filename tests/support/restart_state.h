// The words of a simulator record that a restart image must hold sound
// values in: mesh size and its neighbours, node indices, step bounds, time
// and steps, the named constants of the start-up, and the device state at
// the nodes (densities and temperatures above zero).
#pragma once

#include "simulator/ground/cb.h"
#include "simulator/ground/constants.h"

namespace testsupport {

// Sets them as a run with nmax nodes has them at time t (internal units)
// after an accepted step; the other words stay as they are.
inline void sound_transient_words(int nmax, double t) {
    sim::CBRecord& c = sim::CB;
    sim::store_constants_first();
    sim::store_constants_second();
    c.ZERO = 0.0;
    c.NMAX = nmax;
    c.NMAXM1 = nmax - 1;
    c.NMAXP1 = nmax + 1;
    c.IANOD = c.LRES1 = 2;
    c.IGATE = c.LRES3 = nmax - 1;
    c.LRES2 = nmax / 2;
    c.ISEGR = c.ISEGG = c.ISEGL = 1;
    c.NRTAB = c.NIGTAB = c.NLTAB = 1;
    c.MUTYP = 1;
    c.EHEMODE = 1;
    c.PROFN1 = c.PROFN2 = c.PROFN3 = c.PROFN4 = 3;
    c.PROFP1 = c.PROFP2 = c.PROFP3 = c.PROFP4 = 3;
    c.MODELL = c.BGNTYP = c.SIMTYP = 0;
    c.LINES = 16;
    c.ENTMOD = 0;
    c.NITER = c.NSTEP = c.NGOOD = 0;
    c.NAKZ = c.NDON = c.NNRZ = c.NTAUN = c.NTAUP = 2;
    c.DTMINI = 1e-16;
    c.DTMAXI = 1e-3;
    c.DTMINS = c.DTMINI / c.TSCALE;
    c.DTMAXS = c.DTMAXI / c.TSCALE;
    c.DTMIN = 1e-6;
    c.T = t;
    c.H = c.DT = 1e-3;
    c.TOLD1 = t;
    c.TOLD2 = c.TOLD3 = 0.0;
    c.DTOUTS = c.TNEXT = c.TNEXTF = 0.5;
    c.DELTA = c.DTMAXO = 0.0;
    c.DTMINO = 1e30;
    c.TELAPS = c.TLSAVE = 0.0;
    c.QRR = c.QRR1 = 0.0;
    c.HITOUT = false;
    // Carrier densities and temperatures at every level the step keeps; the
    // other state arrays need only be numbers.
    for (sim::NodeArray* a : {&c.N, &c.N1, &c.N2, &c.N3, &c.P, &c.P1, &c.P2, &c.P3})
        for (int i = 1; i <= nmax; ++i)
            if (!((*a)(i) > 0.0)) (*a)(i) = 1.0;
    for (sim::NodeArray* a : {&c.TNODE, &c.TNODE1, &c.TNODE2, &c.TNODE3, &c.TEMPLI, &c.TEMPLI1, &c.TEMPLI2,
                              &c.TEMPLI3, &c.TEMPRE, &c.TEMPRE1, &c.TEMPRE2, &c.TEMPRE3})
        for (int i = 1; i <= nmax; ++i)
            if (!((*a)(i) > 0.0)) (*a)(i) = 300.0;
}

}  // namespace testsupport
