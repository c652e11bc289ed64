// Test seam of the device layer: a sink that sees what qqsetclr, qqdrwlin
// and qqwmfply hand to a device writer, after conversion to device units and
// colours.
// Unset (the normal case) it costs one test of a pointer per call.
#pragma once

namespace plotlib {

struct DispatchRecord {
    int deviceCode;
    bool colour;      // true: a colour (index, red, green, blue); false: a point
    double x, y;      // the device point as passed to the writer
    int op;           // PathOp of the point (qqwmfply: 1 begin, 2 vertex, 9 fill)
    int index;        // colour index worked out for the device
    int red, green, blue;
};

using DispatchSink = void (*)(void* context, const DispatchRecord& record);

// Installs a sink (null removes it). Not thread-safe: tests only.
void qqdspsnk(DispatchSink sink, void* context);

}  // namespace plotlib
