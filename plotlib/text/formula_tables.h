// Command tables of the formula syntax and their lookup.
#pragma once

namespace plotlib {

// The tables in the order in which a control word is looked up.
enum TexTable {
    kTexGreek = 1,      // value: letter of alphabet 2
    kTexSpacing,        // value 1, out: advance in character heights
    kTexBrackets,       // value: 1 left, 2 right, 3 big, 4 Big, 5 bigg, 6 Bigg, 7 low
    kTexSymbols,        // value: glyph code in alphabet 3
    kTexFonts,          // value: alphabet
    kTexStyles,         // value: style 0..3
    kTexSizes,          // value 1, out: factor of the starting height
    kTexColours,        // value: index into the colour names
    kTexFunctions,      // value: index into the function names
    kTexCopyright,      // value 264
    kTexOperators,      // value: internal code (sum 314, frac 259, ...)
    kTexTableCount = kTexOperators
};

// Value of control word `name` in `table`, or -1; the spacing and size
// tables also give their number through `out`.
int qqtexlkp(const char* name, int table, double& out);
// Keyword of colour index k (from kTexColours), name of function k.
const char* qqtexcol(int k);
const char* qqtexfun(int k);

}  // namespace plotlib
