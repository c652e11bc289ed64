// The live plot window of the time curves of a new run.
#pragma once

#include "platform/fortran_types.h"

namespace sim {

// Prepares the live plot: time range TA..TE (s), current range IMIN..IMAX (A),
// voltage range UMIN..UMAX (V) and power range PMIN..PMAX (W). Fills the
// scale words with which the time-series writer places its points: XFAC plot
// units per second, YFAC plot units per ampere (negative: larger values lie
// higher), UFAC amperes per volt, PFAC amperes per watt, the page size NYP,
// NXP (2100, 2970) and the page position IXOFF, IYOFF of time 0 and current 0.
// A voltage or power end of magnitude at most 1e-15 is replaced (written
// back). Reports no failure.
void LIVPLT(const double& TA, const double& TE, const double& IMIN, const double& IMAX, double& UMIN, double& UMAX,
            const double& PMIN, double& PMAX, double& XFAC, double& YFAC, double& UFAC, double& PFAC,
            const platform::FText<72>& COMLN1, const platform::FText<72>& COMLN2, int& NYP, int& NXP, int& IXOFF,
            int& IYOFF);

// Grows the eight time curves of the live plot by the segment from the
// previous point to point NPT at time T (s), clipped to the time range
// TMIN..TMAX and the current range YMIN..YMAX; YV holds the point's values on
// the current scale (voltages times UFAC, the power times PFAC). Point 1 only
// becomes the previous point. XFAC, YFAC, IXOFF and IYOFF are LIVPLT's.
void COLTAB(const int& NPT, const double& T, const double& TMAX, const double& TMIN,
            const platform::Arr1<double, 8>& YV, const double& XFAC, const double& YFAC, const double& YMAX,
            const double& YMIN, const int& IXOFF, const int& IYOFF);

}  // namespace sim
