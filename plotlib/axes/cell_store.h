// A polygon queue with a grid index of the polygons' vertices over a box in
// the plane or in space, for proximity queries.
#pragma once

#include <cstdint>

#include "plotlib/core/state.h"

namespace plotlib {

struct PolyCell {
    double* points;  // x, y (and z in space) per point
    int count;
};

struct PolyQueueEntry {
    double* points;  // null once released
    int outerCount;
    int innerCount;
};

// The store, behind driverRecords[kPolyCellStore].
struct PolyCellStore {
    double box[6];  // xmin, xmax, ymin, ymax, zmin, zmax
    double cellSize;
    int dimension;  // 3: x, y, z; else x, y
    int nx, ny, nz;
    PolyCell* cells;
    PolyQueueEntry* queue;
    int queueCount;
    int queueCapacity;
    int currentPosition;
    uint8_t filingFailed;
};

inline constexpr int kCellQueueStep = 100;

// The store of this state, or null.
inline PolyCellStore* cellStoreOf(LibraryState& state) {
    return static_cast<PolyCellStore*>(state.driverRecords[kPolyCellStore]);
}

// Operation 0 creates the store (an older one is freed first): result 1 when
// the grid is unusable or memory runs out. Operation 1 frees it with every
// point array it still holds: result 1 when a vertex could not be filed at
// some time, else 0.
void qqcelini(LibraryState& state, double xmin, double xmax, double ymin, double ymax, double zmin, double zmax,
              double cellSize, int dimension, int operation, int& result);
// Appends a polygon of outerCount + innerCount points and files its vertices;
// keepPosition 0 makes it the current entry. result 1 when memory runs out.
void qqceladd(LibraryState& state, const double* x, const double* y, const double* z, int outerCount,
              int innerCount, int keepPosition, int& result);
// Releases the current polygon and returns the next one; result 1 when there
// is none.
void qqcelget(LibraryState& state, double* x, double* y, double* z, int& outerCount, int& innerCount, int& result);
// result 1 when (x, y[, z]) lies outside the box or nearer than
// tolerance * cell size to a filed vertex, else 0.
void qqcelchk(LibraryState& state, double x, double y, double z, double tolerance, int& result);

}  // namespace plotlib
