/*
 * Computes, node by node, the equilibrium charge state of every doping and centre species. It uses
 * the electron density N and the n1-type emission densities that TRPCOF fills in: KDC, KAC, KDC2,
 * KAC2, KDCPT, KACPT, KACAZ, KACVZ and KDCKZ. Each occupancy is stored together with its
 * derivative with respect to n. Donors, acceptors and irradiation centres are two-state levels.
 * Platinum, and the recombination centre when both of its levels are on, are three-state levels.
 */
#include "simulator/physics/trpequ.h"

#include "simulator/ground/cb.h"
#include "simulator/physics/centre_occupancy.h"

namespace sim {

// In equilibrium n1*p1 = NI2 makes every capture coefficient drop out of the
// occupancies, so they depend on the electron density and the n1-type
// emission densities alone. Outputs of a species that is absent at a node
// keep their contents.
void TRPEQU() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    occupancy_arrays_changed();

    for (int i = 1; i <= nmax; ++i) {
        const double n = c.N(i);
        if (c.ND(i) > 0.0) {
            const double d = n + c.KDC(i);
            // The ionised share is KDC/(n+KDC). For example, n = KDC ionises half of ND. The
            // derivative -ND*KDC/d^2 is written here as -NDP/d.
            c.NDP(i) = c.ND(i) * c.KDC(i) / d;
            DNDPN(i) = -c.NDP(i) / d;
        }
        if (c.NA(i) > 0.0) {
            const double d = n + c.KAC(i);
            c.NAN_(i) = c.NA(i) * n / d;
            DNANN(i) = (c.NA(i) - c.NAN_(i)) / d;
        }
    }

    // These outputs are zeroed first, so when only one level is on, the other level's occupancy
    // and derivative read 0 instead of stale values. Donors, acceptors, platinum and irradiation
    // centres are not reset this way.
    for (int i = 1; i <= nmax; ++i) {
        c.NRZP(i) = 0.0;
        c.NRZN(i) = 0.0;
        DNRZPN(i) = 0.0;
        DNRZNN(i) = 0.0;
    }

    const bool acceptor = bool(c.RZAON), donor = bool(c.RZBON);
    if (acceptor && donor) {
        for (int i = 1; i <= nmax; ++i) {
            const double n = c.N(i), ka = c.KAC2(i), kd = c.KDC2(i), nrz = c.NRZ(i);
            // There are three states with weights ka*kd (positive), n*ka (neutral) and n*n
            // (negative), and d is their sum. For example, n = ka = kd = 1 gives d = 3, NRZP =
            // NRZN = NRZ/3 and DNRZPN = -NRZ/3.
            const double d = n * n + (n + kd) * ka;
            c.NRZP(i) = nrz * ka * kd / d;
            c.NRZN(i) = nrz * n * n / d;
            DNRZPN(i) = -(2.0 * n + ka) * c.NRZP(i) / d;
            DNRZNN(i) = (2.0 * n * nrz - (2.0 * n + ka) * c.NRZN(i)) / d;
        }
    } else if (acceptor) {
        for (int i = 1; i <= nmax; ++i) {
            const double d = c.N(i) + c.KAC2(i);
            c.NRZN(i) = c.NRZ(i) * c.N(i) / d;
            DNRZNN(i) = (c.NRZ(i) - c.NRZN(i)) / d;
        }
    } else if (donor) {
        for (int i = 1; i <= nmax; ++i) {
            const double d = c.N(i) + c.KDC2(i);
            c.NRZP(i) = c.NRZ(i) * c.KDC2(i) / d;
            DNRZPN(i) = -c.NRZP(i) / d;
        }
    }

    if (c.PTKON >= 0.0) {
        const double pt = c.PTKON;
        for (int i = 1; i <= nmax; ++i) {
            const double n = c.N(i), ka = c.KACPT(i), kd = c.KDCPT(i);
            const double d = n * n + (n + kd) * ka;
            const double d2 = d * d;
            c.NPTP(i) = pt * ka * kd / d;
            c.NPTN(i) = pt * n * n / d;
            c.DNPTPN(i) = -pt * ka * kd * (2.0 * n + ka) / d2;
            // These are the same derivatives as in the recombination branch, expanded over d^2.
            // The derivative of n^2/d reduces to n*ka*(n+2kd)/d^2.
            c.DNPTNN(i) = pt * n * ka * (n + 2.0 * kd) / d2;
        }
    }

    if (c.HE1 > 0.0 || c.HE2 > 0.0) {
        for (int i = 1; i <= nmax; ++i) {
            const double n = c.N(i);
            // Each centre's total is a fixed part plus a per-node part. Only the charged share of
            // each two-state level is stored.
            const double ca = c.NAEE + c.NAHE(i), cv = c.NVEE + c.NVHE(i), ck = c.NKEE + c.NKHE(i);
            const double da = n + c.KACAZ(i), dv = n + c.KACVZ(i), dk = n + c.KDCKZ(i);
            c.NAZN(i) = ca * n / da;
            c.DNAZNN(i) = ca * c.KACAZ(i) / (da * da);
            c.NVZN(i) = cv * n / dv;
            c.DNVZNN(i) = cv * c.KACVZ(i) / (dv * dv);
            c.NKZP(i) = ck * c.KDCKZ(i) / dk;
            c.DNKZPN(i) = -ck * c.KDCKZ(i) / (dk * dk);
        }
    }

    c.I = nmax + 1;
}

}  // namespace sim
