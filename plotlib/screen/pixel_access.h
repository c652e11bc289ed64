// Pixel access to the screen window: direct access to a copy of the current
// back buffer (begin copies the bits out, end writes them back), single
// pixels and rows written and read, the window saved as a BitmapFile and
// loaded back, and the mapping between colour indices and the values a
// palette display keeps in its back buffer. The GL device reads and writes
// its frame buffer instead.
//
// Every writer and reader here stays inside the copy whatever coordinates it
// is given; with direct access off (no copy) the software writers draw
// nothing and the readers give zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "plotlib/core/state.h"
#include "plotlib/raster/driver_state.h"

namespace plotlib {

struct WindowTable;

// ---- the copied bits (shared with the depth and transparency writers) ----

// How a pixel of the current window is written, by the display depth:
// through the layer's SetPixel (16 bits), as blue, green, red bytes (24 and
// 32 bits) or as a stored palette value (8 bits and fewer).
enum class PixelPath { SetPixel, Rgb, Stored };
PixelPath pixelPathOf(const DriverState& ds);

// The copy of direct access as the writers see it.
struct CopyBits {
    uint8_t* bits;
    int width, height;  // of the back buffer the copy was taken from
    int rowBytes;
    int bytesPerPixel;
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint8_t* at(int x, int y) const {
        return bits + static_cast<std::ptrdiff_t>(y) * rowBytes + static_cast<std::ptrdiff_t>(x) * bytesPerPixel;
    }
};

// The copy when direct access is on and the copy exists (false otherwise:
// nothing may be written).
bool directCopy(DriverState& ds, CopyBits& copy);

// Writes one pixel of the current window by the display's path: red, green,
// blue for the byte and SetPixel paths, the colour index for the stored
// path. No test of the transparent colour; (x, y) is checked against the
// copy.
void putWindowPixel(DriverState& ds, const CopyBits& copy, int x, int y, int red, int green, int blue,
                    int index);

// ---- stored palette values ----

// Stored palette value of colour index v, and the colour index of a stored
// value (always 0..255).
int qqwindex(const DriverState& ds, int index);
int qqwunidx(const DriverState& ds, int stored);

// The number of static system colours before the driver's palette entries
// in the back buffer's values (10 on 8-bit displays, 0 on 4-bit ones).
int storedValueOffset();

// ---- direct access ----

// op 0 begins direct access (error 1 when the bitmap or the memory for the
// copy is missing), any other op ends it (error: the result of blending the
// transparency buffer). Nothing but the pending polyline with the GL device.
void qqwimage(LibraryState& state, int op, int& error);

// Writes one pixel in a ColourValue; pixels of the transparent colour are
// skipped.
void qqwwpix(LibraryState& state, int x, int y, ColourValue colour);

// Writes count pixels from (x, y) to the right: rgb 1 three bytes red, green,
// blue per pixel, rgb 0 one colour index per pixel.
void qqwwrow(LibraryState& state, const uint8_t* data, int x, int y, int count, int rgb);
void qqwrowg(LibraryState& state, const uint8_t* data, int x, int y, int count, int rgb);
void qqwrowgl(LibraryState& state, const uint8_t* data, int x, int y, int count, int rgb);

// Reads one pixel: mode 1 an explicit ColourValue, other modes the colour
// index.
void qqwrpix(LibraryState& state, int x, int y, int& colour, int mode);

// Reads width x |height| pixels from (x, y): a negative height reads rows y,
// y - 1, ... Mode 1 three bytes red, green, blue per pixel, mode 0 one colour
// index per pixel; rows follow one another without padding.
void qqwrrow(LibraryState& state, uint8_t* buffer, int x, int y, int width, int height, int mode);

// op 0 saves the window into the open file; any other op loads the bitmap
// file `name` into the window. error: 0 done, 1 file cannot be opened (or no
// row memory for a GL save), 2 memory missing, 3 not a bitmap file (or a
// depth the GL window cannot load), 4 depth not convertible.
void qqwbmpio(LibraryState& state, std::FILE* file, const char* name, int op, int& error);
int qqwsavbm(LibraryState& state, std::FILE* file);
int qqwsavgl(LibraryState& state, std::FILE* file);
int qqwldbm(LibraryState& state, const char* name);
int qqwldgl(LibraryState& state, const char* name);

// Copies the copied bits into the transparency buffer (red, green, blue, 0).
void qqwtoalp(LibraryState& state);

}  // namespace plotlib
