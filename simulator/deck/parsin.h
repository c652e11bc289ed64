#pragma once
namespace sim {
// Reads the deck lines on IUDECK, echoes them into the protocol and stores
// their values; ends the run with end code 15 after the last line when a line
// was faulty.
void PARSIN();
}  // namespace sim
