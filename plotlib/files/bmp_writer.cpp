/*
 * Writes one picture as an uncompressed BMP. It writes the 54-byte file and information header
 * first, then for palette pictures a 256-entry colour table, then the rows from the bottom up,
 * each padded with zero bytes to a multiple of four. RGB pictures (rasterColourMode 1) are read
 * whole through qqimgrow, and the others come as indices and colours from readPalettePixels. Every
 * header field goes through putLe32 or putLe16, so it is stored little-endian whatever the
 * machine.
 */
#include "plotlib/files/bmp_writer.h"

#include <cstdlib>
#include <cstring>

#include "plotlib/files/byte_order.h"
#include "plotlib/files/pixel_buffers.h"

namespace plotlib {

void qqwrbmp(LibraryState& state, std::FILE* file, const ExportPicture& picture, int resolution, int& status) {
    status = kExportOk;
    const bool rgb = picture.rasterColourMode == 1;
    const long long w = picture.width, h = picture.height;
    // A picture with no pixels is refused with the no-memory status before anything is written.
    if (w <= 0 || h <= 0) {
        status = kExportNoMemory;
        return;
    }
    const long long pixelBytes = rgb ? 3 * w : w;
    // Rows pad to four bytes: a 5-pixel palette row of 5 bytes takes 8, and a 5-pixel RGB row of
    // 15 bytes takes 16.
    const long long rowBytes = (pixelBytes + 3) / 4 * 4;
    const int paletteEntries = rgb ? 0 : 256;
    const uint8_t swap = picture.swapBytes;

    uint8_t header[54] = {'B', 'M'};
    putLe32(header + 2, static_cast<uint32_t>(54 + rowBytes * h + 4 * paletteEntries), swap);
    putLe32(header + 10, static_cast<uint32_t>(54 + 4 * paletteEntries), swap);
    putLe32(header + 14, 40, swap);
    putLe32(header + 18, static_cast<uint32_t>(w), swap);
    putLe32(header + 22, static_cast<uint32_t>(h), swap);
    putLe16(header + 26, 1, swap);
    putLe16(header + 28, rgb ? 24 : 8, swap);
    putLe32(header + 34, static_cast<uint32_t>(rowBytes * h), swap);
    putLe32(header + 38, static_cast<uint32_t>(resolution), swap);
    putLe32(header + 42, static_cast<uint32_t>(resolution), swap);
    putLe32(header + 46, static_cast<uint32_t>(paletteEntries), swap);
    putLe32(header + 50, static_cast<uint32_t>(paletteEntries), swap);

    // Zeroed once, because the copies below fill only the first pixelBytes of each row, so the
    // padding stays zero in every row.
    auto* row = static_cast<uint8_t*>(std::calloc(static_cast<std::size_t>(rowBytes), 1));
    if (row == nullptr) {
        status = kExportNoMemory;
        return;
    }
    bool ok = writeBytes(file, header, sizeof header);
    if (rgb) {
        uint8_t* pixels = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(3 * w * h)));
        if (pixels == nullptr) {
            std::free(row);
            status = kExportNoMemory;
            return;
        }
        qqimgrow(state, picture.deviceCode, pixels, picture.x, picture.y, picture.width, picture.height, 1);
        qqrgbswp(pixels, w * h);
        // A positive height in the header means bottom row first, so the last picture row is
        // written first; the loop stops at the first failed write.
        for (long long r = h - 1; r >= 0 && ok; --r) {
            std::memcpy(row, pixels + r * pixelBytes, static_cast<std::size_t>(pixelBytes));
            ok = writeBytes(file, row, static_cast<std::size_t>(rowBytes));
        }
        std::free(pixels);
    } else {
        PalettePixels pixels;
        if (!readPalettePixels(state, picture, pixels)) {
            std::free(row);
            status = kExportNoMemory;
            return;
        }
        uint8_t palette[4 * 256];
        for (int i = 0; i < 256; ++i) {
            palette[4 * i] = pixels.blue[i];
            palette[4 * i + 1] = pixels.green[i];
            palette[4 * i + 2] = pixels.red[i];
            palette[4 * i + 3] = 0;
        }
        ok = ok && writeBytes(file, palette, sizeof palette);
        for (long long r = h - 1; r >= 0 && ok; --r) {
            std::memcpy(row, pixels.indices + r * pixelBytes, static_cast<std::size_t>(pixelBytes));
            ok = writeBytes(file, row, static_cast<std::size_t>(rowBytes));
        }
    }
    std::free(row);
    if (!ok) status = kExportFileError;
}

}  // namespace plotlib
