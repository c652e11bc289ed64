// Glyph tables of the stroke fonts (written by scripts/gen_stroke_glyphs.py).
#pragma once

#include <cstdint>

namespace plotlib {

// One alphabet's tables: packed coordinate words (x low byte, y high byte,
// both signed) and the glyph index blocks from index 2 on.
struct StrokeTable {
    const uint16_t* coords;
    int coordWords;
    const uint16_t* index;
    int indexWords;
    int charCount;
};

// Default font: base and Greek; simple font: base and Greek; complex font:
// base, Greek and italic; the symbol, script and Cyrillic alphabets shared.
extern const StrokeTable kD1, kD2, kS1, kS2, kC1, kC2, kC4, kT3, kT5, kT6;

}  // namespace plotlib
