// The quasi-Fermi distances EFN, EFP of the nodes, computed when first needed.
#pragma once

#include "simulator/ground/cb.h"

namespace sim {

// Keeps what EFN, EFP of nodes 1..nmax come from: the densities, node
// temperatures and band-edge densities of c. Called by every update of the
// time step (step_physics_update).
void keep_quasi_fermi_inputs(const CBRecord& c, int nmax);

// The quasi-Fermi distances EFN, EFP of the last step_physics_update, computed
// when first needed: whoever reads them (result tables, space profiles, the
// restart image) calls this first. A writer of EFN/EFP (or of the whole
// record) calls quasi_fermi_levels_written(), so that they are not replaced
// by the values of an earlier update.
void step_quasi_fermi_levels();
void quasi_fermi_levels_written();

}  // namespace sim
