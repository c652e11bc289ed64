// The library's own raster file: an 80-byte text header ("!Bitmap GRAVEX ",
// a five-character device kind, nine integers of at least five characters,
// blanks) followed by the pixel rows. Also the byte-order converters of
// 4-byte pixels that the readers and writers of pictures share.
#pragma once

#include <cstdint>
#include <cstdio>

namespace plotlib {

constexpr int kBitmapHeaderBytes = 80;
constexpr int kBitmapValues = 9;

// Device kinds of the header.
enum BitmapKind { kBitmapGl = 0, kBitmapWin = 1, kBitmapVirt = 2, kBitmapX11 = 3, kBitmapOsx = 4 };

// Indices into the nine header values.
enum BitmapValue {
    kBmpWidth = 0,
    kBmpHeight,
    kBmpDepth,
    kBmpRowBytes,
    kBmpBitsPerPixel,
    kBmpFixed32,
    kBmpFixed0,
    kBmpLayout,
    kBmpPaletteOffset
};

// Writes the 80-byte header for kind 0..4 (another kind writes five blanks
// as its name). Values wider than five characters are written in full and
// make the header longer.
void qqbmphdw(std::FILE* file, const int values[kBitmapValues], int kind);

// Reads the header: 0 read (values 1..9 filled), 1 not a BitmapFile (fewer
// than 80 bytes, or the first 14 characters differ).
int qqbmphdr(std::FILE* file, int values[kBitmapValues]);

// Whether a header read by qqbmphdr describes rows a loader can use:
// 0 yes, 3 no (width or height not positive, bits per pixel not 8, 24 or 32,
// bytes per row below width x bytes per pixel). A 32-bit layout code
// outside 4..7 is replaced by 4 (blue, green, red, unused).
int checkBitmapHeader(int values[kBitmapValues]);

// Exchanges bytes 0 and 2 of count 4-byte pixels for layouts 4 and 7.
void qqpxswap(uint8_t* pixels, int count, int layout);

// count 4-byte pixels to red, green, blue triples; layouts 4 and 7 take
// bytes 2, 1, 0, layouts 5 and 6 bytes 0, 1, 2. Returns the bytes written
// (0 for any other layout).
int qqpx4to3(const uint8_t* source, uint8_t* destination, int count, int layout);

}  // namespace plotlib
