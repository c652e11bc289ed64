/*
 * Each key here reads a fixed list of CB fields through read_fixed_values. Dispatch compares only
 * the group code's own characters, so a key such as MUN2 still reaches MUN.
 */
#include "simulator/deck/deck_fields.h"
#include "simulator/deck/deck_keys.h"
#include "simulator/ground/cb.h"

namespace sim::deck_keys {

// The list order is the order of the values on the deck line, so reordering any list here changes
// what existing decks mean.
void SU() {
    read_fixed_values({CB.SPL0, CB.SPLEX, CB.SNL0, CB.SNLEX, CB.SPR0, CB.SPREX, CB.SNR0, CB.SNREX});
}

void EF() { read_fixed_values({CB.EFELDP, CB.EFELDN}); }

void EP() { read_fixed_values({CB.LOGEPS}); }

void DON() { read_fixed_values({CB.BDONAT, CB.ECDDO, CB.RPDOMA, CB.RPDOEX, CB.RNDOMA, CB.RNDOEX}); }

void AKZ() { read_fixed_values({CB.BAKZEP, CB.EAVAK, CB.RPAKMA, CB.RPAKEX, CB.RNAKMA, CB.RNAKEX}); }

void RZD() {
    read_fixed_values({CB.BRZDON, CB.EDVRZ, CB.TKRZD, CB.BPRZMA, CB.BPRZEX, CB.BNRZMA, CB.BNRZEX});
}

void RZA() {
    read_fixed_values({CB.BRZAKZ, CB.ECARZ, CB.TKRZA, CB.APRZMA, CB.APRZEX, CB.ANRZMA, CB.ANRZEX});
}

void AU() { read_fixed_values({CB.LOGAUG, CB.AN0, CB.ANTK1, CB.ANTK2, CB.AP0, CB.APTK1, CB.APTK2}); }

void AV() { read_fixed_values({CB.AVA, CB.ALNMA, CB.ALNEX, CB.ALNTK, CB.ALPMA, CB.ALPEX, CB.ALPTK}); }

// MUT, MUN, MUP and MUE are separate groups, and each reads its own list of fields independently
// of the others.
void MUT() { read_fixed_values({CB.MUTYP, CB.HSL1, CB.HSL2, CB.HSL3, CB.HSL4, CB.HSL5}); }

void MUN() {
    read_fixed_values({CB.HMUN1, CB.HMUN2, CB.HMUN3, CB.HMUN4, CB.HMUN5, CB.HMUN6, CB.HMUN7, CB.HMUN8, CB.HMUN9});
}

void MUP() {
    read_fixed_values({CB.HMUP1, CB.HMUP2, CB.HMUP3, CB.HMUP4, CB.HMUP5, CB.HMUP6, CB.HMUP7, CB.HMUP8, CB.HMUP9});
}

void MUE() {
    read_fixed_values({CB.LOGMUE, CB.HEN1, CB.HEN2, CB.HEN3, CB.HEN4, CB.HEP1, CB.HEP2, CB.HEP3, CB.HEP4});
}

}  // namespace sim::deck_keys
