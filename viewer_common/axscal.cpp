// Tick choice of a linear axis: a decade, a step of 0.2, 0.5 or 1 in units of
// that decade, and the ticks that the step puts within the range.
#include <cmath>
#include <cstdint>
#include <limits>

#include "viewer_common/number_texts.h"

namespace viewer {

namespace {

// The most ticks a positive span can give (an exact power of ten below 1
// scales to a span of 10, taken in steps of 1).
constexpr int MAX_TICKS = 11;

std::int32_t int_part(double v) {
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(v)) return 0;
    if (v <= lo) return std::numeric_limits<std::int32_t>::min();
    if (v >= hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

}  // namespace

void AXSCAL(double& XMIN, double& XMAX, TickValues& TICKS, TickTexts& TICTXT, std::int32_t& NTICK,
            std::int32_t& IEXP, double& STEP) {
    NTICK = 0;
    IEXP = 0;
    STEP = 1.0;
    double lo = XMIN, hi = XMAX;
    // A constant quantity has no span and no decade: give it one around its value.
    if (!(hi - lo > 0.0) && std::isfinite(lo) && std::isfinite(hi)) {
        const double w = lo == 0.0 ? 1.0 : 0.1 * std::fabs(lo);
        hi = lo + w;
        lo = lo - w;
    }
    const double span = hi - lo;
    if (!(span > 0.0) || !std::isfinite(span)) return;

    int n = static_cast<int>(std::log10(span));  // truncated toward zero
    if (n < 0) n = n - 1;
    const double s = std::pow(10.0, n);
    const double a = lo / s, b = hi / s;
    // A span among the denormals has a decade beyond the numbers' range.
    if (!(s > 0.0) || !std::isfinite(s) || !std::isfinite(a) || !std::isfinite(b)) return;
    IEXP = n;
    XMIN = a;
    XMAX = b;

    double step = 0.5;
    if (b - a <= 2.0) step = 0.2;
    if (b - a > 4.0) step = 1.0;
    STEP = step;

    // Tick indices as whole numbers held in doubles: ends far from zero give
    // indices beyond every integer type.
    const double i1 = std::ceil(a / step);
    const double i2 = std::floor(b / step + 0.01);
    const double count = std::fabs(i2 - i1 + 1.0);
    // Should rounding of ends far from zero ever claim more ticks than a
    // positive span can give, the axis gets none rather than a write past the lists.
    if (i2 < i1 || !(count >= 1.0) || count > MAX_TICKS) return;
    NTICK = static_cast<std::int32_t>(count);

    for (std::int32_t j = 1; j <= NTICK; ++j) {
        const double v = (i1 + (j - 1)) * step;
        TICKS(j) = v * s;
        if (step >= 1.0) {
            ITOTXT(int_part(v), TICTXT(j));
        } else {
            FTOTXT(v, TICTXT(j));
        }
    }
}

}  // namespace viewer
