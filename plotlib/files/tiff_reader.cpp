/*
 * Reads a TIFF picture. openTiff checks the byte order and magic number, and qqtififd parses the
 * first directory into TiffState and rejects any combination it cannot read. BlockDecoder then
 * walks the strips or tiles. For each one it reads only as many bytes as the block's rows can use,
 * expands LZW or PackBits data, undoes the horizontal predictor, and hands over each complete row.
 * The grey, RGB and palette converters turn those rows into RGB bytes, which go to a new image
 * buffer (target 0) or straight to the device. 32-bit float grey pictures need a first pass for
 * their value range. qqrdtif5 instead copies uncompressed 5-sample 16-bit pictures into a caller's
 * int16 array.
 */
#include "plotlib/files/tiff_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/drive_path.h"
#include "plotlib/files/image_buffer.h"

namespace plotlib {

namespace {

// Standard TIFF tag numbers of the directory entries this reader uses; entries with any other tag
// are skipped.
enum Tag : uint32_t {
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kStripOffsets = 273,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kPlanarConfiguration = 284,
    kPredictor = 317,
    kColourMap = 320,
    kTileWidth = 322,
    kTileLength = 323,
    kTileOffsets = 324,
    kTileByteCounts = 325,
    kSampleFormat = 339,
};

// TIFF type 3 is a 2-byte SHORT. Every other entry type is read here as 4-byte values.
constexpr int kShortType = 3;
// These are the TIFF compression codes for no compression, LZW and PackBits, the only three that
// qqtififd accepts.
constexpr int kNoCompression = 1, kLzw = 5, kPackBits = 32773;

bool hostIsLittle() {
    // The host is little-endian when the lowest-addressed byte of the 16-bit value 1 is 1.
    const uint16_t one = 1;
    uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// Reads `n` bytes at `offset` of the file; false when they are not all there.
bool readAt(TiffState& t, long long offset, uint8_t* out, long long n) {
    // The length check is written as a subtraction so that offset + n cannot overflow. A read past
    // the end is refused before any seek.
    if (offset < 0 || n < 0 || offset > t.fileSize || n > t.fileSize - offset) return false;
    if (n == 0) return true;
    if (std::fseek(t.file, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fread(out, 1, static_cast<std::size_t>(n), t.file) == static_cast<std::size_t>(n);
}

// The values of one directory entry: in the value field when they fit in
// its four bytes, else at the offset it holds. False when they lie beyond
// the end of the file.
bool entryValues(TiffState& t, int type, uint32_t count, const uint8_t* field, std::vector<uint32_t>& values) {
    values.clear();
    // For example, two SHORT values take 4 bytes and lie in the entry's value field. Three SHORT
    // values take 6 bytes, so the field holds the offset where they lie instead.
    const long long size = type == kShortType ? 2 : 4;
    const long long total = size * count;
    std::vector<uint8_t> bytes;
    const uint8_t* from = field;
    if (total > 4) {
        // An impossible count is refused before the buffer is allocated, so a corrupt entry cannot
        // request gigabytes.
        if (total > t.fileSize) return false;
        bytes.resize(static_cast<std::size_t>(total));
        if (!readAt(t, qqtifs32(t, field), bytes.data(), total)) return false;
        from = bytes.data();
    }
    values.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        values[i] = size == 2 ? qqtifs16(t, from + 2 * i) : qqtifs32(t, from + 4 * i);
    return true;
}

// The first three values of a per-sample tag: one for all, or all equal.
bool sameForSamples(const std::vector<uint32_t>& v, int out[3]) {
    // Only the first three samples are compared. For example, {8, 8, 8} and {8} both give 8 for
    // every sample, while {8, 8, 16} is refused. Callers skip empty vectors, so v[0] always
    // exists.
    const std::size_t n = std::min<std::size_t>(v.size(), 3);
    for (std::size_t i = 1; i < n; ++i)
        if (v[i] != v[0]) return false;
    if (v[0] > 0xFFFF) return false;
    out[0] = out[1] = out[2] = static_cast<int>(v[0]);
    return true;
}

// The most LZW or PackBits can make of `count` bytes: an LZW code of at
// least 9 bits yields at most 4096 bytes, a PackBits pair at most 128.
long long expansionBound(int compression, long long count) {
    // For example, 9 LZW bytes give (8 + 1) × 4096 = 36864, and 10 PackBits bytes give 6 × 128 =
    // 768. The bound only limits the output buffer; decoding still stops at the real end of the
    // data.
    if (compression == kLzw) return (count * 8 / 9 + 1) * 4096;
    return (count / 2 + 1) * 128;
}

// A strip or tile: its place in the picture and its rows.
struct Block {
    long long offset = 0, count = 0;
    // Block coordinates are in the picture. The reader adds the device position later.
    int column = 0, row = 0;  // top-left pixel in the picture
    // A tile at the right edge can reach beyond the picture, so only its first pixels of each row
    // are visible; a strip is always the full picture width.
    int pixels = 0;           // visible pixels of a row
    int rows = 0;             // visible rows
};

// Decodes the picture block by block and hands over each complete visible
// row: (row bytes, pixels, column, picture row).
class BlockDecoder {
public:
    explicit BlockDecoder(TiffState& t) : t_(t) {
        // A picture counts as tiled only when it has no strip offsets, which matches the order of
        // the checks in qqtififd.
        tiles_ = t.stripOffsets.empty();
        if (tiles_) {
            // A tile row holds the full tile width even at the right edge, so the stride is based
            // on tileWidth rather than on the visible pixels.
            stride_ = qqtifrow(t, t.tileWidth);
            capacityRows_ = t.tileLength;
            // Tiles across the picture, rounded up. For example, a width of 300 with tiles 256
            // wide gives 2.
            across_ = (t.imageWidth + t.tileWidth - 1) / t.tileWidth;
            count_ = t.tileCount;
        } else {
            stride_ = qqtifrow(t, t.imageWidth);
            capacityRows_ = t.rowsPerStrip;
            count_ = t.stripCount;
        }
    }

    template <class Deliver>
    int run(Deliver&& deliver) {
        // A block that place refuses ends the walk without an error. A block that decode refuses
        // ends the whole read with that block's status, but rows already delivered stay delivered.
        for (long long b = 0; b < count_; ++b) {
            Block block;
            if (!place(b, block)) break;
            const uint8_t* data = nullptr;
            long long produced = 0;
            const int rc = decode(block, data, produced);
            if (rc != kReadOk) return rc;
            // A trailing partial row is dropped. For example, with a stride of 100, 250 produced
            // bytes give 2 rows, and rows beyond the block's visible rows are never delivered.
            const long long complete = std::min<long long>(block.rows, produced / stride_);
            for (long long j = 0; j < complete; ++j)
                deliver(data + j * stride_, block.pixels, block.column, block.row + static_cast<int>(j));
        }
        return kReadOk;
    }

private:
    bool place(long long b, Block& block) const {
        if (tiles_) {
            // Tiles are numbered row by row. For example, with 2 tiles across and 256 × 256 tiles,
            // block 3 starts at column 256 and row 256; in a picture 300 wide it shows 44 pixels
            // of each row.
            block.column = static_cast<int>((b % across_) * t_.tileWidth);
            block.row = static_cast<int>((b / across_) * t_.tileLength);
            block.pixels = static_cast<int>(std::min<long long>(t_.tileWidth, t_.imageWidth - block.column));
            block.offset = t_.tileOffsets[static_cast<std::size_t>(b)];
            block.count = t_.tileByteCounts[static_cast<std::size_t>(b)];
        } else {
            // A strip that would start below the picture ends the walk, so extra strip offsets are
            // ignored.
            if (b * t_.rowsPerStrip >= t_.imageHeight) return false;
            block.column = 0;
            block.row = static_cast<int>(b * t_.rowsPerStrip);
            block.pixels = t_.imageWidth;
            block.offset = t_.stripOffsets[static_cast<std::size_t>(b)];
            block.count = t_.stripByteCounts[static_cast<std::size_t>(b)];
        }
        if (block.row >= t_.imageHeight) return false;
        // The last strip or tile row is cut to the rows that remain in the picture.
        block.rows = static_cast<int>(std::min<long long>(capacityRows_, t_.imageHeight - block.row));
        return true;
    }

    // The block's bytes, decompressed, with the predictor undone.
    int decode(const Block& block, const uint8_t*& data, long long& produced) {
        // The subtraction form avoids overflow; a block that reaches beyond the file makes the
        // whole read fail.
        if (block.offset > t_.fileSize || block.count > t_.fileSize - block.offset) return kReadWrongSize;
        // Only the bytes that the block's rows can use are read, so that
        // blocks sharing their data cannot make the work grow with the
        // square of the file: uncompressed its rows; compressed at most
        // twice its room (LZW needs at most 12 bits, PackBits about 8 bits
        // per byte made).
        const long long room = std::min(stride_ * capacityRows_, expansionBound(t_.compression, block.count));
        const long long used = std::min(block.count, t_.compression == kNoCompression ? stride_ * block.rows
                                                                                       : 2 * room + 64);
        raw_.resize(static_cast<std::size_t>(used));
        if (!readAt(t_, block.offset, raw_.data(), used)) return kReadWrongSize;
        if (t_.compression == kNoCompression) {
            produced = used;
            data = raw_.data();
        } else {
            // Room for a whole block, but never more than the data can make.
            if (static_cast<long long>(decoded_.size()) < room) decoded_.resize(static_cast<std::size_t>(room));
            produced = t_.compression == kLzw ? qqtiflzw(raw_.data(), used, decoded_.data(), room)
                                              : qqtifpb(raw_.data(), used, decoded_.data(), room);
            // Any decoder error, such as a bad code or output beyond room, is reported as
            // kReadWrongSize.
            if (produced < 0) return kReadWrongSize;
            data = decoded_.data();
        }
        if (t_.predictor == 2) {
            // The predictor is undone in place in whichever buffer data points at.
            uint8_t* rows = t_.compression == kNoCompression ? raw_.data() : decoded_.data();
            const long long distance = t_.samplesPerPixel;  // 8-bit samples only
            for (long long j = 0; j < produced / stride_; ++j) {
                uint8_t* r = rows + j * stride_;
                // Each byte is added to the byte samplesPerPixel before it, so each sample is
                // restored from the same sample of the pixel on its left. For example, with 3
                // samples and stored bytes 10, 1, 2, 5, the fourth byte becomes 15.
                for (long long i = distance; i < stride_; ++i) r[i] = static_cast<uint8_t>(r[i] + r[i - distance]);
            }
        }
        return kReadOk;
    }

    TiffState& t_;
    bool tiles_ = false;
    long long stride_ = 0, capacityRows_ = 0, across_ = 1, count_ = 0;
    std::vector<uint8_t> raw_, decoded_;
};

// Samples are packed most significant bit first. For example, with 4 bits, index 3 starts at bit
// 12, which is byte 1 shifted by 8 − 4 − 4 = 0, so the sample is the low nibble.
inline int subByte(const uint8_t* row, long long index, int bits) {
    const long long bit = index * bits;
    return (row[bit >> 3] >> (8 - bits - (bit & 7))) & ((1 << bits) - 1);
}

// Float range of a 32-bit floating-point grey picture (non-finite values
// left out).
int floatRange(TiffState& t) {
    // Starting at ±HUGE_VAL means that the first finite value sets both bounds.
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    BlockDecoder decoder(t);
    const int rc = decoder.run([&](const uint8_t* row, int pixels, int, int) {
        for (int k = 0; k < pixels; ++k) {
            // Only the first sample of each pixel is read, the same sample that qqtifgry turns
            // into grey.
            uint32_t bits = qqtifs32(t, row + 4LL * k * t.samplesPerPixel);
            float v;
            std::memcpy(&v, &bits, 4);
            if (!std::isfinite(v)) continue;
            lo = std::min(lo, static_cast<double>(v));
            hi = std::max(hi, static_cast<double>(v));
        }
    });
    // A picture without any finite value gets the range 0..0, and qqtifgry then maps every pixel
    // to 0.
    if (lo > hi) lo = hi = 0.0;
    t.floatMinimum = lo;
    t.floatMaximum = hi;
    return rc;
}

// Decodes every strip or tile, converts its rows and hands them to the
// buffer (target 0) or the device.
int deliverRows(LibraryState& state, TiffState& t, int target, int clipWidth, int clipHeight, int x, int y,
                bool& badIndex) {
    // The buffer is sized for a whole picture row, since a block's visible pixels never exceed the
    // image width; it is reused for every row.
    std::vector<uint8_t> rgb(3 * static_cast<std::size_t>(t.imageWidth));  // a row's visible pixels at most
    BlockDecoder decoder(t);
    return decoder.run([&](const uint8_t* row, int pixels, int column, int pictureRow) {
        if (t.photometric == 2) {
            qqtifrgb(t, row, pixels, rgb.data());
        } else if (t.photometric == 3) {
            if (!qqtifpal(t, row, pixels, rgb.data())) badIndex = true;
        } else {
            qqtifgry(t, row, pixels, rgb.data());
        }
        if (target == 0) {
            // Into the buffer the row goes at its picture position. On the device it is shifted by
            // x, y and clipped to clipWidth × clipHeight.
            qqimgput(state, rgb.data(), nullptr, column, pictureRow, pixels);
        } else {
            qqimgrwa(state, rgb.data(), nullptr, nullptr, x + column, y + pictureRow, pixels, clipWidth, clipHeight,
                     target);
        }
    });
}

// The destructor closes the file on every return path of the two readers.
struct OpenedTiff {
    TiffState tiff;
    ~OpenedTiff() {
        if (tiff.file != nullptr) std::fclose(tiff.file);
    }
};

// Opens the file and parses its first directory; a ReaderStatus.
int openTiff(const char* fileName, OpenedTiff& opened) {
    TiffState& t = opened.tiff;
    const std::string path = platform::host_path(fileName != nullptr ? fileName : "");
    // An empty path, including one made from a null name, counts as a failed open.
    t.file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (t.file == nullptr) return kReadOpenFailed;
    if (std::fseek(t.file, 0, SEEK_END) != 0) return kReadOpenFailed;
    // This size bounds every later readAt, so no offset in the file can lead a read past its end.
    t.fileSize = std::ftell(t.file);
    t.hostLittleEndian = hostIsLittle() ? 1 : 0;
    uint8_t head[8];
    if (!readAt(t, 0, head, 8)) return kReadSyntax;
    // "II" marks little-endian data and "MM" big-endian data; every later multi-byte value is read
    // through qqtifs16 and qqtifs32, which use this flag.
    if (!(head[0] == 'I' && head[1] == 'I') && !(head[0] == 'M' && head[1] == 'M')) return kReadSyntax;
    t.fileLittleEndian = head[0] == 'I' ? 1 : 0;
    // 42 is the TIFF magic number that follows the byte-order mark.
    if (qqtifs16(t, head + 2) != 42) return kReadSyntax;
    t.filePosition = 8;
    // Only the first directory is read, from the offset stored in bytes 4..7.
    return qqtififd(t, qqtifs32(t, head + 4));
}

}  // namespace

uint16_t qqtifs16(const TiffState& tiff, const uint8_t* bytes) {
    // The value is assembled byte by byte in the file's order, so the result does not depend on
    // the host's byte order.
    return tiff.fileLittleEndian != 0 ? static_cast<uint16_t>(bytes[0] | bytes[1] << 8)
                                      : static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

uint32_t qqtifs32(const TiffState& tiff, const uint8_t* bytes) {
    const uint32_t b0 = bytes[0], b1 = bytes[1], b2 = bytes[2], b3 = bytes[3];
    return tiff.fileLittleEndian != 0 ? (b3 << 24 | b2 << 16 | b1 << 8 | b0) : (b0 << 24 | b1 << 16 | b2 << 8 | b3);
}

// The row length in bytes, rounded up. For example, 10 one-bit pixels take 2 bytes, and 3 pixels
// of 24 bits take 9 bytes.
long long qqtifrow(const TiffState& tiff, long long pixels) { return (pixels * tiff.bitsPerPixel + 7) / 8; }

int qqtififd(TiffState& t, long long offset) {
    // Every field is reset first, so values from an earlier directory cannot leak into this one,
    // and absent tags get their TIFF defaults.
    t.bitsPerSample[0] = t.bitsPerSample[1] = t.bitsPerSample[2] = 1;
    t.bitsPerPixel = 1;
    t.sampleFormat[0] = t.sampleFormat[1] = t.sampleFormat[2] = 1;
    t.planarConfiguration = 1;
    t.stripOffsets.clear();
    t.stripByteCounts.clear();
    t.tileOffsets.clear();
    t.tileByteCounts.clear();
    t.stripCount = t.tileCount = 0;
    // −1 for rowsPerStrip and photometric means the tag was absent; both are filled in after the
    // loop.
    t.rowsPerStrip = -1;
    t.compression = 1;
    t.predictor = 1;
    t.photometric = -1;
    t.samplesPerPixel = 1;
    t.colourMap.clear();
    t.colourMapEntries = 0;

    uint8_t countBytes[2];
    if (!readAt(t, offset, countBytes, 2)) return kReadSyntax;
    const long long entries = qqtifs16(t, countBytes);
    // The entry count is 16 bits, so the directory is at most 65535 × 12 bytes; readAt refuses a
    // directory that lies beyond the file.
    std::vector<uint8_t> directory(static_cast<std::size_t>(12 * entries));
    if (!readAt(t, offset + 2, directory.data(), 12 * entries)) return kReadSyntax;
    // filePosition now points at the next-directory offset that follows the entries.
    t.filePosition = offset + 2 + 12 * entries;

    bool unsupported = false;
    long long width = 0, height = 0;
    std::vector<uint32_t> v;
    for (long long e = 0; e < entries; ++e) {
        const uint8_t* entry = directory.data() + 12 * e;
        const uint32_t tag = qqtifs16(t, entry);
        const int type = qqtifs16(t, entry + 2);
        const uint32_t count = qqtifs32(t, entry + 4);
        switch (tag) {
            case kImageWidth: case kImageLength: case kBitsPerSample: case kCompression: case kPhotometric:
            case kStripOffsets: case kSamplesPerPixel: case kRowsPerStrip: case kStripByteCounts:
            case kPlanarConfiguration: case kPredictor: case kColourMap: case kTileWidth: case kTileLength:
            case kTileOffsets: case kTileByteCounts: case kSampleFormat:
                break;
            default:
                // Because other tags are skipped here, their values are never read, so an unknown
                // entry with a bad offset cannot fail the parse.
                continue;  // the value field of other tags is skipped
        }
        if (!entryValues(t, type, count, entry + 8, v)) return kReadSyntax;
        // An entry with a count of 0 leaves the field at its default.
        if (v.empty()) continue;
        const uint32_t first = v[0];
        switch (tag) {
            case kImageWidth: width = first; break;
            case kImageLength: height = first; break;
            case kBitsPerSample:
                if (!sameForSamples(v, t.bitsPerSample)) unsupported = true;
                break;
            // Clamping keeps out-of-range values as large numbers that the checks below reject,
            // instead of letting them wrap into accepted ones.
            case kCompression: t.compression = static_cast<int>(std::min<uint32_t>(first, INT_MAX)); break;
            case kPhotometric: t.photometric = static_cast<int>(std::min<uint32_t>(first, 255)); break;
            case kStripOffsets: t.stripOffsets = v; break;
            case kSamplesPerPixel: t.samplesPerPixel = static_cast<int>(std::min<uint32_t>(first, 255)); break;
            case kRowsPerStrip: t.rowsPerStrip = first; break;
            case kStripByteCounts: t.stripByteCounts = v; break;
            case kPlanarConfiguration: t.planarConfiguration = static_cast<int>(std::min<uint32_t>(first, 255)); break;
            case kPredictor: t.predictor = static_cast<int>(std::min<uint32_t>(first, 255)); break;
            case kColourMap:
                // The map stores all reds, then all greens, then all blues, as 16-bit values of
                // which the high byte is kept. For example, 768 values give 256 entries, and
                // 0xFF00 becomes 255.
                t.colourMapEntries = static_cast<int>(v.size() / 3);
                t.colourMap.resize(3 * static_cast<std::size_t>(t.colourMapEntries));
                for (std::size_t i = 0; i < t.colourMap.size(); ++i)
                    t.colourMap[i] = static_cast<uint8_t>((v[i] >> 8) & 0xFF);
                break;
            case kTileWidth: t.tileWidth = first; break;
            case kTileLength: t.tileLength = first; break;
            case kTileOffsets: t.tileOffsets = v; break;
            case kTileByteCounts: t.tileByteCounts = v; break;
            case kSampleFormat:
                if (!sameForSamples(v, t.sampleFormat)) unsupported = true;
                break;
            default: break;
        }
    }

    // Tags a writer left out: no compression, no predictor, and the grey or
    // RGB interpretation that the sample count implies.
    const int spp = t.samplesPerPixel;
    // Three samples default to RGB (2) and anything else to grey with black as zero (1).
    if (t.photometric < 0) t.photometric = spp == 3 ? 2 : 1;
    const int bits = t.bitsPerSample[0];
    const int format = t.sampleFormat[0];
    const int ph = t.photometric;
    if (unsupported) return kReadUnsupported;
    // The checks below admit only the layouts that the converters handle: one, three or five
    // samples, chunky order, and the bit depths each interpretation reads.
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 32) return kReadUnsupported;
    if (t.compression != kNoCompression && t.compression != kLzw && t.compression != kPackBits)
        return kReadUnsupported;
    if (ph > 3) return kReadUnsupported;
    if (spp != 1 && spp != 3 && spp != 5) return kReadUnsupported;
    // Five-sample pictures are read only by qqrdtif5, which reads raw strips.
    if (spp == 5 && t.compression != kNoCompression) return kReadUnsupported;
    if (t.planarConfiguration != 1) return kReadUnsupported;
    // The predictor loop adds whole bytes, so the horizontal predictor is accepted only for 8-bit
    // samples.
    if (t.predictor != 1 && (t.predictor != 2 || bits != 8)) return kReadUnsupported;
    if (format != 1 && format != 3) return kReadUnsupported;
    if (format == 3 && bits != 32) return kReadUnsupported;
    // 32-bit samples are read as grey only; RGB and palette need their
    // depths (palette 2..8 bits, RGB 2..16), and a palette one sample.
    if (bits == 32 && spp > 1) return kReadUnsupported;
    if (ph == 3 && (bits > 8 || bits == 1 || spp != 1)) return kReadUnsupported;
    if (ph == 2 && (spp != 3 || bits == 1)) return kReadUnsupported;

    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX) return kReadSyntax;
    // The pixel count is limited before any buffer is sized from it; width and height are each at
    // most INT_MAX, so the product fits in a long long.
    if (width * height > kMaxPicturePixels) return kReadNoMemory;
    t.imageWidth = static_cast<int>(width);
    t.imageHeight = static_cast<int>(height);
    // For example, 8 bits with 3 samples gives 24 bits per pixel, from which qqtifrow derives
    // every stride.
    t.bitsPerPixel = bits * spp;
    if (ph == 3 && t.colourMapEntries == 0) return kReadSyntax;

    if (!t.stripOffsets.empty()) {
        t.stripCount = static_cast<long long>(t.stripOffsets.size());
        // A single uncompressed strip without byte counts is given the size of the whole picture,
        // held to 32 bits.
        if (t.stripByteCounts.empty() && t.stripCount == 1 && t.compression == kNoCompression)
            t.stripByteCounts.push_back(static_cast<uint32_t>(
                std::min<long long>(qqtifrow(t, t.imageWidth) * t.imageHeight, UINT32_MAX)));
        if (static_cast<long long>(t.stripByteCounts.size()) < t.stripCount) return kReadSyntax;
        // A missing or oversized rows-per-strip value means the whole picture is one strip.
        if (t.rowsPerStrip <= 0 || t.rowsPerStrip > t.imageHeight) t.rowsPerStrip = t.imageHeight;
    } else if (!t.tileOffsets.empty()) {
        if (t.tileWidth <= 0 || t.tileLength <= 0) return kReadSyntax;
        if (beyondPictureCap(t.tileWidth, t.tileLength)) return kReadNoMemory;
        // Tiles across times tiles down. For example, a 300 × 200 picture with 256 × 256 tiles has
        // 2 × 1 = 2 tiles.
        t.tileCount = ((width + t.tileWidth - 1) / t.tileWidth) * ((height + t.tileLength - 1) / t.tileLength);
        if (static_cast<long long>(t.tileOffsets.size()) < t.tileCount ||
            static_cast<long long>(t.tileByteCounts.size()) < t.tileCount)
            return kReadSyntax;
    } else {
        return kReadSyntax;
    }
    return kReadOk;
}

long long qqtifpb(const uint8_t* data, long long size, uint8_t* out, long long outSize) {
    long long i = 0, o = 0;
    // Decoding stops when either the data or the room runs out, so output that would reach beyond
    // outSize is not written.
    while (i < size && o < outSize) {
        // Header bytes 0..127 copy the next n + 1 bytes. Bytes −127..−1 repeat the next byte 1 − n
        // times; for example, −2 followed by 0x41 gives three 0x41. The value −128 is skipped.
        const int n = static_cast<int8_t>(data[i++]);
        if (n >= 0) {
            const long long count = n + 1;
            if (count > size - i || count > outSize - o) return kReadWrongSize;
            std::memcpy(out + o, data + i, static_cast<std::size_t>(count));
            i += count;
            o += count;
        } else if (n != -128) {
            const long long count = 1 - n;
            if (i >= size || count > outSize - o) return kReadWrongSize;
            std::memset(out + o, data[i++], static_cast<std::size_t>(count));
            o += count;
        }
    }
    return o;
}

int qqtifbit(const uint8_t* data, long long size, long long bitPosition, int width) {
    // A code that would reach past the data returns −1, which qqtiflzw treats as the end of the
    // data.
    if (bitPosition + width > size * 8) return -1;
    const long long at = bitPosition >> 3;
    // Three bytes hold any code of up to 12 bits together with its bit offset within the first
    // byte. For example, bit position 10 with width 9 reads from byte 1 with a shift of 24 − 2 − 9
    // = 13.
    uint32_t v = static_cast<uint32_t>(data[at]) << 16;
    if (at + 1 < size) v |= static_cast<uint32_t>(data[at + 1]) << 8;
    if (at + 2 < size) v |= data[at + 2];
    const int shift = 24 - static_cast<int>(bitPosition & 7) - width;
    return static_cast<int>((v >> shift) & ((1u << width) - 1));
}

long long qqtiflzw(const uint8_t* data, long long size, uint8_t* out, long long outSize) {
    constexpr int kClear = 256, kEnd = 257, kFirstFree = 258, kTableSize = 4096;
    // Each code: the code of its string without the last byte, that byte,
    // the string's first byte and length.
    std::vector<uint16_t> prefix(kTableSize);
    std::vector<uint8_t> last(kTableSize), first(kTableSize);
    std::vector<uint16_t> length(kTableSize);
    for (int c = 0; c < 256; ++c) {
        last[c] = first[c] = static_cast<uint8_t>(c);
        length[c] = 1;
    }
    long long bit = 0, o = 0;
    // previous = −1 marks the start after a clear code, when no table entry can be added yet.
    int width = 9, next = kFirstFree, previous = -1;
    for (;;) {
        const int code = qqtifbit(data, size, bit, width);
        if (code < 0) break;  // the data end before the end code
        bit += width;
        if (code == kClear) {
            width = 9;
            next = kFirstFree;
            previous = -1;
            continue;
        }
        if (code == kEnd) break;
        if (previous < 0) {
            // The first code after a clear must be a literal byte.
            if (code > 255 || o >= outSize) return kReadWrongSize;
            out[o++] = static_cast<uint8_t>(code);
            previous = code;
            continue;
        }
        // A code equal to next names the entry that is about to be made, whose string is the
        // previous string followed by that string's own first byte.
        if (code > next) return kReadWrongSize;
        // After 4096 entries the writer has to send a clear code; any other code is refused.
        if (next >= kTableSize) return kReadWrongSize;
        // The new entry: the previous string and the first byte of this
        // one (of the previous one when the code is the entry itself).
        const uint8_t firstByte = code == next ? first[previous] : first[code];
        if (length[previous] + 1 > kTableSize) return kReadWrongSize;
        prefix[next] = static_cast<uint16_t>(previous);
        last[next] = firstByte;
        first[next] = first[previous];
        length[next] = static_cast<uint16_t>(length[previous] + 1);
        ++next;
        const long long n = length[code];
        if (n > outSize - o) return kReadWrongSize;
        int c = code;
        // The string is written from its last byte backwards along the prefix chain, which is why
        // its length is needed first.
        for (long long k = n - 1; k >= 0; --k) {
            out[o + k] = last[c];
            c = prefix[c];
        }
        o += n;
        // The code width grows one entry before 512, 1024 and 2048, following the early change
        // that TIFF LZW writers use.
        if (next == 511 || next == 1023 || next == 2047) ++width;
        previous = code;
    }
    return o;
}

// Every pixel becomes three equal bytes. Depths above 8 keep their high byte, except 32-bit float
// samples, which are spread over 0..255 by the range that floatRange found.
void qqtifgry(const TiffState& t, const uint8_t* row, long long pixels, uint8_t* rgb) {
    const int bits = t.bitsPerSample[0];
    const long long spp = t.samplesPerPixel;
    const bool little = t.fileLittleEndian != 0;
    const double range = t.floatMaximum - t.floatMinimum;
    for (long long k = 0; k < pixels; ++k) {
        const long long s = k * spp;  // the pixel's first sample
        int g;
        switch (bits) {
            case 8: g = row[s]; break;
            case 4: g = subByte(row, s, 4) * 17; break;
            case 2: g = subByte(row, s, 2) * 85; break;
            case 1: g = subByte(row, s, 1) * 255; break;
            // The high byte of a 16-bit sample is the second byte in little-endian files and the
            // first in big-endian ones.
            case 16: g = row[2 * s + (little ? 1 : 0)]; break;
            default:
                if (t.sampleFormat[0] == 3) {
                    const uint32_t word = qqtifs32(t, row + 4 * s);
                    float v;
                    std::memcpy(&v, &word, 4);
                    // For example, with a range of 0..10, the value 5 gives 5 × 25.5 + 0.5 = 128.
                    // A zero range gives 0 everywhere, and NaN or out-of-range values are clamped
                    // or set to 0.
                    const double q = range > 0.0 ? (v - t.floatMinimum) * 255.0 / range + 0.5 : 0.0;
                    g = std::isfinite(q) ? static_cast<int>(std::clamp(q, 0.0, 255.0)) : 0;
                } else {
                    g = row[4 * s + (little ? 3 : 0)];
                }
                break;
        }
        if (t.photometric == 0) {
            if (bits == 1 || g == 0 || g == 255) g = 255 - g;
        }
        rgb[3 * k] = rgb[3 * k + 1] = rgb[3 * k + 2] = static_cast<uint8_t>(g);
    }
}

void qqtifrgb(const TiffState& t, const uint8_t* row, long long pixels, uint8_t* rgb) {
    const int bits = t.bitsPerSample[0];
    // A 16-bit sample keeps its high byte, whose position depends on the file's byte order.
    const int high = t.fileLittleEndian != 0 ? 1 : 0;
    for (long long k = 0; k < pixels; ++k) {
        for (int c = 0; c < 3; ++c) {
            const long long s = 3 * k + c;
            int v;
            switch (bits) {
                case 8: v = row[s]; break;
                case 16: v = row[2 * s + high]; break;
                case 4: v = subByte(row, s, 4) * 17; break;
                // The remaining depth is 2 bits, because qqtififd refuses 1-bit RGB and 32-bit
                // RGB.
                default: v = subByte(row, s, 2) * 85; break;
            }
            rgb[3 * k + c] = static_cast<uint8_t>(v);
        }
    }
}

bool qqtifpal(const TiffState& t, const uint8_t* row, long long pixels, uint8_t* rgb) {
    const int bits = t.bitsPerSample[0];
    const int n = t.colourMapEntries;
    bool inside = true;
    for (long long k = 0; k < pixels; ++k) {
        int i = bits == 8 ? row[k] : subByte(row, k, bits);
        // An index beyond the map is shown as entry 0, and the false result lets qqrdtiff report
        // kReadBadIndex after the whole picture has been drawn.
        if (i >= n) {
            inside = false;
            i = 0;
        }
        rgb[3 * k] = t.colourMap[static_cast<std::size_t>(i)];
        rgb[3 * k + 1] = t.colourMap[static_cast<std::size_t>(n + i)];
        rgb[3 * k + 2] = t.colourMap[static_cast<std::size_t>(2 * n + i)];
    }
    return inside;
}

// Strips and tiles take the same path here, because BlockDecoder chooses between them itself.
int qqtifmms(TiffState& tiff) { return floatRange(tiff); }
int qqtifmmt(TiffState& tiff) { return floatRange(tiff); }

int qqtifstr(LibraryState& state, TiffState& tiff, int target, int clipWidth, int clipHeight, int x, int y,
             bool& badIndex) {
    return deliverRows(state, tiff, target, clipWidth, clipHeight, x, y, badIndex);
}
int qqtiftil(LibraryState& state, TiffState& tiff, int target, int clipWidth, int clipHeight, int x, int y,
             bool& badIndex) {
    return deliverRows(state, tiff, target, clipWidth, clipHeight, x, y, badIndex);
}

void qqrdtiff(LibraryState& state, const char* fileName, int target, int clipWidth, int clipHeight, int x, int y,
              int& status) {
    OpenedTiff opened;
    TiffState& t = opened.tiff;
    status = openTiff(fileName, opened);
    if (status != kReadOk) return;

    // Only a buffer created here is freed on failure; a device target has nothing to undo.
    bool createdBuffer = false;
    if (target == 0) {
        if (newImageBuffer(state, t.imageWidth, t.imageHeight, false, clipWidth, clipHeight) == nullptr) {
            status = kReadNoMemory;
            return;
        }
        createdBuffer = true;
    }
    const bool byStrips = !t.stripOffsets.empty();
    int result = kReadOk;
    // The float range must be known before the first row is converted, so float pictures are
    // decoded twice.
    if (t.sampleFormat[0] == 3) result = byStrips ? qqtifmms(t) : qqtifmmt(t);
    bool badIndex = false;
    if (result == kReadOk) {
        result = byStrips ? qqtifstr(state, t, target, clipWidth, clipHeight, x, y, badIndex)
                          : qqtiftil(state, t, target, clipWidth, clipHeight, x, y, badIndex);
    }
    // A bad palette index does not stop the read; its status is given only when nothing else
    // failed.
    if (result == kReadOk && badIndex) result = kReadBadIndex;
    status = result;
    // A failed read into a new buffer frees that buffer.
    if (createdBuffer && status != kReadOk) qqimgfre(state, nullptr, 0, 0, -1);
}

// Copies a 5-sample, 16-bit, uncompressed strip picture into `array`. Mode −1 packs red, green and
// blue bytes from the high bytes of samples 3, 2 and 1. Mode 0 gives all five planes one after
// another, and modes 1..5 give one plane.
void qqrdtif5(LibraryState& /*state*/, const char* fileName, int16_t* array, int nmax, int mode, int& status) {
    OpenedTiff opened;
    TiffState& t = opened.tiff;
    status = openTiff(fileName, opened);
    if (status != kReadOk) return;
    if (t.samplesPerPixel != 5 || t.bitsPerSample[0] != 16 || t.compression != kNoCompression ||
        t.stripOffsets.empty()) {
        status = kReadUnsupported;
        return;
    }
    if (mode < -1 || mode > 5) {
        status = kReadSyntax;
        return;
    }
    // The array holds width x height pixels whatever the strips hold, so
    // that its planes lie where the caller expects them.
    const long long n = static_cast<long long>(t.imageWidth) * t.imageHeight;
    // The size is in int16 elements. For example, with 5 pixels, mode −1 needs 15 bytes, which is
    // 8 elements; mode 0 needs 25; modes 1..5 need 5.
    const long long needed = mode == -1 ? (3 * n + 1) / 2 : mode == 0 ? 5 * n : n;
    if (needed > INT_MAX) {
        status = kReadNoMemory;
        return;
    }
    // nmax 0 asks only for the size; it is returned in status instead of a status code.
    if (nmax == 0) {
        status = static_cast<int>(needed);
        return;
    }
    if (nmax < needed || array == nullptr) {
        status = kReadWrongSize;
        return;
    }
    uint8_t* bytes = reinterpret_cast<uint8_t*>(array);
    std::vector<uint8_t> strip;
    long long i = 0;
    // Strip rows are not used; the pixels are read in file order until width × height pixels are
    // filled.
    for (long long s = 0; s < t.stripCount && i < n; ++s) {
        const long long offset = t.stripOffsets[static_cast<std::size_t>(s)];
        const long long count = t.stripByteCounts[static_cast<std::size_t>(s)];
        if (offset > t.fileSize || count > t.fileSize - offset) {
            status = kReadWrongSize;
            return;
        }
        strip.resize(static_cast<std::size_t>(count));
        if (!readAt(t, offset, strip.data(), count)) {
            status = kReadWrongSize;
            return;
        }
        // Each pixel takes 10 bytes, and a partial pixel at the end of a strip is dropped. Pixels
        // that the strips do not cover keep the array's earlier content.
        for (long long p = 0; p + 10 <= count && i < n; p += 10, ++i) {
            uint16_t sample[5];
            for (int k = 0; k < 5; ++k) sample[k] = qqtifs16(t, strip.data() + p + 2 * k);
            if (mode == -1) {
                // The byte order red, green, blue comes from samples 3, 2 and 1, so the first
                // sample becomes the blue byte.
                bytes[3 * i] = static_cast<uint8_t>(sample[2] >> 8);
                bytes[3 * i + 1] = static_cast<uint8_t>(sample[1] >> 8);
                bytes[3 * i + 2] = static_cast<uint8_t>(sample[0] >> 8);
            } else if (mode == 0) {
                // Plane k starts at element k × n, so each sample of pixel i lands in its own
                // plane.
                for (int k = 0; k < 5; ++k) array[k * n + i] = static_cast<int16_t>(sample[k]);
            } else {
                array[i] = static_cast<int16_t>(sample[mode - 1]);
            }
        }
    }
    status = kReadOk;
}

}  // namespace plotlib
