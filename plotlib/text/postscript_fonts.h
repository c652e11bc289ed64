// PostScript fonts: the 35 standard fonts on the PostScript, EPS, PDF, SVG
// and IPE devices. psfont selects one by name and loads its advance widths;
// each character then goes to the device as a code with position and angle.
#pragma once

#include <cstdint>

#include "plotlib/core/state.h"

namespace plotlib {

// One entry of the font table: name, width table (0: every width is 84)
// and cap height in thousandths of the em.
struct PsFontEntry {
    const char* name;
    int widthTable;
    int capHeight;
};

inline constexpr int kPsFontCount = 35;
extern const PsFontEntry PsFontTable[kPsFontCount];

// Width tables 1..25 (index 0 holds table 1): word i holds the width bytes
// of the codes 32 + 2i (high byte) and 33 + 2i (low byte), codes 32..133.
inline constexpr int kPsWidthTableCount = 25;
inline constexpr int kPsWidthWords = 51;
extern const uint16_t psWidthTables[kPsWidthTableCount][kPsWidthWords];

// Width byte of position k (code 32 + k, k 0..101) in width table t (1..25).
int qqpswbyt(int table, int k);

// Fills charWidths[0..155] for font `index` of the table: the table's bytes,
// the accented letters from their base letters, Æ, æ and ©.
void qqpswid(LibraryState& state, int index);

// Writes the size part of a font selection through the record buffer: the
// size with one decimal and " font ", or both sizes and " font2 ".
void qqpssiz(LibraryState& state);

// Re-selection of font mode 1 after a height change: on PostScript the
// font again, "(" + fontName + ") " and the size; on SVG the path flushed
// and the font group closed; nothing on PDF and IPE.
void qqpshgt(LibraryState& state);

// Character output of font mode 1: the code with the pen and its advance
// width w (page units) to the SVG, IPE, PostScript or PDF text writer.
void qqpschr(LibraryState& state, int code, double w);

// PostScript, EPS and PDF: one character at the pen (x, y) with width w.
void qqpstext(LibraryState& state, int code, double x, double y, double w);

}  // namespace plotlib
