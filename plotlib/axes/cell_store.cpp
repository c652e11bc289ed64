// The polygon cell store: a queue of polygons and a grid over a box in which
// every vertex of an appended polygon is filed for proximity queries.
#include "plotlib/axes/cell_store.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace plotlib {

namespace {

// Largest number of grid cells a store is made with.
constexpr int64_t kMaxCells = int64_t{1} << 26;

// Cells per axis, trunc((max - min) / cell size + 1.5); 0 when the range or
// the cell size does not give a usable count.
int cellsAlong(double low, double high, double cellSize) {
    const double n = std::trunc((high - low) / cellSize + 1.5);
    if (!(n >= 1.0) || n > static_cast<double>(kMaxCells)) return 0;
    return static_cast<int>(n);
}

// Cell index of a coordinate (truncation toward zero), -1 when it is not a
// valid index below `count`.
int cellIndex(double value, double low, double cellSize, int count) {
    const double i = std::trunc((value - low) / cellSize);
    if (!(i >= 0.0) || i >= static_cast<double>(count)) return -1;
    return static_cast<int>(i);
}

int pointValues(const PolyCellStore& s) { return s.dimension == 3 ? 3 : 2; }

void freeStore(PolyCellStore* s) {
    if (s == nullptr) return;
    if (s->cells != nullptr) {
        const int64_t cells = static_cast<int64_t>(s->nx) * s->ny * s->nz;
        for (int64_t k = 0; k < cells; ++k) std::free(s->cells[k].points);
    }
    if (s->queue != nullptr)
        for (int k = 0; k < s->queueCount; ++k) std::free(s->queue[k].points);
    std::free(s->cells);
    std::free(s->queue);
    std::free(s);
}

// Flat cell number of a point, or -1 when the point lies outside the grid.
int64_t cellOf(const PolyCellStore& s, double x, double y, double z) {
    const int ix = cellIndex(x, s.box[0], s.cellSize, s.nx);
    const int iy = cellIndex(y, s.box[2], s.cellSize, s.ny);
    if (ix < 0 || iy < 0) return -1;
    int64_t flat = static_cast<int64_t>(ix) * s.ny + iy;
    if (s.dimension == 3) {
        const int iz = cellIndex(z, s.box[4], s.cellSize, s.nz);
        if (iz < 0) return -1;
        flat = flat * s.nz + iz;
    }
    return flat;
}

void fileVertex(PolyCellStore& s, double x, double y, double z) {
    const int64_t flat = cellOf(s, x, y, z);
    if (flat < 0) return;
    PolyCell& cell = s.cells[flat];
    const int values = pointValues(s);
    void* grown = std::realloc(cell.points, static_cast<std::size_t>(cell.count + 1) * values * sizeof(double));
    if (grown == nullptr) {
        s.filingFailed = 1;
        return;
    }
    cell.points = static_cast<double*>(grown);
    double* p = cell.points + static_cast<std::size_t>(cell.count) * values;
    p[0] = x;
    p[1] = y;
    if (values == 3) p[2] = z;
    ++cell.count;
}

}  // namespace

void qqcelini(LibraryState& state, double xmin, double xmax, double ymin, double ymax, double zmin, double zmax,
              double cellSize, int dimension, int operation, int& result) {
    result = 0;
    if (operation != 0) {
        // The store keeps its own grid, so freeing never depends on the
        // arguments given now.
        PolyCellStore* s = cellStoreOf(state);
        if (s == nullptr) return;
        result = s->filingFailed != 0 ? 1 : 0;
        freeStore(s);
        state.driverRecords[kPolyCellStore] = nullptr;
        return;
    }

    // A store made before goes first.
    freeStore(cellStoreOf(state));
    state.driverRecords[kPolyCellStore] = nullptr;

    result = 1;
    if (!(cellSize > 0.0) || !std::isfinite(cellSize)) return;
    const int nx = cellsAlong(xmin, xmax, cellSize);
    const int ny = cellsAlong(ymin, ymax, cellSize);
    const int nz = dimension == 3 ? cellsAlong(zmin, zmax, cellSize) : 1;
    if (nx == 0 || ny == 0 || nz == 0) return;
    const int64_t cells = static_cast<int64_t>(nx) * ny * nz;
    if (cells > kMaxCells) return;

    auto* s = static_cast<PolyCellStore*>(std::calloc(1, sizeof(PolyCellStore)));
    if (s == nullptr) return;
    s->cells = static_cast<PolyCell*>(std::calloc(static_cast<std::size_t>(cells), sizeof(PolyCell)));
    s->queue = static_cast<PolyQueueEntry*>(std::calloc(kCellQueueStep, sizeof(PolyQueueEntry)));
    if (s->cells == nullptr || s->queue == nullptr) {
        freeStore(s);
        return;
    }
    const double box[6] = {xmin, xmax, ymin, ymax, zmin, zmax};
    std::memcpy(s->box, box, sizeof box);
    s->cellSize = cellSize;
    s->dimension = dimension;
    s->nx = nx;
    s->ny = ny;
    s->nz = nz;
    s->queueCapacity = kCellQueueStep;
    state.driverRecords[kPolyCellStore] = s;
    result = 0;
}

void qqceladd(LibraryState& state, const double* x, const double* y, const double* z, int outerCount,
              int innerCount, int keepPosition, int& result) {
    result = 0;
    PolyCellStore* s = cellStoreOf(state);
    const int64_t m = static_cast<int64_t>(outerCount) + innerCount;
    if (m <= 0 || outerCount < 0 || innerCount < 0) return;  // no points: ignored
    if (s == nullptr || m > 0x7FFFFFFF / 3) {
        result = 1;
        return;
    }
    if (s->queueCount == s->queueCapacity) {
        const int capacity = s->queueCapacity + kCellQueueStep;
        void* grown = std::realloc(s->queue, static_cast<std::size_t>(capacity) * sizeof(PolyQueueEntry));
        if (grown == nullptr) {
            result = 1;
            return;
        }
        s->queue = static_cast<PolyQueueEntry*>(grown);
        s->queueCapacity = capacity;
    }
    const int values = pointValues(*s);
    auto* points = static_cast<double*>(std::malloc(static_cast<std::size_t>(m) * values * sizeof(double)));
    if (points == nullptr) {
        result = 1;
        return;
    }
    for (int64_t k = 0; k < m; ++k) {
        points[k * values] = x[k];
        points[k * values + 1] = y[k];
        if (values == 3) points[k * values + 2] = z[k];
    }
    s->queue[s->queueCount] = PolyQueueEntry{points, outerCount, innerCount};
    if (keepPosition == 0) s->currentPosition = s->queueCount;
    ++s->queueCount;
    for (int64_t k = 0; k < m; ++k)
        fileVertex(*s, x[k], y[k], values == 3 ? z[k] : 0.0);
}

void qqcelget(LibraryState& state, double* x, double* y, double* z, int& outerCount, int& innerCount, int& result) {
    result = 1;
    PolyCellStore* s = cellStoreOf(state);
    if (s == nullptr || s->queueCount == 0) return;
    PolyQueueEntry& current = s->queue[s->currentPosition];
    std::free(current.points);
    current.points = nullptr;
    if (s->currentPosition >= s->queueCount - 1) return;
    ++s->currentPosition;
    const PolyQueueEntry& next = s->queue[s->currentPosition];
    outerCount = next.outerCount;
    innerCount = next.innerCount;
    const int values = pointValues(*s);
    const int m = next.outerCount + next.innerCount;
    // An entry already released (fetched once before) hands out no points.
    if (next.points != nullptr) {
        for (int k = 0; k < m; ++k) {
            x[k] = next.points[k * values];
            y[k] = next.points[k * values + 1];
            if (values == 3) z[k] = next.points[k * values + 2];
        }
    }
    result = 0;
}

void qqcelchk(LibraryState& state, double x, double y, double z, double tolerance, int& result) {
    result = 1;
    PolyCellStore* s = cellStoreOf(state);
    if (s == nullptr) return;
    const bool space = s->dimension == 3;
    if (!(x >= s->box[0] && x <= s->box[1]) || !(y >= s->box[2] && y <= s->box[3])) return;
    if (space && !(z >= s->box[4] && z <= s->box[5])) return;
    const int ix = cellIndex(x, s->box[0], s->cellSize, s->nx);
    const int iy = cellIndex(y, s->box[2], s->cellSize, s->ny);
    const int iz = space ? cellIndex(z, s->box[4], s->cellSize, s->nz) : 0;
    if (ix < 0 || iy < 0 || iz < 0) return;

    // Neighbours are addressed by their flat number alone: at the edge of
    // the grid the search also reaches cells of the adjacent row.
    const int64_t cells = static_cast<int64_t>(s->nx) * s->ny * s->nz;
    const double reach = tolerance * s->cellSize;
    const int values = pointValues(*s);
    const int kFrom = space ? iz - 1 : 0, kTo = space ? iz + 1 : 0;
    for (int i = ix - 1; i <= ix + 1; ++i) {
        for (int j = iy - 1; j <= iy + 1; ++j) {
            for (int k = kFrom; k <= kTo; ++k) {
                int64_t flat = static_cast<int64_t>(i) * s->ny + j;
                if (space) flat = flat * s->nz + k;
                if (flat < 0 || flat >= cells) continue;
                const PolyCell& cell = s->cells[flat];
                for (int p = 0; p < cell.count; ++p) {
                    const double* q = cell.points + static_cast<std::size_t>(p) * values;
                    const double dx = q[0] - x, dy = q[1] - y;
                    double d2 = dx * dx + dy * dy;
                    if (space) d2 += (q[2] - z) * (q[2] - z);
                    if (reach > std::sqrt(d2)) return;
                }
            }
        }
    }
    result = 0;
}

namespace {

// Registered with the record's end (core/state.h).
void free_cell_store_at_record_end(LibraryState& state) {
    // No routine frees the store at the end of a plot.
    int result = 0;
    qqcelini(state, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 1, result);
}
[[maybe_unused]] const bool free_cell_store_registered =
    registerRecordCleanup(RecordCleanup::CellStore, free_cell_store_at_record_end);

}  // namespace

}  // namespace plotlib
