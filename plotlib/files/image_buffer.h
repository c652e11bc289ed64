// Pictures read from files: the kind of a file by its first bytes, the read
// buffer every picture reader fills, and the routines that store, fetch,
// draw, resample and crop its pixels.
#pragma once

#include <cstdint>
#include <cstdio>

#include "plotlib/core/state.h"

namespace plotlib {

// What a reader returns.
enum ReaderStatus : int {
    kReadOk = 0,
    kReadOpenFailed = -1,
    kReadNoMemory = -2,
    kReadSyntax = -3,
    kReadBadData = -4,
    kReadBadIndex = -5,
    kReadUnclosed = -6,
    kReadUnsupported = -11,
    kReadWrongSize = -12,
};

// The largest picture a reader accepts (pixels); larger ones are refused
// with kReadNoMemory before anything is allocated.
inline constexpr long long kMaxPicturePixels = 1LL << 26;
// Whether a picture of width x height pixels (both positive) is beyond that
// cap, decided without a product that a header's sizes could overflow.
inline bool beyondPictureCap(long long width, long long height) { return width > kMaxPicturePixels / height; }

// One per library state, behind driverRecords[kImageReadBuffer].
struct ImageReadBuffer {
    uint8_t* pixels = nullptr;  // width x height x 3, rows top first
    uint8_t* alpha = nullptr;   // width x height, or null
    int imageWidth = 0, imageHeight = 0;
    int clipWidth = 0, clipHeight = 0;
    uint8_t alphaApplied = 0;  // the reader blended with the file's background
};

// The state's buffer, or null.
ImageReadBuffer* imageBufferOf(LibraryState& state);
// Creates the state's buffer (an old one is freed first) with its pixels
// black and, when `withAlpha`, its alpha 0, so that rows a reader never
// delivers show nothing stale. Null without memory or for a size beyond
// kMaxPicturePixels.
ImageReadBuffer* newImageBuffer(LibraryState& state, int width, int height, bool withAlpha, int clipWidth,
                                int clipHeight);

// Kind of a picture or plot file: -1 cannot be opened, 0 unknown, 1 GRAMET,
// 2 CGM, 3 BMP, 4 GIF, 5 WMF, 6 HPGL, 7 PostScript, 8 PNG, 9 TIFF,
// 10 five-sample TIFF, 11 bitmap file, 12 PDF, 13 placeable WMF. width and
// height: the picture's size for picture kinds, else 0.
int qqfiltyp(LibraryState& state, const char* fileName, int& width, int& height);
// The picture's height in rows: qqfiltyp gives a BMP stored top-down a
// negative height.
inline int pictureRows(int kind, int height) { return kind == 3 && height < 0 && height != -2147483647 - 1 ? -height : height; }

// Stores count pixels (and alpha when both are there) at (column, row) of the
// buffer; nothing outside it, the run cut at the right edge.
void qqimgput(LibraryState& state, const uint8_t* pixels, const uint8_t* alpha, int column, int row, int count);
// count -1 frees the buffer; otherwise copies count pixels of the row from
// column into `rowBuffer`.
void qqimgfre(LibraryState& state, uint8_t* rowBuffer, int column, int row, int count);
// Writes one run of RGB pixels to the device at (x, y), clipped to
// clipWidth x clipHeight; with alpha each pixel is blended with what the
// device shows (read into `deviceRow`, room for count pixels).
void qqimgrwa(LibraryState& state, const uint8_t* pixels, const uint8_t* alpha, uint8_t* deviceRow, int x, int y,
              int count, int clipWidth, int clipHeight, int device);
// Draws the whole buffer at pixel (x, y) with size width x height
// (resampled when it differs), then frees it.
void qqimgout(LibraryState& state, int target, int x, int y, int width, int height, int& status);
// Bilinear resampling of `source` into `result` (its size and arrays set).
void qqimgscl(const ImageReadBuffer& source, ImageReadBuffer& result);
// Keeps the rectangle of the buffer; -3 when it does not lie inside.
void qqimgcut(LibraryState& state, int x, int y, int width, int height, int& status);

}  // namespace plotlib
