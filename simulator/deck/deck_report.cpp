/*
 * Writes copies of deck lines and field-fault reports to the protocol and, in screen mode, to the
 * screen.
 */
#include "simulator/deck/deck_report.h"

#include <algorithm>
#include <string>

#include "platform/fortran_io.h"
#include "simulator/deck/deck_state.h"

namespace sim {

void echo_deck_line(int unit, const char* line, int last, int width) {
    // The clamp keeps line + p inside the buffer whatever last is.
    last = std::clamp(last, 0, DECK_LINE_LENGTH);
    int p = 0;
    // With last 0 the loop still writes one record holding only a blank; with last 129 and width
    // 80 it writes records of 80 and 49 characters.
    do {
        const int n = std::min(width, last - p);
        std::string record(1, ' ');
        record.append(line + p, static_cast<std::size_t>(n));
        platform::write_record(unit, record);
        p += n;
    } while (p < last);
}

void report_field_fault(const char* line, int last, int iuscr, int iuprot, bool dialog, std::string_view first,
                        std::string_view second) {
    platform::write_record(iuprot, first);
    platform::write_record(iuprot, second);
    if (dialog) {
        echo_deck_line(iuscr, line, last, DECK_SIGNIFICANT_LENGTH);
        platform::write_record(iuscr, first);
        platform::write_record(iuscr, second);
    }
}

int field_scan_end(int ilast) { return std::min(ilast, DECK_LINE_LENGTH); }

}  // namespace sim
