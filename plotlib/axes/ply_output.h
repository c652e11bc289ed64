// PLY export of the filled 3-D polygons: collection in user coordinates with
// a colour per vertex (identical vertices stored once) and the ASCII PLY file.
#pragma once

#include <cstdint>

#include "plotlib/core/state.h"

namespace plotlib {

// The collection, behind driverRecords[kPlyCollector]; created by the first
// polygon.
struct PlyCollector {
    float* vertexX;
    float* vertexY;
    float* vertexZ;
    uint8_t* vertexRed;
    uint8_t* vertexGreen;
    uint8_t* vertexBlue;
    // Per face its vertex count, then its vertex indices from 0.
    int* faceList;
    int vertexCount;
    int faceListLength;
    int faceCount;
    int vertexCapacity;
    int faceListCapacity;
    // Vertex lookup: open addressing over the six stored values, slot -1
    // empty, else the index of the first vertex with that key.
    int* hashSlots;
    int hashCapacity;  // power of two, or 0 before the first vertex
};

inline constexpr int kPlyVertexStep = 10000;
inline constexpr int kPlyFaceListStep = 40000;

// The collection of this state, or null when none exists.
inline PlyCollector* plyCollectorOf(LibraryState& state) {
    return static_cast<PlyCollector*>(state.driverRecords[kPlyCollector]);
}

// Collects one polygon of n vertices (user coordinates, colour components 0
// to 1). result 0, or 1 when memory runs out (the collection keeps what it
// had).
void qqplyadd(LibraryState& state, const double* x, const double* y, const double* z, const double* red,
              const double* green, const double* blue, int n, int& result);

// Operation 0 writes the collection as a PLY file and frees it; any other
// operation only frees it. result 1 when the file could not be opened or
// written, else 0.
void qqplywrt(LibraryState& state, const char* fileName, const char* objectName, int operation, int& result);

}  // namespace plotlib
