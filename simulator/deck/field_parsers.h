// The four field parsers of the input deck. Each reads one value field of a
// deck line: from position IPOS up to the next comma, or up to position ILAST
// when no comma follows, skipping blanks. IPOS is never changed. Each fault is
// reported where it is found (message 25 and the fault's message, whole, into
// the protocol; in screen mode a copy of the line and the same two messages on
// the screen) and only ever clears OKFLG; what the target keeps is stated per
// parser.
//
// DLINE is the deck line buffer of DECK_LINE_LENGTH characters; DLINE[p - 1]
// is position p. ILAST is read as at most DECK_LINE_LENGTH.
#pragma once

#include <cstdint>

#include "platform/fortran_types.h"

namespace sim {

// A real number: optional sign, digits with at most one decimal point, and an
// optional exponent (E, e, D or d, optional sign, one or two digits). A field
// of blanks stores 0.0 silently. A faulty field (messages 58 to 69) leaves
// RVAL unchanged. With an exponent, magnitudes beyond 10**75.8 and exponents
// whose size alone passes that bound are refused (message 69), so no
// infinity is ever stored.
void UMREAL(const char* DLINE, double& RVAL, const int& IPOS, const int& ILAST, const int& IUSCR,
            const int& IUPROT, const bool& DIALOG, bool& OKFLG);

// A 32-bit integer: digits and one leading sign. A field without digit and
// without fault leaves IVAL and OKFLG unchanged; a faulty field (messages 112
// to 117) leaves IVAL unchanged. At most ten digits, and ten only when the
// first two make 20 or less, so the value never overflows.
void UMINT(const char* DLINE, std::int32_t& IVAL, const int& IPOS, const int& ILAST, const int& IUSCR,
           const int& IUPROT, const bool& DIALOG, bool& OKFLG);

// A logical: the first "T" or "F" of the field sets LVAL and ends the call;
// every other character but blanks is a fault (message 111) that clears OKFLG
// at once, and the scan goes on.
void UMLOG(const char* DLINE, platform::Logical& LVAL, const int& IPOS, const int& ILAST, const int& IUSCR,
           const int& IUPROT, const bool& DIALOG, bool& OKFLG);

// A code of letters: the letters of the field are copied into CVAL from its
// first character on, case kept, and the rest of CVAL is blanked when at
// least one letter was copied. A character that is not a letter is a fault
// (message 110, OKFLG cleared, scan goes on). A character after the LEN1-th
// letter ends the call with message 109: CVAL holds the first LEN1 letters,
// is not blanked further and OKFLG is not changed. LEN1 above 8 is warned
// about (messages 107, 108) and taken as 8.
void UMCHAR(const char* DLINE, platform::FText<8>& CVAL, const int& LEN1, const int& IPOS, const int& ILAST,
            const int& IUSCR, const int& IUPROT, const bool& DIALOG, bool& OKFLG);

}  // namespace sim
