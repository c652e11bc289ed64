#pragma once
namespace sim {
// Builds doping, centre, irradiation and lifetime profiles on the mesh; ends
// the run with end code 7 on a profile fault.
void PROFIL();
}  // namespace sim
