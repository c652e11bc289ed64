// Tick choice and label texts of the live plot's axes. Fractional labels and
// the range texts go through a formatted scratch file on unit 100, so they
// are exactly what the file facility writes for their edit formats
// (asterisks for a too narrow field, three-digit exponents without the
// letter E).
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/edit_format.h"
#include "platform/fortran_io.h"
#include "platform/units.h"
#include "simulator/results/live_plot.h"

namespace sim {

namespace {

constexpr int SCRATCH_UNIT = 100;

// Writes X with FORMAT to a scratch file, rewinds it and reads the record
// back with READ_FORMAT into TEXT. When the scratch file cannot be used the
// text is made by the same edit format in memory, so no label is lost.
template <std::size_t W>
void through_scratch(std::string_view format, std::string_view read_format, double x, platform::FText<W>& text) {
    platform::OpenSpec spec;
    spec.status = platform::FileStatus::Scratch;
    spec.form = platform::FileForm::Formatted;
    int ios = platform::open_unit(SCRATCH_UNIT, spec);
    if (ios == 0) {
        ios = platform::write_fmt(SCRATCH_UNIT, format, {x});
        if (ios == 0) ios = platform::rewind_unit(SCRATCH_UNIT);
        char buffer[W];
        if (ios == 0) ios = platform::read_fmt(SCRATCH_UNIT, read_format, {platform::FmtTarget::text(buffer, W)});
        if (ios == 0) text = std::string_view(buffer, W);
        platform::close_unit(SCRATCH_UNIT);
        if (ios == 0) return;
    }
    const auto records = platform::format_records(format, {x});
    text = records.empty() ? std::string_view() : std::string_view(records.front());
}

// The integer part of v (truncated toward zero), held within the range of
// a 32-bit integer.
int int_part(double v) {
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(v)) return 0;
    if (v <= lo) return std::numeric_limits<std::int32_t>::min();
    if (v >= hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<int>(v);
}

}  // namespace

void AXSCAL(double& A, double& B, TickValues& TICKS, TickTexts& TEXTS, int& NTICK, int& N, double& STEP) {
    NTICK = 0;
    N = 0;
    STEP = 1.0;
    const double span = B - A;
    // A span that is empty, negative or not finite has no decade.
    if (!(span > 0.0) || !std::isfinite(span)) return;

    int n = static_cast<int>(std::log10(span));  // truncated toward zero
    if (n < 0) n = n - 1;
    const double s = std::pow(10.0, n);
    const double a = A / s, b = B / s;
    // A decade beyond the numbers' range (a span among the denormals) scales nothing.
    if (!(s > 0.0) || !std::isfinite(a) || !std::isfinite(b)) return;
    N = n;
    A = a;
    B = b;

    double step = 0.5;
    if (B - A <= 2.0) step = 0.2;
    if (B - A > 4.0) step = 1.0;
    STEP = step;

    // The tick indices as whole numbers held in doubles: ends far from zero
    // give indices beyond every integer type.
    double i1 = std::trunc(A / step);
    if (i1 < A / step) i1 += 1.0;
    const double top = B / step + 0.01;
    double i2 = std::trunc(top);
    if (i2 > top) i2 -= 1.0;
    // No multiple of the step in the range: no ticks. No positive span gives
    // more ticks than the lists hold; should rounding of ends far from zero
    // ever claim more, the axis gets none rather than a write past the lists.
    const double count = i2 - i1 + 1.0;
    if (!(count >= 1.0) || count > LIVE_TICKS) return;
    NTICK = static_cast<int>(count);

    for (int j = 1; j <= NTICK; ++j) {
        const double k = i1 + (j - 1);
        const double v = k * step;
        TICKS(j) = v * s;
        if (step == 1.0) {
            ITOTXT(int_part(v), TEXTS(j));
        } else {
            through_scratch("(F6.1)", "(A6)", step * k, TEXTS(j));
        }
    }
}

void RTOTXT(const double& X, platform::FText<10>& TEXT) {
    through_scratch(X < 0.0 ? "(1PE10.3)" : "(1PE10.4)", "(A10)", X, TEXT);
}

void ITOTXT(const int& I, platform::FText<6>& TEXT) {
    const char sign = I < 0 ? '-' : '+';
    const std::int64_t magnitude = I < 0 ? -static_cast<std::int64_t>(I) : I;
    char digits[5] = {' ', ' ', ' ', ' ', ' '};
    if (magnitude > 99999) {
        // Too wide for the five-character digit field.
        for (char& c : digits) c = '*';
    } else {
        std::int64_t divisor = 1;
        int count = 1;
        while (divisor * 10 <= magnitude) {
            divisor *= 10;
            ++count;
        }
        for (int d = 0; d < count; ++d, divisor /= 10) digits[d] = static_cast<char>('0' + (magnitude / divisor) % 10);
    }
    TEXT(1) = sign;
    for (int d = 0; d < 5; ++d) TEXT(static_cast<std::size_t>(d) + 2) = digits[d];
}

}  // namespace sim
