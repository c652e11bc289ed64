// The curves of the live plot window. Drawing needs the window, which comes
// with the plotting library; until then a point reaches the plot and leaves
// no trace, as LIVPLT's frame does.
#include "simulator/results/live_plot.h"

namespace sim {

void COLTAB(const int& NPT, const double& T, const double& TMAX, const double& TMIN,
            const platform::Arr1<double, 8>& YV, const double& XFAC, const double& YFAC, const double& YMAX,
            const double& YMIN, const int& IXOFF, const int& IYOFF) {
    (void)NPT;
    (void)T;
    (void)TMAX;
    (void)TMIN;
    (void)YV;
    (void)XFAC;
    (void)YFAC;
    (void)YMAX;
    (void)YMIN;
    (void)IXOFF;
    (void)IYOFF;
}

}  // namespace sim
