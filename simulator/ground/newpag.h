// The page counter of the protocol: pages of at most 104 counted lines.
#pragma once

namespace sim {

// Announces a block of N lines; starts a new page (form-feed record) when the
// block does not fit on the current one.
void NEWPAG(const int& IUNIT, int& LINES, const int& N);

}  // namespace sim
