// In-text control: accent (eushft) operators that join an operator and a
// letter into one accented letter, control sequences that switch the
// alphabet between a start and an end character, and the instruction codes
// read inside a sequence of the instruction alphabet 7.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Everything off: no operators, no sequences, empty tabulators.
void qqctldef(LibraryState& state);
// The eushft pass over `count` codes (when eushftOn is 1): operator pairs
// are merged in place; returns the new count.
int qqeushft(LibraryState& state, int* codes, int count);
// The sequence check of one character (when ctrlSeqOn is 1): 1 when the code
// opened or closed a sequence or belongs to an instruction, 0 when it is to
// be drawn. `alphabet` is the current alphabet, which an opened sequence
// replaces.
int qqctlchr(LibraryState& state, int code, int alphabet);
// Interprets one instruction of `length` characters (letter and parameter);
// the first two characters are upper-cased in place.
void qqinstr(LibraryState& state, char* instruction, int length);

}  // namespace plotlib
