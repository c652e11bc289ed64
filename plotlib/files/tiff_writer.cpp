/*
 * Writes the picture as an uncompressed TIFF with one row per strip, as palette (mode 0), RGB
 * (mode 1) or 1-bit black-and-white (mode 2). Every offset is computed before anything is written.
 * The file order is header, directory, strip offsets, strip byte counts, the two resolution
 * rationals, then the colour map or bits-per-sample array, then the pixel rows. Pixels are read
 * from the device first, so a failed allocation leaves the file untouched. Write failures end in
 * kExportFileError.
 */
#include "plotlib/files/tiff_writer.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "plotlib/files/byte_order.h"

namespace plotlib {

namespace {

enum TiffType : uint16_t { kShort = 3, kLong = 4, kRational = 5 };

// One 12-byte directory entry before encoding; `value` holds either the value itself or a file
// offset.
struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value;
};

// Releases the calloc and malloc buffers with free.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// A black-and-white pixel is white (bit 1) when it is exactly white on a
// white page, else when it is anything but exactly black.
inline bool whiteBit(int red, int green, int blue, int backgroundMode) {
    if (backgroundMode == 2) return red == 255 && green == 255 && blue == 255;
    return red != 0 || green != 0 || blue != 0;
}

}  // namespace

void qqwrtiff(LibraryState& state, std::FILE* file, const ExportPicture& picture, int resolution,
              int resolutionUnit, int backgroundMode, int& status) {
    status = kExportOk;
    const int mode = picture.rasterColourMode;  // 0 palette, 1 RGB, 2 black and white
    const long long w = picture.width, h = picture.height;
    if (w <= 0 || h <= 0) {
        status = kExportNoMemory;
        return;
    }
    const uint8_t swap = picture.swapBytes;
    // Mode 2 packs eight pixels per byte, rounding up: a width of 10 gives 2 bytes.
    const long long rowBytes = mode == 1 ? 3 * w : (mode == 2 ? (w + 7) / 8 : w);
    const int n = mode == 0 ? 14 : 13;
    // Offset just past the header and directory: 8 + 2 + 12n + 4. For n = 13 that is 170.
    const long long d = 12LL * n + 14;
    // Strip offsets and strip byte counts take 4 bytes per row each. With h = 100 and n = 13 the
    // rationals start at 970.
    const long long resolutionAt = d + 8 * h;
    const long long extraAt = resolutionAt + 16;
    // A palette needs 256 red, 256 green and 256 blue 16-bit entries. RGB needs three 16-bit
    // bits-per-sample values, which do not fit in a 4-byte entry.
    const long long extraBytes = mode == 0 ? 768 * 2 : (mode == 1 ? 6 : 0);
    const long long pixelsAt = extraAt + extraBytes;

    // The pixels first, so that a failed allocation writes nothing.
    std::unique_ptr<uint8_t[], FreeDeleter> rows(static_cast<uint8_t*>(std::calloc(static_cast<std::size_t>(h),
                                                                                   static_cast<std::size_t>(rowBytes))));
    uint8_t colourMap[768 * 2];
    if (rows == nullptr) {
        status = kExportNoMemory;
        return;
    }
    if (mode == 1) {
        // The whole picture is read in one call as three bytes per pixel.
        qqimgrow(state, picture.deviceCode, rows.get(), picture.x, picture.y, picture.width, picture.height, 1);
    } else if (mode == 2) {
        std::unique_ptr<uint8_t[], FreeDeleter> rgb(static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(3 * w))));
        std::unique_ptr<uint8_t[], FreeDeleter> index(static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(w))));
        if (rgb == nullptr || index == nullptr) {
            status = kExportNoMemory;
            return;
        }
        const bool indexed = picture.colourDepth <= 8;
        // The row buffer is zeroed by calloc, so only white bits are set. Pixel 9 sets mask 0x40
        // in byte 1.
        for (long long r = 0; r < h; ++r) {
            const int y = picture.y + static_cast<int>(r);
            if (indexed) {
                // With 8 or fewer bits of colour depth, a row comes as one index per pixel and is
                // looked up in the colour table.
                qqimgrow(state, picture.deviceCode, index.get(), picture.x, y, picture.width, 1, 0);
            } else {
                qqimgrow(state, picture.deviceCode, rgb.get(), picture.x, y, picture.width, 1, 1);
            }
            uint8_t* out = rows.get() + r * rowBytes;
            for (long long k = 0; k < w; ++k) {
                int red, green, blue;
                if (indexed) {
                    // A table entry packs red in bits 16 to 23, green in 8 to 15 and blue in 0 to
                    // 7.
                    const int32_t entry = picture.colourTable[index[k]];
                    red = (entry >> 16) & 0xFF;
                    green = (entry >> 8) & 0xFF;
                    blue = entry & 0xFF;
                } else {
                    red = rgb[3 * k];
                    green = rgb[3 * k + 1];
                    blue = rgb[3 * k + 2];
                }
                if (whiteBit(red, green, blue, backgroundMode)) out[k / 8] |= static_cast<uint8_t>(0x80u >> (k % 8));
            }
        }
    } else {
        PalettePixels pixels;
        if (!readPalettePixels(state, picture, pixels)) {
            status = kExportNoMemory;
            return;
        }
        // In palette mode, rowBytes equals w, so the indices fill the rows exactly.
        std::memcpy(rows.get(), pixels.indices, static_cast<std::size_t>(w * h));
        for (int i = 0; i < 256; ++i) {
            // Multiplying by 257 spreads 0..255 over 0..65535: 255 * 257 = 65535.
            putLe16(colourMap + 2 * i, static_cast<uint16_t>(pixels.red[i] * 257), swap);
            putLe16(colourMap + 2 * (256 + i), static_cast<uint16_t>(pixels.green[i] * 257), swap);
            putLe16(colourMap + 2 * (512 + i), static_cast<uint16_t>(pixels.blue[i] * 257), swap);
        }
    }

    // A one-row picture keeps its single strip offset and byte count in the
    // entries themselves, as TIFF readers expect for a count of 1; the arrays
    // behind the directory are written all the same.
    const uint32_t stripOffsets = h == 1 ? static_cast<uint32_t>(pixelsAt) : static_cast<uint32_t>(d);
    const uint32_t stripCounts = h == 1 ? static_cast<uint32_t>(rowBytes) : static_cast<uint32_t>(d + 4 * h);
    // TIFF photometric values: 3 palette, 2 RGB, 1 black is zero, which matches white being bit 1.
    const uint16_t photometric = mode == 0 ? 3 : (mode == 1 ? 2 : 1);
    // Tags are in ascending order. For modes 1 and 2 only the first 13 entries are written, which
    // drops the colour map.
    Entry entries[14] = {
        {254, kLong, 1, 0},
        {256, kLong, 1, static_cast<uint32_t>(w)},
        {257, kLong, 1, static_cast<uint32_t>(h)},
        {258, kShort, mode == 1 ? 3u : 1u, mode == 1 ? static_cast<uint32_t>(extraAt) : (mode == 2 ? 1u : 8u)},
        {259, kShort, 1, 1},
        {262, kShort, 1, photometric},
        {273, kLong, static_cast<uint32_t>(h), stripOffsets},
        {277, kShort, 1, mode == 1 ? 3u : 1u},
        {278, kShort, 1, 1},
        {279, kLong, static_cast<uint32_t>(h), stripCounts},
        {282, kRational, 1, static_cast<uint32_t>(resolutionAt)},
        {283, kRational, 1, static_cast<uint32_t>(resolutionAt + 8)},
        {296, kShort, 1, static_cast<uint32_t>(resolutionUnit)},
        {320, kShort, 768, static_cast<uint32_t>(extraAt)},
    };

    // The header bytes are 'II', 42, and the directory offset 8, so the directory follows straight
    // after.
    uint8_t header[8] = {'I', 'I'};
    putLe16(header + 2, 42, swap);
    putLe32(header + 4, 8, swap);
    // Each later write is chained on `ok`, so the first failure stops all further output.
    bool ok = writeBytes(file, header, 8);
    uint8_t directory[2 + 12 * 14 + 4] = {};
    putLe16(directory, static_cast<uint16_t>(n), swap);
    for (int i = 0; i < n; ++i) {
        uint8_t* e = directory + 2 + 12 * i;
        putLe16(e, entries[i].tag, swap);
        putLe16(e + 2, entries[i].type, swap);
        putLe32(e + 4, entries[i].count, swap);
        // A SHORT value sits in the first two bytes of the value field.
        if (entries[i].type == kShort && entries[i].count == 1) {
            putLe16(e + 8, static_cast<uint16_t>(entries[i].value), swap);
        } else {
            putLe32(e + 8, entries[i].value, swap);
        }
    }
    ok = ok && writeBytes(file, directory, static_cast<std::size_t>(2 + 12 * n + 4));
    uint8_t word[4];
    // One strip per row (rows per strip is 1), so row r begins at pixelsAt + r * rowBytes.
    for (long long r = 0; r < h && ok; ++r) {
        putLe32(word, static_cast<uint32_t>(pixelsAt + r * rowBytes), swap);
        ok = writeBytes(file, word, 4);
    }
    for (long long r = 0; r < h && ok; ++r) {
        putLe32(word, static_cast<uint32_t>(rowBytes), swap);
        ok = writeBytes(file, word, 4);
    }
    uint8_t rational[16];
    for (int i = 0; i < 2; ++i) {
        putLe32(rational + 8 * i, static_cast<uint32_t>(resolution), swap);
        putLe32(rational + 8 * i + 4, 1, swap);
    }
    ok = ok && writeBytes(file, rational, 16);
    if (mode == 0) {
        ok = ok && writeBytes(file, colourMap, sizeof colourMap);
    } else if (mode == 1) {
        uint8_t bits[6];
        for (int i = 0; i < 3; ++i) putLe16(bits + 2 * i, 8, swap);
        ok = ok && writeBytes(file, bits, 6);
    }
    // The pixel rows come last, at pixelsAt as computed from the sizes above.
    ok = ok && writeBytes(file, rows.get(), static_cast<std::size_t>(rowBytes * h));
    if (!ok) status = kExportFileError;
}

}  // namespace plotlib
