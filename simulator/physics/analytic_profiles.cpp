// The eight analytic doping profiles of the deck: acceptors P1 and P2 from
// the left end and P3 and P4 from the right end into NA, donors N1 and N2 from
// the right end and N3 and N4 from the left end into ND.
#include <cmath>
#include <string>

#include "platform/fortran_io.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/newpag.h"
#include "simulator/ground/prgend.h"
#include "simulator/physics/erfc.h"
#include "simulator/physics/profil_steps.h"

namespace sim::profile {

namespace {

constexpr int WIDTH_SEARCH_PASSES = 25;

// The search gives up: an empty line and message 172 with the profile's
// label, then the run ends. Nothing after this profile is built.
[[noreturn]] void width_search_failed(const AnalyticProfile& p) {
    static const int LINES_OF_THE_REPORT = 2;
    static const int PROFILE_ERROR = 7;
    if (CB.IUERR == CB.IUPROT) NEWPAG(CB.IUPROT, CB.LINES, LINES_OF_THE_REPORT);
    platform::write_record(CB.IUERR, " ");
    const std::string message(MSG(172));
    const std::string label(p.label);
    platform::write_record(CB.IUERR, p.label_leads ? label + message : message + label);
    PRGEND(PROFILE_ERROR);
}

}  // namespace

double erfc_width(const AnalyticProfile& p, const double& RSQPI) {
    CBRecord& c = CB;
    const double d = p.depth;
    double w = d;
    c.ITNUM = 0;
    for (;;) {
        ++c.ITNUM;
        if (c.ITNUM > WIDTH_SEARCH_PASSES) width_search_failed(p);
        const double a = c.EM8 * w;
        const double e1 = p.max * ERFC(d / w, RSQPI);
        const double e2 = p.max * ERFC(d / (w + a), RSQPI);
        // Both values at a limit of ERFC (or lost in rounding): the secant has
        // no slope and the next width would be no number.
        if (std::fabs(e2 - e1) <= c.TINY) width_search_failed(p);
        // Newton step with the derivative as the forward difference over a;
        // the tolerance looks at the value before this last correction.
        w = w + a * (p.min - e1) / (e2 - e1);
        if (!(std::fabs(p.min - e1) > c.EM8 * p.min)) return w;
    }
}

void apply_analytic_profile(const AnalyticProfile& p, const double& RSQPI) {
    CBRecord& c = CB;
    const bool usable = p.min < p.max && (std::fabs(p.min) > c.TINY || p.type == 5) &&
                        std::fabs(p.max) > c.TINY;
    if (!usable) return;

    const int nmax = c.NMAX;
    const double xleft = c.X(1);
    const double xright = c.X(nmax);
    const bool left = p.anchor == Anchor::Left;
    NodeArray& target = p.target;
    auto distance = [&](int i) { return left ? c.X(i) - xleft : xright - c.X(i); };
    auto put = [&](int i, double v) {
        if (p.sets)
            target(i) = v;
        else
            target(i) += v;
    };

    switch (p.type) {
    case 1: {  // exponential: MIN at D, MIN**2/MAX at 2D
        const double length = p.depth / std::log(p.min / p.max);
        for (int i = 1; i <= nmax; ++i) put(i, p.max * std::exp(distance(i) / length));
        break;
    }
    case 2: {  // Gaussian
        const double g = p.depth * p.depth / std::log(p.min / p.max);
        for (int i = 1; i <= nmax; ++i) {
            const double s = distance(i);
            put(i, p.max * std::exp(s * s / g));
        }
        break;
    }
    case 3: {  // complementary error function of the searched width
        const double w = erfc_width(p, RSQPI);
        for (int i = 1; i <= nmax; ++i) put(i, p.max * ERFC(distance(i) / w, RSQPI));
        break;
    }
    case 4: {  // linear, cut at zero
        for (int i = 1; i <= nmax; ++i) {
            const double v = p.max + distance(i) * (p.min - p.max) / p.depth;
            put(i, v >= c.ZERO ? v : c.ZERO);
        }
        break;
    }
    case 5: {  // box of height MAX; the node at its edge is inside
        if (left) {
            const double edge = xleft + p.depth;
            for (int i = 1; i <= nmax; ++i)
                if (c.X(i) <= edge) put(i, p.max);
        } else {
            const double edge = xright - p.depth;
            for (int i = 1; i <= nmax; ++i)
                if (c.X(i) >= edge) put(i, p.max);
        }
        break;
    }
    default:
        break;
    }
}

void analytic_profiles(const double& RSQPI) {
    CBRecord& c = CB;
    // PRFLIM holds NAMAX1..4, NAMIN1..4, NDMAX1..4, NDMIN1..4, scaled.
    const auto& lim = c.PRFLIM;
    const AnalyticProfile profiles[] = {
        {c.PROFP1, c.DP1, lim(1), lim(5), Anchor::Left, true, c.NA, " P1+", true},
        {c.PROFP2, c.DP2, lim(2), lim(6), Anchor::Left, false, c.NA, " P2+", true},
        {c.PROFP3, c.DP3, lim(3), lim(7), Anchor::Right, false, c.NA, " P3+", true},
        {c.PROFP4, c.DP4, lim(4), lim(8), Anchor::Right, false, c.NA, " P4+", false},
        {c.PROFN1, c.DN1, lim(9), lim(13), Anchor::Right, true, c.ND, " N1+", false},
        {c.PROFN2, c.DN2, lim(10), lim(14), Anchor::Right, false, c.ND, " N2+", false},
        {c.PROFN3, c.DN3, lim(11), lim(15), Anchor::Left, false, c.ND, " N3+", false},
        {c.PROFN4, c.DN4, lim(12), lim(16), Anchor::Left, false, c.ND, " N4+", false},
    };
    for (const AnalyticProfile& p : profiles) apply_analytic_profile(p, RSQPI);
}

}  // namespace sim::profile
