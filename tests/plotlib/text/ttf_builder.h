// A small TrueType file made in memory for the reader's tests: the tables
// head, maxp, cmap (platform 3, encoding 1, format 4), loca and glyf with
// glyphs given as contours of points, or as compounds of other glyphs.
// Every size, offset and choice can be spoiled to reach the reader's faults.
#pragma once

#include <cstdint>
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ttftest {

// A point of a contour in font units; encode writes on as bit 0 of the point's flag byte and
// nothing else.
struct Point {
    int x, y;
    bool on;
};
using Contour = std::vector<Point>;

// One part of a compound glyph: the index of the glyph it draws and its offsets. encode always
// sets flags 1 and 2, so both offsets are signed 16-bit words.
struct Component {
    int glyph;
    int dx, dy;
    // Any other value adds flag 8 and one F2Dot14 word, scale times 16384 truncated; 0.5 gives
    // 8192.
    double scale = 1.0;  // 1.0: no transformation word
};

struct Glyph {
    std::vector<Contour> contours;
    std::vector<Component> components;  // a compound glyph when not empty
    // Any value of 0 or more replaces the maximum taken from the points, so the box can claim more
    // than the outline fills.
    int yMax = -1;                      // -1: from the points
    // Raw bytes still get the even padding that build adds after every glyph.
    std::vector<uint8_t> raw;           // used as it is when not empty
};

// build reads every public field once; change them before calling it, and call it again to get a
// new font.
class FontBuilder {
public:
    // An empty Glyph encodes as 12 bytes: zero contours, an all-zero box and an instruction length
    // of 0.
    std::vector<Glyph> glyphs{Glyph{}};  // glyph 0: no outline
    // Each entry becomes its own one-code segment, so codes here need no order or neighbours.
    std::map<int, int> cmap;             // character code -> glyph
    // A segment whose glyphs come from the glyphIdArray: code range start,
    // the array values of its codes and the segment's idDelta.
    struct ArraySegment {
        int start;
        std::vector<int> ids;
        int delta = 0;
    };
    std::vector<ArraySegment> arraySegments;
    // Both tables are zero-filled to these lengths. Only head bytes 50-51 (indexToLocFormat) and
    // maxp bytes 4-5 (numGlyphs) are set, and only when the table reaches them.
    int headLength = 54, maxpLength = 32;
    // platform and encoding fill the second encoding record. format fills the subtable's first
    // word, while the body keeps the format 4 layout.
    int platform = 3, encoding = 1, format = 4;
    // 0 writes short loca entries (offset / 2 in 16 bits); any other value writes 32-bit offsets.
    // The same value goes into head.
    int locFormat = 1;
    int glyphCountDelta = 0;           // added to maxp numGlyphs
    bool withCmap = true, withLoca = true, withGlyf = true, withHead = true, withMaxp = true;
    int rangeOffsetExtra = 0;          // added to every idRangeOffset != 0
    // The entry indexes offsets, which holds glyphs.size() + 1 values, so it must lie in
    // 0..glyphs.size().
    std::vector<std::pair<int, uint32_t>> locaOverride;  // entry, value

    // Returns the new glyph's index; the first call returns 1 because glyph 0 is already there.
    int add(const Glyph& g) {
        glyphs.push_back(g);
        return static_cast<int>(glyphs.size()) - 1;
    }

    // glyf is built first so loca can take its offsets. Tables follow in the order head, maxp,
    // cmap, loca, glyf, and every directory checksum is 0.
    std::vector<uint8_t> build() const {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> tables;
        std::vector<uint8_t> glyf, loca;
        std::vector<uint32_t> offsets;
        for (const Glyph& g : glyphs) {
            // Glyph i spans offsets[i] to offsets[i+1]; the extra offset after the loop closes the
            // last glyph. An empty glyph gives two equal offsets.
            offsets.push_back(static_cast<uint32_t>(glyf.size()));
            std::vector<uint8_t> data = g.raw.empty() ? encode(g) : g.raw;
            glyf.insert(glyf.end(), data.begin(), data.end());
            // Even padding keeps every offset even, so the short format's o / 2 loses nothing; 13
            // bytes of data end at 14.
            if (glyf.size() % 2) glyf.push_back(0);
        }
        offsets.push_back(static_cast<uint32_t>(glyf.size()));
        // Overrides are applied after the padding and written as given; with locFormat 0, an odd
        // value is halved downward.
        for (auto [entry, value] : locaOverride) offsets[static_cast<size_t>(entry)] = value;
        for (uint32_t o : offsets) {
            if (locFormat == 0) {
                // put16 keeps only the low 16 bits, so short entries wrap once an offset passes
                // 131071.
                put16(loca, o / 2);
            } else {
                put32(loca, o);
            }
        }
        if (withHead) {
            std::vector<uint8_t> head(static_cast<size_t>(headLength), 0);
            if (headLength >= 52) {
                head[50] = static_cast<uint8_t>(locFormat >> 8);
                head[51] = static_cast<uint8_t>(locFormat);
            }
            tables.push_back({"head", head});
        }
        if (withMaxp) {
            std::vector<uint8_t> maxp(static_cast<size_t>(maxpLength), 0);
            // glyphCountDelta shifts the stored count; -1 claims one glyph fewer than glyf holds.
            int n = static_cast<int>(glyphs.size()) + glyphCountDelta;
            if (maxpLength >= 6) {
                maxp[4] = static_cast<uint8_t>(n >> 8);
                maxp[5] = static_cast<uint8_t>(n);
            }
            tables.push_back({"maxp", maxp});
        }
        if (withCmap) tables.push_back({"cmap", cmapTable()});
        if (withLoca) tables.push_back({"loca", loca});
        if (withGlyf) tables.push_back({"glyf", glyf});

        std::vector<uint8_t> out;
        // sfnt version 1.0 and the table count. searchRange, entrySelector and rangeShift stay 0.
        put32(out, 0x00010000);
        put16(out, static_cast<int>(tables.size()));
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        // The table data starts after the 12-byte header and 16 bytes per directory entry; five
        // tables give 92.
        uint32_t offset = static_cast<uint32_t>(12 + 16 * tables.size());
        for (const auto& [tag, data] : tables) {
            out.insert(out.end(), tag.begin(), tag.end());
            put32(out, 0);
            put32(out, offset);
            put32(out, static_cast<uint32_t>(data.size()));
            // The length is stored unpadded, but the next offset rounds up to 4, so a 54-byte head
            // moves the next table 56 bytes on.
            offset += static_cast<uint32_t>((data.size() + 3) / 4 * 4);
        }
        // Each table is padded to 4 bytes so its real position matches the offset written in the
        // directory.
        for (const auto& [tag, data] : tables) {
            out.insert(out.end(), data.begin(), data.end());
            while (out.size() % 4) out.push_back(0);
        }
        return out;
    }

    // Big-endian low 16 bits; a negative value comes out as two's complement, so -1 gives FF FF.
    static void put16(std::vector<uint8_t>& v, int x) {
        v.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
        v.push_back(static_cast<uint8_t>(x & 0xFF));
    }
    static void put32(std::vector<uint8_t>& v, uint32_t x) {
        put16(v, static_cast<int>(x >> 16));
        put16(v, static_cast<int>(x & 0xFFFF));
    }

    static std::vector<uint8_t> encode(const Glyph& g) {
        std::vector<uint8_t> out;
        // The first point sets all four bounds; a glyph without points keeps an all-zero box.
        int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
        bool first = true;
        for (const Contour& c : g.contours)
            for (const Point& p : c) {
                if (first || p.x < xmin) xmin = p.x;
                if (first || p.y < ymin) ymin = p.y;
                if (first || p.x > xmax) xmax = p.x;
                if (first || p.y > ymax) ymax = p.y;
                first = false;
            }
        if (g.yMax >= 0) ymax = g.yMax;
        bool compound = !g.components.empty();
        // -1 contours marks a compound; its components follow the box directly, with no
        // instructions.
        put16(out, compound ? -1 : static_cast<int>(g.contours.size()));
        put16(out, xmin);
        put16(out, ymin);
        put16(out, xmax);
        put16(out, ymax);
        if (compound) {
            for (size_t i = 0; i < g.components.size(); ++i) {
                const Component& c = g.components[i];
                // 1: word arguments, 2: x/y offsets, 32: more components follow (on all but the
                // last), 8: one scale word.
                int flags = 1 | 2 | (i + 1 < g.components.size() ? 32 : 0) | (c.scale != 1.0 ? 8 : 0);
                put16(out, flags);
                put16(out, c.glyph);
                put16(out, c.dx);
                put16(out, c.dy);
                if (c.scale != 1.0) put16(out, static_cast<int>(c.scale * 16384.0));
            }
            return out;
        }
        // Each end index counts points across all contours; contours of 4 and 3 points give 3 and
        // 6.
        int end = -1;
        for (const Contour& c : g.contours) {
            end += static_cast<int>(c.size());
            put16(out, end);
        }
        put16(out, 0);  // no instructions
        for (const Contour& c : g.contours)
            for (const Point& p : c) out.push_back(p.on ? 1 : 0);
        int last = 0;
        for (const Contour& c : g.contours)
            for (const Point& p : c) {
                // Each delta is taken from the previous point, even across contours, starting at
                // 0; x values 10, 30, 20 give 10, 20, -10.
                put16(out, p.x - last);
                last = p.x;
            }
        // y deltas restart from 0 after the x run.
        last = 0;
        for (const Contour& c : g.contours)
            for (const Point& p : c) {
                put16(out, p.y - last);
                last = p.y;
            }
        return out;
    }

private:
    std::vector<uint8_t> cmapTable() const {
        // Segments: one per mapped code (delta), the array segments, 0xFFFF.
        struct Seg {
            int start, end, delta, rangeOffset;
            std::vector<int> ids;
        };
        std::vector<Seg> segs;
        // idDelta is (glyph - code) mod 65536; code 65 mapped to glyph 3 gives 0xFFC2, which the
        // reader adds back modulo 65536.
        for (auto [code, glyph] : cmap) segs.push_back({code, code, (glyph - code) & 0xFFFF, 0, {}});
        for (const ArraySegment& a : arraySegments)
            segs.push_back({a.start, a.start + static_cast<int>(a.ids.size()) - 1, a.delta & 0xFFFF, 1, a.ids});
        // The closing segment 0xFFFF with delta 1 maps code 0xFFFF to glyph 0.
        segs.push_back({0xFFFF, 0xFFFF, 1, 0, {}});
        // Segments are ordered by start alone; codes from cmap and arraySegments are not merged.
        std::sort(segs.begin(), segs.end(), [](const Seg& a, const Seg& b) { return a.start < b.start; });
        const int n = static_cast<int>(segs.size());
        std::vector<int> idArray;
        std::vector<int> rangeOffsets(static_cast<size_t>(n), 0);
        // The glyphIdArray begins right after the last idRangeOffset entry, so entry i lies
        // 2*(n-i) bytes before it. With n=3 and the segment at i=1 first in the array, the offset
        // is 4.
        for (int i = 0; i < n; ++i) {
            if (segs[static_cast<size_t>(i)].rangeOffset == 0) continue;
            // Bytes from this idRangeOffset entry to the segment's first id.
            rangeOffsets[static_cast<size_t>(i)] = 2 * (n - i) + 2 * static_cast<int>(idArray.size()) + rangeOffsetExtra;
            for (int id : segs[static_cast<size_t>(i)].ids) idArray.push_back(id);
        }
        std::vector<uint8_t> sub;
        put16(sub, format);
        // Length = 14-byte header + reservedPad + four arrays of n words, plus the id array.
        put16(sub, 16 + 8 * n + 2 * static_cast<int>(idArray.size()));
        put16(sub, 0);
        // segCountX2. The search fields stay 0.
        put16(sub, 2 * n);
        put16(sub, 0);
        put16(sub, 0);
        put16(sub, 0);
        for (const Seg& s : segs) put16(sub, s.end);
        // reservedPad between endCode and startCode.
        put16(sub, 0);
        for (const Seg& s : segs) put16(sub, s.start);
        for (const Seg& s : segs) put16(sub, s.delta);
        for (int r : rangeOffsets) put16(sub, r);
        for (int id : idArray) put16(sub, id);
        std::vector<uint8_t> out;
        // Table version 0 with two encoding records.
        put16(out, 0);
        put16(out, 2);
        // A Unicode subtable first, then the one asked for.
        put16(out, 0);
        put16(out, 3);
        put32(out, 20);
        put16(out, platform);
        put16(out, encoding);
        put32(out, 20);
        out.insert(out.end(), sub.begin(), sub.end());
        return out;
    }
};

}  // namespace ttftest
