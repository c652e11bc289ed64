// Emission densities n1, p1 and capture coefficients of the nine centre
// levels at every node, from the node's own temperature.
//
// A level's energy is measured from one band edge, less that edge's
// temperature-scaled band-gap narrowing; its emission density with that band
// follows from the Boltzmann factor, the other one as NI2 divided by it, so
// that n1 * p1 = NI2 holds for every pair. Levels that are absent at a node
// keep whatever their arrays held.
#include "simulator/physics/trpcof.h"

#include <cmath>

#include "simulator/ground/cb.h"

namespace sim {

namespace {

// The per-node quantities that every level shares.
struct NodeTerms {
    double qkt;    // QDK / T: Boltzmann factor B(E) = exp(qkt * E)
    double lt;     // ln(T / TREF): (T / TREF)**EX = exp(EX * lt)
    double s;      // sqrt(T / TREF)
    double T;
    double nc, nv, ni2;
    double dec;    // conduction-band narrowing FC * BGNC
    double dev;    // valence-band narrowing FV * BGNV
};

inline double boltz(const NodeTerms& t, double e) { return std::exp(t.qkt * e); }
inline double tpow(const NodeTerms& t, double ex) { return std::exp(ex * t.lt); }

// Acceptor-like level E below EC with degeneracy G: n1 from EC.
inline void acceptor_from_ec(const NodeTerms& t, double e, double g, double& n1, double& p1) {
    n1 = g * t.nc * boltz(t, e - t.dec);
    p1 = t.ni2 / n1;
}
// Acceptor-like level E above EV: p1 from EV.
inline void acceptor_from_ev(const NodeTerms& t, double e, double g, double& n1, double& p1) {
    p1 = t.nv * boltz(t, e - t.dev) / g;
    n1 = t.ni2 / p1;
}
// Donor-like level E above EV: p1 from EV.
inline void donor_from_ev(const NodeTerms& t, double e, double g, double& n1, double& p1) {
    p1 = g * t.nv * boltz(t, e - t.dev);
    n1 = t.ni2 / p1;
}
// Donor-like level E below EC: n1 from EC.
inline void donor_from_ec(const NodeTerms& t, double e, double g, double& n1, double& p1) {
    n1 = t.nc * boltz(t, e - t.dec) / g;
    p1 = t.ni2 / n1;
}

}  // namespace

void TRPCOF() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;

    // Switches of the levels that are the same for every node.
    const bool rza = bool(c.RZAON);
    const bool rzb = bool(c.RZBON);
    const bool rza_from_ec = bool(c.TKRZA);
    const bool rzb_from_ev = bool(c.TKRZD);
    const bool platinum = c.PTKON >= c.ZERO;
    const bool irradiated = c.HE1 > c.ZERO || c.HE2 > c.ZERO;
    const bool mode1 = c.EHEMODE == 1;
    const double ecavz = mode1 ? c.ECAVZ : c.ECAVZ2;

    NodeTerms t;
    int i = 1;
    for (; i <= nmax; ++i) {
        t.T = c.TNODE(i);
        const double dT = t.T - c.TREF;
        t.qkt = c.QDK / t.T;
        t.lt = std::log(t.T) - c.LNTREF;
        t.s = std::sqrt(t.T / c.TREF);
        t.nc = c.NC(i);
        t.nv = c.NV(i);
        t.ni2 = c.NI2(i);
        t.dec = (1.0 + c.BGNCTK * dT) * c.BGNC(i);
        t.dev = (1.0 + c.BGNVTK * dT) * c.BGNV(i);

        // Donor atoms.
        if (c.ND(i) > c.ZERO) {
            donor_from_ec(t, c.ECDDO, c.BDONAT, c.KDC(i), c.KDV(i));
            c.RPDO(i) = c.RPDOMA * tpow(t, c.RPDOEX);
            c.RNDO(i) = c.RNDOMA * tpow(t, c.RNDOEX);
        }
        // Acceptor atoms.
        if (c.NA(i) > c.ZERO) {
            acceptor_from_ev(t, c.EAVAK, c.BAKZEP, c.KAC(i), c.KAV(i));
            c.RPAK(i) = c.RPAKMA * tpow(t, c.RPAKEX);
            c.RNAK(i) = c.RNAKMA * tpow(t, c.RNAKEX);
        }
        // Acceptor level of the recombination centre: either it keeps its
        // distance from EC, or its 300 K distance from EV.
        if (rza) {
            if (rza_from_ec)
                acceptor_from_ec(t, c.ECARZ, c.BRZAKZ, c.KAC2(i), c.KAV2(i));
            else
                acceptor_from_ev(t, c.EGCARZ, c.BRZAKZ, c.KAC2(i), c.KAV2(i));
            c.APRZ(i) = c.APRZMA * tpow(t, c.APRZEX);
            c.ANRZ(i) = c.ANRZMA * tpow(t, c.ANRZEX);
        }
        // Donor level of the recombination centre.
        if (rzb) {
            if (rzb_from_ev)
                donor_from_ev(t, c.EDVRZ, c.BRZDON, c.KDC2(i), c.KDV2(i));
            else
                donor_from_ec(t, c.EGDVRZ, c.BRZDON, c.KDC2(i), c.KDV2(i));
            c.BPRZ(i) = c.BPRZMA * tpow(t, c.BPRZEX);
            c.BNRZ(i) = c.BNRZMA * tpow(t, c.BNRZEX);
        } else {
            c.BNRZ(i) = c.ZERO;
        }
        // Platinum, acceptor and donor level.
        if (platinum) {
            acceptor_from_ec(t, c.ECAPT, c.BPTAKZ, c.KACPT(i), c.KAVPT(i));
            c.CNPTA(i) = c.CNPTAMA * tpow(t, c.CNPTAEX);
            c.CPPTA(i) = c.CPPTAMA * tpow(t, c.CPPTAEX);
            donor_from_ev(t, c.EDVPT, c.BPTDON, c.KDCPT(i), c.KDVPT(i));
            c.CNPTD(i) = c.CNPTDMA * tpow(t, c.CNPTDEX);
            c.CPPTD(i) = c.CPPTDMA * tpow(t, c.CPPTDEX);
        }
        // Irradiation centres: A-centre, VV-centre, K-centre.
        if (irradiated) {
            acceptor_from_ec(t, c.ECAAZ, c.BAZAKZ, c.KACAZ(i), c.KAVAZ(i));
            c.CNAZ(i) = mode1 ? c.CNAZ1 * std::exp(-t.T / c.CNAZ2) : c.CNAZ12 * std::exp(-t.T / c.CNAZ22);
            c.CPAZ(i) = c.CPAZ1 * t.s * boltz(t, c.CPAZ2);

            acceptor_from_ec(t, ecavz, c.BVZAKZ, c.KACVZ(i), c.KAVVZ(i));
            if (mode1) {
                c.CNVZ(i) = c.CNVZ1 * t.s * boltz(t, c.CNVZ2);
                c.CPVZ(i) = c.CPVZ1 * t.s * boltz(t, c.CPVZ2);
            } else {
                c.CNVZ(i) = c.CNVZ12 * std::exp(-t.T / c.CNVZ22);
                // the hole capture of this set grows with the temperature
                c.CPVZ(i) = c.CPVZ12 * std::exp(t.T / c.CPVZ22);
            }

            donor_from_ev(t, c.EDVKZ, c.BKZDON, c.KDCKZ(i), c.KDVKZ(i));
            c.CNKZ(i) = c.CNKZ1 * t.s * boltz(t, c.CNKZ2);
            c.CPKZ(i) = c.CPKZ1 * t.s;
        }
    }
    c.I = i;
}

}  // namespace sim
