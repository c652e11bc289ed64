// Bounded text and number formatting and small numeric helpers. None of these
// allocates, fails, or writes past the limit it is given.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Copies `src` up to its terminator, at most n characters, and terminates
// (dst holds n + 1). Returns the count copied.
int qqscpy(char* dst, const char* src, int n);
// Appends `src` while the total length is below n and terminates (dst holds
// n + 1). Returns the new length.
int qqscat(char* dst, const char* src, int n);
// Decimal text of `value` in `buf` of `size` bytes (terminator included);
// with width > 0 right-aligned, filled with '0' when zeroFill is 1, else with
// blanks (the fill goes before the sign). Returns the text's length.
int qqfmti(int value, char* buf, int size, int width, int zeroFill);
// Fixed-point text of `value` with `decimals` decimals in `buf` of `size`
// bytes; width > 0 right-aligns. NaN and infinities are written as "NaN",
// "Inf", "-Inf"; magnitudes beyond 1e18 (after scaling) stop at 1e18.
// Returns the text's length.
int qqfmtf(double value, int decimals, char* buf, int size, int width);
// Appends a blank (when `text` is not empty) and `value` in decimal; the
// total stays within n characters. Returns the new length.
int qqsaddi(char* text, int value, int n);
// As qqsaddi with `value` written with `decimals` decimals and no width.
int qqsaddf(char* text, double value, int decimals, int n);
// The k-th (1-based) blank- or tab-separated field of `text` read as an
// integer (sign first, other non-digits skipped); 0 when missing. Long digit
// runs stop at the ends of the int range.
int qqnthint(const char* text, int k);
// 1-based position of `part` in `text`, 0 when absent.
int qqspos(const char* text, const char* part);
// The smaller of a and b; b when they are equal.
double qqmin2(double a, double b);
// Largest or smallest element of n >= 1 values (0 when n < 1).
int qqimax(const int* values, int n);
int qqimin(const int* values, int n);
double qqdmax(const double* values, int n);
double qqdmin(const double* values, int n);
// Nearest int, halves away from zero; NaN gives 0, huge values stop at the
// ends of the int range.
int qqnint(double x);
// n plot units in page units: n / unitScale + 0.5, cut toward zero.
int qqdevu(LibraryState& state, int n);
// pageHeightDev - y when yFlipOn is set and yFlipOff is not 1, else y.
int qqyflip(LibraryState& state, int y);
// Rotates n points in place: x' = c*x - s*y, y' = s*x + c*y.
void qqrotpts(double* xs, double* ys, int n, double s, double c);
// Splits the low 16 bits of `word` into two signed bytes.
void qqbytes(int word, short& low, short& high);

}  // namespace plotlib
