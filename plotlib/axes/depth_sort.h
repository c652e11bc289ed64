// Depth-sorted polygon output (the painter's method): while the collection
// is on, projected 3-D polygons are kept with their depth instead of drawn;
// at the end of the plot they are drawn from the largest depth to the
// smallest.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// The collection, behind driverRecords[kPolySortBuffer]. Each point list
// holds 2n + 1 floats: n + 0.5, then x1, y1, x2, y2, ... in page
// coordinates without the page origin. The lists are cut from large blocks,
// so that collecting costs few allocations and the lists lie close together;
// the five arrays share one large block too.
struct PolySortBuffer {
    int capacity;
    int count;
    float** points;
    int* order;
    ColourValue* colour;
    int* attribute;
    double* depth;
    // Entries the arrays have room for: the capacity grows in steps within
    // it, the room itself by doubling.
    int reserved;
    void* arrays;  // the block the five arrays lie in
    // Blocks the point lists are cut from (a chain, the newest first).
    struct PointBlock* blocks;
};

// op 0 makes the buffer with capacity value (10000 for 0; result 1 when
// memory runs out), 1 frees it, 2 sorts it by depth, 3 gives the count in
// result.
void qqsrtctl(LibraryState& state, int op, int value, int& result);
// Appends one polygon of n points; result 1 when memory runs out.
void qqsrtadd(LibraryState& state, const double* x, const double* y, int n, double depth, ColourValue colour,
              int attribute, int& result);
// The polygon at sorted position i (0 the deepest): at most 12 points into
// x and y; n 0 when i is not below the count.
void qqsrtget(LibraryState& state, double* x, double* y, int i, ColourValue& colour, int& attribute, int& n);
// Reorders indices[0..n-1] so that their values ascend; equal values keep
// the indices in descending order.
void qqidxsrt(const double* values, int* indices, int n);
// Flag 0 starts the collection (buffer of the given capacity), any other
// flag draws what was collected and frees it.
void qqdepout(LibraryState& state, int flag, int capacity, int& result);

}  // namespace plotlib
