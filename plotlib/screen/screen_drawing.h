// Screen drawing and colours: the current colour and pen, the palette, filled
// rectangles, points, polygons, plot symbols, triangles, the screen polyline
// buffer and the OpenGL line. Coordinates are pixels of the current window,
// y downwards; the GL device flips y itself. With direct pixel access on,
// rectangles, points and lines go into the copied bits instead.
#pragma once

#include <cstdint>

#include "platform/window/window.h"
#include "plotlib/core/state.h"

namespace plotlib {

struct DriverState;
struct WindowTable;

// Current colour and pen of the screen; the pending polyline is drawn first.
void qqwclr(LibraryState& state, ColourValue colour);
// Loads a 256-entry colour table (0x00RRGGBB) of the given kind into the
// driver's table and the palette.
void qqwvlt(LibraryState& state, int kind, const int32_t* table);

// Palette slot of colour index v (palette kinds 1 and 2), and the colour
// table entry that slot j shows.
int qqwslot(const DriverState& ds, const WindowTable& table, int v);
int qqwslent(const DriverState& ds, const WindowTable& table, int j);

// Filled rectangle; nothing when width or height <= 0.
void qqwrect(LibraryState& state, int x, int y, int width, int height, ColourValue colour);
// One pixel.
void qqwpnt(LibraryState& state, int x, int y, ColourValue colour);
// Filled polygon in the current colour; error 1 when memory is missing.
void qqwpoly(LibraryState& state, const double* xs, const double* ys, int n, int& error);
// Scan-line polygon fill of the GL device; error 1 when memory is missing or
// a row has more than 99 crossings.
void qqwglfil(LibraryState& state, const double* xs, const double* ys, int n, int& error);
// Plot symbol 0..23 of the given size around (x, y) in the current colour.
void qqwsymb(LibraryState& state, int symbol, int x, int y, int size);
// Open polyline / filled polygon of the symbols.
void qqwsline(LibraryState& state, const winlayer::POINT* points, int count);
void qqwsfill(LibraryState& state, const winlayer::POINT* points, int count);
// Filled triangle from three integer points.
void qqwtri(LibraryState& state, const int* xs, const int* ys, ColourValue colour);

// Screen polyline buffer: op 2 draws to (x, y), 3 moves, 999 ends.
void qqwline(LibraryState& state, int x, int y, int op);
// which 1: draws the screen buffer; any other value the raster page's buffer.
void qqwflush(LibraryState& state, int which);
// Draws buffered points (GDI polyline, or pixel by pixel with direct access).
void qqwplin(LibraryState& state, const winlayer::POINT* points, int count);
// Sets one pixel of the copied bits in the current colour (direct access).
void qqwsetpx(LibraryState& state, int x, int y);
// One line of the OpenGL device in pixel coordinates.
void qqwglseg(LibraryState& state, double x1, double y1, double x2, double y2);

// Gives the colour-interpolated triangles (raster/colour_triangles.h) the
// screen's OpenGL calls and span writers (which draw for the calling
// thread's state). qqwclr does this, so it holds once a window has a colour.
void qqwtrins();

// Test seam: sees every polyline the screen buffer hands to the window layer
// (points and count). Null removes it. Not thread-safe: tests only.
using ScreenPolylineSink = void (*)(void* context, const winlayer::POINT* points, int count);
void qqwplsnk(ScreenPolylineSink sink, void* context);

}  // namespace plotlib
