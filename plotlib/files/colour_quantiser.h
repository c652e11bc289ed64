// Octree colour quantiser: reduces a true-colour picture to at most 256
// colours for the palette formats. The tree merges after every pixel, so it
// never holds more than 256 leaves whatever the size of the picture.
//
// A picture of at most 256 colours never merges, so its palette is simply its
// colours in tree order; those pictures (every plot drawn with the colour
// table) are mapped through a small hash of their colours and build no tree.
#pragma once

#include <cstdint>

namespace plotlib {

// The nodes live in one growing array of the tree and name each other by
// their slot; no node is allocated on its own.
struct OctreeNode {
    // 64 bits: a large picture of one colour would overflow 32-bit sums.
    long long count;
    long long redSum, greenSum, blueSum;
    uint32_t serial;  // 0 while the slot is free, else a new number each time it is taken
    uint16_t children[8];
    uint16_t nextReducible;
    uint8_t level;
    uint8_t leaf;
    uint8_t paletteIndex;
};

constexpr uint16_t kNoOctreeNode = 0xFFFF;

struct Octree {
    OctreeNode* nodes = nullptr;
    int capacity = 0;
    int used = 0;  // slots ever taken
    uint16_t freeSlots = kNoOctreeNode;  // chained through nextReducible
    uint32_t nextSerial = 1;
    uint16_t root = kNoOctreeNode;
    int leafCount = 0;
    uint16_t reducible[9] = {kNoOctreeNode, kNoOctreeNode, kNoOctreeNode, kNoOctreeNode, kNoOctreeNode,
                             kNoOctreeNode, kNoOctreeNode, kNoOctreeNode, kNoOctreeNode};
    bool failed = false;  // a node could not be allocated
};

// Quantises width x height RGB pixels: one palette index per pixel into
// `indices` and the palette into the three 256-entry tables (entries beyond
// the colours found are black). Returns false when memory is missing.
bool qqoctree(const uint8_t* rgb, int width, int height, uint8_t* indices, uint8_t* red, uint8_t* green,
              uint8_t* blue);

// Where a quantiser reading by rows gets its pixels: `rows` returns `count`
// rows from row `first` on, one after the other without padding, each pixel
// `pixelBytes` bytes: red, green, blue (and a fourth that is ignored); the
// bytes stay valid until the next call. The quantiser asks for at most
// `blockRows` rows at a time and reads the picture once, or twice when it has
// more than 256 colours.
struct QuantiserRows {
    const uint8_t* (*rows)(void* context, int first, int count);
    void* context;
    int blockRows;
    int pixelBytes;  // 3 or 4
};
bool quantiseRows(const QuantiserRows& source, int width, int height, uint8_t* indices, uint8_t* red,
                  uint8_t* green, uint8_t* blue);

// Node routines.
void qqocins(Octree& tree, int red, int green, int blue);
uint16_t qqocnew(Octree& tree, int level);
void qqocred(Octree& tree);
void qqocpal(Octree& tree, uint16_t node, int& next, uint8_t* red, uint8_t* green, uint8_t* blue);
int qqocidx(const Octree& tree, int red, int green, int blue);
void qqocfre(Octree& tree);

}  // namespace plotlib
