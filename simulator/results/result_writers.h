// The result writers of the simulator, as the control side calls them.
//
// IFLAG (WRDATX, WRDATT) and RETFLG (WRREST): 0 on entry makes a write failure
// end the run with the writer's end code (12, 13, 14); any other value makes
// the writer report the failure and return with the flag unchanged. A
// successful write sets the flag to 0.
#pragma once

namespace sim {

// Adds one picture of the present state to the profile file "Datpx.dat".
void WRDATX(int& IFLAG);
// Adds one time point of the present state to the time-series file "Datpt.dat".
void WRDATT(int& IFLAG);
// Writes a result block: MODE 2 on the screen, 1 and 3 in the protocol.
void RESOUT(const int& MODE);
// Writes what the unit of "Datpt.dat" still holds back to the file. A failure
// is reported as WRDATT reports it; when the file is out of room, its header
// (and PTZ) then count the points whose records are whole in it. Returns the
// status, 0 when everything reached the file.
int settle_time_series();
// The same for "Datpx.dat": writes what its unit still holds back; a failure
// is reported as WRDATX reports it. Returns the status.
int settle_profiles();
// Character plot of the time curves in the protocol.
void PRPLOT();
// Saves the restart image of CB to "Datrst.dat".
void WRREST(int& RETFLG);
// Loads CB from the restart image at the start of a restart run.
void RDREST();

}  // namespace sim
