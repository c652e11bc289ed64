// The library's version, patch level and the local date and time that the
// plot file headers and the end-of-run protocol carry.
#pragma once

namespace plotlib {

// Version of the library (11.5) and its patch level (0).
double qqvers();
int qqpatch();
// Local date "dd.mm.yyyy" and time "hh:mm:ss", each in a static buffer that
// the next call overwrites.
const char* qqdate();
const char* qqtime();

}  // namespace plotlib
