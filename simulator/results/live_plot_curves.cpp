// The curves of the live plot window: after every written time point the
// segment from the previous point to the new one, for each of the eight
// curves, clipped to the plot's time and value ranges. The window's picture
// is the only record of the curves; only the previous point is kept.
#include <cmath>

#include "plotlib/life/entries.h"
#include "simulator/results/live_plot.h"
#include "simulator/results/live_plot_detail.h"

namespace sim {

namespace {

// The previous point: its time (s) and its eight values on the current scale.
double TOLD = 0.0;
platform::Arr1<double, 8> YOLD{};

}  // namespace

void COLTAB(const int& NPT, const double& T, const double& TMAX, const double& TMIN,
            const platform::Arr1<double, 8>& YV, const double& XFAC, const double& YFAC, const double& YMAX,
            const double& YMIN, const int& IXOFF, const int& IYOFF) {
    // Curve 1, the diode current, is drawn last and lies on top.
    for (int k = 8; k >= 1; --k) {
        const double yold = YOLD(k), ynew = YV(k);
        // A value that is not a number or infinite has no place on the page:
        // the segment to or from it is left out.
        const bool drawable = std::isfinite(yold) && std::isfinite(ynew);
        if (NPT != 1 && drawable && TOLD < TMAX && T > TMIN) {
            double x1 = TOLD, y1 = yold, x2 = T, y2 = ynew;
            if (x1 < TMIN) {
                y1 = y1 + (y2 - y1) * (TMIN - TOLD) / (T - TOLD);
                x1 = TMIN;
            }
            if (x2 > TMAX) {
                y2 = yold + (ynew - yold) * (TMAX - TOLD) / (T - TOLD);
                x2 = TMAX;
            }
            const bool outside = (y1 > YMAX && y2 > YMAX) || (y1 < YMIN && y2 < YMIN);
            if (!outside) {
                // Where the unclipped segment crosses the level y.
                auto cut = [&](double y) { return TOLD + (T - TOLD) * (y - yold) / (ynew - yold); };
                if (y1 > YMAX) {
                    x1 = cut(YMAX);
                    y1 = YMAX;
                }
                if (y1 < YMIN) {
                    x1 = cut(YMIN);
                    y1 = YMIN;
                }
                if (y2 > YMAX) {
                    x2 = cut(YMAX);
                    y2 = YMAX;
                }
                if (y2 < YMIN) {
                    x2 = cut(YMIN);
                    y2 = YMIN;
                }
                // Inverted ranges (YMAX below YMIN) can leave a cut without a
                // crossing; such a segment is not drawn.
                if (!std::isnan(x1) && !std::isnan(x2)) {
                    const int ix1 = live::plus(live::nint(x1 * XFAC), IXOFF);
                    const int iy1 = live::plus(live::nint(y1 * YFAC), IYOFF);
                    const int ix2 = live::plus(live::nint(x2 * XFAC), IXOFF);
                    const int iy2 = live::plus(live::nint(y2 * YFAC), IYOFF);
                    COLOR(live::descriptor(live::curve_colour(k)));
                    LINE(ix1, iy1, ix2, iy2);
                }
            }
        }
        if (k == 1) TOLD = T;
        YOLD(k) = ynew;
    }
    SENDBF();
}

}  // namespace sim
