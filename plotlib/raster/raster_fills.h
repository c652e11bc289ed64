// Fills, symbols, flat triangles and pixel access of the raster page, and
// saving and loading the page as a BitmapFile.
//
// Colours given here are ColourValues: an index (its low byte) or an explicit
// colour 0x01BBGGRR. Indexed pages store an explicit colour as the nearest
// table index; RGBA pages store an index as its table entry, and every RGBA
// pixel written gets alphaValue as its alpha byte.
//
// No routine here reads or writes outside the page, whatever it is given;
// what lies inside the page is drawn as the callers expect.
#pragma once

#include <cstdint>
#include <cstdio>

#include "plotlib/core/state.h"
#include "plotlib/raster/driver_state.h"

namespace plotlib {

// Filled rectangle x1..x2, y1..y2 (inclusive) in the given colour; clamped
// to the clip rectangle when clipSaved is on. The current colour stays.
void qqvrect(LibraryState& state, int x1, int y1, int x2, int y2, ColourValue colour);

// One pixel in the given colour when it lies inside the clip rectangle.
void qqvpnt(LibraryState& state, int x, int y, ColourValue colour);

// Polygon of n double vertices filled in the current colour (qqvfill).
void qqvpoly(LibraryState& state, const double* xs, const double* ys, int n, int& overflow);

// Plot symbol 0..23 of `size` pixels centred on (x, y) in the current
// colour; other numbers draw nothing.
void qqvsymb(LibraryState& state, int symbol, int x, int y, int size);

// Circle outline of radius r around (cx, cy); half != 0 the upper half only.
void qqvcirc(DriverState& ds, int cx, int cy, int r, int half);

// Filled triangle of integer vertices; the colour becomes the current colour.
void qqvtri(LibraryState& state, const int* xs, const int* ys, ColourValue colour);

// Writes one pixel (nothing outside the page; the transparent colour is
// skipped).
void qqvwpix(LibraryState& state, int x, int y, ColourValue colour);

// Writes count pixels of row y from x on: rgb != 0 RGB triples, else indices.
void qqvwrow(LibraryState& state, const uint8_t* data, int x, int y, int count, int rgb);
// The same without flushing the polyline.
void qqvrow(DriverState& ds, const uint8_t* data, int x, int y, int count, int rgb);

// Reads one pixel: rgb != 0 an explicit ColourValue, else an index; 0 outside
// the page.
void qqvrpix(LibraryState& state, int x, int y, ColourValue& colour, int rgb);

// Reads abs(rows) rows of count pixels from (x, y), downwards for rows > 0,
// upwards for rows < 0, into data: RGB triples (rgb != 0) or indices. Pixels
// outside the page read as zero bytes.
void qqvrrow(LibraryState& state, uint8_t* data, int x, int y, int count, int rows, int rgb);

// load != 0: loads the BitmapFile of that name into the page; load = 0:
// saves the page into the open file. status 0 success, 1 the file cannot be
// opened, 2 no memory, 3 not a loadable BitmapFile.
void qqvbmpio(LibraryState& state, std::FILE* file, const char* name, int load, int& status);

}  // namespace plotlib
