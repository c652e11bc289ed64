// Read access to FITS files: the open file and its current header-data unit
// (HDU), the header parser, keyword lookup and the value types of cards.
// The public routines fitsopn ... fitshdu are declared in plotlib/gravex.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "plotlib/core/state.h"

namespace plotlib {

// FITS files are made of blocks of 2880 bytes; a header of cards of 80.
inline constexpr int kFitsBlock = 2880;
inline constexpr int kFitsCard = 80;
// The most axes a header can give: NAXISn cards have at most three digits.
inline constexpr int kFitsMaxAxes = 999;

// What a header says about its unit. Values a header does not give (or gives
// negative, for NAXIS and NAXISn) are -1.
struct FitsHeader {
    int hduType = 0;  // 0 primary (no XTENSION), 1 IMAGE, 2 TABLE, 3 BINTABLE
    int bitpix = -1;
    int naxis = -1;
    // One entry per axis, at most kFitsMaxAxes of them; a larger NAXIS leaves
    // axes that no card can give, so such a header counts as incomplete.
    std::vector<int64_t> axisLengths;
    // Bytes of the header with its padding: the data's offset from its start.
    int64_t headerLength = 0;
};

// One per library state, behind driverRecords[kFitsState].
struct FitsState {
    std::FILE* file = nullptr;
    int hduNumber = 1;       // 1 for the primary HDU
    int64_t hduStart = 0;    // byte offset of the current HDU's first card
    int64_t fileSize = 0;
    FitsHeader header;       // of the current HDU
};

// The state's record, or null when no FITS file is open.
FitsState* fitsStateOf(LibraryState& state);

// Closes the file and frees the record; nothing when none is open.
void qqfitfre(LibraryState& state);

// Parses the header that starts at byte `start`, card by card up to the END
// card (then the rest of its block) or the end of the file. XTENSION cards
// set the unit's type only when `extension` is true (they are ignored in the
// primary header). 0, or -2 when the axis lengths cannot be allocated.
int qqfithdu(std::FILE* file, int64_t start, bool extension, FitsHeader& header);
// The primary header, at the start of the file.
int qqfitopn(std::FILE* file, FitsHeader& header);

// Type code 0..9 of a card's value text (`length` characters, the text after
// the first "= " up to the end of the card).
int qqfitvty(const char* text, int length);

// Looks up the keyword (its first 8 characters, blank-padded) in the current
// HDU's header: 0 and the card with the offset of its value text (80 when
// the card has no "= "); 1 after warning 199 or 200.
int qqfitkey(LibraryState& state, const char* keyword, char card[kFitsCard], int& valueStart);

// Copies the quoted string of a value text into buffer (size >= 1): doubled
// quotes stay two characters, blanks are kept; 1 when it was cut to
// size - 1 characters, else 0.
int qqfitstr(const char* text, int length, char* buffer, int size);

// Bytes of the unit's data (|BITPIX| / 8, at least 1, times the axis
// lengths; 0 without axes), saturating at INT64_MAX. False when NAXIS or an
// axis length is missing.
bool fitsDataBytes(const FitsHeader& header, int64_t& bytes);

}  // namespace plotlib
