// The text core: every text the library draws is turned into character
// codes here, placed on its baseline and handed character by character to
// the font of the current font mode; plus the text helpers used library-wide.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Text settings that every grvini restores (before the height is set).
void qqtxtdef(LibraryState& state);
// Character height without the range check: forgets the loaded alphabet and
// selects the hardware font again at the new size.
void qqsethgt(LibraryState& state, int n);
// Draws a text whose upper-left corner is (nx, ny) (plot coordinates after
// the y flip); nx = ny = 999 continues at the pen.
void qqtxt(LibraryState& state, const char* text, int nx, int ny);
// Text with a temporary angle and height; (999, 999) becomes (1000, 999).
void qqmessah(LibraryState& state, const char* text, int nx, int ny, int angleDeg, int heightValue);
// Height, descent and length of a text in plot units.
void qqtxtext(LibraryState& state, const char* text, int& outHeight, int& outDescent, int& outLength);
// Draws one character code at the pen and advances the pen.
void qqdchar(LibraryState& state, int code);
// Draws a number with `decimals` decimals.
void qqtxtnum(LibraryState& state, double value, int decimals, int nx, int ny);
// Text to codes (mode 6: UTF-8). Trailing blanks are dropped first; the
// result is the count, -1 on bad UTF-8, -2 when more than `max` codes remain
// (warning 174 in both cases).
int qqutf8d(LibraryState& state, const char* text, int* codes, int max, int mode);
// Codes to text (mode 6: UTF-8) in `buffer` of `size` bytes; the length, or
// -1 after warning 174.
int qqutf8e(LibraryState& state, const int* codes, int n, char* buffer, int size, int mode);
// Length of a text without its trailing blanks.
int qqtrmlen(const char* text);
// Letters a..z become A..Z in place.
void qqupcase(char* text);
// Removes the blanks of the first n characters in place; the new length.
int qqnoblk(char* text, int n);
// 1 when the NaN check is on and x is not a number.
int qqnanchk(const LibraryState& state, double x);

}  // namespace plotlib
