// The number texts of the viewers' labels, made in memory by the same edit
// formats the file facility writes (asterisks for a too narrow field).
#include "viewer_common/number_texts.h"

#include <string_view>

#include "platform/edit_format.h"

namespace viewer {

namespace {

template <std::size_t W>
void edit(std::string_view format, double x, platform::FText<W>& text) {
    const auto records = platform::format_records(format, {x});
    text = records.empty() ? std::string_view() : std::string_view(records.front());
}

}  // namespace

void RTOTXT(const double& X, platform::FText<10>& TEXT) {
    edit(X < 0.0 ? "(1PE10.3)" : "(1PE10.4)", X, TEXT);
}

void FTOTXT(const double& X, platform::FText<6>& TEXT) { edit("(F6.1)", X, TEXT); }

void ITOTXT(const std::int32_t& I, platform::FText<6>& TEXT) {
    const std::int64_t magnitude = I < 0 ? -static_cast<std::int64_t>(I) : static_cast<std::int64_t>(I);
    char digits[5] = {' ', ' ', ' ', ' ', ' '};
    if (magnitude > 99999) {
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
    TEXT(1) = I < 0 ? '-' : '+';
    for (std::size_t d = 0; d < 5; ++d) TEXT(d + 2) = digits[d];
}

}  // namespace viewer
