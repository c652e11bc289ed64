// The octree colour quantiser: the indices and palette it gives for a
// picture are fixed (pictures of more than 256 colours keep the palette they
// always had), few colours come out exactly in tree order, and the palette
// pixels read from a true-colour page equal the quantiser's on its RGB.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/files/colour_quantiser.h"
#include "plotlib/files/raster_export.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/raster_fills.h"
#include "tests/plotlib/core/plot_session.h"

namespace colour_quantiser_test {

namespace {

// The quantiser as plainly as it can be written, one node allocation and one
// descent per pixel, to hold the fast one against.
namespace plain {

struct Node {
    long long count = 0, red = 0, green = 0, blue = 0;
    int level = 0;
    bool leaf = false;
    int index = 0;
    std::unique_ptr<Node> children[8];
    Node* next = nullptr;
};

struct Tree {
    std::unique_ptr<Node> root;
    int leaves = 0;
    Node* lists[9] = {};

    std::unique_ptr<Node> node(int level) {
        auto n = std::make_unique<Node>();
        n->level = level;
        if (level == 8) {
            n->leaf = true;
            ++leaves;
        } else {
            n->next = lists[level];
            lists[level] = n.get();
        }
        return n;
    }
    static int child(const uint8_t* p, int level) {
        const int bit = 7 - level;
        return ((p[0] >> bit) & 1) << 2 | ((p[1] >> bit) & 1) << 1 | ((p[2] >> bit) & 1);
    }
    void insert(const uint8_t* p) {
        if (!root) root = node(0);
        Node* n = root.get();
        while (!n->leaf) {
            std::unique_ptr<Node>& c = n->children[child(p, n->level)];
            if (!c) c = node(n->level + 1);
            n = c.get();
        }
        ++n->count;
        n->red += p[0];
        n->green += p[1];
        n->blue += p[2];
    }
    void merge() {
        int level = 7;
        while (level > 0 && lists[level] == nullptr) --level;
        Node* n = lists[level];
        lists[level] = n->next;
        for (std::unique_ptr<Node>& c : n->children) {
            if (!c) continue;
            n->count += c->count;
            n->red += c->red;
            n->green += c->green;
            n->blue += c->blue;
            c.reset();
            --leaves;
        }
        n->leaf = true;
        ++leaves;
    }
    void palette(Node* n, int& next, uint8_t* r, uint8_t* g, uint8_t* b) {
        if (n == nullptr) return;
        if (n->leaf) {
            n->index = next;
            r[next] = static_cast<uint8_t>(n->red / n->count);
            g[next] = static_cast<uint8_t>(n->green / n->count);
            b[next] = static_cast<uint8_t>(n->blue / n->count);
            ++next;
            return;
        }
        for (std::unique_ptr<Node>& c : n->children) palette(c.get(), next, r, g, b);
    }
    int index(const uint8_t* p) const {
        const Node* n = root.get();
        while (!n->leaf) n = n->children[child(p, n->level)].get();
        return n->index;
    }
};

void quantise(const uint8_t* rgb, long long n, uint8_t* indices, uint8_t* r, uint8_t* g, uint8_t* b) {
    Tree tree;
    for (long long k = 0; k < n; ++k) {
        tree.insert(rgb + 3 * k);
        while (tree.leaves > 256) tree.merge();
    }
    std::fill(r, r + 256, 0);
    std::fill(g, g + 256, 0);
    std::fill(b, b + 256, 0);
    int next = 0;
    tree.palette(tree.root.get(), next, r, g, b);
    for (long long k = 0; k < n; ++k) indices[k] = static_cast<uint8_t>(tree.index(rgb + 3 * k));
}

}  // namespace plain

struct Quantised {
    std::vector<uint8_t> indices;
    uint8_t red[256], green[256], blue[256];
};

Quantised quantise(const std::vector<uint8_t>& rgb, int w, int h) {
    Quantised q;
    q.indices.assign(static_cast<size_t>(w) * h, 0xEE);
    EXPECT_TRUE(plotlib::qqoctree(rgb.data(), w, h, q.indices.data(), q.red, q.green, q.blue));
    return q;
}

// FNV-1a over the indices and the three palette tables.
uint64_t checksum(const Quantised& q) {
    uint64_t hash = 14695981039346656037ull;
    auto add = [&](const uint8_t* bytes, size_t n) {
        for (size_t k = 0; k < n; ++k) hash = (hash ^ bytes[k]) * 1099511628211ull;
    };
    add(q.indices.data(), q.indices.size());
    add(q.red, 256);
    add(q.green, 256);
    add(q.blue, 256);
    return hash;
}

uint32_t lcg(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
}

void put(std::vector<uint8_t>& rgb, size_t pixel, uint32_t colour) {
    rgb[3 * pixel] = static_cast<uint8_t>(colour >> 16);
    rgb[3 * pixel + 1] = static_cast<uint8_t>(colour >> 8);
    rgb[3 * pixel + 2] = static_cast<uint8_t>(colour);
}

// Pictures whose quantised form is pinned down (the checksums are those of
// the quantiser that built a node per colour and descended per pixel): many
// colours with merges at several depths, noise, runs mixed with gradients,
// many colours in short runs, and the boundary between 256 and 257 colours
// (the 257th arriving late).
struct Case {
    const char* name;
    int width, height;
    std::function<void(std::vector<uint8_t>&, int, int)> draw;
    size_t colours;
    uint64_t expected;
};

const Case kCases[] = {
    {"gradient", 64, 64,
     [](std::vector<uint8_t>& rgb, int w, int h) {
         for (int y = 0; y < h; ++y)
             for (int x = 0; x < w; ++x)
                 put(rgb, static_cast<size_t>(y) * w + x,
                     static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 4) << 8 |
                         static_cast<uint32_t>(((x + y) * 2) & 255));
     },
     4096, 0xc750326f4d5fe4b7ull},
    {"noise", 61, 47,
     [](std::vector<uint8_t>& rgb, int w, int h) {
         uint32_t seed = 7;
         for (size_t k = 0; k < static_cast<size_t>(w) * h; ++k) put(rgb, k, lcg(seed) & 0xFFFFFF);
     },
     2867, 0xb68c59a195655601ull},
    {"plot with shaded band", 200, 150,
     [](std::vector<uint8_t>& rgb, int w, int h) {
         uint32_t seed = 99;
         for (int y = 0; y < h; ++y)
             for (int x = 0; x < w; ++x) {
                 uint32_t c = 0xFFFFFF;
                 if (y > 40 && y < 90) c = static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y * 2) << 8 | 0x40;
                 if (x % 25 == 0 || y % 30 == 0) c = 0x000000;
                 if ((x + 3 * y) % 97 == 0) c = lcg(seed) & 0xFFFFFF;
                 put(rgb, static_cast<size_t>(y) * w + x, c);
             }
     },
     9433, 0xe947a3307e94c70bull},
    {"many nearby greys and blues", 128, 40,
     [](std::vector<uint8_t>& rgb, int w, int h) {
         for (int y = 0; y < h; ++y)
             for (int x = 0; x < w; ++x) {
                 const uint32_t g = static_cast<uint32_t>((x + 5 * y) & 255);
                 put(rgb, static_cast<size_t>(y) * w + x, (y & 1) != 0 ? g << 16 | g << 8 | g : 0x0000FF - (g >> 2));
             }
     },
     320, 0x7e3a98f2507da8ebull},
    {"runs of many colours", 120, 90,
     [](std::vector<uint8_t>& rgb, int w, int h) {
         uint32_t seed = 11;
         const size_t n = static_cast<size_t>(w) * h;
         for (size_t k = 0; k < n;) {
             const uint32_t colour = lcg(seed) & 0xFFFFFF;
             for (size_t run = 1 + lcg(seed) % 16; run > 0 && k < n; --run) put(rgb, k++, colour);
         }
     },
     1255, 0x497b056dcce46bddull},
    {"exactly 256 colours", 80, 50,
     [](std::vector<uint8_t>& rgb, int w, int h) {
         uint32_t seed = 3;
         for (size_t k = 0; k < static_cast<size_t>(w) * h; ++k) {
             const uint32_t i = k < 256 ? static_cast<uint32_t>(k) : lcg(seed) % 256;
             put(rgb, k, (i * 2654435761u) & 0xFFFFFF);
         }
     },
     256, 0xd04e77ddeff311e3ull},
    {"257th colour late", 90, 60,
     [](std::vector<uint8_t>& rgb, int w, int h) {
         const size_t n = static_cast<size_t>(w) * h;
         for (size_t k = 0; k < n; ++k) {
             uint32_t i = static_cast<uint32_t>((k / 7) % 256);
             if (k == n - 40) i = 256;
             put(rgb, k, (i * 40503u * 977u) & 0xFFFFFF);
         }
     },
     257, 0x3427a361f7b63373ull},
};

TEST(ColourQuantiserOutput, FixedForEachPicture) {
    for (const Case& c : kCases) {
        std::vector<uint8_t> rgb(static_cast<size_t>(c.width) * c.height * 3);
        c.draw(rgb, c.width, c.height);
        const Quantised q = quantise(rgb, c.width, c.height);
        std::set<uint32_t> colours;
        for (size_t k = 0; k < rgb.size(); k += 3)
            colours.insert(static_cast<uint32_t>(rgb[k]) << 16 | rgb[k + 1] << 8 | rgb[k + 2]);
        EXPECT_EQ(colours.size(), c.colours) << c.name;
        EXPECT_EQ(checksum(q), c.expected) << c.name;
        if (c.colours <= 256) {
            // Every colour kept exactly.
            size_t wrong = 0;
            for (size_t k = 0; k < q.indices.size(); ++k) {
                const int i = q.indices[k];
                wrong += q.red[i] != rgb[3 * k] || q.green[i] != rgb[3 * k + 1] || q.blue[i] != rgb[3 * k + 2];
            }
            EXPECT_EQ(wrong, 0u) << c.name;
        }
        Quantised p;
        p.indices.resize(q.indices.size());
        plain::quantise(rgb.data(), static_cast<long long>(p.indices.size()), p.indices.data(), p.red, p.green,
                        p.blue);
        EXPECT_EQ(checksum(p), c.expected) << c.name;
    }
}

// Few colours, hand-worked: the palette is the colours in the order of the
// tree's depth-first walk, child k of a node at level l holding bit 7 - l of
// red, green and blue as 4 red + 2 green + blue. Colours that part only in
// their lowest bits are ordered by those bits; a higher bit decides before a
// lower one, and within one bit red weighs most.
struct OrderCase {
    const char* name;
    std::vector<uint32_t> pixels;    // 0xRRGGBB, one row
    std::vector<uint8_t> indices;    // the pixels' palette entries
    std::vector<uint32_t> palette;   // entries 0, 1, ...
};

const OrderCase kOrderCases[] = {
    {"red 1 before black", {0x010000, 0x000000}, {1, 0}, {0x000000, 0x010000}},
    {"lowest bit of each component", {0x010000, 0x000100, 0x000001, 0x000000}, {3, 2, 1, 0},
     {0x000000, 0x000001, 0x000100, 0x010000}},
    {"bit 1 before bit 0", {0x000200, 0x010001}, {1, 0}, {0x010001, 0x000200}},
    {"highest bit first", {0x800000, 0x00FFFF, 0x7FFFFF}, {2, 0, 1}, {0x00FFFF, 0x7FFFFF, 0x800000}},
    {"repeated colours", {0x010100, 0x010101, 0x010100, 0x000000, 0x010101}, {1, 2, 1, 0, 2},
     {0x000000, 0x010100, 0x010101}},
};

// The 4-byte rows of the same pixels, each with another fourth byte, which
// the quantiser ignores.
struct WordRows {
    std::vector<uint8_t> bytes;
    static const uint8_t* rows(void* context, int, int) { return static_cast<WordRows*>(context)->bytes.data(); }
};

TEST(ColourQuantiserOutput, FewColoursComeInDepthFirstOrder) {
    for (const OrderCase& c : kOrderCases) {
        SCOPED_TRACE(c.name);
        const int w = static_cast<int>(c.pixels.size());
        std::vector<uint8_t> rgb(3 * c.pixels.size());
        WordRows words;
        for (size_t k = 0; k < c.pixels.size(); ++k) {
            put(rgb, k, c.pixels[k]);
            const uint8_t word[4] = {rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2], static_cast<uint8_t>(37 * k + 1)};
            words.bytes.insert(words.bytes.end(), word, word + 4);
        }
        auto check = [&](const Quantised& q, const char* path) {
            SCOPED_TRACE(path);
            EXPECT_EQ(q.indices, c.indices);
            for (size_t e = 0; e < 256; ++e) {
                const uint32_t expected = e < c.palette.size() ? c.palette[e] : 0;
                EXPECT_EQ(static_cast<uint32_t>(q.red[e]) << 16 | q.green[e] << 8 | q.blue[e], expected) << e;
            }
        };
        check(quantise(rgb, w, 1), "RGB pixels");

        Quantised q4;
        q4.indices.assign(c.pixels.size(), 0xEE);
        const plotlib::QuantiserRows source{WordRows::rows, &words, 1, 4};
        ASSERT_TRUE(plotlib::quantiseRows(source, w, 1, q4.indices.data(), q4.red, q4.green, q4.blue));
        check(q4, "4-byte pixels");

        // The tree's own walk gives the same entries.
        plotlib::Octree tree;
        for (size_t k = 0; k < c.pixels.size(); ++k) plotlib::qqocins(tree, rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2]);
        Quantised qt;
        std::fill(qt.red, qt.red + 256, 0);
        std::fill(qt.green, qt.green + 256, 0);
        std::fill(qt.blue, qt.blue + 256, 0);
        int next = 0;
        plotlib::qqocpal(tree, tree.root, next, qt.red, qt.green, qt.blue);
        EXPECT_EQ(next, static_cast<int>(c.palette.size()));
        for (size_t k = 0; k < c.pixels.size(); ++k) {
            const int index = plotlib::qqocidx(tree, rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2]);
            qt.indices.push_back(static_cast<uint8_t>(index));
        }
        plotlib::qqocfre(tree);
        check(qt, "tree walk");
    }
}

class QuantisedPage : public coretest::PlotSession {};

// The palette pixels of a true-colour page equal the plain quantiser's on
// the page's RGB, whether the rows are read in place or copied: a plot of a
// few colours, a shaded band of thousands in the middle, and a band
// whose colours pass 256 only in the last rows.
TEST_F(QuantisedPage, PalettePixelsEqualThePlainQuantiser) {
    struct Band {
        const char* name;
        int first, last;
    };
    const Band bands[] = {{"no band", 0, 0}, {"band in the middle", 120, 200}, {"band at the end", 296, 300}};
    const int w = 400, h = 300;
    coretest::StdoutCapture quiet;  // the end-of-plot summaries
    for (const Band& band : bands) {
        plotlib::metafl("PPM");
        plotlib::window(0, 0, w, h);
        plotlib::filmod("DELETE");
        plotlib::grvini();
        // Black lines on the black page: the same colour, a different alpha.
        const char* colours[] = {"RED", "GREEN", "BLACK", "YELLOW", "CYAN"};
        for (int c = 0; c < 5; ++c) {
            plotlib::color(colours[c]);
            plotlib::linwid(3 + 4 * c);
            plotlib::line(100, 200 + 300 * c, 2800, 1900 - 250 * c);
        }
        plotlib::qqflush(state());
        std::vector<uint8_t> row(3 * w);
        for (int y = band.first; y < band.last; ++y) {
            for (int x = 0; x < w; ++x) {
                row[3 * x] = static_cast<uint8_t>(x * 255 / w);
                row[3 * x + 1] = static_cast<uint8_t>(y);
                row[3 * x + 2] = static_cast<uint8_t>(x ^ y);
            }
            plotlib::qqvwrow(state(), row.data(), 0, y, w, 1);
        }
        ASSERT_GT(state().colourDepth, 8);
        // A rectangle reaching past the page's left edge (read as black
        // there), one inside it and the whole page: growing, so that no
        // picture fits in the index buffer of the one before.
        const int rects[3][4] = {{-5, h - 80, w + 5, 80}, {37, 11, 300, h - 11}, {0, 0, w, h}};
        for (const auto& rect : rects) {
            const int rw = rect[2], rh = rect[3];
            std::vector<uint8_t> rgb(static_cast<size_t>(rw) * rh * 3);
            plotlib::qqimgrow(state(), state().deviceCode, rgb.data(), rect[0], rect[1], rw, rh, 1);
            Quantised expected;
            expected.indices.resize(static_cast<size_t>(rw) * rh);
            plain::quantise(rgb.data(), rw * rh, expected.indices.data(), expected.red, expected.green, expected.blue);

            const plotlib::ExportPicture picture = plotlib::exportPictureOf(state(), rect[0], rect[1], rw, rh);
            plotlib::PalettePixels pixels;
            const std::string where = std::string(band.name) + ", rectangle at " + std::to_string(rect[0]);
            ASSERT_TRUE(plotlib::readPalettePixels(state(), picture, pixels)) << where;
            EXPECT_TRUE(std::equal(expected.indices.begin(), expected.indices.end(), pixels.indices)) << where;
            EXPECT_TRUE(std::equal(expected.red, expected.red + 256, pixels.red)) << where;
            EXPECT_TRUE(std::equal(expected.green, expected.green + 256, pixels.green)) << where;
            EXPECT_TRUE(std::equal(expected.blue, expected.blue + 256, pixels.blue)) << where;
        }
        plotlib::grvfin();
        std::remove("gravex.ppm");
    }
}

// The palette formats write the quantiser's order: a true-colour page of the
// pixels (1, 0, 0) and (0, 0, 0) saved as BMP has black as palette entry 0
// and the red one as entry 1, and its pixels are 1 and 0.
TEST_F(QuantisedPage, BmpPaletteComesInTreeOrder) {
    coretest::StdoutCapture quiet;
    plotlib::metafl("PPM");
    plotlib::window(0, 0, 2, 1);
    plotlib::filmod("DELETE");
    plotlib::grvini();
    ASSERT_GT(state().colourDepth, 8);
    const uint8_t row[6] = {1, 0, 0, 0, 0, 0};
    plotlib::qqvwrow(state(), row, 0, 0, 2, 1);
    plotlib::rbmp("order.bmp");
    plotlib::grvfin();
    std::remove("gravex.ppm");
    std::vector<uint8_t> bmp;
    if (std::FILE* f = std::fopen("order.bmp", "rb")) {
        for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) bmp.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    std::remove("order.bmp");
    ASSERT_GE(bmp.size(), 54u + 1024u + 4u);
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16) |
               static_cast<uint32_t>(bmp[at + 3]) << 24;
    };
    EXPECT_EQ(u32(18), 2u);  // width
    EXPECT_EQ(u32(22), 1u);  // height
    EXPECT_EQ(bmp[28], 8);   // bits per pixel
    // Palette entries: blue, green, red, 0.
    EXPECT_EQ((std::vector<uint8_t>(bmp.begin() + 54, bmp.begin() + 62)),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 1, 0}));
    const size_t pixels = u32(10);
    ASSERT_GE(bmp.size(), pixels + 2);
    EXPECT_EQ(bmp[pixels], 1);
    EXPECT_EQ(bmp[pixels + 1], 0);
}

}  // namespace

}  // namespace colour_quantiser_test
