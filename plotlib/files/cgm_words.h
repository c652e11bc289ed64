// The 16-bit words of a binary CGM file as the metafile reader and the file
// kind test take them, and the cutting of a word into element fields.
#pragma once

#include <cstdint>
#include <cstdio>

#include "plotlib/core/state.h"

namespace plotlib {

// Read position of a CGM file: a buffer of 40 words read at a time.
struct CgmWordReader {
    std::FILE* file = nullptr;
    uint16_t words[40] = {};
    int count = 0;   // words in the buffer
    int index = 0;   // next word
    int refill = 1;  // 1: read anew before the next word
};

// The next word of the file (big-endian in the file). At the end of the file
// warning 194 "Unexpected end of CGM file" and false.
bool qqcgmwrd(LibraryState& state, CgmWordReader& reader, uint16_t& word);

// start OR ((value << shiftLeft, kept to 16 bits) AND the top `width` bits of
// a 16-bit word) >> shiftRight.
int qqbitfld(int width, int value, int shiftLeft, int start, int shiftRight);

}  // namespace plotlib
