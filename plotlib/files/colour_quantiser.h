// Octree colour quantiser: reduces a true-colour picture to at most 256
// colours for the palette formats. The tree merges after every pixel, so it
// never holds more than 256 leaves whatever the size of the picture.
#pragma once

#include <cstdint>

namespace plotlib {

struct OctreeNode {
    // 64 bits: a large picture of one colour would overflow 32-bit sums.
    long long count;
    long long redSum, greenSum, blueSum;
    uint8_t level;
    uint8_t leaf;
    uint8_t paletteIndex;
    OctreeNode* children[8];
    OctreeNode* nextReducible;
};

struct Octree {
    OctreeNode* root = nullptr;
    int leafCount = 0;
    OctreeNode* reducible[9] = {};
    bool failed = false;  // a node could not be allocated
};

// Quantises width x height RGB pixels: one palette index per pixel into
// `indices` and the palette into the three 256-entry tables (entries beyond
// the colours found are black). Returns false when memory is missing.
bool qqoctree(const uint8_t* rgb, int width, int height, uint8_t* indices, uint8_t* red, uint8_t* green,
              uint8_t* blue);

// Node routines.
void qqocins(Octree& tree, int red, int green, int blue);
OctreeNode* qqocnew(Octree& tree, int level);
void qqocred(Octree& tree);
void qqocpal(OctreeNode* node, int& next, uint8_t* red, uint8_t* green, uint8_t* blue);
int qqocidx(const Octree& tree, int red, int green, int blue);
void qqocfre(OctreeNode* node);

}  // namespace plotlib
