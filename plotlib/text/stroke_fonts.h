// Stroke fonts: the default, simple and complex fonts with their six
// alphabets, drawn through the polyline pipeline.
#pragma once

#include <cstdint>

#include "plotlib/core/state.h"

namespace plotlib {

// Selects font `id` (1 default, 3 complex, 4 simple) with its six
// alphabets: base, Greek, symbols, italic, script, Cyrillic.
void qqselfnt(LibraryState& state, int id);
// Starts the selection of font `id` (1 default, 3 complex, 4 simple):
// stroke font mode, no alphabets, design units and spacing of the font.
void qqfntset(LibraryState& state, int id);
// Registers the next alphabet. coordWords 0 reuses alphabet 1's coordinate
// tables, indexWords 0 its index table; `chars` characters from code 32.
void qqfntreg(LibraryState& state, const uint16_t* coords, const uint16_t* yCoords,
              int coordWords, const uint16_t* index, int indexWords, int chars);
// Loads the metrics and tables of alphabet k (1..6) unless it is loaded.
void qqalpset(LibraryState& state, int k);
// One character of the stroke font at the pen: maps the index (code - 31,
// already 1 for a blank or a code the alphabet lacks) into the current
// alphabet, falls back to alphabet 1, draws the glyph unless measureOnly is
// set and returns its advance width (page units, without charSpacing).
double qqstkchr(LibraryState& state, int index);
// Advance width of index `index` of the loaded alphabet (no drawing).
double qqstkwid(LibraryState& state, int index);

}  // namespace plotlib
