// The raster page: a picture in memory that the raster devices, image mode
// and picture inclusion draw into. Its state lives in the DriverState.
//
// Layout: pixelWidth x pixelHeight pixels, (0, 0) top left, y downwards;
// rows one after the other without padding, row y at byte y * alphaRowBytes.
// Indexed pages hold one colour index per pixel; RGBA pages four bytes
// red, green, blue, alpha (alpha 0: nothing drawn there).
#pragma once

#include <cstddef>
#include <cstdint>

#include "plotlib/core/state.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/raster/line_rasteriser.h"

namespace plotlib {

// ---- layout accessors ----

inline int pageBytesPerPixel(const DriverState& ds) { return ds.alphaRgba ? 4 : 1; }

// The page holds pixels (it was opened and not freed).
inline bool pageOpen(const DriverState& ds) { return ds.pixelBits != nullptr; }

// Start of row y of the pixels that drawing addresses. No test: y must be
// inside the page.
inline uint8_t* pageRow(DriverState& ds, int y) {
    return ds.pixelBits + static_cast<std::ptrdiff_t>(y) * ds.alphaRowBytes;
}

inline bool insidePage(const DriverState& ds, int x, int y) {
    return x >= 0 && y >= 0 && x < ds.pixelWidth && y < ds.pixelHeight;
}

inline bool insideClip(const DriverState& ds, int x, int y) {
    return x >= ds.clipX1 && x <= ds.clipX2 && y >= ds.clipY1 && y <= ds.clipY2;
}

// Writes the current colour into pixel (x, y): the index on indexed pages,
// red, green, blue and alphaValue on RGBA pages. No test: (x, y) must be
// inside the page.
inline void putCurrentPixel(DriverState& ds, int x, int y) {
    uint8_t* row = pageRow(ds, y);
    if (ds.alphaRgba) {
        uint8_t* p = row + 4 * static_cast<std::ptrdiff_t>(x);
        p[0] = ds.currentRed;
        p[1] = ds.currentGreen;
        p[2] = ds.currentBlue;
        p[3] = ds.alphaValue;
    } else {
        row[x] = ds.pageIndex;
    }
}

// The current colour into (x, y) when it lies inside the clip rectangle and
// the page (the clip rectangle may be set larger than the page).
inline void putClippedPixel(DriverState& ds, int x, int y) {
    if (insideClip(ds, x, y) && insidePage(ds, x, y) && pageOpen(ds)) putCurrentPixel(ds, x, y);
}

// The colour index of a ColourValue: its low byte (also for a negative value).
inline int colourIndexOf(ColourValue colour) { return static_cast<int>(static_cast<uint32_t>(colour) & 0xFFu); }

// A ColourValue with 1 in its top byte is an explicit colour 0x01BBGGRR.
inline bool isExplicitColour(ColourValue colour) {
    return (static_cast<uint32_t>(colour) >> 24) == 1u;
}

// ---- page routines ----

// Opens the page. pageWidth/pageHeight (device units) only choose the
// orientation of the default size 853 x 603; sizeGiven != 0: width and
// height hold the wanted size. background 2 white; colourMode 0 indexed,
// 1 true colour, 2 black and white. status 0 success, 1 no memory; a size
// that is not positive, or whose bytes (counted in 64 bits) exceed the int
// range that row lengths and file sizes are kept in, also gives 1 and no
// page (drawing then finds no pixels).
void qqvopen(LibraryState& state, int pageWidth, int pageHeight, int& width, int& height,
             int sizeGiven, int background, int colourMode, int& status);

// Keeps the w x h rectangle with top-left pixel (x, y). status 0 success,
// -3 not inside the page, -2 no memory; the page is unchanged on failure.
void qqvcrop(LibraryState& state, int x, int y, int w, int h, int& status);

// Smallest rectangle holding every non-background pixel; none:
// pixelWidth, pixelHeight, -1, -1.
void qqvbbox(LibraryState& state, int& x1, int& y1, int& x2, int& y2);

// Fills the whole page with its background.
void qqverase(LibraryState& state);

// Makes a ColourValue the current colour.
void qqvclr(LibraryState& state, ColourValue colour);

// Loads the colour table: kind 0 nine entries, 7 sixteen, else 256; each
// entry red * 65536 + green * 256 + blue.
void qqvvlt(LibraryState& state, int kind, const int32_t* table);

// Releases the page's pixels and the transparency buffer.
void qqvfree(LibraryState& state);

// The pixels the drawing routines address, or null.
uint8_t* qqvbits(LibraryState& state);

// Fills the whole page with its background without flushing (open, erase).
void fillPageBackground(DriverState& ds);

}  // namespace plotlib
