// Closing a plot and the end-of-run protocol.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// The wait code that grvfin hands to the screen's page end: waitKey * 10 +
// waitMode, or for the DELA mode the delay in milliseconds * 10 + 4.
int qqwaitcod(const LibraryState& state);

// The end-of-run protocol as a box of text lines; kind 0 screen or VIRT,
// 1 a file device, plus 10 when the error file is open.
void qqprotbx(LibraryState& state, int protocolKind);
// The end-of-run protocol as a message box.
void qqprotmb(LibraryState& state, int protocolKind);
// A message box with one OK button: caption and text on standard error.
void qqmsgbox(const char* text, const char* caption);

// Version of the library (11.5) and its patch level (0).
double qqvers();
int qqpatch();
// Local date "dd.mm.yyyy" and time "hh:mm:ss", each in a static buffer that
// the next call overwrites.
const char* qqdate();
const char* qqtime();

}  // namespace plotlib
