#include "plotlib/files/bmp_reader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/drive_path.h"
#include "plotlib/files/image_buffer.h"

namespace plotlib {

namespace {

uint32_t le(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// The picture being read and where its runs go.
struct BmpPicture {
    LibraryState* state = nullptr;
    int target = 0, clipWidth = 0, clipHeight = 0, x = 0, y = 0;
    int width = 0, height = 0;
    bool topDown = false;  // negative height in the file: top row first
    uint8_t red[256] = {}, green[256] = {}, blue[256] = {};
    int tableSize = 0;
    uint8_t* out = nullptr;  // one run, 3 bytes per pixel: a row, or 255 pixels of run-length data
    bool badIndex = false;

    // Pixel k of the run gets the colour of `index`; beyond the colour
    // table it is entry 0, and the picture ends with its status.
    void colour(long long k, int index) {
        if (index >= tableSize) {
            badIndex = true;
            index = 0;
        }
        out[3 * k] = red[index];
        out[3 * k + 1] = green[index];
        out[3 * k + 2] = blue[index];
    }

    // Delivers `count` pixels of the run at `column` of file row `fileRow`;
    // nothing outside the picture, the run cut at its right edge.
    void deliver(long long column, long long fileRow, long long count) {
        if (fileRow < 0 || fileRow >= height || column < 0 || column >= width) return;
        count = std::min(count, width - column);
        if (count <= 0) return;
        const long long row = topDown ? fileRow : height - 1 - fileRow;
        if (target == 0) {
            qqimgput(*state, out, nullptr, static_cast<int>(column), static_cast<int>(row), static_cast<int>(count));
            return;
        }
        const long long px = x + column, py = y + row;
        if (px > INT_MAX || py > INT_MAX) return;
        qqimgrwa(*state, out, nullptr, nullptr, static_cast<int>(px), static_cast<int>(py), static_cast<int>(count),
                 clipWidth, clipHeight, target);
    }
};

// Run-length data (RLE8 or RLE4) from the data offset on; ReaderStatus.
int decodeRunLength(BmpPicture& p, BmpByteSource& source, bool rle8) {
    long long column = 0, row = 0;
    for (;;) {
        const int n = qqbmpbyt(source), value = qqbmpbyt(source);
        if (value < 0) return kReadSyntax;
        if (n > 0) {
            // A run: one colour, or for RLE4 the two nibbles in turn.
            const long long room = std::min<long long>(n, p.width - column);
            for (long long k = 0; k < room; ++k)
                p.colour(k, rle8 ? value : (k % 2 == 0 ? value >> 4 : value & 15));
            p.deliver(column, row, room);
            column += n;
            continue;
        }
        if (value == 0) {  // end of line
            column = 0;
            ++row;
        } else if (value == 1) {  // end of the picture
            return kReadOk;
        } else if (value == 2) {  // delta
            const int dx = qqbmpbyt(source), dy = qqbmpbyt(source);
            if (dy < 0) return kReadSyntax;
            column += dx;
            row += dy;
        } else {
            // `value` literal pixels, their bytes padded to an even count.
            const int m = value;
            const long long room = std::min<long long>(m, p.width - column);
            int byte = 0;
            for (int k = 0; k < m; ++k) {
                if (rle8 || k % 2 == 0) {
                    byte = qqbmpbyt(source);
                    if (byte < 0) return kReadSyntax;
                }
                if (k < room) p.colour(k, rle8 ? byte : (k % 2 == 0 ? byte >> 4 : byte & 15));
            }
            const int bytes = rle8 ? m : (m + 1) / 2;
            if (bytes % 2 == 1 && qqbmpbyt(source) < 0) return kReadSyntax;
            p.deliver(column, row, room);
            column += m;
        }
    }
}

}  // namespace

int qqbmpbyt(BmpByteSource& source) {
    if (source.position >= source.fill) {
        source.fill = static_cast<int>(std::fread(source.buffer, 1, sizeof source.buffer, source.file));
        source.position = 0;
        if (source.fill <= 0) {
            source.fill = 0;
            return -1;
        }
    }
    return source.buffer[source.position++];
}

void qqrdbmp(LibraryState& state, const char* fileName, int target, int clipWidth, int clipHeight, int x, int y,
             int& status) {
    status = kReadOk;
    const std::string path = platform::host_path(fileName != nullptr ? fileName : "");
    std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        status = kReadOpenFailed;
        return;
    }
    BmpPicture p;
    uint8_t* fileRow = nullptr;
    bool createdBuffer = false;
    auto finish = [&](int code) {
        status = code;
        std::fclose(f);
        std::free(fileRow);
        std::free(p.out);
        if (createdBuffer && code != kReadOk) qqimgfre(state, nullptr, 0, 0, -1);
    };
    std::fseek(f, 0, SEEK_END);
    const long long fileSize = std::ftell(f);
    std::rewind(f);

    // File header and the information header's fields; larger headers
    // (108, 124 bytes) add fields after these, which are not needed.
    uint8_t h[14 + 40];
    if (std::fread(h, 1, 18, f) != 18 || h[0] != 'B' || h[1] != 'M') return finish(kReadSyntax);
    const uint32_t dataOffset = le(h + 10, 4), headerSize = le(h + 14, 4);
    if (headerSize < 40 || std::fread(h + 18, 1, 36, f) != 36) return finish(kReadSyntax);  // 12: OS/2 header
    const int32_t width = static_cast<int32_t>(le(h + 18, 4)), height = static_cast<int32_t>(le(h + 22, 4));
    const int bits = static_cast<int>(le(h + 28, 2));
    const uint32_t compression = le(h + 30, 4), coloursUsed = le(h + 46, 4);
    if (width <= 0 || height == 0) return finish(kReadSyntax);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return finish(kReadSyntax);
    if ((compression == 1 && bits != 8) || (compression == 2 && bits != 4) || (bits == 32 && compression != 0))
        return finish(kReadSyntax);
    const long long rows = height < 0 ? -static_cast<long long>(height) : height;
    if (width * rows > kMaxPicturePixels) return finish(kReadNoMemory);
    p.state = &state;
    p.target = target;
    p.clipWidth = clipWidth;
    p.clipHeight = clipHeight;
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = static_cast<int>(rows);
    p.topDown = height < 0;

    // The colour table follows the information header, whatever its size.
    if (bits < 24) {
        const uint32_t most = 1u << bits;
        p.tableSize = static_cast<int>(coloursUsed == 0 || coloursUsed > most ? most : coloursUsed);
        uint8_t entry[4];
        if (std::fseek(f, 14 + static_cast<long>(headerSize), SEEK_SET) != 0) return finish(kReadSyntax);
        for (int i = 0; i < p.tableSize; ++i) {
            if (std::fread(entry, 1, 4, f) != 4) return finish(kReadSyntax);
            p.blue[i] = entry[0];
            p.green[i] = entry[1];
            p.red[i] = entry[2];
        }
    }
    const bool runLength = compression != 0 && (bits == 8 || bits == 4);
    const long long rowLength = (static_cast<long long>(width) * bits + 31) / 32 * 4;
    // The rows start at the data offset; a file that cannot hold one row
    // there is refused before anything is allocated for it.
    if (std::fseek(f, static_cast<long>(dataOffset), SEEK_SET) != 0) return finish(kReadSyntax);
    if (!runLength && static_cast<long long>(dataOffset) + rowLength > fileSize) return finish(kReadSyntax);

    if (target == 0) {
        if (newImageBuffer(state, width, p.height, false, clipWidth, clipHeight) == nullptr)
            return finish(kReadNoMemory);
        createdBuffer = true;
    }
    // A run of run-length data holds at most 255 pixels.
    p.out = static_cast<uint8_t*>(std::malloc(3 * static_cast<std::size_t>(runLength ? std::min(width, 255) : width)));
    if (p.out == nullptr) return finish(kReadNoMemory);

    int result = kReadOk;
    if (runLength) {
        BmpByteSource source;
        source.file = f;
        result = decodeRunLength(p, source, bits == 8);
    } else {
        fileRow = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(rowLength)));
        if (fileRow == nullptr) return finish(kReadNoMemory);
        for (long long r = 0; r < rows; ++r) {
            if (std::fread(fileRow, 1, static_cast<std::size_t>(rowLength), f) != static_cast<std::size_t>(rowLength)) {
                result = kReadSyntax;  // the file ends inside the rows
                break;
            }
            for (long long k = 0; k < width; ++k) {
                switch (bits) {
                    case 32:
                    case 24: {
                        const uint8_t* q = fileRow + k * (bits / 8);
                        p.out[3 * k] = q[2];
                        p.out[3 * k + 1] = q[1];
                        p.out[3 * k + 2] = q[0];
                        break;
                    }
                    case 8: p.colour(k, fileRow[k]); break;
                    case 4: p.colour(k, k % 2 == 0 ? fileRow[k / 2] >> 4 : fileRow[k / 2] & 15); break;
                    default: p.colour(k, fileRow[k / 8] >> (7 - k % 8) & 1); break;
                }
            }
            p.deliver(0, r, width);
        }
    }
    if (result == kReadOk && p.badIndex) result = kReadBadIndex;
    finish(result);
}

}  // namespace plotlib
