// Output shared by the deck line reader, the field parsers and the contact
// metal lookup: copies of the deck line and fault reports.
#pragma once

#include <string_view>

namespace sim {

// Writes positions 1 to last of the line with the layout (1X, widthA1): one
// blank, then the characters; beyond width characters the layout starts a new
// record with one blank again.
void echo_deck_line(int unit, const char* line, int last, int width);

// A fault of a value field: the two texts into the protocol, each as a line of
// its own; in screen mode the line (1X, 80A1) and the two texts on the screen.
void report_field_fault(const char* line, int last, int iuscr, int iuprot, bool dialog, std::string_view first,
                        std::string_view second);

// Last position of a field scan: ILAST, but never beyond the line buffer.
int field_scan_end(int ilast);

}  // namespace sim
