// Centres of electron and helium irradiation, platinum, and the two levels of
// the tabulated recombination centres.
//
// The electron irradiation gives HE1 centres per cm**3 everywhere; the helium
// irradiation a peak of HE2 at the depth HE3 below the left face, whose shape
// is a Pearson type IV curve (width HE4, exponent HE5, asymmetry HE6). Both
// split into K-, A- and VV-centres.
#include <cmath>

#include "simulator/ground/cb.h"
#include "simulator/physics/profil_steps.h"

namespace sim::profile {

namespace {

constexpr double HE6_BOUND = 100.0;

void check_parameters(FaultReport& faults, bool shape_used) {
    const CBRecord& c = CB;
    if (c.HE1 < c.ZERO) faults.parameter(" HE1.LT.0D0");
    if (c.HE1 > c.EP23) faults.parameter(" HE1.GT.1D23");
    if (c.HE2 < c.HE1) faults.parameter(" HE2.LT.HE1");
    if (c.HE2 > c.EP23) faults.parameter(" HE2.GT.1D23");
    if (c.HE3 < c.ZERO) faults.parameter(" HE3.LT.0D0");
    if (c.HE3 > c.X(c.NMAX + 1)) faults.parameter(" HE3.GT.X(NMAX+1)");
    if (c.HE4 < c.ZERO) faults.parameter(" HE4.LT.0D0");
    if (c.HE4 > c.TEN) faults.parameter(" HE4.GT.1D1");
    // The shape divides by HE4 and by HE5.
    if (shape_used && std::fabs(c.HE4) <= c.TINY) faults.parameter(" HE4.EQ.0D0");
    if (c.HE5 < c.ZERO) faults.parameter(" HE5.LT.0D0");
    if (c.HE5 > c.TEN) faults.parameter(" HE5.GT.1D1");
    if (shape_used && std::fabs(c.HE5) <= c.TINY) faults.parameter(" HE5.EQ.0D0");
    if (c.HE6 < -HE6_BOUND) faults.parameter(" HE6.LT.-1D2");
    if (c.HE6 > HE6_BOUND) faults.parameter(" HE6.GT.1D2");
    if (c.PTKONZ < c.ZERO) faults.parameter(" PTKONZ.LT.0D0");
    if (c.PTKONZ > c.EP23) faults.parameter(" PTKONZ.GT.1D23");
}

}  // namespace

void irradiation_profiles(FaultReport& faults) {
    CBRecord& c = CB;
    const int nmax = c.NMAX;

    const bool peak = c.HE2 > c.ZERO;
    const bool flat = c.HE1 > c.ZERO && std::fabs(c.HE1 - c.HE2) <= c.TINY;
    const bool shape_used = peak && !flat;
    check_parameters(faults, shape_used);

    // All irradiation centres. The concentration runs on a logarithmic scale
    // from HE2 at the peak down to HE1 (1 cm**-3 without electron
    // irradiation) on both sides.
    if (shape_used) {
        if (std::fabs(c.HE4) > c.TINY && std::fabs(c.HE5) > c.TINY) {
            const double a = c.HE6 / (c.TWO * c.HE5);
            const double atan_a = std::atan(a);
            const double norm = c.ONE + a * a;
            const double lg2 = std::log10(c.HE2);
            const double lg1 = c.HE1 > c.ZERO ? std::log10(c.HE1) : c.ZERO;
            for (int i = 1; i <= nmax; ++i) {
                const double u = (c.X(i) - c.X(1) - c.HE3) / c.HE4 - a;
                // 1 at the peak, where u = -a.
                const double f = std::pow((c.ONE + u * u) / norm, -c.HE5) *
                                 std::exp(-c.HE6 * (std::atan(u) + atan_a));
                const double lg = c.HE1 > c.ZERO ? lg1 + (lg2 - lg1) * f : lg2 * f;
                c.NIRR(i) = std::pow(c.TEN, lg) / c.CSCALE;
            }
        }
    } else if (flat) {
        for (int i = 1; i <= nmax; ++i) c.NIRR(i) = c.HE1 / c.CSCALE;
    }

    // The helium part of NIRR, divided into K-, A- and VV-centres.
    const double fhe = c.ONE + c.AXK_HE + c.VXK_HE;
    const double electron_part = c.HE1 / c.CSCALE;
    for (int i = 1; i <= nmax; ++i) {
        const double k = (c.NIRR(i) - electron_part) / fhe;
        c.NKHE(i) = k >= c.ZERO ? k : c.ZERO;
        c.NAHE(i) = c.AXK_HE * c.NKHE(i);
        c.NVHE(i) = c.VXK_HE * c.NKHE(i);
    }

    // The electron irradiation, the same at every node.
    c.NKEE = c.HE1 / ((c.ONE + c.AXK_EE + c.VXK_EE) * c.CSCALE);
    c.NAEE = c.NKEE * c.AXK_EE;
    c.NVEE = c.NKEE * c.VXK_EE;

    c.PTKON = c.PTKONZ / c.CSCALE;

    // The levels of the tabulated centres are in use only where there are
    // centres and the level captures holes.
    double rzmax = c.ZERO;
    for (int i = 1; i <= nmax; ++i)
        if (c.NRZ(i) > rzmax) rzmax = c.NRZ(i);
    c.RZAON = std::fabs(c.APRZMA) > c.TINY && rzmax > c.TINY;
    c.RZBON = std::fabs(c.BPRZMA) > c.TINY && rzmax > c.TINY;
}

}  // namespace sim::profile
