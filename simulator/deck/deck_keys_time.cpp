#include <string>

#include "platform/fortran_io.h"
#include "simulator/deck/deck_fields.h"
#include "simulator/deck/deck_keys.h"
#include "simulator/deck/deck_report.h"
#include "simulator/deck/deck_state.h"
#include "simulator/deck/field_parsers.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"

namespace sim::deck_keys {

namespace {

bool allowed_output_code(const platform::FText<3>& code) {
    for (const char* allowed : {"UL ", "IAN", "UAN", "IRG", "UTR"})
        if (code.view() == allowed) return true;
    return false;
}

// The eighth LO value. A faulty code field is reported by the parser but does
// not fail the deck: the flag handed to the parser is a local one.
void read_output_code() {
    platform::FText<8> work(CB.AUSTYP.view());
    bool code_ok = true;
    const int length = 3;
    UMCHAR(DECK.line, work, length, DECK.DCKPOS, DECK.DCKLEN, CB.IUSCR, CB.IUPROT, bool(CB.DIALOG), code_ok);
    CB.AUSTYP = work.view().substr(0, 3);
    if (allowed_output_code(CB.AUSTYP)) return;
    // A code the time-series writer does not know is recorded as 0; the run
    // goes on after the warning.
    platform::write_record(CB.IUPROT, MSG(107));
    platform::write_record(CB.IUPROT, MSG(50));
    if (CB.DIALOG) {
        echo_deck_line(CB.IUSCR, DECK.line, DECK.DCKLEN, DECK_SIGNIFICANT_LENGTH);
        platform::write_record(CB.IUSCR, MSG(107));
        platform::write_record(CB.IUSCR, MSG(50));
    }
}

}  // namespace

void TI() { read_fixed_values({CB.TANF, CB.TFIN, CB.DTOUT, CB.CPUMAX, CB.ZK, CB.DTMAXI, CB.DTMINI}); }

void LO() {
    if (read_fixed_values({CB.RSTART, CB.DIALOG, CB.DISOUT, CB.ZKURZ, CB.LTEMP, CB.SIMTYP, CB.FEHL2}))
        read_output_code();
}

}  // namespace sim::deck_keys
