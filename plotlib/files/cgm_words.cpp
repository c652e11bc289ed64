/*
 * Hands out the big-endian 16-bit words of a CGM file from a 40-word buffer. The buffer is
 * refilled with one 80-byte read when it runs out or when refill is set. The file also cuts words
 * into bit fields.
 */
#include "plotlib/files/cgm_words.h"

#include "plotlib/core/warnings.h"

namespace plotlib {

bool qqcgmwrd(LibraryState& state, CgmWordReader& reader, uint16_t& word) {
    if (reader.refill == 1 || reader.index >= reader.count) {
        uint8_t bytes[80];
        const std::size_t n = reader.file != nullptr ? std::fread(bytes, 1, sizeof bytes, reader.file) : 0;
        reader.count = static_cast<int>(n / 2);
        reader.index = 0;
        reader.refill = 0;
        if (reader.count == 0) {
            // Not a single word: the file ends inside an element. The caller
            // gives up this file; the program goes on.
            qqwarnt(state, 194, "Unexpected end of CGM file");
            return false;
        }
        for (int i = 0; i < reader.count; ++i)
            reader.words[i] = static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    }
    word = reader.words[reader.index++];
    return true;
}

int qqbitfld(int width, int value, int shiftLeft, int start, int shiftRight) {
    const unsigned shifted = (static_cast<unsigned>(value) << shiftLeft) & 0xFFFFu;
    // Example: width 4, value 0x1234, shiftLeft 0, start 0 and shiftRight 12 give mask 0xF000,
    // which keeps 0x1000, so the result is 1.
    const unsigned mask = (0xFFFFu << (16 - width)) & 0xFFFFu;
    return start | static_cast<int>((shifted & mask) >> shiftRight);
}

}  // namespace plotlib
