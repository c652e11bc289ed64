// The device arrays that a new run derives from its profiles: total impurity
// concentration, temperatures, band-gap narrowing, permittivity, result and
// contact nodes, the cell mesh, the zero-bias equilibrium and what depends on
// it. A restart run takes all of them from its restart image.
#pragma once

#include <cstdint>

#include "platform/fortran_types.h"
#include "simulator/ground/cb.h"

namespace sim {

// Working values of a new run's set-up that the input-data protocol prints
// later and that do not travel in the restart image.
struct NewRunWork {
    double NTMIN = 0.0;  // smallest total impurity concentration (scaled)
    double CMAX = 0.0;   // largest single concentration of any kind at any node (scaled)
    // relative density change between neighbour nodes at zero bias (percent), 1..NMAX
    platform::Arr1<std::int32_t, NODES> KREL{};
};
inline NewRunWork NEWRUN;

// Builds the profiles (PROFIL), band quantities (BANDT), centre coefficients
// (TRPCOF) and the zero-bias equilibrium (NULLW) of a new run together with
// the arrays derived from them. Ends the run through the routines it calls.
void derived_device_arrays();

// The same sequence after PROFIL, for profiles that are already in CB.
void derived_arrays_from_profiles();

}  // namespace sim
