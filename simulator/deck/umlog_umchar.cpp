/*
 * Reads one field of a deck line: UMLOG reads a logical given as T or F, and UMCHAR reads a name
 * made of letters. Both scan DLINE from column IPOS (1 when smaller) up to field_scan_end(ILAST),
 * skip blanks and stop at a comma. Each fault is reported through report_field_fault with message
 * 25 and a second message. An empty field leaves the target unchanged.
 */
#include "platform/fortran_io.h"
#include "simulator/deck/deck_report.h"
#include "simulator/deck/field_parsers.h"
#include "simulator/ground/msgtab.h"

namespace sim {

void UMLOG(const char* DLINE, platform::Logical& LVAL, const int& IPOS, const int& ILAST, const int& IUSCR,
           const int& IUPROT, const bool& DIALOG, bool& OKFLG) {
    const int last = field_scan_end(ILAST);
    for (int p = IPOS < 1 ? 1 : IPOS; p <= last; ++p) {
        const char c = DLINE[p - 1];
        if (c == ' ') continue;
        if (c == ',') return;
        // Only uppercase T and F are accepted; the first one found sets LVAL and ends the scan.
        if (c == 'T' || c == 'F') {
            LVAL = c == 'T';
            return;
        }
        report_field_fault(DLINE, last, IUSCR, IUPROT, DIALOG, MSG(25), MSG(111));
        OKFLG = false;
    }
}

void UMCHAR(const char* DLINE, platform::FText<8>& CVAL, const int& LEN1, const int& IPOS, const int& ILAST,
            const int& IUSCR, const int& IUPROT, const bool& DIALOG, bool& OKFLG) {
    constexpr int MAX_LETTERS = 8;
    int length = LEN1;
    // A requested length above eight is reported on the protocol, and also on the screen in dialog
    // mode, and is then cut to eight.
    if (length > MAX_LETTERS) {
        platform::write_record(IUPROT, MSG(107));
        platform::write_record(IUPROT, MSG(108));
        if (DIALOG) {
            platform::write_record(IUSCR, MSG(107));
            platform::write_record(IUSCR, MSG(108));
        }
        length = MAX_LETTERS;
    }

    const int last = field_scan_end(ILAST);
    int stored = 0;
    for (int p = IPOS < 1 ? 1 : IPOS; p <= last; ++p) {
        const char c = DLINE[p - 1];
        if (c == ' ') continue;
        if (c == ',') break;
        if (stored >= length) {
            report_field_fault(DLINE, last, IUSCR, IUPROT, DIALOG, MSG(25), MSG(109));
            return;
        }
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            CVAL(++stored) = c;
        } else {
            report_field_fault(DLINE, last, IUSCR, IUPROT, DIALOG, MSG(25), MSG(110));
            OKFLG = false;
        }
    }
    // With LEN1 = 3 and the field AB, stored is 2 and positions 3 to 8 are blanked; an empty field
    // leaves CVAL untouched.
    if (stored > 0)
        for (int k = stored + 1; k <= MAX_LETTERS; ++k) CVAL(k) = ' ';
}

}  // namespace sim
