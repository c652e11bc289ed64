/*
 * Each key here either reads a fixed list of CB fields, in the order listed, through
 * read_fixed_values, or appends its line's values to one CB table through append_to_table,
 * starting at that key's fill count in DECK.counts.
 */
#include "simulator/deck/deck_fields.h"
#include "simulator/deck/deck_keys.h"
#include "simulator/deck/deck_state.h"
#include "simulator/ground/cb.h"

namespace sim::deck_keys {

void AZ() {
    read_fixed_values({CB.BAZAKZ, CB.ECAAZ, CB.CNAZ1, CB.CNAZ2, CB.CNAZ12, CB.CNAZ22, CB.CPAZ1, CB.CPAZ2});
}

void V1Z() { read_fixed_values({CB.BVZAKZ, CB.ECAVZ, CB.CNVZ1, CB.CNVZ2, CB.CPVZ1, CB.CPVZ2}); }

void V2Z() { read_fixed_values({CB.ECAVZ2, CB.CNVZ12, CB.CNVZ22, CB.CPVZ12, CB.CPVZ22}); }

void KZ() { read_fixed_values({CB.BKZDON, CB.EDVKZ, CB.CNKZ1, CB.CNKZ2, CB.CPKZ1}); }

void PTD() { read_fixed_values({CB.BPTDON, CB.EDVPT, CB.CNPTDMA, CB.CNPTDEX, CB.CPPTDMA, CB.CPPTDEX}); }

void PTA() { read_fixed_values({CB.BPTAKZ, CB.ECAPT, CB.CNPTAMA, CB.CNPTAEX, CB.CPPTAMA, CB.CPPTAEX}); }

void DL() { read_fixed_values({CB.DLKEXP, CB.DLKMIN}); }

// LZ and LW fill separate tables with separate counts, so nothing here keeps the two table lengths
// equal; the same holds for RZE and RW.
void LZ() { append_to_table(CB.LZEIT, DECK.counts.LZ, " LZEIT"); }
void LW() { append_to_table(CB.LWERT, DECK.counts.LW, " LWERT"); }
void RZE() { append_to_table(CB.RZEIT, DECK.counts.RZE, " RZEIT"); }
void RW() { append_to_table(CB.RWERT, DECK.counts.RW, " RWERT"); }

void BG() { read_fixed_values({CB.BGNNC, CB.BGNNV, CB.BGNTYP, CB.BGNCTK, CB.BGNVTK}); }

void SR() { read_fixed_values({CB.MODELL, CB.NREF, CB.GAMAS}); }

// A second TNX line goes on filling TAUNX from the entry after the last value of the first,
// because its count in DECK.counts is kept between lines.
void TNX() { append_to_table(CB.TAUNX, DECK.counts.TNX, " TAUNX"); }
void TNW() { append_to_table(CB.TAUN0, DECK.counts.TNW, " TAUN0"); }
void TPX() { append_to_table(CB.TAUPX, DECK.counts.TPX, " TAUPX"); }
void TPW() { append_to_table(CB.TAUP0, DECK.counts.TPW, " TAUP0"); }
void IGT() { append_to_table(CB.IGZEIT, DECK.counts.IGT, " IGZEIT"); }
void IGW() { append_to_table(CB.IGWERT, DECK.counts.IGW, " IGWERT"); }

}  // namespace sim::deck_keys
