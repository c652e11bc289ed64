// Device selection and page parameters: keyword and page-size tables.
#pragma once

namespace plotlib {

// Longest wait delay in milliseconds: the page end gets it as delay * 10 + 4
// in a 32-bit int.
inline constexpr int kMaxWaitDelay = 214748364;

// Device code of a format keyword (first four characters, case ignored,
// padded with blanks); MET1..MET9 give 80; 0 when the keyword is unknown.
int qqfmtcod(const char* keyword);

// Default file extension of a device code; three blanks when it has none.
const char* qqfilext(int deviceCode);

// Long and short side of a page keyword in plot units (the size minus one);
// false when the four characters name no page format.
bool qqpagsiz(const char* keyword4, int& longSide, int& shortSide);

}  // namespace plotlib
