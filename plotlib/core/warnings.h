// Keyword matching, the numbered warnings and the error file.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Texts of the warnings 0..58; entry 0 is one blank.
inline constexpr int kWarningTableSize = 59;
extern const char* const warningTable[kWarningTableSize];

// Index 1..count of `arg` in a list of four-character keywords joined by '+'
// ("OFF +ON  +FILE"); only the first four characters of `arg` count, case
// ignored. No match: warning 2 with `arg` as its parameter, result 0.
int qqkeyw(LibraryState& state, const char* list, int count, const char* arg);

// Text of a warning number: 1..58 the table, above 100 `errorText`, else " ".
const char* qqwtxt(LibraryState& state, int number);

// Stores at most 80 characters of `text` in `errorText`.
void qqerrtxt(LibraryState& state, const char* text);

// Warning with the number's own text.
void qqwarn(LibraryState& state, int number);
// Warning with an explicit text; a negative number is a note (no number,
// not counted, written even when warnings are off).
void qqwarnt(LibraryState& state, int number, const char* text);
// Warning with an integer parameter.
void qqwarni(LibraryState& state, int number, int value);
// Warning with a text parameter.
void qqwarns(LibraryState& state, int number, const char* text);

// Writes one finished line to the error file, or to standard output when no
// error file is open.
void qqwrerr(LibraryState& state, const char* line);

// Opens the error file when it is due (window mode or an error-file mode).
void qqerrfil(LibraryState& state);

// A message box with one OK button: caption and text on standard error.
void qqmsgbox(const char* text, const char* caption);

}  // namespace plotlib
