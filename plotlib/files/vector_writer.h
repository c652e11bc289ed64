// The one interface through which the device layer drives the vector file
// writers (PostScript and EPS, PDF, SVG, IPE, CGM, WMF and EMF): grvini opens
// each through its header entry, the dispatch of colours and lines hands it
// every point and path operation, and grvfin ends it.
//
// Path operations (PathOp of plotlib/dispatch/dispatch.h): 0 allocate the path
// buffer, 1 document header, 2 draw to, 3 move to, 6 line width, 9 flush the
// path and keep the last point, 999 end and free. The PDF writer keeps its
// own operation codes 1..18 (2 line to, 3 move to, 6 line width, 9 miter
// limit, 1 finish, ...); the values reach it unchanged.
#pragma once

#include <cstdint>

#include "plotlib/core/state.h"

namespace plotlib {

// Points of a path waiting to be written, at most 100 at a time; when the
// buffer is full it is written and the next batch starts with its last
// point, so the pieces join. The last point of the previous batch is kept
// in lastX, lastY.
template <typename T>
struct VecPathBuffer {
    static constexpr int kCapacity = 100;
    T x[kCapacity];
    T y[kCapacity];
    int count;
    T lastX, lastY;
};

// PostScript: integer PostScript units (1/20 mm).
using PsPathBuffer = VecPathBuffer<int32_t>;
// CGM: 16-bit integer coordinates.
using CgmPathBuffer = VecPathBuffer<int16_t>;
// SVG and IPE share one variant of doubles.
using SvgPathBuffer = VecPathBuffer<double>;

// A writer's path entry: (x, y) in the device's own units as the dispatch
// computed them, and the operation.
using VectorPathFn = void (*)(LibraryState& state, double x, double y, int op);

struct VectorWriter {
    int firstCode, lastCode;  // device codes served
    // grvini: writes the document header (and opens the output where the
    // writer owns it). width, height and option are the device's: SVG the
    // drawing size in pixels, PDF the MediaBox in points and the landscape
    // mark, WMF/EMF the metafile size and the 254-units-per-inch option;
    // 0 for the others. Returns 0, -1 the output cannot be opened, -2 no
    // memory.
    int (*header)(LibraryState& state, int width, int height, int option);
    // Every point and path operation of the dispatch.
    VectorPathFn path;
    // grvfin: flushes the path, writes the document end and frees the
    // writer's buffers (the plot file itself is closed by grvfin).
    void (*end)(LibraryState& state);
};

// The writer of a device code, or null for devices that are not vector
// files (screen, raster pages, GRAMET, HPGL, Java source).
const VectorWriter* qqvecwrt(int deviceCode);

// Hands (x, y, op) to the open device's writer; nothing when the device has
// none.
void qqvecop(LibraryState& state, double x, double y, int op);

}  // namespace plotlib
