// TIFF reader: either byte order, strips or tiles, uncompressed, LZW or
// PackBits, grey (1..32 bits, 32-bit floats), RGB and palette pictures; into
// the read buffer (target 0) or drawn row by row on a device. The
// five-sample TIFF goes straight into a program's 16-bit array.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "plotlib/core/state.h"

namespace plotlib {

// Status as ReaderStatus.
void qqrdtiff(LibraryState& state, const char* fileName, int target, int clipWidth, int clipHeight, int x, int y,
              int& status);

// Five unsigned 16-bit samples per pixel into `array` (nmax elements):
// mode -1 red, green, blue bytes (the high bytes of samples 3, 2, 1) packed
// two to an element, 0 five planes of width x height, 1..5 one sample of
// every pixel. nmax 0: the needed size as status; nmax below it: -12.
void qqrdtif5(LibraryState& state, const char* fileName, int16_t* array, int nmax, int mode, int& status);

// The reader's working record: the first directory of the file.
struct TiffState {
    int imageWidth = 0, imageHeight = 0;
    std::vector<uint8_t> colourMap;  // red entries, then green, then blue
    int colourMapEntries = 0;
    long long filePosition = 0;
    long long fileSize = 0;
    int compression = 1;
    long long rowsPerStrip = -1;
    long long tileWidth = 0, tileLength = 0;
    int samplesPerPixel = 1;
    int bitsPerSample[3] = {1, 1, 1};
    int bitsPerPixel = 1;  // all samples of a pixel
    int sampleFormat[3] = {1, 1, 1};
    double floatMaximum = 0.0, floatMinimum = 0.0;
    std::vector<uint32_t> stripOffsets, stripByteCounts;
    long long stripCount = 0;
    std::vector<uint32_t> tileOffsets, tileByteCounts;
    long long tileCount = 0;
    int planarConfiguration = 1;
    uint8_t fileLittleEndian = 1, hostLittleEndian = 1;
    int photometric = -1;  // -1 until read
    int predictor = 1;
    std::FILE* file = nullptr;
};

// 16- and 32-bit values of the file's byte order.
uint16_t qqtifs16(const TiffState& tiff, const uint8_t* bytes);
uint32_t qqtifs32(const TiffState& tiff, const uint8_t* bytes);

// Parses the directory at `offset`: 0, -2, -3 (broken or incomplete
// directory) or -11 (a feature not supported).
int qqtififd(TiffState& tiff, long long offset);

// Decoding by strips and by tiles: every row converted and delivered to the
// buffer (target 0) or the device; a ReaderStatus. `badIndex` is set when a
// palette index lay beyond the colour map.
int qqtifstr(LibraryState& state, TiffState& tiff, int target, int clipWidth, int clipHeight, int x, int y,
             bool& badIndex);
int qqtiftil(LibraryState& state, TiffState& tiff, int target, int clipWidth, int clipHeight, int x, int y,
             bool& badIndex);
// The range of 32-bit float samples, by strips and by tiles (non-finite
// values left out); a ReaderStatus.
int qqtifmms(TiffState& tiff);
int qqtifmmt(TiffState& tiff);

// Bytes of one row of `pixels` pixels.
long long qqtifrow(const TiffState& tiff, long long pixels);

// PackBits into `out` (room for `outSize`); the bytes written, or -12 for a
// run past the output or the data.
long long qqtifpb(const uint8_t* data, long long size, uint8_t* out, long long outSize);
// LZW into `out`; the bytes written (data ending before the end code keep
// what they gave), or -12 for faulty codes or output past `outSize`.
long long qqtiflzw(const uint8_t* data, long long size, uint8_t* out, long long outSize);
// The `width`-bit code at `bitPosition`, most significant bit first; -1 when
// fewer bits are left.
int qqtifbit(const uint8_t* data, long long size, long long bitPosition, int width);

// One row of `pixels` pixels to red, green, blue bytes. qqtifpal returns
// false when an index lies beyond the colour map (entry 0 is used).
void qqtifgry(const TiffState& tiff, const uint8_t* row, long long pixels, uint8_t* rgb);
void qqtifrgb(const TiffState& tiff, const uint8_t* row, long long pixels, uint8_t* rgb);
bool qqtifpal(const TiffState& tiff, const uint8_t* row, long long pixels, uint8_t* rgb);

}  // namespace plotlib
