// PLY export: the collection of polygons with their vertex colours and the
// ASCII PLY 1.0 file written from it.
#include "plotlib/axes/ply_output.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plotlib/core/file_versions.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/core/output_file.h"
#include "plotlib/gravex.h"
#include "platform/drive_path.h"

namespace plotlib {

namespace {

// Length of the object-name buffer in plyfin, not counting its terminator.
constexpr int kObjectNameMax = 80;

// free accepts null, so a collector whose setup stopped part way is released as well.
void freeCollector(PlyCollector* c) {
    if (c == nullptr) return;
    std::free(c->vertexX);
    std::free(c->vertexY);
    std::free(c->vertexZ);
    std::free(c->vertexRed);
    std::free(c->vertexGreen);
    std::free(c->vertexBlue);
    std::free(c->faceList);
    std::free(c->hashSlots);
    std::free(c);
}

// Grows one array to `count` elements; the old block stays valid when that
// fails.
template <typename T>
bool growArray(T*& array, int count) {
    // The size is computed in size_t; on failure realloc leaves the old block, so the pointer and
    // the stored capacity stay in step.
    void* grown = std::realloc(array, static_cast<std::size_t>(count) * sizeof(T));
    if (grown == nullptr) return false;
    array = static_cast<T*>(grown);
    return true;
}

// A colour component 0..1 as a byte; values outside (and NaN) are held to
// the byte's range.
uint8_t colourByte(double component) {
    // Adding 0.5 rounds to the nearest byte: 0.5 gives 128.
    const double v = component * 255.0 + 0.5;
    // The negated test sends NaN to 0 as well.
    if (!(v >= 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(v);
}

// The hash of a vertex. Positions that compare equal hash alike: -0 counts
// as 0. A NaN position never equals a stored one and is never looked up.
uint32_t floatKey(float f) {
    // -0.0f compares equal to 0.0f, so both zeros hash to 0, as sameVertex treats them as one.
    if (f == 0.0f) return 0;
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Mixes the three coordinates' bit patterns and the packed colour in turn; only the low bits
// choose a slot, so the last step folds the high bits down into them.
uint32_t vertexHash(float x, float y, float z, uint8_t r, uint8_t g, uint8_t b) {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    auto mix = [&h](uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ull;
    };
    mix(floatKey(x));
    mix(floatKey(y));
    mix(floatKey(z));
    mix(static_cast<uint64_t>(r) << 16 | static_cast<uint64_t>(g) << 8 | b);
    return static_cast<uint32_t>(h ^ (h >> 31));
}

bool sameVertex(const PlyCollector& c, int k, float x, float y, float z, uint8_t r, uint8_t g, uint8_t b) {
    return c.vertexX[k] == x && c.vertexY[k] == y && c.vertexZ[k] == z && c.vertexRed[k] == r &&
           c.vertexGreen[k] == g && c.vertexBlue[k] == b;
}

// The capacity is a power of two (1024, then doubled), so capacity - 1 masks the hash to a slot.
// Linear probing moves on, wrapping round, until an empty slot (-1); the table is kept at most
// half full, so one always exists.
void hashInsert(PlyCollector& c, int index) {
    const uint32_t mask = static_cast<uint32_t>(c.hashCapacity - 1);
    uint32_t slot = vertexHash(c.vertexX[index], c.vertexY[index], c.vertexZ[index], c.vertexRed[index],
                               c.vertexGreen[index], c.vertexBlue[index]) &
                    mask;
    while (c.hashSlots[slot] >= 0) slot = (slot + 1) & mask;
    c.hashSlots[slot] = index;
}

// Keeps the table at most half full: room for `vertices` entries.
bool hashReserve(PlyCollector& c, int vertices) {
    // For example, 600 vertices with capacity 1024 need 1200 slots, so the capacity doubles to
    // 2048 and every stored vertex is inserted again.
    if (c.hashCapacity != 0 && static_cast<int64_t>(vertices) * 2 <= c.hashCapacity) return true;
    int64_t capacity = c.hashCapacity != 0 ? c.hashCapacity : 1024;
    while (capacity < static_cast<int64_t>(vertices) * 2) capacity *= 2;
    // The limit of 2^30 slots keeps the capacity within int.
    if (capacity > (int64_t{1} << 30)) return false;
    int* slots = static_cast<int*>(std::malloc(static_cast<std::size_t>(capacity) * sizeof(int)));
    if (slots == nullptr) return false;
    for (int64_t k = 0; k < capacity; ++k) slots[k] = -1;
    std::free(c.hashSlots);
    c.hashSlots = slots;
    c.hashCapacity = static_cast<int>(capacity);
    // NaN vertices were never inserted and are skipped again when the table is rebuilt.
    for (int k = 0; k < c.vertexCount; ++k)
        if (!std::isnan(c.vertexX[k]) && !std::isnan(c.vertexY[k]) && !std::isnan(c.vertexZ[k])) hashInsert(c, k);
    return true;
}

// The index of the first stored vertex equal in all six values, or -1.
int findVertex(const PlyCollector& c, float x, float y, float z, uint8_t r, uint8_t g, uint8_t b) {
    // NaN never compares equal, so such a vertex is always stored anew.
    if (std::isnan(x) || std::isnan(y) || std::isnan(z)) return -1;
    const uint32_t mask = static_cast<uint32_t>(c.hashCapacity - 1);
    uint32_t slot = vertexHash(x, y, z, r, g, b) & mask;
    for (;;) {
        const int k = c.hashSlots[slot];
        // An empty slot ends the probe chain: no equal vertex is stored.
        if (k < 0) return -1;
        if (sameVertex(c, k, x, y, z, r, g, b)) return k;
        slot = (slot + 1) & mask;
    }
}

// The room a count of `needed` asks for, in whole steps beyond `capacity`
// (the next count must stay below it); false when it leaves the int range.
bool nextCapacity(int capacity, int64_t needed, int step, int& result) {
    // With capacity 100, needed 250 and step 100 the result is 300; needed equal to the capacity
    // still grows it.
    int64_t c = capacity;
    while (needed >= c) c += step;
    if (c > 0x7FFFFFFF) return false;
    result = static_cast<int>(c);
    return true;
}

// Header line, vertex and face lines; false when a write failed.
bool writePly(std::FILE* file, const PlyCollector* c, const char* objectName) {
    // A null collector, when no polygon was added, still gives a complete header with zero
    // vertices and zero faces.
    const int vertices = c != nullptr ? c->vertexCount : 0;
    const int faces = c != nullptr ? c->faceCount : 0;
    bool ok = std::fprintf(file,
                           "ply\nformat ascii 1.0\ncomment author: Gravex\ncomment object: %s\n"
                           "element vertex %d\nproperty float x\nproperty float y\nproperty float z\n"
                           "property uchar red\nproperty uchar green\nproperty uchar blue\n"
                           "element face %d\nproperty list uchar int vertex_indices\nend_header\n",
                           objectName, vertices, faces) >= 0;
    if (c == nullptr) return ok;
    for (int k = 0; k < vertices && ok; ++k)
        ok = std::fprintf(file, "%f %f %f %d %d %d\n", static_cast<double>(c->vertexX[k]),
                          static_cast<double>(c->vertexY[k]), static_cast<double>(c->vertexZ[k]), c->vertexRed[k],
                          c->vertexGreen[k], c->vertexBlue[k]) >= 0;
    // faceList holds each face as its vertex count followed by that many indices; pos walks the
    // flat list.
    int pos = 0;
    for (int f = 0; f < faces && ok; ++f) {
        const int n = c->faceList[pos++];
        ok = std::fprintf(file, "%d", n) >= 0;
        for (int j = 0; j < n && ok; ++j) ok = std::fprintf(file, " %d", c->faceList[pos++]) >= 0;
        if (ok) ok = std::fputc('\n', file) != EOF;
    }
    return ok;
}

}  // namespace

// Coordinates are rounded to float and colours to bytes before the lookup, so inputs that differ
// only below float precision share one vertex.
void qqplyadd(LibraryState& state, const double* x, const double* y, const double* z, const double* red,
              const double* green, const double* blue, int n, int& result) {
    result = 0;
    if (n < 1) return;  // a polygon without vertices adds nothing
    PlyCollector* c = plyCollectorOf(state);
    // The first polygon creates the collector with one step of room in every array and an empty
    // table of 1024 slots; any failed allocation frees the partial collector and reports 1.
    if (c == nullptr) {
        c = static_cast<PlyCollector*>(std::calloc(1, sizeof(PlyCollector)));
        if (c != nullptr) {
            c->vertexX = static_cast<float*>(std::malloc(kPlyVertexStep * sizeof(float)));
            c->vertexY = static_cast<float*>(std::malloc(kPlyVertexStep * sizeof(float)));
            c->vertexZ = static_cast<float*>(std::malloc(kPlyVertexStep * sizeof(float)));
            c->vertexRed = static_cast<uint8_t*>(std::malloc(kPlyVertexStep));
            c->vertexGreen = static_cast<uint8_t*>(std::malloc(kPlyVertexStep));
            c->vertexBlue = static_cast<uint8_t*>(std::malloc(kPlyVertexStep));
            c->faceList = static_cast<int*>(std::malloc(kPlyFaceListStep * sizeof(int)));
            c->vertexCapacity = kPlyVertexStep;
            c->faceListCapacity = kPlyFaceListStep;
        }
        if (c == nullptr || c->vertexX == nullptr || c->vertexY == nullptr || c->vertexZ == nullptr ||
            c->vertexRed == nullptr || c->vertexGreen == nullptr || c->vertexBlue == nullptr ||
            c->faceList == nullptr || !hashReserve(*c, 0)) {
            freeCollector(c);
            result = 1;
            return;
        }
        // The collector stays in the state's driver records until qqplywrt frees it.
        state.driverRecords[kPlyCollector] = c;
    }

    // Room first, so that a failure leaves the collection as it was.
    const int64_t faceNeed = static_cast<int64_t>(c->faceListLength) + n + 1;
    // One entry for the count plus n indices; the sum is taken in int64_t so it cannot overflow.
    if (faceNeed >= c->faceListCapacity) {
        int capacity = 0;
        if (!nextCapacity(c->faceListCapacity, faceNeed, kPlyFaceListStep, capacity) ||
            !growArray(c->faceList, capacity)) {
            result = 1;
            return;
        }
        c->faceListCapacity = capacity;
    }
    const int64_t vertexNeed = static_cast<int64_t>(c->vertexCount) + n;
    if (vertexNeed >= c->vertexCapacity) {
        int capacity = 0;
        if (!nextCapacity(c->vertexCapacity, vertexNeed, kPlyVertexStep, capacity) ||
            !growArray(c->vertexX, capacity) || !growArray(c->vertexY, capacity) ||
            !growArray(c->vertexZ, capacity) || !growArray(c->vertexRed, capacity) ||
            !growArray(c->vertexGreen, capacity) || !growArray(c->vertexBlue, capacity)) {
            result = 1;
            return;
        }
        c->vertexCapacity = capacity;
    }
    // Reserving for all n vertices first means the table is never rebuilt while the polygon is
    // added.
    if (!hashReserve(*c, c->vertexCount + n)) {
        result = 1;
        return;
    }

    c->faceList[c->faceListLength++] = n;
    for (int k = 0; k < n; ++k) {
        const float vx = static_cast<float>(x[k]);
        const float vy = static_cast<float>(y[k]);
        const float vz = static_cast<float>(z[k]);
        const uint8_t r = colourByte(red[k]);
        const uint8_t g = colourByte(green[k]);
        const uint8_t b = colourByte(blue[k]);
        // Vertices equal in position and colour are shared across faces, so two such triangles on
        // a common edge store four vertices, not six.
        int index = findVertex(*c, vx, vy, vz, r, g, b);
        if (index < 0) {
            index = c->vertexCount++;
            c->vertexX[index] = vx;
            c->vertexY[index] = vy;
            c->vertexZ[index] = vz;
            c->vertexRed[index] = r;
            c->vertexGreen[index] = g;
            c->vertexBlue[index] = b;
            // Each new vertex enters the table at once, so a repeat within the same polygon finds
            // it.
            if (!std::isnan(vx) && !std::isnan(vy) && !std::isnan(vz)) hashInsert(*c, index);
        }
        c->faceList[c->faceListLength++] = index;
    }
    ++c->faceCount;
}

// Operation 0 writes the file and then frees; any other operation only frees, as the record-end
// cleanup does.
void qqplywrt(LibraryState& state, const char* fileName, const char* objectName, int operation, int& result) {
    result = 0;
    PlyCollector* c = plyCollectorOf(state);
    if (operation == 0) {
        // The file takes its name only when all of it was written.
        const std::string path = platform::host_path(fileName != nullptr ? fileName : "");
        std::string temp;
        std::FILE* file = qqoutopn(state, path, "w", temp);
        if (file == nullptr) {
            result = 1;
        } else {
            // errno is cleared first, so a failed write reports its own error, or EIO when none
            // was set.
            errno = 0;
            const bool written = writePly(file, c, objectName != nullptr ? objectName : "");
            const int failure = written ? 0 : errno != 0 ? errno : EIO;
            if (!qqoutcls(state, file, temp, path, failure)) result = 1;
        }
    }
    // The slot is cleared after freeing, so a later qqplyadd starts a new collection.
    freeCollector(c);
    state.driverRecords[kPlyCollector] = nullptr;
}

void plyfin(const char* fileName, const char* objectName) {
    LibraryState* found = qqlevel(1, 3, "plyfin");
    if (found == nullptr) return;
    LibraryState& state = *found;
    if (state.plyOutput == 0) {
        qqwarnt(state, 191, "Output to PLY format is not enabled");
        return;
    }
    // Cleared before writing, so a second plyfin warns 191 even when this write fails.
    state.plyOutput = 0;

    char name[kPlotFileNameMax + 1];
    qqscpy(name, fileName != nullptr ? fileName : "", kPlotFileNameMax);
    // The object name is one header line: it ends at a line break.
    char object[kObjectNameMax + 1];
    qqscpy(object, objectName != nullptr ? objectName : "", kObjectNameMax);
    // strcspn gives the length up to the first CR or LF, so a name of a, a line break and b keeps
    // only a.
    object[std::strcspn(object, "\r\n")] = '\0';

    // Every path out of this section calls qqlock(1).
    qqlock(0);
    // A nonzero result is the number of the warning to issue; the collection is then kept.
    const int refused = qqfilver(state, name);
    if (refused != 0) {
        qqlock(1);
        qqwarn(state, refused);
        return;
    }
    int result = 0;
    qqplywrt(state, name, object, 0, result);
    qqlock(1);
    // The collection is gone either way; a file that could not be written
    // is reported.
    if (result != 0) qqwarn(state, 36);
}

namespace {

// Registered with the record's end (core/state.h).
void free_ply_at_record_end(LibraryState& state) {
    // Operation 1 frees the collection without writing a file.
    int result = 0;
    qqplywrt(state, "", "", 1, result);
}
[[maybe_unused]] const bool free_ply_registered =
    registerRecordCleanup(RecordCleanup::Ply, free_ply_at_record_end);

}  // namespace

}  // namespace plotlib
