// Export of the page (screen window or raster page) as a picture file: the
// row source of the picture writers and what they share (the dispatcher
// behind rpng, rtiff, ... and the raster devices' grvfin is qqexprst,
// pictures/page_export.h).
#pragma once

#include <cstdint>
#include <cstdio>

#include "plotlib/core/state.h"

namespace plotlib {

// Status of a picture writer: 0 success, -1 file error, -2 not enough
// memory, -3..-5 compression failures (PNG).
enum ExportStatus : int {
    kExportOk = 0,
    kExportFileError = -1,
    kExportNoMemory = -2,
    kExportDeflateInit = -3,
    kExportDeflate = -4,
    kExportDeflateEnd = -5,
};

// What every writer reads of the picture: where its pixels come from, the
// rectangle of the page and the colour settings.
struct ExportPicture {
    int deviceCode;
    int x, y, width, height;
    uint8_t swapBytes;
    const int32_t* colourTable;  // 256 entries red * 65536 + green * 256 + blue
    int rasterColourMode;        // 0 indexed, 1 true colour, 2 black and white
    int colourDepth;
};


// Copies the rectangle of the page into `buffer`, top row first, rows without
// padding: mode 1 red, green, blue bytes, mode 0 one colour index per pixel.
// Device codes up to 100 read the screen window, the others the raster page.
void qqimgrow(LibraryState& state, int deviceCode, uint8_t* buffer, int x, int y, int width, int height,
              int mode);

// The picture of the current page and rectangle with the state's settings.
ExportPicture exportPictureOf(const LibraryState& state, int x, int y, int width, int height);

// The pixels of a palette picture: colour indices and the 256 palette
// entries, from the page's own colour table (depth up to 8) or from the
// octree quantiser (deeper pages). False when memory is missing.
struct PalettePixels {
    uint8_t* indices = nullptr;
    uint8_t red[256] = {}, green[256] = {}, blue[256] = {};
    PalettePixels() = default;
    PalettePixels(const PalettePixels&) = delete;
    PalettePixels& operator=(const PalettePixels&) = delete;
    ~PalettePixels();
};
bool readPalettePixels(LibraryState& state, const ExportPicture& picture, PalettePixels& out);

// Writes `length` bytes; false when the file reports an error.
bool writeBytes(std::FILE* file, const void* bytes, std::size_t length);

}  // namespace plotlib
