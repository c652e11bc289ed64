// The report of a file operation's status code: the text of the code and the
// note on where the texts come from.
#pragma once

namespace sim {

// Writes on unit IUNIT the text of status code IOS: for 0 one line with
// message 212 ("No error"); for any other code two lines, one blank and the
// 92-character text of the code, then message 217. Codes without a table
// entry (end of file, or above the table) get a text of their own in the same
// two-line layout. Never ends the run; write failures are not reported.
void IOSMSG(const int& IOS, const int& IUNIT);

}  // namespace sim
