// Tick choice of a linear axis and the short number texts with which both
// plot viewers label their pictures.
#pragma once

#include <cstdint>

#include "platform/fortran_types.h"

namespace viewer {

// Room of the tick lists. AXSCAL never fills more than 11 elements.
constexpr int TICK_VALUES = 21;
constexpr int TICK_TEXTS = 20;
using TickValues = platform::Arr1<double, TICK_VALUES>;
using TickTexts = platform::Arr1<platform::FText<6>, TICK_TEXTS>;

// Chooses the ticks of a linear axis from XMIN to XMAX: the decade exponent
// IEXP, the step STEP (0.2, 0.5 or 1.0 in units of 10**IEXP), NTICK ticks at
// TICKS (in the units of XMIN and XMAX) with their six-character texts TICTXT
// (in units of 10**IEXP). XMIN and XMAX come back divided by 10**IEXP, so
// callers pass copies of their ranges.
// A span that is zero or negative is first widened to v - 0.1|v| .. v +
// 0.1|v| around v = XMIN (v - 1 .. v + 1 when v is 0). Bounds that still give
// no finite positive span (NaN, infinities) give NTICK 0, IEXP 0, STEP 1.0
// and leave XMIN and XMAX as they were.
void AXSCAL(double& XMIN, double& XMAX, TickValues& TICKS, TickTexts& TICTXT, std::int32_t& NTICK,
            std::int32_t& IEXP, double& STEP);

// X in ten characters: -d.dddE+xx when negative, d.ddddE+xx otherwise.
void RTOTXT(const double& X, platform::FText<10>& TEXT);

// X with one decimal, right-aligned in six characters; six asterisks when it
// does not fit.
void FTOTXT(const double& X, platform::FText<6>& TEXT);

// '-' or '+', then the digits of |I| left-aligned, blank-padded to six
// characters; a magnitude above 99999 gives the sign and five asterisks.
void ITOTXT(const std::int32_t& I, platform::FText<6>& TEXT);

}  // namespace viewer
