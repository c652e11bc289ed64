// The live plot window of the time curves of a new run.
#pragma once

#include "platform/fortran_types.h"

namespace sim {

// Room of the tick lists that the live plot keeps for one axis. AXSCAL
// writes at most this many ticks (no positive span gives more than 11).
constexpr int LIVE_TICKS = 21;
using TickValues = platform::Arr1<double, LIVE_TICKS>;
using TickTexts = platform::Arr1<platform::FText<6>, LIVE_TICKS>;

// Scales one axis of the live plot from A to B (B > A): the decade exponent
// N, the tick step STEP (0.2, 0.5 or 1.0 in units of 10**N), NTICK ticks at
// TICKS (in the quantity's own unit) with their six-character labels TEXTS
// (in units of 10**N). A and B come back divided by 10**N. A span that is not
// positive or not finite gives no ticks, N = 0, STEP = 1.0 and leaves A and B
// as they were.
void AXSCAL(double& A, double& B, TickValues& TICKS, TickTexts& TEXTS, int& NTICK, int& N, double& STEP);

// X in ten characters of scientific notation: (1PE10.3) when negative,
// (1PE10.4) otherwise, as the file facility writes them.
void RTOTXT(const double& X, platform::FText<10>& TEXT);

// The sign and the decimal digits of I, left-justified in six characters; a
// value of more than five digits shows the sign and five asterisks.
void ITOTXT(const int& I, platform::FText<6>& TEXT);

// Opens the live plot window on the screen device and draws its frame: time
// range TA..TE (s), current range IMIN..IMAX (A), voltage range UMIN..UMAX
// (V) and power range PMIN..PMAX (W) as axes in one plot area, the legend,
// the comment lines COMLN1 and COMLN2 and a line with the ranges. Fills the
// scale words with which the time-series writer places its points: XFAC plot
// units per second, YFAC plot units per ampere (negative: larger values lie
// higher), UFAC amperes per volt, PFAC amperes per watt, the page size NYP,
// NXP (2100, 2970) and the page position IXOFF, IYOFF of time 0 and current 0.
// A voltage or power end of magnitude at most 1e-15 is replaced (written
// back). An empty time or current range gives the scale 0. Reports no
// failure; the library's own warnings stand for refused arguments.
void LIVPLT(const double& TA, const double& TE, const double& IMIN, const double& IMAX, double& UMIN, double& UMAX,
            const double& PMIN, double& PMAX, double& XFAC, double& YFAC, double& UFAC, double& PFAC,
            const platform::FText<72>& COMLN1, const platform::FText<72>& COMLN2, int& NYP, int& NXP, int& IXOFF,
            int& IYOFF);

// Grows the eight time curves of the live plot by the segment from the
// previous point to point NPT at time T (s), clipped to the time range
// TMIN..TMAX and the current range YMIN..YMAX; YV holds the point's values on
// the current scale (voltages times UFAC, the power times PFAC). Point 1 only
// becomes the previous point. XFAC, YFAC, IXOFF and IYOFF are LIVPLT's. A
// curve value that is not a finite number leaves out the segments to and
// from it. Every call ends with SENDBF, which lets the window show the
// segments and serve its pending messages.
void COLTAB(const int& NPT, const double& T, const double& TMAX, const double& TMIN,
            const platform::Arr1<double, 8>& YV, const double& XFAC, const double& YFAC, const double& YMAX,
            const double& YMIN, const int& IXOFF, const int& IYOFF);

}  // namespace sim
