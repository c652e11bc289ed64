// What the live plot's window and its curves share: the nearest integer of
// the page positions and the curves' colour names.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/fortran_types.h"
#include "plotlib/life/entries.h"

namespace sim::live {

// Nearest integer, halves away from zero. A position farther than 1e9 plot
// units from the page is held there, and NaN gives 0: extreme ranges reach
// the library as far-away points, and a page offset added to such a
// position stays within a 32-bit integer.
inline int nint(double v) {
    constexpr double far = 1.0e9;
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    if (r <= -far) return -static_cast<int>(far);
    if (r >= far) return static_cast<int>(far);
    return static_cast<int>(r);
}

// a + b, held within the range of a 32-bit integer (the caller's offsets are
// not checked).
inline int plus(int a, int b) {
    const long long s = static_cast<long long>(a) + b;
    if (s < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    if (s > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<int>(s);
}

// Colour name of curve k (1 to 8), seven characters padded with blanks.
inline const platform::FText<7>& curve_colour(int k) {
    using Name = platform::FText<7>;
    static const Name names[8] = {Name("BLUE"), Name("ORANGE"), Name("RED"),    Name("GREEN"),
                                  Name("MAGENTA"), Name("CYAN"), Name("YELLOW"), Name("BLACK")};
    return names[k - 1];
}

// A text variable as the entries take it: its address and declared length.
template <std::size_t N>
TextDescriptor descriptor(const platform::FText<N>& text, std::size_t length = N) {
    return {text.c, static_cast<int32_t>(length)};
}
inline TextDescriptor descriptor(const char* literal) {
    return textDescriptor(literal);
}

}  // namespace sim::live
