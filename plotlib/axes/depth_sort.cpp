#include "plotlib/axes/depth_sort.h"

#include <cstdlib>
#include <utility>

#include "plotlib/axes/triangle_output.h"
#include "plotlib/core/dispatch.h"
#include "plotlib/core/warnings.h"
#include "plotlib/draw/polyline.h"

namespace plotlib {

// One block of point lists: this head, then `capacity` floats.
struct PointBlock {
    PointBlock* next;
    std::size_t used, capacity;  // floats
};

namespace {

constexpr int kDefaultCapacity = 10000;
constexpr int kGrowth = 10000;
// Points of a polygon handed back by qqsrtget.
constexpr int kMostPoints = 12;
// Floats of a block of point lists (a list longer than that gets a block of
// its own size).
constexpr std::size_t kBlockFloats = 1 << 16;

PolySortBuffer* bufferOf(LibraryState& state) {
    return static_cast<PolySortBuffer*>(state.driverRecords[kPolySortBuffer]);
}

void freeBuffer(LibraryState& state) {
    PolySortBuffer* b = bufferOf(state);
    if (b == nullptr) return;
    for (PointBlock* block = b->blocks; block != nullptr;) {
        PointBlock* next = block->next;
        std::free(block);
        block = next;
    }
    std::free(b->points);
    std::free(b->order);
    std::free(b->colour);
    std::free(b->attribute);
    std::free(b->depth);
    std::free(b);
    state.driverRecords[kPolySortBuffer] = nullptr;
}

// Grows one array to `capacity` entries; the old block stays valid (and is
// kept) when memory runs out.
template <typename T>
bool grow(T*& array, int capacity) {
    void* p = std::realloc(array, sizeof(T) * static_cast<std::size_t>(capacity));
    if (p == nullptr) return false;
    array = static_cast<T*>(p);
    return true;
}

// Room for `floats` floats in the newest block, or a new block; null when
// memory runs out.
float* takeFloats(PolySortBuffer& b, std::size_t floats) {
    PointBlock* block = b.blocks;
    if (block == nullptr || block->capacity - block->used < floats) {
        const std::size_t capacity = floats > kBlockFloats ? floats : kBlockFloats;
        block = static_cast<PointBlock*>(std::malloc(sizeof(PointBlock) + sizeof(float) * capacity));
        if (block == nullptr) return nullptr;
        block->next = b.blocks;
        block->used = 0;
        block->capacity = capacity;
        b.blocks = block;
    }
    float* list = reinterpret_cast<float*>(block + 1) + block->used;
    block->used += floats;
    return list;
}

// Key order of the index sort: ascending values, equal values by descending
// index.
inline bool before(const double* values, int a, int b) {
    return values[a] < values[b] || (values[a] == values[b] && a > b);
}

constexpr int kSmallRange = 12;

}  // namespace

void qqsrtctl(LibraryState& state, int op, int value, int& result) {
    result = 0;
    switch (op) {
        case 0: {
            // A buffer left from before is freed, not lost.
            freeBuffer(state);
            const int capacity = value > 0 ? value : kDefaultCapacity;
            auto* b = static_cast<PolySortBuffer*>(std::calloc(1, sizeof(PolySortBuffer)));
            if (b == nullptr) {
                result = 1;
                return;
            }
            const std::size_t n = static_cast<std::size_t>(capacity);
            b->points = static_cast<float**>(std::malloc(sizeof(float*) * n));
            b->order = static_cast<int*>(std::malloc(sizeof(int) * n));
            b->colour = static_cast<ColourValue*>(std::malloc(sizeof(ColourValue) * n));
            b->attribute = static_cast<int*>(std::malloc(sizeof(int) * n));
            b->depth = static_cast<double*>(std::malloc(sizeof(double) * n));
            b->capacity = capacity;
            b->count = 0;
            state.driverRecords[kPolySortBuffer] = b;
            if (b->points == nullptr || b->order == nullptr || b->colour == nullptr || b->attribute == nullptr ||
                b->depth == nullptr) {
                freeBuffer(state);
                result = 1;
            }
            return;
        }
        case 1:
            freeBuffer(state);
            return;
        case 2: {
            PolySortBuffer* b = bufferOf(state);
            if (b == nullptr) return;
            for (int k = 0; k < b->count; ++k) b->order[k] = k;
            if (b->count > 1) qqidxsrt(b->depth, b->order, b->count);
            return;
        }
        case 3: {
            const PolySortBuffer* b = bufferOf(state);
            result = b != nullptr ? b->count : 0;
            return;
        }
        default:
            return;
    }
}

void qqsrtadd(LibraryState& state, const double* x, const double* y, int n, double depth, ColourValue colour,
              int attribute, int& result) {
    result = 0;
    PolySortBuffer* b = bufferOf(state);
    if (b == nullptr) {
        result = 1;
        return;
    }
    if (n < 1 || x == nullptr || y == nullptr) return;
    if (b->count >= b->capacity) {
        if (b->capacity > 0x7fffffff - kGrowth) {
            result = 1;
            return;
        }
        const int capacity = b->capacity + kGrowth;
        // Each array that grew keeps its larger block; the capacity only
        // counts once all five have it.
        if (!grow(b->points, capacity) || !grow(b->order, capacity) || !grow(b->colour, capacity) ||
            !grow(b->attribute, capacity) || !grow(b->depth, capacity)) {
            result = 1;
            return;
        }
        b->capacity = capacity;
    }
    float* list = takeFloats(*b, 2 * static_cast<std::size_t>(n) + 1);
    if (list == nullptr) {
        result = 1;
        return;
    }
    list[0] = static_cast<float>(n + 0.5);
    for (int k = 0; k < n; ++k) {
        list[1 + 2 * k] = static_cast<float>(x[k]);
        list[2 + 2 * k] = static_cast<float>(y[k]);
    }
    const int k = b->count;
    b->points[k] = list;
    b->order[k] = k;
    b->depth[k] = depth;
    b->colour[k] = colour;
    b->attribute[k] = attribute;
    b->count = k + 1;
}

void qqsrtget(LibraryState& state, double* x, double* y, int i, ColourValue& colour, int& attribute, int& n) {
    n = 0;
    const PolySortBuffer* b = bufferOf(state);
    if (b == nullptr || i < 0 || i >= b->count) return;
    const int k = b->order[b->count - 1 - i];
    const float* list = b->points[k];
    int m = static_cast<int>(list[0]);
    if (m > kMostPoints) m = kMostPoints;
    for (int j = 0; j < m; ++j) {
        x[j] = list[1 + 2 * j];
        y[j] = list[2 + 2 * j];
    }
    colour = b->colour[k];
    attribute = b->attribute[k];
    n = m;
}

void qqidxsrt(const double* values, int* indices, int n) {
    if (values == nullptr || indices == nullptr || n < 2) return;
    // Ranges still to be partitioned; the part worked on next is never
    // larger than half of its range, so 32 entries always suffice.
    int stackLo[32], stackHi[32];
    int top = 0;
    int lo = 0, hi = n - 1;
    for (;;) {
        while (hi - lo >= kSmallRange) {
            const int mid = lo + (hi - lo) / 2;
            const int pivot = indices[mid];
            int i = lo, j = hi;
            for (;;) {
                // The scans stop at the pivot's entry or at an entry swapped
                // past it, whatever the values (NaN included).
                while (i < hi && before(values, indices[i], pivot)) ++i;
                while (j > lo && before(values, pivot, indices[j])) --j;
                if (i < j - 1) {
                    std::swap(indices[i], indices[j]);
                    ++i;
                    --j;
                    continue;
                }
                if (i == j - 1) {
                    std::swap(indices[i], indices[j]);
                    ++i;
                    --j;
                } else if (i == j) {
                    ++i;
                    --j;
                }
                break;
            }
            if (top == 32) {
                // Not reachable for any int count; kept so that no input can
                // write past the stack.
                break;
            }
            if (j < mid) {
                stackLo[top] = i;
                stackHi[top] = hi;
                ++top;
                hi = j;
            } else {
                stackLo[top] = lo;
                stackHi[top] = j;
                ++top;
                lo = i;
            }
        }
        if (top == 0) break;
        --top;
        lo = stackLo[top];
        hi = stackHi[top];
    }
    // The smallest key lies among the first entries: it goes to position 0
    // and bounds the straight insertion that follows.
    const int first = n < kSmallRange ? n : kSmallRange;
    int smallest = 0;
    for (int k = 1; k < first; ++k) {
        if (before(values, indices[k], indices[smallest])) smallest = k;
    }
    std::swap(indices[0], indices[smallest]);
    for (int k = 1; k < n; ++k) {
        const int key = indices[k];
        int j = k;
        while (j > 1 && before(values, key, indices[j - 1])) {
            indices[j] = indices[j - 1];
            --j;
        }
        indices[j] = key;
    }
}

void qqdepout(LibraryState& state, int flag, int capacity, int& result) {
    result = 0;
    if (flag == 0) {
        // A collection already running goes on with what it holds.
        if (bufferOf(state) == nullptr) {
            qqsrtctl(state, 0, capacity, result);
            if (result != 0) {
                qqwarn(state, 53);
                state.depthSortLost = 1;
            } else {
                state.depthSortLost = 0;
            }
        }
        state.depthSortActive = 1;
        return;
    }
    const ColourValue remembered = state.currentColour;
    int status = 0, count = 0;
    qqsrtctl(state, 2, 0, status);
    qqsrtctl(state, 3, 0, count);
    qqflush(state);
    const bool fill = state.surfaceOutline < 3;
    const bool outline = state.surfaceOutline == 1 || state.surfaceOutline == 2;
    double x[kMostPoints], y[kMostPoints];
    for (int i = 0; i < count; ++i) {
        ColourValue colour = 0;
        int attribute = 0, n = 0;
        if (fill) {
            qqsrtget(state, x, y, i, colour, attribute, n);
            if (n >= 3) {
                // Fan: (1,2,3), then vertex k replaces vertex 2 when k is
                // even and vertex 3 when k is odd.
                double tx[3] = {x[0], x[1], x[2]}, ty[3] = {y[0], y[1], y[2]};
                qqfiltri(state, tx, ty, colour);
                for (int k = 4; k <= n; ++k) {
                    const int slot = k % 2 == 0 ? 1 : 2;
                    tx[slot] = x[k - 1];
                    ty[slot] = y[k - 1];
                    qqfiltri(state, tx, ty, colour);
                }
            }
        }
        if (outline) {
            qqsrtget(state, x, y, i, colour, attribute, n);
            if (n < 1) continue;
            if (state.outlineEdge != 0) {
                if (attribute >= 1 && attribute <= n) {
                    qqsetclr(state, state.outlineColour != -1 ? state.outlineColour : remembered);
                    const int k = attribute;
                    qqmove(state, x[k - 1], y[k - 1]);
                    const int next = k == n ? 0 : k;
                    qqdraw(state, x[next], y[next]);
                }
            } else {
                qqsetclr(state, attribute != -1 ? attribute : remembered);
                qqpolout(state, x, y, n);
            }
            qqflush(state);
        }
    }
    qqsrtctl(state, 1, 0, status);
    state.depthSortActive = 0;
    qqsetclr(state, remembered);
}

}  // namespace plotlib
