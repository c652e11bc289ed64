// TrueType fonts: the reader of the five tables the library uses, the
// character-to-glyph lookup of cmap format 4, glyph outlines (simple and
// compound) turned into polylines, and the drawing of one character.
//
// Every read is checked against the table or glyph it belongs to: a font
// file is outside input, and a damaged one ends in a status, never in a
// read outside a buffer.
#include "plotlib/text/truetype_fonts.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/drive_path.h"
#include "plotlib/core/data_directory.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/draw/scan_filler.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/colour_helpers.h"
#include "plotlib/text/stroke_fonts.h"
#include "plotlib/text/text_core.h"

namespace plotlib {

namespace {

// Polyline points one glyph may produce; a font that asks for more (huge
// contours, many components, a huge height) overflows the contour buffer.
constexpr long kMaxGlyphPoints = 1L << 20;
// Raw points of one glyph with all its components.
constexpr long kMaxRawPoints = 1L << 16;
// Largest font file read.
constexpr long kMaxFileBytes = 1L << 28;

// Reads a 16-bit value. With swap 1 the two bytes are taken as big-endian, the byte order of the
// font file; otherwise they are copied in host order. Example: bytes 01 02 with swap 1 give 258.
uint16_t read16(const uint8_t* p, int swap) {
    if (swap == 1) return static_cast<uint16_t>((p[0] << 8) | p[1]);
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Same as read16 for 32 bits. Example: bytes 00 00 01 00 with swap 1 give 256.
uint32_t read32(const uint8_t* p, int swap) {
    if (swap == 1) return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Bytes [offset, offset + length) of the file, when they all lie in it.
struct Table {
    std::size_t offset = 0, length = 0;
    // Set once the directory names this tag, so load keeps the first record of a tag that appears
    // twice.
    bool present = false;
};

// The font file, read a table at a time: only the tables the library uses
// are read, each checked against the file's size before anything is made.
class FontFile {
public:
    // The file is measured once here. When the seek or tell fails, or the file is empty, size_
    // stays 0, and every later read of a nonempty range returns false.
    explicit FontFile(const char* path) : f_(std::fopen(path, "rb")) {
        if (f_ == nullptr) return;
        long size = -1;
        if (std::fseek(f_, 0, SEEK_END) == 0) size = std::ftell(f_);
        size_ = size > 0 ? static_cast<std::size_t>(size) : 0;
    }
    ~FontFile() {
        if (f_ != nullptr) std::fclose(f_);
    }
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
    bool opened() const { return f_ != nullptr; }
    // Bytes [offset, offset + length) into `out`; false when they are not
    // all in the file.
    bool read(std::size_t offset, std::size_t length, std::vector<uint8_t>& out) {
        // The bound is written as a subtraction so that offset + length cannot wrap. Example: size
        // 100, offset 90, length 20 is refused because 20 > 10.
        if (offset > size_ || length > size_ - offset) return false;
        // An oversized request is thrown as bad_alloc, which qqttfld turns into kTtfNoMemory.
        if (length > static_cast<std::size_t>(kMaxFileBytes)) throw std::bad_alloc();
        out.resize(length);
        if (length == 0) return true;
        // The cast to long holds because offset is at most size_, which came from ftell.
        if (std::fseek(f_, static_cast<long>(offset), SEEK_SET) != 0) return false;
        return std::fread(out.data(), 1, length, f_) == length;
    }

private:
    // Owned by this object and closed by the destructor; copying is deleted so that it is closed
    // exactly once.
    std::FILE* f_;
    std::size_t size_ = 0;
};

// Internal codes 127..186 are the Latin-1 letters of the library's
// character set; 187 and 264 are the copyright sign.
int unicode_of(int code, int encoding) {
    // Any encoding other than 0 takes the code as a Unicode value unchanged.
    if (encoding != 0) return code;
    if (code >= 127 && code <= 186) return qqchrmap(code, 0, 1);
    if (code == 187 || code == 264) return 169;
    return code;
}

// Data of glyph g in the glyph table: [start, end).
int glyph_range(TrueTypeState& tt, int g, std::size_t& start, std::size_t& end) {
    // Indexing g + 1 below is within range because load stores glyphCount + 1 loca entries.
    if (g < 0 || g >= tt.glyphCount) return kTtfBadGlyphIndex;
    std::size_t a, b;
    // Format 0 stores offsets halved, so they are doubled: entry 0x0100 is byte 512. Any nonzero
    // format uses 32-bit entries, matching the entry size load chose.
    if (tt.locationFormat == 0) {
        a = std::size_t{tt.shortOffsets[g]} * 2;
        b = std::size_t{tt.shortOffsets[g + 1]} * 2;
    } else {
        a = tt.longOffsets[g];
        b = tt.longOffsets[g + 1];
    }
    // A decreasing range or one past the glyph data comes from the loca entries, so loca is named
    // as the failing table.
    if (a > b || b > tt.glyphData.size()) {
        tt.failedTable = "loca";
        return kTtfShortTable;
    }
    start = a;
    end = b;
    return kTtfOk;
}

// Reads from the glyph data between the cursor and `end`.
struct GlyphCursor {
    // The read position lives in tt and is shared with the callers; simple_at and compound_at set
    // it before they read.
    TrueTypeState& tt;
    std::size_t end;
    bool ok = true;
    // ok is sticky. After the first failed bounds check, every read returns 0 without moving, so a
    // parser can read a whole block and test ok once. The subtraction keeps the test from
    // wrapping.
    bool need(std::size_t n) {
        if (!ok || tt.readPosition > end || n > end - tt.readPosition) ok = false;
        return ok;
    }
    int u8() {
        if (!need(1)) return 0;
        return tt.glyphData[tt.readPosition++];
    }
    int s8() { return static_cast<int8_t>(u8()); }
    int u16() {
        if (!need(2)) return 0;
        int v = read16(&tt.glyphData[tt.readPosition], tt.swap);
        tt.readPosition += 2;
        return v;
    }
    int s16() { return static_cast<int16_t>(u16()); }
};

// One 2.14 fixed-point value.
double f2dot14(int v) {
    // The top two bits are the signed integer part and the low 14 bits the fraction. Examples:
    // 0x4000 gives 1.0, 0x2000 gives 0.5, 0xC000 gives -1.0. For 0xE000 the fraction is 0.5 and s
    // >> 14 is -1, giving -0.5.
    int16_t s = static_cast<int16_t>(v);
    return (s & 0x3FFF) / 16384.0 + (s >> 14);
}

// Appends the points of the simple glyph in [start, end) to outline. Contour ends are offset by
// the points already there, so compound components accumulate into one outline. Nothing is
// appended unless the whole glyph parsed and fits.
int simple_at(TrueTypeState& tt, std::size_t start, std::size_t end, int contours, TrueTypeOutline& outline) {
    if (contours <= 0) return kTtfBadContours;
    // Skips the 10-byte glyph header: the contour count, which the caller reads, and the bounding
    // box.
    tt.readPosition = start + 10;
    GlyphCursor in{tt, end};
    std::vector<int> ends(static_cast<std::size_t>(contours));
    for (int i = 0; i < contours; ++i) {
        ends[i] = in.u16();
        // Strictly increasing ends make the last end + 1 the point count and keep every contour
        // nonempty.
        if (i > 0 && ends[i] <= ends[i - 1]) return kTtfBadContours;
    }
    int instructions = in.u16();
    // Instructions are skipped, never run, so only their length is checked.
    if (!in.ok || !in.need(static_cast<std::size_t>(instructions))) {
        tt.failedTable = "glyf";
        return kTtfShortTable;
    }
    tt.readPosition += static_cast<std::size_t>(instructions);
    long points = static_cast<long>(ends.back()) + 1;
    long base = static_cast<long>(outline.x.size());
    // base counts points from earlier components, so this cap bounds a whole compound glyph.
    // Example: 65,000 points already plus a component of 600 is an overflow.
    if (base + points > kMaxRawPoints) return kTtfPointOverflow;
    std::vector<uint8_t> flags;
    flags.reserve(static_cast<std::size_t>(points));
    // Flag bit 8 means the next byte repeats this flag that many more times; repeats are clipped
    // at the point count. If the data runs out, flags may end short, and the in.ok test in the x
    // loop keeps it from being indexed.
    while (in.ok && static_cast<long>(flags.size()) < points) {
        int f = in.u8();
        flags.push_back(static_cast<uint8_t>(f));
        if (f & 8) {
            int repeat = in.u8();
            for (int r = 0; r < repeat && static_cast<long>(flags.size()) < points; ++r) flags.push_back(static_cast<uint8_t>(f));
        }
    }
    std::vector<double> xs(static_cast<std::size_t>(points)), ys(static_cast<std::size_t>(points));
    int v = 0;
    // x values are accumulated deltas. Bit 2 means one unsigned byte, with bit 16 as its sign (set
    // means positive). Without bit 2, bit 16 means the value repeats; otherwise a signed 16-bit
    // delta follows. Example: from x = 100, flags 2|16 with byte 7 give 107, and flags 2 alone
    // give 93.
    for (long i = 0; in.ok && i < points; ++i) {
        int f = flags[static_cast<std::size_t>(i)];
        if (f & 2) {
            int d = in.u8();
            v += (f & 16) ? d : -d;
        } else if (!(f & 16)) {
            v += in.s16();
        }
        xs[static_cast<std::size_t>(i)] = v;
    }
    v = 0;
    // y uses bits 4 and 32 in the same way.
    for (long i = 0; in.ok && i < points; ++i) {
        int f = flags[static_cast<std::size_t>(i)];
        if (f & 4) {
            int d = in.u8();
            v += (f & 32) ? d : -d;
        } else if (!(f & 32)) {
            v += in.s16();
        }
        ys[static_cast<std::size_t>(i)] = v;
    }
    if (!in.ok) {
        tt.failedTable = "glyf";
        return kTtfShortTable;
    }
    // Points enter the outline only here, after every read has succeeded.
    for (long i = 0; i < points; ++i) {
        outline.x.push_back(xs[static_cast<std::size_t>(i)]);
        outline.y.push_back(ys[static_cast<std::size_t>(i)]);
        // Bit 1 of each flag marks an on-curve point.
        outline.onCurve.push_back(flags[static_cast<std::size_t>(i)] & 1);
    }
    for (int e : ends) outline.endPoints.push_back(static_cast<int>(base) + e);
    return kTtfOk;
}

// Reads component records one after another: flags, glyph index, an offset pair and an optional
// scale. Each component's simple outline is appended and transformed, and the loop continues while
// flag 32 is set.
int compound_at(TrueTypeState& tt, std::size_t start, std::size_t end, TrueTypeOutline& outline) {
    tt.readPosition = start + 10;
    int flags;
    do {
        // A fresh cursor each pass resets ok; it is bounded by the end of the compound glyph.
        GlyphCursor in{tt, end};
        flags = in.u16();
        int component = in.u16();
        double dx, dy;
        // Flag 1 selects 16-bit signed offsets; otherwise they are signed bytes.
        if (flags & 1) {
            dx = in.s16();
            dy = in.s16();
        } else {
            dx = in.s8();
            dy = in.s8();
        }
        double a = 1, b = 0, c = 0, d = 1;
        // Flag 8 gives one uniform scale, 64 separate x and y scales, and 128 a full 2x2 matrix;
        // without any of them the identity is used.
        if (flags & 8) {
            a = d = f2dot14(in.u16());
        } else if (flags & 64) {
            a = f2dot14(in.u16());
            d = f2dot14(in.u16());
        } else if (flags & 128) {
            a = f2dot14(in.u16());
            b = f2dot14(in.u16());
            c = f2dot14(in.u16());
            d = f2dot14(in.u16());
        }
        if (!in.ok) {
            tt.failedTable = "glyf";
            return kTtfShortTable;
        }
        // simple_at moves the shared read position into the component's data, so the start of the
        // next record is saved here and restored at the end of the pass.
        std::size_t next = tt.readPosition;
        std::size_t cs = 0, ce = 0;
        int status = glyph_range(tt, component, cs, ce);
        if (status != kTtfOk) return status;
        // An empty component adds nothing and is passed over.
        if (ce > cs) {
            if (ce - cs < 10) {
                tt.failedTable = "glyf";
                return kTtfShortTable;
            }
            // The 10-byte check above guarantees that the contour count at cs is readable.
            int contours = static_cast<int16_t>(read16(&tt.glyphData[cs], tt.swap));
            // Components that are compound glyphs themselves are not followed.
            if (contours < 0) return kTtfBadContours;
            if (contours > 0) {
                std::size_t first = outline.x.size();
                status = simple_at(tt, cs, ce, contours, outline);
                if (status != kTtfOk) return status;
                // Only the points this component just appended are transformed, as x' = a·x + c·y
                // + dx and y' = b·x + d·y + dy. Example: scale 0.5, offset (100, 0), point (200,
                // 40) becomes (200, 20).
                for (std::size_t i = first; i < outline.x.size(); ++i) {
                    double x = outline.x[i], y = outline.y[i];
                    outline.x[i] = a * x + c * y + dx;
                    outline.y[i] = b * x + d * y + dy;
                }
            }
        }
        tt.readPosition = next;
    } while (flags & 32);
    return kTtfOk;
}

// Emits polyline points into the caller's arrays, counting past the
// capacity.
struct PointSink {
    double* x;
    double* y;
    long capacity;
    long count = 0;
    // With capacity 0 nothing is stored and only count grows; this is how qqttfcnt measures a
    // glyph before its arrays exist.
    void put(double px, double py) {
        if (count < capacity) {
            x[count] = px;
            y[count] = py;
        }
        ++count;
    }
};

// Samples the quadratic Bézier from (sx, sy) through control (cx, cy) to (ex, ey) at t = 1/(k−1) …
// 1, giving k−1 points that end on the end point. The start is not repeated because it was already
// emitted. Example: k = 5 gives t = 0.25, 0.5, 0.75, 1.
void curve(PointSink& out, int k, double sx, double sy, double cx, double cy, double ex, double ey) {
    for (int l = 1; l <= k - 1; ++l) {
        double t = static_cast<double>(l) / (k - 1);
        double u = 1.0 - t;
        out.put(t * t * ex + 2 * t * u * cx + u * u * sx, t * t * ey + 2 * t * u * cy + u * u * sy);
    }
}

// Turns a loader or outline status into a library warning, most with an error text naming the
// cause; kTtfOk and unknown statuses warn nothing.
void warn_status(LibraryState& state, int status, const char* table) {
    switch (status) {
        case kTtfCannotOpen:
            qqwarn(state, 36);
            return;
        case kTtfNoMemory:
            qqwarn(state, 53);
            return;
        case kTtfShortTable: {
            // When no table is named, glyf is the one reported.
            std::string text = std::string("Cannot read table ") + (table != nullptr ? table : "glyf");
            qqerrtxt(state, text.c_str());
            qqwarn(state, 119);
            return;
        }
        case kTtfNoMicrosoftCmap:
            qqerrtxt(state, "No Microsoft encoding found in table cmap");
            qqwarn(state, 183);
            return;
        case kTtfNotFormat4:
            qqerrtxt(state, "Format should be 4 in table cmap");
            qqwarn(state, 184);
            return;
        case kTtfPointOverflow:
            qqerrtxt(state, "Overflow for contour points");
            qqwarn(state, 187);
            return;
        case kTtfBadContours:
            qqerrtxt(state, "Bad number of contours");
            qqwarn(state, 188);
            return;
        case kTtfBadGlyphIndex:
            qqerrtxt(state, "Bad glyph index");
            qqwarn(state, 189);
            return;
        case kTtfMissingCmap:
        case kTtfMissingLoca:
        case kTtfMissingGlyf: {
            // The three missing-table statuses share one warning; the text names the table.
            const char* name = status == kTtfMissingCmap ? "cmap" : status == kTtfMissingLoca ? "loca" : "glyf";
            qqerrtxt(state, (std::string("Missing table ") + name).c_str());
            qqwarn(state, 185);
            return;
        }
        case kTtfBadHead:
        case kTtfBadMaxp:
            qqerrtxt(state, status == kTtfBadHead ? "Bad size in table head" : "Bad size in table maxp");
            qqwarn(state, 186);
            return;
        default:
            return;
    }
}

// Reads the directory, then head and maxp, then loca, cmap and glyf into tt. The order matters
// because the size of loca depends on head and maxp. failed is updated before each stage, so with
// a non-Ok status it names the stage that failed.
int load(TrueTypeState& tt, FontFile& file, const char*& failed) {
    int swap = tt.swap;
    std::vector<uint8_t> buf;
    failed = "directory";
    // Reads the 12-byte offset table, whose table count is at byte 4.
    if (!file.read(0, 12, buf)) return kTtfShortTable;
    int numTables = read16(&buf[4], swap);
    std::vector<uint8_t> dir;
    if (!file.read(12, static_cast<std::size_t>(numTables) * 16, dir)) return kTtfShortTable;
    Table cmap, loca, head, maxp, glyf;
    for (int i = 0; i < numTables; ++i) {
        // Each 16-byte directory record holds the tag, a checksum, the offset at byte 8 and the
        // length at byte 12.
        const uint8_t* rec = &dir[static_cast<std::size_t>(i) * 16];
        Table t{read32(rec + 8, swap), read32(rec + 12, swap), true};
        Table* slot = std::memcmp(rec, "cmap", 4) == 0   ? &cmap
                      : std::memcmp(rec, "loca", 4) == 0 ? &loca
                      : std::memcmp(rec, "head", 4) == 0 ? &head
                      : std::memcmp(rec, "maxp", 4) == 0 ? &maxp
                      : std::memcmp(rec, "glyf", 4) == 0 ? &glyf
                                                         : nullptr;
        if (slot != nullptr && !slot->present) *slot = t;
    }
    // maxp must be exactly 32 bytes and head exactly 54; any other length is refused before
    // reading.
    if (!maxp.present || maxp.length != 32) return kTtfBadMaxp;
    if (!head.present || head.length != 54) return kTtfBadHead;
    if (!glyf.present) return kTtfMissingGlyf;
    if (!loca.present) return kTtfMissingLoca;
    if (!cmap.present) return kTtfMissingCmap;

    failed = "head";
    if (!file.read(head.offset, head.length, buf)) return kTtfShortTable;
    // Byte 50 of head is the index-to-location format; 0 means short offsets.
    tt.locationFormat = static_cast<int16_t>(read16(&buf[50], swap));
    failed = "maxp";
    if (!file.read(maxp.offset, maxp.length, buf)) return kTtfShortTable;
    // Byte 4 of maxp is the glyph count.
    tt.glyphCount = read16(&buf[4], swap);

    failed = "loca";
    // Example: 300 glyphs in short format need 301 entries × 2 = 602 bytes within loca.
    std::size_t entries = std::size_t{tt.glyphCount} + 1;
    std::size_t entrySize = tt.locationFormat == 0 ? 2 : 4;
    if (loca.length < entries * entrySize || !file.read(loca.offset, entries * entrySize, buf)) return kTtfShortTable;
    for (std::size_t i = 0; i < entries; ++i) {
        const uint8_t* p = &buf[i * entrySize];
        if (entrySize == 2) {
            tt.shortOffsets.push_back(read16(p, swap));
        } else {
            tt.longOffsets.push_back(read32(p, swap));
        }
    }

    failed = "cmap";
    if (cmap.length < 4 || !file.read(cmap.offset, cmap.length, buf)) return kTtfShortTable;
    const uint8_t* cm = buf.data();
    // The subtable count is at byte 2, and its 8-byte records follow the 4-byte header.
    int subtables = read16(cm + 2, swap);
    if (cmap.length < 4 + static_cast<std::size_t>(subtables) * 8) return kTtfShortTable;
    std::size_t sub = 0;
    bool found = false;
    for (int i = 0; i < subtables && !found; ++i) {
        const uint8_t* rec = cm + 4 + static_cast<std::size_t>(i) * 8;
        // Platform 3, encoding 1 is the Windows Unicode BMP mapping; the first such record is
        // taken and the others are ignored.
        if (read16(rec, swap) == 3 && read16(rec + 2, swap) == 1) {
            sub = read32(rec + 4, swap);
            found = true;
        }
    }
    if (!found) return kTtfNoMicrosoftCmap;
    // 14 bytes cover the subtable header up to the first end code.
    if (sub > cmap.length || cmap.length - sub < 14) return kTtfShortTable;
    const uint8_t* st = cm + sub;
    tt.cmapFormat = read16(st, swap);
    if (tt.cmapFormat != 4) return kTtfNotFormat4;
    tt.cmapLength = read16(st + 2, swap);
    tt.segmentCount = static_cast<uint16_t>(read16(st + 6, swap) / 2);
    std::size_t segs = tt.segmentCount;
    // extra is the number of glyph-id entries after the four segment arrays; the 16 counts the
    // header and the pad. Example: length 64 with 2 segments gives (64 − 16 − 16) / 2 = 16 ids.
    long extra = (static_cast<long>(tt.cmapLength) - 8 * static_cast<long>(segs) - 16) / 2;
    if (extra < 0) return kTtfShortTable;
    std::size_t need = 16 + 8 * segs + static_cast<std::size_t>(extra) * 2;
    if (cmap.length - sub < need) return kTtfShortTable;
    for (std::size_t i = 0; i < segs; ++i) {
        // End codes start at byte 14; start codes, deltas and range offsets follow, with a 2-byte
        // pad after the end codes.
        tt.endCodes.push_back(read16(st + 14 + 2 * i, swap));
        tt.startCodes.push_back(read16(st + 16 + 2 * segs + 2 * i, swap));
        tt.deltas.push_back(read16(st + 16 + 4 * segs + 2 * i, swap));
    }
    // The glyph-id array is stored directly after the range offsets in one vector, so qqttfidx can
    // index from a segment's range-offset entry, as the format does in bytes.
    for (std::size_t i = 0; i < segs + static_cast<std::size_t>(extra); ++i)
        tt.rangeOffsets.push_back(read16(st + 16 + 6 * segs + 2 * i, swap));

    failed = "glyf";
    if (!file.read(glyf.offset, glyf.length, tt.glyphData)) return kTtfShortTable;

    // Cap height: the top of the capital A; a font without one cannot be
    // scaled, so it counts as unreadable.
    int status = kTtfOk;
    int g = qqttfidx(tt, 'A', 0, status);
    if (status != kTtfOk) {
        failed = tt.failedTable;
        return status;
    }
    std::size_t a = 0, b = 0;
    status = glyph_range(tt, g, a, b);
    if (status != kTtfOk) {
        failed = tt.failedTable;
        return status;
    }
    failed = "glyf";
    if (b - a < 10) return kTtfShortTable;
    // Byte 8 of a glyph header is its top (yMax); the top of 'A' is what qqttfcnt scales to the
    // character height.
    tt.capHeight = static_cast<int16_t>(read16(&tt.glyphData[a + 8], swap));
    if (tt.capHeight <= 0) return kTtfShortTable;
    return kTtfOk;
}

TrueTypeState* loaded(LibraryState& state) {
    // Null when no font is loaded.
    return static_cast<TrueTypeState*>(state.driverRecords[kTrueTypeState]);
}

bool regular_file(const std::string& path) {
    struct stat st {};
    // Paths over 256 characters and anything that is not a regular file, such as a directory, are
    // refused.
    return path.size() <= 256 && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// The loaded font is freed first, so after a failed load no font remains. The return value is a
// status; *failedTable names the stage that was reached.
int qqttfld(LibraryState& state, const char* path, int swap, const char** failedTable) {
    qqttffre(state);
    const char* failed = "directory";
    // With nothrow, an allocation failure becomes a status rather than an exception.
    auto* tt = new (std::nothrow) TrueTypeState;
    if (tt == nullptr) return kTtfNoMemory;
    tt->swap = swap;
    int status = kTtfOk;
    // bad_alloc from vector growth or oversized reads inside load is caught here.
    try {
        FontFile file(path);
        // The file is closed when it leaves the try scope, before tt is kept.
        status = file.opened() ? load(*tt, file, failed) : kTtfCannotOpen;
    } catch (const std::bad_alloc&) {
        status = kTtfNoMemory;
    }
    if (failedTable != nullptr) *failedTable = failed;
    if (status != kTtfOk) {
        // Characters are never drawn from incomplete tables.
        delete tt;
        return status;
    }
    state.driverRecords[kTrueTypeState] = tt;
    return kTtfOk;
}

// Maps a code to a glyph index through the format-4 segments; the result is 0 when no segment
// holds the code or the code lies outside 0..0xFFFF.
int qqttfidx(TrueTypeState& tt, int code, int encoding, int& status) {
    status = kTtfOk;
    int c = unicode_of(code, encoding);
    int glyph = 0;
    if (c >= 0 && c <= 0xFFFF) {
        // A linear scan that takes the first segment whose range contains c.
        for (std::size_t i = 0; i < tt.segmentCount; ++i) {
            if (tt.startCodes[i] > c || c > tt.endCodes[i]) continue;
            if (tt.rangeOffsets[i] == 0) {
                // The delta is added modulo 65536. Example: segment 32..126 with stored delta
                // 65507 (−29) maps 'A' (65) to (65 + 65507) & 0xFFFF = 36.
                glyph = (c + tt.deltas[i]) & 0xFFFF;
            } else {
                // Counted from range-offset entry i: half the byte offset plus the position within
                // the segment. Example: 2 segments, i = 0, offset 4, c − start = 1 gives index 3,
                // the second glyph id.
                std::size_t at = i + tt.rangeOffsets[i] / 2 + static_cast<std::size_t>(c - tt.startCodes[i]);
                if (at >= tt.rangeOffsets.size()) {
                    tt.failedTable = "cmap";
                    status = kTtfShortTable;
                    return 0;
                }
                glyph = tt.rangeOffsets[at];
                // A glyph id of 0 stays the missing glyph; other ids get the delta.
                if (glyph != 0) glyph = (glyph + tt.deltas[i]) & 0xFFFF;
            }
            break;
        }
    }
    // loca has an entry after the last glyph only: the glyph count itself is
    // past the end, too.
    if (glyph >= tt.glyphCount) status = kTtfBadGlyphIndex;
    return glyph;
}

// Appends the outline of a simple glyph. An empty glyph succeeds with nothing added, and a
// negative contour count ends as kTtfBadContours in simple_at.
int qqttfsmp(TrueTypeState& tt, int glyph, TrueTypeOutline& outline) {
    std::size_t start = 0, end = 0;
    int status = glyph_range(tt, glyph, start, end);
    if (status != kTtfOk) return status;
    if (end == start) return kTtfOk;
    if (end - start < 10) {
        tt.failedTable = "glyf";
        return kTtfShortTable;
    }
    int contours = static_cast<int16_t>(read16(&tt.glyphData[start], tt.swap));
    return simple_at(tt, start, end, contours, outline);
}

// Flattens the outline into one closed polyline per contour, sampling curves with k. Points beyond
// capacity are counted but not stored; pointCount is the total, and contourSizes, when given, gets
// each contour's count.
int qqttfply(const TrueTypeOutline& outline, int k, double* x, double* y, int capacity, int& pointCount,
             int* contourSizes, int& contourCount) {
    PointSink out{x, y, capacity};
    contourCount = static_cast<int>(outline.endPoints.size());
    int first = 0;
    for (int c = 0; c < contourCount; ++c) {
        int last = outline.endPoints[static_cast<std::size_t>(c)];
        long before = out.count;
        auto px = [&](int i) { return outline.x[static_cast<std::size_t>(i)]; };
        auto py = [&](int i) { return outline.y[static_cast<std::size_t>(i)]; };
        auto on = [&](int i) { return outline.onCurve[static_cast<std::size_t>(i)] != 0; };
        // The start: the first point on the curve; a contour that starts off
        // it starts at its last point when that one is on it, else midway
        // between the last and the first point.
        double sx, sy;
        int from = first, to = last;
        if (on(first)) {
            sx = px(first);
            sy = py(first);
            // The first point is the start, so the loop begins after it.
            from = first + 1;
        } else if (on(last)) {
            sx = px(last);
            sy = py(last);
            // The last point is the start, so the loop leaves it out and only the closing step
            // reaches it.
            to = last - 1;
        } else {
            sx = (px(last) + px(first)) * 0.5;
            sy = (py(last) + py(first)) * 0.5;
        }
        out.put(sx, sy);
        // The current point is the last on-curve point, or the implied point between two control
        // points.
        double cx = sx, cy = sy;  // current point
        bool control = false;
        double kx = 0, ky = 0;  // pending control point
        for (int i = from; i <= to; ++i) {
            if (on(i)) {
                if (control) {
                    curve(out, k, cx, cy, kx, ky, px(i), py(i));
                    control = false;
                } else {
                    out.put(px(i), py(i));
                }
                cx = px(i);
                cy = py(i);
            } else {
                // Two control points in a row imply an on-curve point midway between them; the
                // curve runs to that point, which becomes current. Example: controls (0,0) then
                // (10,0) imply (5,0).
                if (control) {
                    double mx = (kx + px(i)) * 0.5, my = (ky + py(i)) * 0.5;
                    curve(out, k, cx, cy, kx, ky, mx, my);
                    cx = mx;
                    cy = my;
                }
                control = true;
                kx = px(i);
                ky = py(i);
            }
        }
        // Closed back to the start, along the curve when a control point waits.
        if (control) {
            curve(out, k, cx, cy, kx, ky, sx, sy);
        } else {
            out.put(sx, sy);
        }
        // The count includes the start point and the closing point, so a contour of four on-curve
        // points gives 5.
        if (contourSizes != nullptr) contourSizes[c] = static_cast<int>(out.count - before);
        // The running total is checked after each contour, so a huge glyph stops early and reports
        // pointCount 0.
        if (out.count > kMaxGlyphPoints) {
            pointCount = 0;
            return kTtfPointOverflow;
        }
        first = last + 1;
    }
    pointCount = static_cast<int>(out.count);
    // A counting call with capacity 0 never overflows here.
    if (capacity > 0 && out.count > capacity) return kTtfPointOverflow;
    return kTtfOk;
}

// Turns the glyph for code into polylines scaled to height h. A call with capacity 0 and null
// arrays only counts; a second call with arrays of that size fills them. An empty glyph, zero
// contours, or a negative count other than −1 gives zero points and no error.
void qqttfcnt(LibraryState& state, int code, double* x, double* y, int capacity, int& pointCount,
              int* contourSizes, int& contourCount, int h, int encoding, int& status) {
    pointCount = 0;
    contourCount = 0;
    TrueTypeState* tt = loaded(state);
    if (tt == nullptr) {
        // Having no font loaded is reported as a short table.
        status = kTtfShortTable;
        return;
    }
    int glyph = qqttfidx(*tt, code, encoding, status);
    if (status != kTtfOk) return;
    std::size_t start = 0, end = 0;
    status = glyph_range(*tt, glyph, start, end);
    if (status != kTtfOk || end == start) return;
    if (end - start < 10) {
        tt->failedTable = "glyf";
        status = kTtfShortTable;
        return;
    }
    int contours = static_cast<int16_t>(read16(&tt->glyphData[start], tt->swap));
    TrueTypeOutline outline;
    try {
        if (contours > 0) {
            status = simple_at(*tt, start, end, contours, outline);
        } else if (contours == -1) {
            status = compound_at(*tt, start, end, outline);
        }
        if (status != kTtfOk || outline.endPoints.empty()) return;
        // k is at least 5 and grows with the height: h = 40 gives 8, so 7 points per curve. Both
        // passes use the same h and so get the same count.
        int k = std::max(5, h / 5);
        status = qqttfply(outline, k, x, y, capacity, pointCount, contourSizes, contourCount);
    } catch (const std::bad_alloc&) {
        status = kTtfNoMemory;
        return;
    }
    if (capacity > 0 && status == kTtfOk) {
        // Scales the top of 'A' to h: capHeight 1400 and h 35 give 0.025, so y = 1400 becomes 35.
        // The scaling is done in float precision, and only when arrays were given.
        float factor = static_cast<float>(h) / static_cast<float>(tt->capHeight);
        for (int i = 0; i < pointCount; ++i) {
            x[i] = static_cast<float>(x[i]) * factor;
            y[i] = static_cast<float>(y[i]) * factor;
        }
    }
}

// Draws one character at the pen and returns its advance in width. A space or an unreadable glyph
// only advances, and with measureOnly 1 just the width is found.
void qqttfglf(LibraryState& state, int code, double penX, double penY, double& width) {
    int h = state.charHeight;
    bool fixed = state.curFixedPitch == 1;
    // Fixed pitch uses the cell width; otherwise the default is h / 4 in integer division, so h =
    // 30 gives 7.
    width = fixed ? state.curFixedPitchFactor * state.fixedCellFactor * state.curWidthFactor * (h - 1.0) : h / 4;
    if (code == 32) return;
    TrueTypeState* tt = loaded(state);
    if (tt == nullptr) return;
    int n = 0, contours = 0, status = 0;
    // The first call only counts points and contours.
    qqttfcnt(state, code, nullptr, nullptr, 0, n, nullptr, contours, h, state.encodingSelector, status);
    if (status != kTtfOk) {
        warn_status(state, status, tt->failedTable);
        return;
    }
    if (n <= 0) return;
    std::vector<double> xs, ys;
    std::vector<int> sizes;
    try {
        xs.resize(static_cast<std::size_t>(n));
        ys.resize(static_cast<std::size_t>(n));
        sizes.resize(static_cast<std::size_t>(contours));
    } catch (const std::bad_alloc&) {
        qqwarn(state, 53);
        return;
    }
    // The second call fills the arrays; n is passed as the capacity by value before being
    // overwritten as the count.
    qqttfcnt(state, code, xs.data(), ys.data(), n, n, sizes.data(), contours, h, state.encodingSelector, status);
    if (status != kTtfOk) {
        warn_status(state, status, tt->failedTable);
        return;
    }
    double xmin = *std::min_element(xs.begin(), xs.end());
    double xmax = *std::max_element(xs.begin(), xs.end());
    // In proportional text the width is the ink extent: xmin 2 and xmax 18 give 16.
    if (!fixed) width = xmax - xmin;
    if (state.measureOnly == 1) return;
    double sn = state.angleSin, cs = state.angleCos;
    double o = state.baseOffset + state.raiseOffset;
    // The baseline offsets move the origin across the text direction; at angle 0 (sin 0, cos 1),
    // oy = penY − o.
    double ox = penX - sn * o, oy = penY - cs * o;
    if (fixed) {
        // In fixed pitch the glyph is moved along the baseline by half of (width − xmax + 1):
        // width 30 and xmax 20 give 5.5.
        double shift = (width - xmax + 1.0) * 0.5;
        ox += shift * cs;
        oy -= shift * sn;
    }
    for (int i = 0; i < n; ++i) {
        // The glyph's left edge is moved to the origin, then rotated by the angle, with y negated
        // because plot y grows downward; at angle 0 a point becomes (px + ox, oy − py).
        double px = xs[static_cast<std::size_t>(i)] - xmin, py = ys[static_cast<std::size_t>(i)];
        xs[static_cast<std::size_t>(i)] = px * cs + ox - py * sn;
        ys[static_cast<std::size_t>(i)] = oy - py * cs - px * sn;
    }
    qqttfdrw(state, xs.data(), ys.data(), sizes.data(), contours);
}

void qqttffre(LibraryState& state) {
    // Deleting a null pointer does nothing, so this can run when no font is loaded; clearing the
    // slot makes loaded() report none.
    delete loaded(state);
    state.driverRecords[kTrueTypeState] = nullptr;
}

void tffont(const char* name) {
    LibraryState& state = qqlvany("tffont");
    // A null name changes nothing.
    if (name == nullptr) return;
    // The name itself, then the system's font folder, then the library's.
    char dir[300];
    // The library directory is written into dir, at most 256 characters.
    qqlibdir("GRAVEX", dir, 256);
    const std::string candidates[3] = {name, std::string("c:\\windows\\fonts\\") + name,
                                       std::string(dir) + "\\fonts\\" + name};
    const std::string* found = nullptr;
    std::string path;
    for (const std::string& candidate : candidates) {
        // Empty or over-long candidates are skipped.
        if (candidate.empty() || candidate.size() > 256) continue;
        // Each candidate is converted with host_path before the test, and the converted path is
        // the one that is loaded.
        path = platform::host_path(candidate);
        if (regular_file(path)) {
            found = &candidate;
            break;
        }
    }
    if (found == nullptr) {
        qqwarns(state, 36, name);
        return;
    }
    const char* failed = nullptr;
    // swap is 1 on little-endian hosts, so read16 and read32 reverse the file's big-endian bytes.
    int swap = std::endian::native == std::endian::little ? 1 : 0;
    int status = qqttfld(state, path.c_str(), swap, &failed);
    if (status != kTtfOk) {
        warn_status(state, status, failed);
        // The earlier font's tables are gone: its texts go on in the
        // complex stroke font.
        if (state.fontMode == 4) qqselfnt(state, 3);
        return;
    }
    // The candidate as written, not the host path, is stored, cut to the size of fontName.
    std::snprintf(state.fontName, sizeof state.fontName, "%s", found->c_str());
    // Font mode 4 is set only after the load has succeeded.
    state.fontMode = 4;
}

namespace {

// Registered with the record's end (core/state.h).
void free_truetype_at_record_end(LibraryState& state) {
    qqttffre(state);
}
// The initializer runs during static initialization and performs the registration; the value
// itself is never read.
[[maybe_unused]] const bool free_truetype_registered =
    registerRecordCleanup(RecordCleanup::TrueType, free_truetype_at_record_end);

}  // namespace

}  // namespace plotlib
