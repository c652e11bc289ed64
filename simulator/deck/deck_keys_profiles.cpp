/*
 * The doping keys fill fixed CB field lists through read_fixed_values, and the profile tables take
 * values through append_to_table. Each table key has its own fill count in DECK.counts.
 */
#include "simulator/deck/deck_fields.h"
#include "simulator/deck/deck_keys.h"
#include "simulator/deck/deck_state.h"
#include "simulator/ground/cb.h"

namespace sim::deck_keys {

// The four values go to CB in the order listed, so N1 to N4 and P1 to P4 share one layout of the
// deck line.
void N1() { read_fixed_values({CB.PROFN1, CB.DN1, CB.NDMAX1, CB.NDMIN1}); }
void N2() { read_fixed_values({CB.PROFN2, CB.DN2, CB.NDMAX2, CB.NDMIN2}); }
void N3() { read_fixed_values({CB.PROFN3, CB.DN3, CB.NDMAX3, CB.NDMIN3}); }
void N4() { read_fixed_values({CB.PROFN4, CB.DN4, CB.NDMAX4, CB.NDMIN4}); }
void P1() { read_fixed_values({CB.PROFP1, CB.DP1, CB.NAMAX1, CB.NAMIN1}); }
void P2() { read_fixed_values({CB.PROFP2, CB.DP2, CB.NAMAX2, CB.NAMIN2}); }
void P3() { read_fixed_values({CB.PROFP3, CB.DP3, CB.NAMAX3, CB.NAMIN3}); }
void P4() { read_fixed_values({CB.PROFP4, CB.DP4, CB.NAMAX4, CB.NAMIN4}); }

// Position and value tables have separate counts, so nothing here checks that DONX and DON0 end up
// with the same number of entries.
void NDX() { append_to_table(CB.DONX, DECK.counts.NDX, " DONX"); }
void NDW() { append_to_table(CB.DON0, DECK.counts.NDW, " DON0"); }
void NAX() { append_to_table(CB.AKZX, DECK.counts.NAX, " AKZX"); }
void NAW() { append_to_table(CB.AKZ0, DECK.counts.NAW, " AKZ0"); }
void NRZX() { append_to_table(CB.NRZX, DECK.counts.NRZX, " NRZX"); }
void NRZW() { append_to_table(CB.NRZ0, DECK.counts.NRZW, " NRZ0"); }

void HE() { read_fixed_values({CB.HE1, CB.HE2, CB.HE3, CB.HE4, CB.HE5, CB.HE6, CB.PTKONZ}); }

void EHE() { read_fixed_values({CB.AXK_HE, CB.AXK_EE, CB.VXK_HE, CB.VXK_EE, CB.EHEMODE}); }

}  // namespace sim::deck_keys
