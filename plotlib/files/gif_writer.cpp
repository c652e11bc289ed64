/*
 * Writes a picture as a GIF file. qqwrgif walks the palette indices in order and holds the current
 * string as a code. It looks up each pair of that code and the next index in an open-addressed
 * hash table. On a miss it adds the pair, emits the code and restarts the string at the index.
 * Emitted codes pass through qqgiflzw, which packs them into a sub-block and writes the block as
 * soon as 255 bytes are full. Once code 4094 is assigned, a clear code resets both the table and
 * the width.
 */
#include "plotlib/files/gif_writer.h"

#include <cstring>
#include <new>

#include "plotlib/files/byte_order.h"

namespace plotlib {

namespace {

// Every first slot (c << 4) ^ prefix, with c below 256 and prefix below 4096, is below 4096 and so
// inside the table. At most 3837 codes (258 to 4094) are stored between clears, so an empty slot
// always exists and the probe loop ends.
constexpr int kHashSize = 5021;  // a prime: open addressing probes every slot
constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kFirstFree = 258;
constexpr int kLastCode = 4094;

struct HashSlot {
    int prefix;
    int suffix;
    int code;  // -1 empty
};

// Writes a length byte, then the bytes. Callers keep length at most 255 so that byte can hold it.
// A short write sets failed, and nothing clears it again.
void writeBlock(std::FILE* file, const uint8_t* block, int length, bool& failed) {
    const uint8_t n = static_cast<uint8_t>(length);
    if (!writeBytes(file, &n, 1) || !writeBytes(file, block, static_cast<std::size_t>(length))) failed = true;
}

}  // namespace

int qqgiflzw(int code, int bits, int& bitPosition, uint8_t* block, int length, std::FILE* file, bool& failed) {
    if (bits == -1) {
        const int n = length + (bitPosition > 0 ? 1 : 0);
        if (n > 0) writeBlock(file, block, n, failed);
        bitPosition = 0;
        return 0;
    }
    int remaining = bits;
    unsigned value = static_cast<unsigned>(code);
    while (remaining > 0) {
        if (bitPosition == 0) block[length] = 0;
        // Example: code 256 in 9 bits at bitPosition 0 fills one byte with its low 8 bits (0x00).
        // Its top bit then goes into bit 0 of the next byte, leaving bitPosition 1.
        const int take = remaining < 8 - bitPosition ? remaining : 8 - bitPosition;
        block[length] = static_cast<uint8_t>(block[length] | ((value & ((1u << take) - 1u)) << bitPosition));
        value >>= take;
        remaining -= take;
        bitPosition += take;
        if (bitPosition == 8) {
            bitPosition = 0;
            if (++length == 255) {
                writeBlock(file, block, 255, failed);
                length = 0;
            }
        }
    }
    return length;
}

void qqwrgif(LibraryState& state, std::FILE* file, const ExportPicture& picture, int backgroundColour,
             int transparency, int& status) {
    status = kExportOk;
    const long long w = picture.width, h = picture.height;
    // GIF sizes are 16-bit fields, so an empty picture or one over 65535 on a side is refused with
    // the no-memory status.
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535) {
        status = kExportNoMemory;
        return;
    }
    PalettePixels pixels;
    HashSlot* table = new (std::nothrow) HashSlot[kHashSize];
    if (table == nullptr || !readPalettePixels(state, picture, pixels)) {
        delete[] table;
        status = kExportNoMemory;
        return;
    }
    const uint8_t swap = picture.swapBytes;
    const uint8_t background = static_cast<uint8_t>(backgroundColour & 0xFF);

    uint8_t head[13] = {'G', 'I', 'F', '8', transparency == 1 ? uint8_t('9') : uint8_t('7'), 'a'};
    putLe16(head + 6, static_cast<uint16_t>(w), swap);
    putLe16(head + 8, static_cast<uint16_t>(h), swap);
    // This marks a global table, 8-bit colour resolution and 2 << 7 = 256 entries, which matches
    // the 768 colour bytes written below.
    head[10] = 0xF7;
    head[11] = background;
    head[12] = 0;
    bool failed = !writeBytes(file, head, sizeof head);
    uint8_t colours[768];
    for (int i = 0; i < 256; ++i) {
        colours[3 * i] = pixels.red[i];
        colours[3 * i + 1] = pixels.green[i];
        colours[3 * i + 2] = pixels.blue[i];
    }
    failed = failed || !writeBytes(file, colours, sizeof colours);
    if (transparency == 1) {
        // Graphic control extension: block size 4, flag 1 for a transparent index, zero delay, and
        // the background index as the transparent one.
        const uint8_t control[8] = {0x21, 0xF9, 4, 1, 0, 0, background, 0};
        failed = failed || !writeBytes(file, control, sizeof control);
    }
    uint8_t descriptor[11] = {0x2C};
    putLe16(descriptor + 5, static_cast<uint16_t>(w), swap);
    putLe16(descriptor + 7, static_cast<uint16_t>(h), swap);
    const uint8_t minimumCodeSize = 8;
    failed = failed || !writeBytes(file, descriptor, 10) || !writeBytes(file, &minimumCodeSize, 1);

    for (int i = 0; i < kHashSize; ++i) table[i].code = -1;
    uint8_t block[256];
    int length = 0, bitPosition = 0;
    int width = 9, nextCode = kFirstFree;
    length = qqgiflzw(kClearCode, width, bitPosition, block, length, file, failed);
    const long long n = w * h;
    int prefix = pixels.indices[0];
    for (long long i = 1; i < n; ++i) {
        const int c = pixels.indices[i];
        const int hash0 = (c << 4) ^ prefix;
        const int step = hash0 == 0 ? 1 : kHashSize - hash0;
        int slot = hash0;
        while (table[slot].code != -1 && (table[slot].prefix != prefix || table[slot].suffix != c)) {
            slot -= step;
            if (slot < 0) slot += kHashSize;
        }
        if (table[slot].code != -1) {
            prefix = table[slot].code;
            continue;
        }
        table[slot] = {prefix, c, nextCode};
        length = qqgiflzw(prefix, width, bitPosition, block, length, file, failed);
        prefix = c;
        const int assigned = nextCode++;
        // The width grows once code 2^width is assigned: 512 gives 10 bits, 1024 gives 11 and 2048
        // gives 12. The clear at 4094 keeps it from reaching 13.
        if (assigned == (1 << width)) ++width;
        // The clear code goes out at the current width, before the width and the table are reset.
        if (assigned == kLastCode) {
            length = qqgiflzw(kClearCode, width, bitPosition, block, length, file, failed);
            nextCode = kFirstFree;
            width = 9;
            for (int k = 0; k < kHashSize; ++k) table[k].code = -1;
        }
    }
    length = qqgiflzw(prefix, width, bitPosition, block, length, file, failed);
    length = qqgiflzw(kEndCode, width, bitPosition, block, length, file, failed);
    qqgiflzw(0, -1, bitPosition, block, length, file, failed);
    const uint8_t tail[2] = {0, 0x3B};
    failed = failed || !writeBytes(file, tail, 2);
    delete[] table;
    if (failed) status = kExportFileError;
}

}  // namespace plotlib
