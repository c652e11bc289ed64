// Texts of axis labels: numbers, powers of ten and exponent notations, times
// of day, map degrees with direction letters, dates in English, German or
// Spanish, and user strings. The texts may carry the text routines' control
// characters (raise and return) and, for dates, "!" escapes of accented
// letters, which the axis drawing switches on while it draws them.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Label text of axis value v (log10 of the value on a logarithmic axis, log
// = 1) with label index idx (user strings) on axis 1..3, as a terminated text
// of at most size - 1 characters in buf (callers pass 81).
void qqlabtxt(LibraryState& state, double v, int idx, int log, int axis, char* buf, int size);
// v as mantissa with `digits` decimals and power of ten: mode 1
// "m*10" raised exponent, mode 4 "m{D}10" raised exponent, other modes "mEe".
void qqnumtxt(LibraryState& state, double v, int digits, char* buf, int size, int mode);
// Date text by the date settings of the axis (all taken as 0 for an axis
// outside 1..3).
void qqdattxt(LibraryState& state, int day, int month, int year, int axis, char* buf, int size);
// The non-empty ones of three parts (each cut to its length) joined with the
// separator character sep (none when 0), bounded by size.
void qqjoin3(const char* s1, int l1, const char* s2, int l2, const char* s3, int l3, int sep, char* out,
             int size);
// Decimal text of n without leading blanks or zeros into buf (which holds at
// least 12 bytes); the number of characters.
int qqitxt(int n, char* buf);

}  // namespace plotlib
