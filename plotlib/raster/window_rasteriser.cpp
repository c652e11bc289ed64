#include "plotlib/raster/window_rasteriser.h"

#include <cstring>

#include "platform/window/rasteriser.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/raster/line_rasteriser.h"
#include "plotlib/raster/raster_fills.h"
#include "plotlib/raster/wide_lines.h"

namespace plotlib {

namespace {

// A raster page record over the window layer's image: four-byte pixels take
// the RGBA path with the target's bytes as they stand (the page writes red,
// green, blue, alpha in memory order), one-byte pixels the indexed path.
void pageOver(DriverState& ds, const winlayer::PixelTarget& t) {
    std::memset(&ds, 0, sizeof ds);
    ds.pixelBits = t.bits;
    ds.pageBits = t.bits;
    ds.pixelWidth = t.width;
    ds.pixelHeight = t.height;
    ds.alphaRowBytes = t.rowBytes;
    ds.alphaRgba = t.fourBytes;
    ds.currentRed = t.colour[0];
    ds.currentGreen = t.colour[1];
    ds.currentBlue = t.colour[2];
    ds.alphaValue = t.colour[3];
    ds.pageIndex = t.index;
    ds.clipX1 = t.clipX1;
    ds.clipY1 = t.clipY1;
    ds.clipX2 = t.clipX2;
    ds.clipY2 = t.clipY2;
    ds.clipSaved = t.clipped;
    ds.penWidth = t.penWidth < 1 ? 1 : t.penWidth;
    ds.lineCap = t.lineCap;
    ds.lineJoin = t.lineJoin;
    ds.transparentColour = -1;
    ds.drawTarget = 1;
}

void polylineOn(const winlayer::PixelTarget& t, const int* xs, const int* ys, int n) {
    DriverState ds;
    pageOver(ds, t);
    qqvpline(ds, xs, ys, n);
}

void polygonOn(const winlayer::PixelTarget& t, const double* xs, const double* ys, int n) {
    DriverState ds;
    pageOver(ds, t);
    int overflow = 0;
    qqvfill(ds, xs, ys, n, overflow);
}

void discOn(const winlayer::PixelTarget& t, int cx, int cy, int r, int half) {
    DriverState ds;
    pageOver(ds, t);
    qqvdisc(ds, cx, cy, r, half);
}

void circleOn(const winlayer::PixelTarget& t, int cx, int cy, int r, int half) {
    DriverState ds;
    pageOver(ds, t);
    qqvcirc(ds, cx, cy, r, half);
}

}  // namespace

void installWindowRasteriser() {
    winlayer::setRasteriser(winlayer::Rasteriser{polylineOn, polygonOn, discOn, circleOn});
}

}  // namespace plotlib
