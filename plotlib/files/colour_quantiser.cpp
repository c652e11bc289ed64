#include "plotlib/files/colour_quantiser.h"

#include <new>

namespace plotlib {

namespace {

inline int childIndex(int red, int green, int blue, int level) {
    const int bit = 7 - level;
    return (((red >> bit) & 1) << 2) | (((green >> bit) & 1) << 1) | ((blue >> bit) & 1);
}

// The leaf a colour descends to (null in a tree still being built when a
// node is missing).
OctreeNode* leafOf(const Octree& tree, int red, int green, int blue) {
    OctreeNode* node = tree.root;
    while (node != nullptr && node->leaf == 0) node = node->children[childIndex(red, green, blue, node->level)];
    return node;
}

}  // namespace

OctreeNode* qqocnew(Octree& tree, int level) {
    OctreeNode* node = new (std::nothrow) OctreeNode{};
    if (node == nullptr) {
        tree.failed = true;
        return nullptr;
    }
    node->level = static_cast<uint8_t>(level);
    if (level == 8) {
        node->leaf = 1;
        ++tree.leafCount;
    } else {
        node->nextReducible = tree.reducible[level];
        tree.reducible[level] = node;
    }
    return node;
}

void qqocins(Octree& tree, int red, int green, int blue) {
    if (tree.root == nullptr) tree.root = qqocnew(tree, 0);
    OctreeNode* node = tree.root;
    while (node != nullptr && node->leaf == 0) {
        const int k = childIndex(red, green, blue, node->level);
        if (node->children[k] == nullptr) node->children[k] = qqocnew(tree, node->level + 1);
        node = node->children[k];
    }
    if (node == nullptr) return;
    ++node->count;
    node->redSum += red;
    node->greenSum += green;
    node->blueSum += blue;
}

void qqocred(Octree& tree) {
    int level = 7;
    while (level > 0 && tree.reducible[level] == nullptr) --level;
    OctreeNode* node = tree.reducible[level];
    if (node == nullptr) return;
    tree.reducible[level] = node->nextReducible;
    node->nextReducible = nullptr;
    for (OctreeNode*& child : node->children) {
        if (child == nullptr) continue;
        // The deepest level is merged first, so every child is a leaf here.
        node->count += child->count;
        node->redSum += child->redSum;
        node->greenSum += child->greenSum;
        node->blueSum += child->blueSum;
        qqocfre(child);
        child = nullptr;
        --tree.leafCount;
    }
    node->leaf = 1;
    ++tree.leafCount;
}

void qqocpal(OctreeNode* node, int& next, uint8_t* red, uint8_t* green, uint8_t* blue) {
    if (node == nullptr) return;
    if (node->leaf != 0) {
        if (next > 255) return;
        node->paletteIndex = static_cast<uint8_t>(next);
        const long long n = node->count > 0 ? node->count : 1;
        red[next] = static_cast<uint8_t>(node->redSum / n);
        green[next] = static_cast<uint8_t>(node->greenSum / n);
        blue[next] = static_cast<uint8_t>(node->blueSum / n);
        ++next;
        return;
    }
    for (OctreeNode* child : node->children) qqocpal(child, next, red, green, blue);
}

int qqocidx(const Octree& tree, int red, int green, int blue) {
    const OctreeNode* node = leafOf(tree, red, green, blue);
    return node != nullptr ? node->paletteIndex : 0;
}

void qqocfre(OctreeNode* node) {
    if (node == nullptr) return;
    for (OctreeNode* child : node->children) qqocfre(child);
    delete node;
}

bool qqoctree(const uint8_t* rgb, int width, int height, uint8_t* indices, uint8_t* red, uint8_t* green,
              uint8_t* blue) {
    Octree tree;
    const long long n = static_cast<long long>(width) * height;
    // Pictures of plots have long runs of one colour: a pixel equal to the one
    // before goes straight to the same leaf, as long as no merge has touched
    // the tree since that leaf was found.
    OctreeNode* runLeaf = nullptr;
    uint32_t runColour = 0;
    for (long long i = 0; i < n && !tree.failed; ++i) {
        const uint32_t colour = static_cast<uint32_t>(rgb[3 * i]) << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
        if (runLeaf != nullptr && colour == runColour) {
            ++runLeaf->count;
            runLeaf->redSum += rgb[3 * i];
            runLeaf->greenSum += rgb[3 * i + 1];
            runLeaf->blueSum += rgb[3 * i + 2];
            continue;
        }
        qqocins(tree, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
        runLeaf = nullptr;
        if (tree.leafCount > 256) {
            while (tree.leafCount > 256) qqocred(tree);
        } else {
            runLeaf = leafOf(tree, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
            runColour = colour;
        }
    }
    if (tree.failed) {
        qqocfre(tree.root);
        return false;
    }
    for (int i = 0; i < 256; ++i) red[i] = green[i] = blue[i] = 0;
    int next = 0;
    qqocpal(tree.root, next, red, green, blue);
    uint32_t lastColour = 0;
    int lastIndex = -1;
    for (long long i = 0; i < n; ++i) {
        const uint32_t colour = static_cast<uint32_t>(rgb[3 * i]) << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
        if (lastIndex < 0 || colour != lastColour) {
            lastIndex = qqocidx(tree, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
            lastColour = colour;
        }
        indices[i] = static_cast<uint8_t>(lastIndex);
    }
    qqocfre(tree.root);
    return true;
}

}  // namespace plotlib
