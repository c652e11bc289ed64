#include "plotlib/axes/depth_sort.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "plotlib/axes/large_blocks.h"
#include "plotlib/axes/triangle_output.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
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
// Floats a block of point lists is asked for (it gets the whole room of its
// large block; a list longer than that gets a block of its own size).
constexpr std::size_t kBlockFloats = 1 << 16;

PolySortBuffer* bufferOf(LibraryState& state) {
    return static_cast<PolySortBuffer*>(state.driverRecords[kPolySortBuffer]);
}

void freeBuffer(LibraryState& state) {
    PolySortBuffer* b = bufferOf(state);
    if (b == nullptr) return;
    for (PointBlock* block = b->blocks; block != nullptr;) {
        PointBlock* next = block->next;
        giveLargeBlock(block);
        block = next;
    }
    giveLargeBlock(b->arrays);
    std::free(b);
    state.driverRecords[kPolySortBuffer] = nullptr;
}

// Bytes of one entry of the five arrays.
constexpr std::size_t kEntryBytes = sizeof(float*) + sizeof(double) + sizeof(int) + sizeof(ColourValue) + sizeof(int);

// Places the five arrays in a new block with room for at least `entries`
// entries (as many more as the block holds) and moves the entries in use
// there; false, with the arrays as they were, when memory runs out.
bool placeArrays(PolySortBuffer& b, int entries) {
    const std::size_t wanted = static_cast<std::size_t>(entries) * kEntryBytes;
    void* block = takeLargeBlock(wanted);
    if (block == nullptr) return false;
    const std::size_t room = largeBlockRoom(wanted) / kEntryBytes;
    const std::size_t n = room < static_cast<std::size_t>(INT_MAX) ? room : static_cast<std::size_t>(INT_MAX);
    // The eight-byte arrays first, so that each array stays aligned.
    auto* points = static_cast<float**>(block);
    auto* depth = reinterpret_cast<double*>(points + n);
    auto* order = reinterpret_cast<int*>(depth + n);
    auto* colour = reinterpret_cast<ColourValue*>(order + n);
    auto* attribute = reinterpret_cast<int*>(colour + n);
    if (b.count > 0) {
        const std::size_t used = static_cast<std::size_t>(b.count);
        std::memcpy(points, b.points, sizeof(float*) * used);
        std::memcpy(depth, b.depth, sizeof(double) * used);
        std::memcpy(order, b.order, sizeof(int) * used);
        std::memcpy(colour, b.colour, sizeof(ColourValue) * used);
        std::memcpy(attribute, b.attribute, sizeof(int) * used);
    }
    giveLargeBlock(b.arrays);
    b.arrays = block;
    b.points = points;
    b.depth = depth;
    b.order = order;
    b.colour = colour;
    b.attribute = attribute;
    b.reserved = static_cast<int>(n);
    return true;
}

// Room for `floats` floats in the newest block, or a new block; null when
// memory runs out.
float* takeFloats(PolySortBuffer& b, std::size_t floats) {
    PointBlock* block = b.blocks;
    if (block == nullptr || block->capacity - block->used < floats) {
        const std::size_t capacity = floats > kBlockFloats ? floats : kBlockFloats;
        if (capacity > (SIZE_MAX - sizeof(PointBlock)) / sizeof(float)) return nullptr;
        const std::size_t bytes = sizeof(PointBlock) + sizeof(float) * capacity;
        block = static_cast<PointBlock*>(takeLargeBlock(bytes));
        if (block == nullptr) return nullptr;
        block->next = b.blocks;
        block->used = 0;
        block->capacity = (largeBlockRoom(bytes) - sizeof(PointBlock)) / sizeof(float);
        b.blocks = block;
    }
    float* list = reinterpret_cast<float*>(block + 1) + block->used;
    block->used += floats;
    return list;
}

// An index with its value, so that the sort compares entries that lie
// together instead of values scattered over the whole table.
struct Keyed {
    double value;
    int index;
};

// Key order of the index sort: ascending values, equal values by descending
// index.
struct IndexBefore {
    const double* values;
    bool operator()(int a, int b) const { return values[a] < values[b] || (values[a] == values[b] && a > b); }
};
struct KeyedBefore {
    bool operator()(const Keyed& a, const Keyed& b) const {
        return a.value < b.value || (a.value == b.value && a.index > b.index);
    }
};

constexpr int kSmallRange = 12;

// How many polygons ahead the output fetches array entries and point lists.
constexpr int kFarAhead = 16, kNearAhead = 8;

// Entries from which the index sort works on copies of the keys.
constexpr int kKeyedSort = 1 << 14;

// The index sort on any entries that carry their key: quicksort with an
// explicit stack, then one straight insertion pass. Whatever the entries,
// the same comparisons and moves happen, so the order found is the same.
template <typename Entry, typename Before>
void keySort(Entry* entries, int n, Before before) {
    // Ranges still to be partitioned; the part worked on next is never
    // larger than half of its range, so 32 entries always suffice.
    int stackLo[32], stackHi[32];
    int top = 0;
    int lo = 0, hi = n - 1;
    for (;;) {
        while (hi - lo >= kSmallRange) {
            const int mid = lo + (hi - lo) / 2;
            const Entry pivot = entries[mid];
            int i = lo, j = hi;
            for (;;) {
                // The scans stop at the pivot's entry or at an entry swapped
                // past it, whatever the values (NaN included).
                while (i < hi && before(entries[i], pivot)) ++i;
                while (j > lo && before(pivot, entries[j])) --j;
                if (i < j - 1) {
                    std::swap(entries[i], entries[j]);
                    ++i;
                    --j;
                    continue;
                }
                if (i == j - 1) {
                    std::swap(entries[i], entries[j]);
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
        if (before(entries[k], entries[smallest])) smallest = k;
    }
    std::swap(entries[0], entries[smallest]);
    for (int k = 1; k < n; ++k) {
        const Entry key = entries[k];
        int j = k;
        while (j > 1 && before(key, entries[j - 1])) {
            entries[j] = entries[j - 1];
            --j;
        }
        entries[j] = key;
    }
}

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
            if (!placeArrays(*b, capacity)) {
                std::free(b);
                result = 1;
                return;
            }
            b->capacity = capacity;
            b->count = 0;
            state.driverRecords[kPolySortBuffer] = b;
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
        if (b->capacity > INT_MAX - kGrowth) {
            result = 1;
            return;
        }
        const int capacity = b->capacity + kGrowth;
        if (capacity > b->reserved) {
            // The room doubles, so that a long collection moves its arrays a
            // few times instead of at every step; when the double cannot be
            // had, exactly the step.
            const int doubled = b->reserved <= INT_MAX / 2 ? std::max(capacity, 2 * b->reserved) : capacity;
            if (!placeArrays(*b, doubled) && (doubled == capacity || !placeArrays(*b, capacity))) {
                result = 1;
                return;
            }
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
    // A long table is sorted as indices with their values side by side, so
    // that the comparisons read neighbouring memory; a short one, or one
    // without memory for that, as indices alone. Both see the same keys.
    Keyed* keyed =
        n >= kKeyedSort ? static_cast<Keyed*>(takeLargeBlock(sizeof(Keyed) * static_cast<std::size_t>(n))) : nullptr;
    if (keyed == nullptr) {
        keySort(indices, n, IndexBefore{values});
        return;
    }
    for (int k = 0; k < n; ++k) keyed[k] = Keyed{values[indices[k]], indices[k]};
    keySort(keyed, n, KeyedBefore{});
    for (int k = 0; k < n; ++k) indices[k] = keyed[k].index;
    giveLargeBlock(keyed);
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
    const PolySortBuffer* b = bufferOf(state);
    for (int i = 0; i < count; ++i) {
        // The polygons come in depth order, scattered over the arrays: what
        // is fetched a few polygons ahead is at hand when its turn comes
        // (first the array entries, then the point list they lead to).
        if (i + kFarAhead < count) {
            const int k = b->order[count - 1 - (i + kFarAhead)];
            __builtin_prefetch(b->points + k);
            __builtin_prefetch(b->colour + k);
            __builtin_prefetch(b->attribute + k);
        }
        if (i + kNearAhead < count) __builtin_prefetch(b->points[b->order[count - 1 - (i + kNearAhead)]]);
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

namespace {

// Registered with the record's end (core/state.h).
void free_depth_sort_at_record_end(LibraryState& state) {
    int result = 0;
    qqsrtctl(state, 1, 0, result);
}
[[maybe_unused]] const bool free_depth_sort_registered =
    registerRecordCleanup(RecordCleanup::DepthSort, free_depth_sort_at_record_end);

}  // namespace

}  // namespace plotlib
