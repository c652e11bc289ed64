// Triangles whose colour runs smoothly between their corners, for the
// shading routines: qqgour3d (pixel space with depth and RGB corners) and
// qqgour2d (flat, colour-table values interpolated as numbers). On the raster
// page (device code above 100) their rows go to qqvspn3d / qqvspn2d; on a GL
// window through the immediate-mode calls below; on a GDI window to the
// window's span writers.
#pragma once

#include "plotlib/core/state.h"
#include "plotlib/raster/driver_state.h"

namespace plotlib {

// One triangle: x, y in pixels (y downwards), z depth (smaller is nearer),
// red, green, blue in 0..1.
void qqgour3d(LibraryState& state, const double* xs, const double* ys, const double* zs,
              const double* reds, const double* greens, const double* blues, int deviceCode);

// One triangle: integer corners with a colour-table value each (a ColourValue
// on the OpenGL path).
void qqgour2d(LibraryState& state, const int* xs, const int* ys, const int* colours,
              int deviceCode);

// One row y from xa to xb (xa <= xb) with colours 0..255 and depths at both
// ends, depth-tested when depthOn, blended when blendOn.
void qqvspn3d(DriverState& ds, double xa, double xb, int y, const double* colourA,
              const double* colourB, double za, double zb);

// One row y from xa to xb (xa <= xb) with colour-table values ca, cb at the
// ends.
void qqvspn2d(DriverState& ds, int xa, int xb, int y, double ca, double cb);

// ---- the window side (filled by the screen driver) ----

// The immediate-mode drawing calls of the GL window and the span writers of
// the GDI window. The screen driver installs one table with its own context;
// a call that is null is not made. Mode passed to begin: kGlTriangles.
constexpr int kGlTriangles = 0x0004;

struct WindowTriangleCalls {
    void* context;
    void (*begin)(void* context, int mode);
    void (*colour3f)(void* context, float red, float green, float blue);
    void (*colour4f)(void* context, float red, float green, float blue, float alpha);
    void (*vertex3f)(void* context, float x, float y, float z);
    void (*vertex2i)(void* context, int x, int y);
    void (*end)(void* context);
    // The window's span writers (the same arguments as qqvspn3d / qqvspn2d).
    void (*span3d)(void* context, DriverState& ds, double xa, double xb, int y,
                   const double* colourA, const double* colourB, double za, double zb);
    void (*span2d)(void* context, DriverState& ds, int xa, int xb, int y, double ca, double cb);
};

// Installs the window's calls (null: none; the window side then draws
// nothing). The table must outlive its use.
void setWindowTriangleCalls(const WindowTriangleCalls* calls);

}  // namespace plotlib
