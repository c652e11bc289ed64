#include <cstdint>

#include "simulator/deck/deck_fields.h"
#include "simulator/deck/deck_keys.h"
#include "simulator/deck/deck_state.h"
#include "simulator/deck/field_parsers.h"
#include "simulator/deck/metc.h"
#include "simulator/ground/cb.h"

namespace sim::deck_keys {

namespace {

// Mesh steps in the list form: every field is the next step; an empty or a
// faulty field takes up a step all the same.
void read_step_list() {
    for (;;) {
        if (CB.NMAX > DECK_TABLE_ENTRIES) {
            table_overflow_warning(" DX");
            return;
        }
        read_real(CB.DX(CB.NMAX));
        ++CB.NMAX;
        if (!next_field()) return;
    }
}

// The repetition form "count*value", which must be the only item of its line.
void read_step_repetition(int asterisk) {
    DECK.DCKLIN(asterisk) = ',';
    // Without a count before it, the asterisk's own position is the count.
    std::int32_t count = asterisk - DECK.DCKPOS + 1;
    read_integer(count);
    if (!next_field()) return;

    double value = CB.DX(CB.NMAX);
    read_real(value);
    do {
        if (CB.NMAX > DECK_TABLE_ENTRIES) {
            table_overflow_warning(" DX");
            return;
        }
        CB.DX(CB.NMAX) = value;
        ++CB.NMAX;
        --count;
    } while (count > 0);
}

// One contact-metal code: read into a work text, stored as the side's code and
// looked up unless the side's code field was ever faulty. True when the line
// goes on.
bool read_metal_code(platform::FText<2>& code, bool& code_ok, double& lambda, double& rhomc) {
    platform::FText<8> work(code.view());
    const int length = 2;
    UMCHAR(DECK.line, work, length, DECK.DCKPOS, DECK.DCKLEN, CB.IUSCR, CB.IUPROT, bool(CB.DIALOG), code_ok);
    code = work.view().substr(0, 2);
    if (!code_ok) {
        DECK.DECKOK = false;
    } else {
        METC(code, DECK.line, lambda, rhomc, CB.TDP1, CB.TDP3, CB.TDP2, CB.TREF, DECK.DCKLEN, CB.IUSCR, CB.IUPROT,
             bool(CB.DIALOG), DECK.DECKOK);
    }
    return next_field();
}

// A constant of a contact metal: always read (and a malformed number always
// reported), but stored only for a metal of the user's own, code "XX".
void read_metal_constant(double& target, const platform::FText<2>& code) {
    double work = target;
    read_real(work);
    if (code == "XX") target = work;
}

}  // namespace

void DX() {
    int asterisk = 0;
    for (int p = DECK.DCKPOS; p <= DECK.DCKLEN; ++p) {
        if (DECK.DCKLIN(p) == '*') {
            asterisk = p;
            break;
        }
    }
    if (asterisk == 0)
        read_step_list();
    else
        read_step_repetition(asterisk);
}

void RT() { read_fixed_values({CB.RTHP, CB.RTHN, CB.RTHL, CB.RTHR}); }

void ME() {
    if (!read_metal_code(CB.METL, DECK.left_code_ok, CB.LAMBDL, CB.RHOMCL)) return;
    if (!read_metal_code(CB.METR, DECK.right_code_ok, CB.LAMBDR, CB.RHOMCR)) return;
    if (!read_fixed_values({CB.XMETL, CB.XMETR})) return;
    read_metal_constant(CB.RHOMCL, CB.METL);
    if (!next_field()) return;
    read_metal_constant(CB.LAMBDL, CB.METL);
    if (!next_field()) return;
    read_metal_constant(CB.RHOMCR, CB.METR);
    if (!next_field()) return;
    read_metal_constant(CB.LAMBDR, CB.METR);
}

void UI() {
    read_fixed_values({CB.UD, CB.L1, CB.I0, CB.TEMP0, CB.AQUER, CB.DXGATE, CB.RG, CB.DXANOD, CB.RAN, CB.RL1PAR});
}

void TREXP() {
    read_fixed_values({CB.TEXPRF, CB.TEXPR0, CB.TEXPT0, CB.TEXPR1, CB.TEXPT1, CB.TEXPR2, CB.TEXPT2});
}

void OS() { read_fixed_values({CB.TI1, CB.TI2, CB.TI3, CB.AMPL, CB.FREQ}); }

void RC() { read_fixed_values({CB.R, CB.C, CB.L2, CB.CPAR}); }

void ST() { read_fixed_values({CB.L0, CB.IK, CB.IST}); }

}  // namespace sim::deck_keys
