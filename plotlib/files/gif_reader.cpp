#include "plotlib/files/gif_reader.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/drive_path.h"
#include "plotlib/files/image_buffer.h"

namespace plotlib {

namespace {

constexpr int kTableEntries = 4096;  // LZW codes of up to 12 bits

// Passes over the sub-blocks of an extension whose introducer and label have
// been read; false at the end of the file.
bool skipSubBlocks(GifReadState& g) {
    for (;;) {
        const int length = qqgifbyt(g);
        if (length < 0) return false;
        if (length == 0) return true;
        for (int i = 0; i < length; ++i)
            if (qqgifbyt(g) < 0) return false;
    }
}

// Reads a colour table of `entries` entries; false at the end of the file.
bool readColourTable(GifReadState& g, int entries) {
    for (int i = 0; i < entries; ++i) {
        const int r = qqgifbyt(g), gr = qqgifbyt(g), b = qqgifbyt(g);
        if (b < 0) return false;
        g.red[i] = static_cast<uint8_t>(r);
        g.green[i] = static_cast<uint8_t>(gr);
        g.blue[i] = static_cast<uint8_t>(b);
    }
    g.tableSize = entries;
    return true;
}

}  // namespace

int qqgifbyt(GifReadState& g) {
    if (g.inputPos >= g.inputFill) {
        g.inputFill = static_cast<int>(std::fread(g.input, 1, sizeof g.input, g.file));
        g.inputPos = 0;
        if (g.inputFill <= 0) {
            g.inputFill = 0;
            return -1;
        }
    }
    return g.input[g.inputPos++];
}

int qqgifw16(GifReadState& g) {
    const int low = qqgifbyt(g), high = qqgifbyt(g);
    if (low < 0 || high < 0) return -1;
    return low | high << 8;
}

int qqgifblk(GifReadState& g) {
    const int length = qqgifbyt(g);
    if (length <= 0) {
        g.dataEnded = true;
        g.terminatorRead = length == 0;
        return 0;
    }
    int got = 0;
    while (got < length) {
        const int b = qqgifbyt(g);
        if (b < 0) {
            g.dataEnded = true;  // the file ends inside the sub-block
            break;
        }
        g.codes[g.codeBytes + got++] = static_cast<uint8_t>(b);
    }
    g.codeBytes += got;
    return got;
}

int qqgifcod(GifReadState& g) {
    while (g.codeBytes * 8 - g.bitPosition < g.codeWidth) {
        if (g.dataEnded) return -1;
        // Fewer bits than a code: the bits not yet taken lie in the last two
        // bytes, which move to the front for the next sub-block.
        if (g.codeBytes >= 2) {
            g.codes[0] = g.codes[g.codeBytes - 2];
            g.codes[1] = g.codes[g.codeBytes - 1];
            g.bitPosition -= (g.codeBytes - 2) * 8;
            g.codeBytes = 2;
        }
        if (qqgifblk(g) == 0 && g.codeBytes * 8 - g.bitPosition < g.codeWidth) return -1;
    }
    const int at = g.bitPosition >> 3, shift = g.bitPosition & 7;
    const uint32_t bits = static_cast<uint32_t>(g.codes[at]) | static_cast<uint32_t>(g.codes[at + 1]) << 8 |
                          static_cast<uint32_t>(g.codes[at + 2]) << 16;
    g.bitPosition += g.codeWidth;
    return static_cast<int>((bits >> shift) & ((1u << g.codeWidth) - 1));
}

void qqgifpix(GifReadState& g, int index) {
    if (g.imageFull || g.imageWidth <= 0 || g.imageHeight <= 0) return;  // past width x height: dropped
    if (index < 0 || index >= g.tableSize) {
        // Beyond the colour table: entry 0, and the picture ends with its
        // status after the rest is delivered.
        g.badIndex = true;
        index = 0;
    }
    uint8_t* p = g.row + 3 * static_cast<std::size_t>(g.rowFill);
    p[0] = g.red[index];
    p[1] = g.green[index];
    p[2] = g.blue[index];
    if (++g.rowFill < g.imageWidth) return;
    g.rowFill = 0;
    if (g.target == 0) {
        qqimgput(*g.state, g.row, nullptr, 0, g.currentRow, g.imageWidth);
    } else if (static_cast<long long>(g.y) + g.currentRow <= INT_MAX) {
        qqimgrwa(*g.state, g.row, nullptr, nullptr, g.x, g.y + g.currentRow, g.imageWidth, g.clipWidth,
                 g.clipHeight, g.target);
    }
    if (!g.interlaced) {
        if (++g.currentRow >= g.imageHeight) g.imageFull = true;
        return;
    }
    // Interlace: rows 0, 8, 16, ...; then 4 + 8k; 2 + 4k; 1 + 2k.
    static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    g.currentRow += step[g.pass];
    while (g.currentRow >= g.imageHeight) {
        if (g.pass == 3) {
            g.imageFull = true;
            return;
        }
        ++g.pass;
        g.currentRow = start[g.pass];
    }
}

int qqgiflzd(GifReadState& g) {
    const int m = qqgifbyt(g);
    if (m < 2 || m > 11) return kReadSyntax;
    const int clear = 1 << m, end = clear + 1;
    struct Tables {
        int16_t prefix[kTableEntries];
        // Characters are colour indices below the clear code (up to 2047
        // with 11-bit roots), so that an index beyond the colour table is
        // seen as such, not cut to a byte.
        uint16_t suffix[kTableEntries];
        uint16_t stack[kTableEntries];
        uint16_t initial[kTableEntries];  // first character of each entry's string
    };
    auto* t = new (std::nothrow) Tables;
    if (t == nullptr) return kReadNoMemory;
    int nextFree = clear + 2, limit = 2 * clear;
    g.codeWidth = m + 1;
    g.codeBytes = 0;
    g.bitPosition = 0;
    int previous = -1, first = 0, result = kReadOk;
    for (;;) {
        const int k = qqgifcod(g);
        if (k < 0 || k == end) break;  // the data ended, with or without end code
        if (k == clear) {
            g.codeWidth = m + 1;
            nextFree = clear + 2;
            limit = 2 * clear;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            // The first code after a clear names one colour; there are no
            // other entries yet.
            if (k >= clear) {
                result = kReadSyntax;
                break;
            }
            qqgifpix(g, k);
            previous = first = k;
            continue;
        }
        if (k > nextFree) {  // a code the encoder cannot have made yet
            result = kReadSyntax;
            break;
        }
        auto initialOf = [&](int c) { return c < clear ? c : static_cast<int>(t->initial[c]); };
        // Once every row is delivered the strings are no longer unwound: the
        // table still grows, from the first characters alone.
        if (!g.imageFull) {
            int sp = 0, code = k;
            if (k == nextFree) {
                // Not yet in the table: the previous string and its first character.
                t->stack[sp++] = static_cast<uint16_t>(first);
                code = previous;
            }
            while (code >= clear && sp < kTableEntries) {
                t->stack[sp++] = t->suffix[code];
                code = t->prefix[code];
            }
            if (sp >= kTableEntries) {  // a string longer than the table can hold
                result = kReadSyntax;
                break;
            }
            t->stack[sp++] = static_cast<uint16_t>(code);
            while (sp > 0) qqgifpix(g, t->stack[--sp]);
        }
        first = k == nextFree ? initialOf(previous) : initialOf(k);
        if (nextFree < kTableEntries) {
            t->prefix[nextFree] = static_cast<int16_t>(previous);
            t->suffix[nextFree] = static_cast<uint16_t>(first);
            t->initial[nextFree] = static_cast<uint16_t>(initialOf(previous));
            ++nextFree;
            if (nextFree >= limit && g.codeWidth < 12) {
                ++g.codeWidth;
                limit *= 2;
            }
        }
        previous = k;
    }
    delete t;
    return result;
}

void qqrdgif(LibraryState& state, const char* fileName, int target, int clipWidth, int clipHeight, int x, int y,
             int& status) {
    status = kReadOk;
    auto* g = new (std::nothrow) GifReadState;
    if (g == nullptr) {
        status = kReadNoMemory;
        return;
    }
    const std::string path = platform::host_path(fileName != nullptr ? fileName : "");
    g->file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (g->file == nullptr) {
        delete g;
        status = kReadOpenFailed;
        return;
    }
    g->state = &state;
    g->target = target;
    g->clipWidth = clipWidth;
    g->clipHeight = clipHeight;
    g->x = x;
    g->y = y;
    bool createdBuffer = false;
    auto finish = [&](int code) {
        status = code;
        std::fclose(g->file);
        std::free(g->row);
        delete g;
        if (createdBuffer && code != kReadOk) qqimgfre(state, nullptr, 0, 0, -1);
    };

    // Signature (not checked: the kind test has seen it), logical screen.
    for (int i = 0; i < 6; ++i) qqgifbyt(*g);
    const int screenWidth = qqgifw16(*g), screenHeight = qqgifw16(*g);
    const int flags = qqgifbyt(*g);
    qqgifbyt(*g);  // background index
    if (qqgifbyt(*g) < 0 || screenWidth < 0 || screenHeight < 0 || flags < 0) return finish(kReadSyntax);
    if ((flags & 0x80) != 0 && !readColourTable(*g, 2 << (flags & 7))) return finish(kReadSyntax);

    // Up to the image separator. An extension is passed over by its
    // sub-blocks, so that a data byte 2C inside it (a comment's comma, a
    // transparent index 44) is not taken for the separator.
    for (;;) {
        const int b = qqgifbyt(*g);
        if (b < 0) return finish(kReadSyntax);
        if (b == 0x2C) break;
        if (b == 0x21 && (qqgifbyt(*g) < 0 || !skipSubBlocks(*g))) return finish(kReadSyntax);
    }

    if (target == 0) {
        if (screenWidth == 0 || screenHeight == 0) return finish(kReadSyntax);
        if (newImageBuffer(state, screenWidth, screenHeight, false, clipWidth, clipHeight) == nullptr)
            return finish(kReadNoMemory);
        createdBuffer = true;
    }

    qqgifw16(*g);  // left and top: the image starts at the picture's corner
    qqgifw16(*g);
    g->imageWidth = qqgifw16(*g);
    g->imageHeight = qqgifw16(*g);
    const int imageFlags = qqgifbyt(*g);
    if (imageFlags < 0 || g->imageWidth < 0 || g->imageHeight < 0) return finish(kReadSyntax);
    if (g->imageWidth > 0 && g->imageHeight > 0 && beyondPictureCap(g->imageWidth, g->imageHeight))
        return finish(kReadNoMemory);
    g->interlaced = (imageFlags & 0x40) != 0;
    if ((imageFlags & 0x80) != 0 && !readColourTable(*g, 2 << (imageFlags & 7))) return finish(kReadSyntax);
    if (g->tableSize == 0) return finish(kReadSyntax);  // no colour for any index
    g->row = static_cast<uint8_t*>(std::malloc(3 * static_cast<std::size_t>(g->imageWidth) + 3));
    if (g->row == nullptr) return finish(kReadNoMemory);

    int result = qqgiflzd(*g);
    if (result == kReadOk && !g->terminatorRead) {
        // After the end code: the zero-length sub-block that closes the
        // image data, possibly after an extension.
        int b = qqgifbyt(*g);
        if (b == 0x21) b = qqgifbyt(*g) < 0 || !skipSubBlocks(*g) ? -1 : qqgifbyt(*g);
        if (b != 0) result = kReadSyntax;
    }
    if (result == kReadOk && g->badIndex) result = kReadBadIndex;
    finish(result);
}

}  // namespace plotlib
