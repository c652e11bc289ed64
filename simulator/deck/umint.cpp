#include <cstdint>
#include <string>

#include "simulator/deck/deck_report.h"
#include "simulator/deck/deck_state.h"
#include "simulator/deck/field_parsers.h"
#include "simulator/ground/msgtab.h"

namespace sim {

void UMINT(const char* DLINE, std::int32_t& IVAL, const int& IPOS, const int& ILAST, const int& IUSCR,
           const int& IUPROT, const bool& DIALOG, bool& OKFLG) {
    std::int8_t digits[DECK_LINE_LENGTH];
    int count = 0;
    bool sign_seen = false, minus = false, fault = false;

    const int last = field_scan_end(ILAST);
    auto report = [&](std::string_view message) {
        fault = true;
        report_field_fault(DLINE, last, IUSCR, IUPROT, DIALOG, MSG(25), message);
    };

    for (int p = IPOS < 1 ? 1 : IPOS; p <= last; ++p) {
        const char c = DLINE[p - 1];
        if (c == ' ') continue;
        if (c == ',') break;
        if (c >= '0' && c <= '9') {
            digits[count++] = static_cast<std::int8_t>(c - '0');
        } else if (c == '+' || c == '-') {
            if (count > 0 || sign_seen) {
                if (c == '+') {
                    report(MSG(112));
                } else {
                    // The English record of this message has no leading
                    // blank of its own; the line gets one like the others.
                    report(std::string(" ").append(MSG(113)));
                }
            }
            sign_seen = true;
            minus = c == '-';
        } else if (c == '.') {
            report(MSG(114));
        } else if (c == 'E' || c == 'D') {
            report(MSG(115));
        } else {
            report(MSG(116));
        }
    }

    if (count == 0) {
        if (fault) OKFLG = false;
        return;
    }
    // At most ten digits, and ten only when they begin with 20 or less; no
    // sum is formed before this rule, so the value always fits into 32 bits.
    if (count > 10 || (count == 10 && digits[0] * 10 + digits[1] >= 21)) report(MSG(117));
    if (fault) {
        OKFLG = false;
        return;
    }
    std::int32_t value = 0;
    for (int k = 0; k < count; ++k) value = 10 * value + digits[k];
    IVAL = minus ? -value : value;
}

}  // namespace sim
