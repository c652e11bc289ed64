#include "plotlib/files/colour_quantiser.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace plotlib {

namespace {

constexpr uint32_t kNoColour = 0xFFFFFFFFu;  // no colour key has this value
constexpr int kMaxSlots = kNoOctreeNode;     // slot numbers must stay below the "none" mark

inline int childIndex(int red, int green, int blue, int level) {
    const int bit = 7 - level;
    return (((red >> bit) & 1) << 2) | (((green >> bit) & 1) << 1) | ((blue >> bit) & 1);
}

inline uint32_t colourAt(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

// The red, green and blue bytes of a 4-byte pixel read as one word.
constexpr uint32_t kRgbOfWord = std::endian::native == std::endian::little ? 0x00FFFFFFu : 0xFFFFFF00u;

inline uint32_t hashOf(uint32_t colour, int bits) { return (colour * 0x9E3779B1u) >> (32 - bits); }

uint16_t takeSlot(Octree& tree) {
    if (tree.freeSlots != kNoOctreeNode) {
        const uint16_t slot = tree.freeSlots;
        tree.freeSlots = tree.nodes[slot].nextReducible;
        return slot;
    }
    if (tree.used == tree.capacity) {
        const int grown = std::min(kMaxSlots, tree.capacity == 0 ? 512 : 2 * tree.capacity);
        if (grown <= tree.capacity) return kNoOctreeNode;
        void* nodes = std::realloc(tree.nodes, static_cast<std::size_t>(grown) * sizeof(OctreeNode));
        if (nodes == nullptr) return kNoOctreeNode;
        tree.nodes = static_cast<OctreeNode*>(nodes);
        tree.capacity = grown;
    }
    return static_cast<uint16_t>(tree.used++);
}

void releaseSlot(Octree& tree, uint16_t slot) {
    tree.nodes[slot].serial = 0;
    tree.nodes[slot].nextReducible = tree.freeSlots;
    tree.freeSlots = slot;
}

// Adds `weight` pixels of one colour: descends from the root, creating the
// missing nodes, to the colour's leaf, which is returned (none when a node
// could not be allocated).
uint16_t addColour(Octree& tree, int red, int green, int blue, long long weight) {
    if (tree.root == kNoOctreeNode) {
        tree.root = qqocnew(tree, 0);
        if (tree.root == kNoOctreeNode) return kNoOctreeNode;
    }
    uint16_t slot = tree.root;
    while (tree.nodes[slot].leaf == 0) {
        const int k = childIndex(red, green, blue, tree.nodes[slot].level);
        uint16_t child = tree.nodes[slot].children[k];
        if (child == kNoOctreeNode) {
            // A new node may move the array: the parent is named again after.
            child = qqocnew(tree, tree.nodes[slot].level + 1);
            if (child == kNoOctreeNode) return kNoOctreeNode;
            tree.nodes[slot].children[k] = child;
        }
        slot = child;
    }
    OctreeNode& leaf = tree.nodes[slot];
    leaf.count += weight;
    leaf.redSum += red * weight;
    leaf.greenSum += green * weight;
    leaf.blueSum += blue * weight;
    return slot;
}

// The leaf a colour descends to (none where the tree lacks the colour's path).
uint16_t leafOf(const Octree& tree, int red, int green, int blue) {
    uint16_t slot = tree.root;
    while (slot != kNoOctreeNode && tree.nodes[slot].leaf == 0)
        slot = tree.nodes[slot].children[childIndex(red, green, blue, tree.nodes[slot].level)];
    return slot;
}

// The bits of v spread to every third bit, so that three of them interleave
// into the order of a depth-first walk of the tree.
uint32_t spreadBits(uint32_t v) {
    uint32_t out = 0;
    for (int bit = 0; bit < 8; ++bit) out |= ((v >> bit) & 1u) << (3 * bit);
    return out;
}

// Pixels are 3 bytes (red, green, blue) or 4 (the fourth, alpha, ignored).
// Within one quantisation a colour is known by a key: red << 16 | green << 8 |
// blue for 3 bytes, the pixel's word without its fourth byte for 4.
template <int Bytes>
inline uint32_t keyAt(const uint8_t* p) {
    if constexpr (Bytes == 3) {
        return colourAt(p);
    } else {
        uint32_t word;
        std::memcpy(&word, p, 4);
        return word & kRgbOfWord;
    }
}

// Eight pixels of one colour as they lie in memory, in 8-byte words: eight
// pixels are recognised as a run of that colour by a few compares (under
// kRunMask, which drops the fourth byte of 4-byte pixels).
template <int Bytes>
struct EightPixels {
    static constexpr int kWords = Bytes;  // 24 or 32 bytes
    static constexpr uint64_t kRunMask = Bytes == 3 ? ~0ull : (static_cast<uint64_t>(kRgbOfWord) << 32 | kRgbOfWord);
    uint64_t words[kWords];

    void set(uint32_t key) {
        uint8_t bytes[8 * Bytes];
        for (int i = 0; i < 8; ++i) {
            if constexpr (Bytes == 3) {
                bytes[3 * i] = static_cast<uint8_t>(key >> 16);
                bytes[3 * i + 1] = static_cast<uint8_t>(key >> 8);
                bytes[3 * i + 2] = static_cast<uint8_t>(key);
            } else {
                std::memcpy(bytes + 4 * i, &key, 4);
            }
        }
        std::memcpy(words, bytes, sizeof words);
    }
    bool same(const uint8_t* p) const {
        // Most pixels that end a run differ in the first word already.
        if (((wordAt(p) & kRunMask) ^ words[0]) != 0) return false;
        uint64_t differ = 0;
        for (int i = 1; i < kWords; ++i) differ |= (wordAt(p + 8 * i) & kRunMask) ^ words[i];
        return differ == 0;
    }
    static uint64_t wordAt(const uint8_t* p) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        return word;
    }
};

// The distinct colours of a picture while there are at most 256: a small
// open-addressing hash giving each colour the number of its first
// appearance.
class ExactColours {
public:
    ExactColours() { std::fill(std::begin(keys_), std::end(keys_), kNoColour); }

    // Writes the number of each of the `count` pixels to `out`. Stops at the
    // first pixel of a 257th colour and returns its position (else count).
    template <int Bytes>
    long long scan(const uint8_t* pixels, long long count, uint8_t* out) {
        uint32_t last = lastKey_;
        uint8_t number = lastNumber_;
        // Plots are mostly long runs of one colour: eight pixels equal to the
        // last one are recognised a few words at a time.
        EightPixels<Bytes> run;
        uint64_t numbers = 0x0101010101010101ull * number;
        run.set(last);
        long long k = 0;
        while (k < count) {
            const uint8_t* p = pixels + Bytes * k;
            if (last != kNoColour && k + 8 <= count && run.same(p)) {
                std::memcpy(out + k, &numbers, 8);
                k += 8;
                continue;
            }
            const uint32_t key = keyAt<Bytes>(p);
            if (key != last) {
                const int found = find(key, p);
                if (found < 0) {
                    lastKey_ = last;
                    lastNumber_ = number;
                    return k;
                }
                last = key;
                number = static_cast<uint8_t>(found);
                numbers = 0x0101010101010101ull * number;
                run.set(last);
            }
            out[k++] = number;
        }
        lastKey_ = last;
        lastNumber_ = number;
        return count;
    }

    int size() const { return size_; }
    uint32_t colour(int number) const { return colours_[number]; }

    // Without a merge the tree's palette is the colours in the order of its
    // depth-first walk, each exactly; `rank` gives every number its entry.
    void palette(uint8_t* rank, uint8_t* red, uint8_t* green, uint8_t* blue) const {
        uint32_t order[256];
        for (int i = 0; i < size_; ++i) {
            const uint32_t c = colours_[i];
            order[i] = (spreadBits(c >> 16) << 2 | spreadBits((c >> 8) & 255u) << 1 | spreadBits(c & 255u)) << 8 |
                       static_cast<uint32_t>(i);
        }
        std::sort(order, order + size_);
        for (int entry = 0; entry < size_; ++entry) {
            const int number = static_cast<int>(order[entry] & 255u);
            rank[number] = static_cast<uint8_t>(entry);
            red[entry] = static_cast<uint8_t>(colours_[number] >> 16);
            green[entry] = static_cast<uint8_t>(colours_[number] >> 8);
            blue[entry] = static_cast<uint8_t>(colours_[number]);
        }
    }

private:
    static constexpr int kBits = 9;  // 512 slots: at most half full

    int find(uint32_t key, const uint8_t* pixel) {
        uint32_t h = hashOf(key, kBits);
        while (keys_[h] != kNoColour) {
            if (keys_[h] == key) return numbers_[h];
            h = (h + 1) & ((1u << kBits) - 1);
        }
        if (size_ == 256) return -1;
        keys_[h] = key;
        numbers_[h] = static_cast<uint8_t>(size_);
        colours_[size_] = colourAt(pixel);
        return size_++;
    }

    uint32_t keys_[1 << kBits];
    uint8_t numbers_[1 << kBits] = {};
    uint32_t colours_[256] = {};  // red << 16 | green << 8 | blue
    int size_ = 0;
    uint32_t lastKey_ = kNoColour;
    uint8_t lastNumber_ = 0;
};

// A direct-mapped memory of recent colours: the leaf (with the serial it had,
// so that a merged-away leaf is never used) while the tree grows, the palette
// index once it is complete.
struct CacheEntry {
    uint32_t key;
    uint32_t serial;
    uint16_t value;
};
constexpr int kCacheBits = 12;

// The table of the tree's first four levels: 8^4 entries, indexed by the
// top four bits of red, green and blue interleaved as the child indices are.
constexpr int kTopLevels = 4;
constexpr int kTopSize = 1 << (3 * kTopLevels);
constexpr uint16_t kTopSpread[16] = {0,   1,   8,   9,   64,  65,  72,  73,
                                     512, 513, 520, 521, 576, 577, 584, 585};

class OctreePass {
public:
    OctreePass(Octree& tree, CacheEntry* cache) : tree_(tree), cache_(cache) { clearCache(); }

    void clearCache() {
        for (int i = 0; i < (1 << kCacheBits); ++i) cache_[i] = CacheEntry{kNoColour, 0, 0};
        runKey_ = kNoColour;
    }

    // Once the tree is complete: the memory is emptied for palette indices,
    // and the node every colour reaches after the first levels is tabled.
    void startMapping() {
        clearCache();
        top_ = reinterpret_cast<uint16_t*>(cache_ + (1 << kCacheBits));
        std::fill(top_, top_ + kTopSize, kNoOctreeNode);
        tableTop(tree_.root, 0, 0);
    }

    // Inserts pixels in order, merging after each that leaves more than 256
    // leaves. A pixel whose colour's leaf is known (and still alive) needs no
    // descent: it creates no node, so no merge follows it.
    template <int Bytes>
    bool insert(const uint8_t* pixels, long long count) {
        EightPixels<Bytes> run;
        run.set(runKey_);
        long long k = 0;
        while (k < count) {
            const uint8_t* p = pixels + Bytes * k;
            if (runKey_ != kNoColour && k + 8 <= count && run.same(p)) {
                // The leaf of the pixel before is alive: merges only follow
                // a new leaf, and the leaf is looked up again after them.
                OctreeNode& node = tree_.nodes[runLeaf_];
                node.count += 8;
                node.redSum += 8 * p[0];
                node.greenSum += 8 * p[1];
                node.blueSum += 8 * p[2];
                k += 8;
                continue;
            }
            const uint32_t key = keyAt<Bytes>(p);
            uint16_t leaf = kNoOctreeNode;
            if (key == runKey_) {
                leaf = runLeaf_;
            } else {
                const CacheEntry& e = cache_[hashOf(key, kCacheBits)];
                if (e.key == key && tree_.nodes[e.value].serial == e.serial) leaf = e.value;
            }
            if (leaf != kNoOctreeNode) {
                OctreeNode& node = tree_.nodes[leaf];
                ++node.count;
                node.redSum += p[0];
                node.greenSum += p[1];
                node.blueSum += p[2];
            } else {
                leaf = addColour(tree_, p[0], p[1], p[2], 1);
                if (leaf == kNoOctreeNode) return false;
                if (tree_.leafCount > 256) {
                    while (tree_.leafCount > 256) qqocred(tree_);
                    leaf = leafOf(tree_, p[0], p[1], p[2]);
                }
                cache_[hashOf(key, kCacheBits)] = CacheEntry{key, tree_.nodes[leaf].serial, leaf};
            }
            if (key != runKey_) run.set(key);
            runKey_ = key;
            runLeaf_ = leaf;
            ++k;
        }
        return true;
    }

    // The palette index of every pixel in the finished tree.
    template <int Bytes>
    void map(const uint8_t* pixels, long long count, uint8_t* out) {
        EightPixels<Bytes> run;
        run.set(runKey_);
        uint64_t indices = 0x0101010101010101ull * runIndex_;
        long long k = 0;
        while (k < count) {
            const uint8_t* p = pixels + Bytes * k;
            if (runKey_ != kNoColour && k + 8 <= count && run.same(p)) {
                std::memcpy(out + k, &indices, 8);
                k += 8;
                continue;
            }
            const uint32_t key = keyAt<Bytes>(p);
            if (key != runKey_) {
                CacheEntry& e = cache_[hashOf(key, kCacheBits)];
                if (e.key != key) e = CacheEntry{key, 0, indexOf(p[0], p[1], p[2])};
                runKey_ = key;
                runIndex_ = static_cast<uint8_t>(e.value);
                indices = 0x0101010101010101ull * runIndex_;
                run.set(key);
            }
            out[k++] = runIndex_;
        }
    }

private:
    // top_[prefix] for every prefix of the tree's first kTopLevels child
    // indices: the node there, the leaf above it, or none.
    void tableTop(uint16_t slot, int level, uint32_t prefix) {
        if (slot == kNoOctreeNode) return;
        const OctreeNode& node = tree_.nodes[slot];
        if (node.leaf != 0 || level == kTopLevels) {
            const uint32_t span = 1u << (3 * (kTopLevels - level));
            std::fill(top_ + prefix * span, top_ + (prefix + 1) * span, slot);
            return;
        }
        for (uint32_t k = 0; k < 8; ++k) tableTop(node.children[k], level + 1, prefix << 3 | k);
    }

    // qqocidx, its first levels taken from the table.
    uint16_t indexOf(int red, int green, int blue) const {
        uint16_t slot = top_[kTopSpread[red >> 4] << 2 | kTopSpread[green >> 4] << 1 | kTopSpread[blue >> 4]];
        while (slot != kNoOctreeNode && tree_.nodes[slot].leaf == 0)
            slot = tree_.nodes[slot].children[childIndex(red, green, blue, tree_.nodes[slot].level)];
        return slot != kNoOctreeNode ? tree_.nodes[slot].paletteIndex : 0;
    }

    Octree& tree_;
    CacheEntry* cache_;
    uint16_t* top_ = nullptr;
    uint32_t runKey_ = kNoColour;
    uint16_t runLeaf_ = 0;
    uint8_t runIndex_ = 0;
};

// bytes[k] = rank[bytes[k]]; eight equal bytes (a run) take one look-up.
void renumber(uint8_t* bytes, long long n, const uint8_t* rank) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    long long k = 0;
    for (; k + 8 <= n; k += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + k, 8);
        if (word == (word & 255u) * kOnes) {
            word = rank[word & 255u] * kOnes;
            std::memcpy(bytes + k, &word, 8);
        } else {
            for (int i = 0; i < 8; ++i) bytes[k + i] = rank[bytes[k + i]];
        }
    }
    for (; k < n; ++k) bytes[k] = rank[bytes[k]];
}

// counts[v] = how many of the n bytes are v, a run at a time (adding one
// per byte to the same counter would wait on the store before it).
void countRuns(const uint8_t* bytes, long long n, long long* counts) {
    if (n <= 0) return;
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    uint8_t value = bytes[0];
    long long start = 0, k = 1;
    while (k < n) {
        if (k + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, bytes + k, 8);
            if (word == value * kOnes) {
                k += 8;
                continue;
            }
        }
        if (bytes[k] != value) {
            counts[value] += k - start;
            value = bytes[k];
            start = k;
        }
        ++k;
    }
    counts[value] += n - start;
}

struct BufferRows {
    const uint8_t* rgb;
    long long rowBytes;
};

const uint8_t* bufferRows(void* context, int first, int) {
    const auto* b = static_cast<const BufferRows*>(context);
    return b->rgb + first * b->rowBytes;
}

// More than 256 colours: the tree. The pixels before the 257th colour are
// already counted per colour, and as nothing merged before it, inserting
// those colours in the order they appeared, each with its count, gives the
// very tree that inserting the pixels one by one gives. The rest is inserted
// pixel by pixel, then every pixel is read again for its index.
template <int Bytes>
bool quantiseWithTree(const QuantiserRows& source, int width, int height, const ExactColours& exact,
                      long long handoff, uint8_t* indices, uint8_t* red, uint8_t* green, uint8_t* blue) {
    long long counts[256] = {};
    countRuns(indices, handoff, counts);

    // The colour memory, and behind it the table of the first levels.
    const std::size_t bytes = (sizeof(CacheEntry) << kCacheBits) + sizeof(uint16_t) * kTopSize;
    auto* cache = static_cast<CacheEntry*>(std::malloc(bytes));
    if (cache == nullptr) return false;
    Octree tree;
    bool ok = true;
    for (int number = 0; number < exact.size() && ok; ++number) {
        const uint32_t c = exact.colour(number);
        ok = addColour(tree, static_cast<int>(c >> 16), static_cast<int>((c >> 8) & 255u), static_cast<int>(c & 255u),
                       counts[number]) != kNoOctreeNode;
    }
    OctreePass pass(tree, cache);
    const long long w = width;
    const int block = std::max(1, source.blockRows);
    const int handoffRow = static_cast<int>(handoff / w);
    for (int first = handoffRow; first < height && ok; first += block) {
        const int rows = std::min(block, height - first);
        const uint8_t* pixels = source.rows(source.context, first, rows);
        const long long skip = first == handoffRow ? handoff - first * w : 0;
        ok = pass.insert<Bytes>(pixels + Bytes * skip, rows * w - skip);
    }
    if (ok) {
        int next = 0;
        qqocpal(tree, tree.root, next, red, green, blue);
        pass.startMapping();
        for (int first = 0; first < height; first += block) {
            const int rows = std::min(block, height - first);
            pass.map<Bytes>(source.rows(source.context, first, rows), rows * w, indices + first * w);
        }
    }
    qqocfre(tree);
    std::free(cache);
    return ok;
}

template <int Bytes>
bool quantise(const QuantiserRows& source, int width, int height, uint8_t* indices, uint8_t* red, uint8_t* green,
              uint8_t* blue) {
    const long long w = width;
    const int block = std::max(1, source.blockRows);
    ExactColours exact;
    for (int first = 0; first < height; first += block) {
        const int rows = std::min(block, height - first);
        const long long start = first * w, count = rows * w;
        const long long stop = exact.scan<Bytes>(source.rows(source.context, first, rows), count, indices + start);
        if (stop < count)
            return quantiseWithTree<Bytes>(source, width, height, exact, start + stop, indices, red, green, blue);
    }
    uint8_t rank[256];
    exact.palette(rank, red, green, blue);
    bool inOrder = true;
    for (int i = 0; i < exact.size(); ++i) inOrder = inOrder && rank[i] == i;
    if (!inOrder) renumber(indices, w * height, rank);
    return true;
}

}  // namespace

uint16_t qqocnew(Octree& tree, int level) {
    const uint16_t slot = takeSlot(tree);
    if (slot == kNoOctreeNode) {
        tree.failed = true;
        return kNoOctreeNode;
    }
    OctreeNode& node = tree.nodes[slot];
    node = OctreeNode{};
    node.serial = tree.nextSerial++;
    if (tree.nextSerial == 0) tree.nextSerial = 1;  // 0 marks a free slot
    std::fill(std::begin(node.children), std::end(node.children), kNoOctreeNode);
    node.nextReducible = kNoOctreeNode;
    node.level = static_cast<uint8_t>(level);
    if (level == 8) {
        node.leaf = 1;
        ++tree.leafCount;
    } else {
        node.nextReducible = tree.reducible[level];
        tree.reducible[level] = slot;
    }
    return slot;
}

void qqocins(Octree& tree, int red, int green, int blue) { addColour(tree, red, green, blue, 1); }

void qqocred(Octree& tree) {
    int level = 7;
    while (level > 0 && tree.reducible[level] == kNoOctreeNode) --level;
    const uint16_t slot = tree.reducible[level];
    if (slot == kNoOctreeNode) return;
    OctreeNode& node = tree.nodes[slot];
    tree.reducible[level] = node.nextReducible;
    node.nextReducible = kNoOctreeNode;
    for (uint16_t& child : node.children) {
        if (child == kNoOctreeNode) continue;
        // The deepest level is merged first, so every child is a leaf here.
        const OctreeNode& c = tree.nodes[child];
        node.count += c.count;
        node.redSum += c.redSum;
        node.greenSum += c.greenSum;
        node.blueSum += c.blueSum;
        releaseSlot(tree, child);
        child = kNoOctreeNode;
        --tree.leafCount;
    }
    node.leaf = 1;
    ++tree.leafCount;
}

void qqocpal(Octree& tree, uint16_t slot, int& next, uint8_t* red, uint8_t* green, uint8_t* blue) {
    if (slot == kNoOctreeNode) return;
    OctreeNode& node = tree.nodes[slot];
    if (node.leaf != 0) {
        if (next > 255) return;
        node.paletteIndex = static_cast<uint8_t>(next);
        const long long n = node.count > 0 ? node.count : 1;
        red[next] = static_cast<uint8_t>(node.redSum / n);
        green[next] = static_cast<uint8_t>(node.greenSum / n);
        blue[next] = static_cast<uint8_t>(node.blueSum / n);
        ++next;
        return;
    }
    for (const uint16_t child : node.children) qqocpal(tree, child, next, red, green, blue);
}

int qqocidx(const Octree& tree, int red, int green, int blue) {
    const uint16_t slot = leafOf(tree, red, green, blue);
    return slot != kNoOctreeNode ? tree.nodes[slot].paletteIndex : 0;
}

void qqocfre(Octree& tree) {
    std::free(tree.nodes);
    tree = Octree{};
}

bool quantiseRows(const QuantiserRows& source, int width, int height, uint8_t* indices, uint8_t* red,
                  uint8_t* green, uint8_t* blue) {
    for (int i = 0; i < 256; ++i) red[i] = green[i] = blue[i] = 0;
    if (width <= 0 || height <= 0) return true;
    return source.pixelBytes == 4 ? quantise<4>(source, width, height, indices, red, green, blue)
                                  : quantise<3>(source, width, height, indices, red, green, blue);
}

bool qqoctree(const uint8_t* rgb, int width, int height, uint8_t* indices, uint8_t* red, uint8_t* green,
              uint8_t* blue) {
    BufferRows buffer{rgb, 3 * static_cast<long long>(width)};
    const QuantiserRows source{bufferRows, &buffer, height, 3};
    return quantiseRows(source, width, height, indices, red, green, blue);
}

}  // namespace plotlib
