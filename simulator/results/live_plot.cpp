// The live plot's page and scales. The window itself, with its axes, legend
// and the curves that the time-series writer adds, comes with the plotting
// library; until then LIVPLT draws nothing and only provides the scale words
// of its interface, so the rest of the run behaves as it will with a window.
#include "simulator/results/live_plot.h"

#include <cmath>

namespace sim {

namespace {

// Nearest integer, halves away from zero.
int nint(double v) { return static_cast<int>(std::lround(v)); }

// a/b, or 0 for an empty range (a run without transient has TE = TA).
double ratio(double a, double b) { return b != 0.0 ? a / b : 0.0; }

}  // namespace

void LIVPLT(const double& TA, const double& TE, const double& IMIN, const double& IMAX, double& UMIN, double& UMAX,
            const double& PMIN, double& PMAX, double& XFAC, double& YFAC, double& UFAC, double& PFAC,
            const platform::FText<72>& COMLN1, const platform::FText<72>& COMLN2, int& NYP, int& NXP, int& IXOFF,
            int& IYOFF) {
    (void)PMIN;
    (void)COMLN1;
    (void)COMLN2;
    NYP = 2100;
    NXP = 2970;

    // Plot area in plot units; a current range without a negative part worth
    // showing leaves room for a taller legend block.
    const int k = NXP / 160;
    const int xl = 24 * k, xr = NXP - 10 * k, yt = 2 * k;
    int yb = NYP - 19 * k;
    if (IMIN >= 0.0 || -IMIN <= 0.06 * std::fabs(IMAX - IMIN)) yb = NYP - 28 * k;

    XFAC = ratio(xr - xl, TE - TA);
    YFAC = ratio(yt - yb, IMAX - IMIN);
    if (std::fabs(UMIN) <= 1.0e-15) UMIN = -1.0e-15;
    if (std::fabs(UMAX) <= 1.0e-15) UMAX = 1.0e-15;
    UFAC = std::fmin(std::fabs(IMIN / UMIN), std::fabs(IMAX / UMAX));
    if (!(UFAC > 0.0)) UFAC = 1.0e-20;
    if (std::fabs(PMAX) <= 1.0e-15) PMAX = 1.0e-15;
    PFAC = std::fabs(IMAX / PMAX);

    IYOFF = yt - nint(IMAX * YFAC);
    int xax = xr - nint(TE * XFAC);
    if (TE < 0.0) xax = xr;
    if (TA > 0.0) xax = xl;
    IXOFF = (TA > 0.0) ? xl - nint(TA * XFAC) : xax;
}

}  // namespace sim
