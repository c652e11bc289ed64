// Screen text with Windows fonts: making and selecting the font, measuring
// and drawing one character. GDI windows (and Windows metafiles, whose
// context is the table's drawContext while they are written) draw through the
// window layer's text; the GL device through 256 display lists made from the
// font's outlines. Character codes go through qqchrmap first; mapped codes of
// 256 and above are measured and drawn as 16-bit characters.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

constexpr int kFontWidthCount = 233;  // widths of the codes 32..264
constexpr int kFontFaceMax = 31;      // characters of a face name

// Only op 0 acts: makes and selects the font of `name` with the given pixel
// height (> 0 cell height, < 0 em height) and angle (degrees), keeps the
// character mapping code, and fills widths[code - 32] with the width of each
// code 32..264 in tenths of a pixel. error 1 when the font cannot be made
// (the previous font stays), else 0.
void qqwfont(LibraryState& state, const char* name, int op, int height, int angle, int* widths, int charMap,
             int& error);

// Width of one character in the current font, in tenths of a pixel.
void qqwtxtw(LibraryState& state, int character, int charMap, int& width);

// Draws one character with its reference point at pixel (x, y).
void qqwchar(LibraryState& state, int character, int x, int y, int charMap);

// The face name a font name chooses (at most kFontFaceMax characters, into
// face[kFontFaceMax + 1]), and its weight and italic flag.
void qqwface(const char* name, char* face, int& weight, bool& italic);

}  // namespace plotlib
