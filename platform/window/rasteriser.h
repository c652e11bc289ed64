// The pixel routines that the window layer's contexts draw lines, polygons
// and circles with. The plot library installs its raster page rasteriser
// here, so that a window and the raster page draw the same pixels; the
// window layer itself sits below the plot library and knows only this.
#pragma once

#include <cstdint>

namespace winlayer {

// What a drawing call may write: an image (4 bytes per pixel with the four
// `colour` bytes, or one byte per pixel `index`), a clip box (inclusive,
// already cut to the image) and the pen.
struct PixelTarget {
    uint8_t* bits;
    int width, height, rowBytes;
    bool fourBytes;
    uint8_t colour[4];  // the bytes of one pixel, in memory order
    uint8_t index;
    int clipX1, clipY1, clipX2, clipY2;
    bool clipped;   // a clip region is selected (thin lines then clip per pixel)
    int penWidth;
    int lineCap;    // 0 flat, 1 round, 2 square
    int lineJoin;   // 0 miter, 1 round, 2 bevel
};

struct Rasteriser {
    // Polyline of n integer points, both ends drawn; n = 1 a point.
    void (*polyline)(const PixelTarget&, const int* xs, const int* ys, int n);
    // Even-odd filled polygon of n vertices.
    void (*polygon)(const PixelTarget&, const double* xs, const double* ys, int n);
    // Filled disc / circle outline of radius r about (cx, cy); half != 0 the
    // upper half only.
    void (*disc)(const PixelTarget&, int cx, int cy, int r, int half);
    void (*circle)(const PixelTarget&, int cx, int cy, int r, int half);
};

// Installs the rasteriser (the plot library does this before it opens a
// window). Until one is installed, line, polygon and circle calls draw
// nothing and fail.
void setRasteriser(const Rasteriser& rasteriser);
const Rasteriser* rasteriser();

}  // namespace winlayer
