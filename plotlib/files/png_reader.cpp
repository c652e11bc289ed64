/*
 * Reads a PNG file and delivers its pixels either into the library's image buffer or row by row to
 * a device. qqrdpng checks IHDR, then walks the chunks, keeping PLTE, bKGD and tRNS in a PngHeader
 * and joining every IDAT into one compressed vector. The data are then inflated one filtered row
 * at a time, unfiltered by qqpngflt and turned into RGB and alpha by RowDecoder. Target 0 and
 * interlaced files fill a buffer through qqimgput. A non-zero target draws rows with qqimgrwa, so
 * an interlaced image is drawn from the buffer only after all seven passes. A buffer created here
 * is freed again on failure, and also after drawing to a device.
 */
#include "plotlib/files/png_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/drive_path.h"
#include "plotlib/files/image_buffer.h"

namespace plotlib {

namespace {

// rowBytes counts one row of packed samples plus its leading filter byte. backgroundIndex stays -1
// until a bKGD chunk of a palette image names an entry.
struct PngHeader {
    int imageWidth = 0, imageHeight = 0;
    long long rowBytes = 0;
    std::vector<uint8_t> paletteData;
    std::vector<uint8_t> transparency;
    bool hasTransparency = false;
    int bitDepth = 0, colourType = 0, compression = 0, filterMethod = 0, interlace = 0;
    bool hasBackground = false;
    bool hasAlphaChannel = false;
    uint8_t background[3] = {};
    int backgroundIndex = -1;
};

// PNG stores integers big-endian: bytes 00 00 01 00 give 256.
uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Colour types and depths the standard allows.
bool allowed(int type, int depth) {
    switch (type) {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2: case 4: case 6: return depth == 8 || depth == 16;
        default: return false;
    }
}

// Samples per pixel: RGB 3, grey with alpha 2, RGBA 4; grey and palette indices have one.
int samplesOf(int type) {
    switch (type) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 1;
    }
}

// Sample k of a row of sub-byte (or byte) samples.
inline int smallSample(const uint8_t* row, long long k, int depth) {
    // Samples are packed from the high bit down: at depth 2, sample 5 starts at bit 10, in byte 1
    // shifted right by 8 - 2 - 2 = 4 and masked with 3. At depth 8 the shift is 0 and the whole
    // byte is returned.
    const long long bit = k * depth;
    return (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
}

// The decoding of rows: one raw row in, RGB and alpha out.
struct RowDecoder {
    // Refers to the header, so the header must outlive the decoder.
    const PngHeader& h;
    bool useAlpha;  // the picture carries an alpha row
    // Set by an index beyond the palette; qqrdpng turns it into kReadBadIndex at the end.
    bool badIndex = false;

    void convert(const uint8_t* raw, long long pixels, uint8_t* rgb, uint8_t* alpha) {
        const int d = h.bitDepth;
        const std::vector<uint8_t>& t = h.transparency;
        switch (h.colourType) {
            case 0:
                for (long long k = 0; k < pixels; ++k) {
                    int g;
                    bool clear = false;
                    // For 16-bit grey only the high byte is kept, but transparency compares all 16
                    // bits against tRNS.
                    if (d == 16) {
                        g = raw[2 * k];
                        clear = h.hasTransparency && raw[2 * k] == t[0] && raw[2 * k + 1] == t[1];
                    } else {
                        const int s = d == 8 ? raw[k] : smallSample(raw, k, d);
                        // Small depths are stretched to 0..255: the largest 4-bit value 15 * 17,
                        // 2-bit 3 * 85 and 1-bit 1 * 255 all give 255. Only the low byte t[1] of
                        // the tRNS value is compared.
                        g = d == 8 ? s : d == 4 ? s * 17 : d == 2 ? s * 85 : s * 255;
                        clear = h.hasTransparency && s == t[1];
                    }
                    rgb[3 * k] = rgb[3 * k + 1] = rgb[3 * k + 2] = static_cast<uint8_t>(g);
                    if (useAlpha) alpha[k] = clear ? 0 : 255;
                }
                break;
            case 2:
                for (long long k = 0; k < pixels; ++k) {
                    bool clear;
                    if (d == 16) {
                        const uint8_t* p = raw + 6 * k;
                        rgb[3 * k] = p[0];
                        rgb[3 * k + 1] = p[2];
                        rgb[3 * k + 2] = p[4];
                        clear = h.hasTransparency && std::memcmp(p, t.data(), 6) == 0;
                    } else {
                        const uint8_t* p = raw + 3 * k;
                        rgb[3 * k] = p[0];
                        rgb[3 * k + 1] = p[1];
                        rgb[3 * k + 2] = p[2];
                        // For 8-bit samples the tRNS values are 16-bit, so only their low bytes
                        // t[1], t[3] and t[5] are compared.
                        clear = h.hasTransparency && p[0] == t[1] && p[1] == t[3] && p[2] == t[5];
                    }
                    if (useAlpha) alpha[k] = clear ? 0 : 255;
                }
                break;
            case 3: {
                const long long entries = static_cast<long long>(h.paletteData.size() / 3);
                for (long long k = 0; k < pixels; ++k) {
                    long long i = d == 8 ? raw[k] : smallSample(raw, k, d);
                    if (i >= entries) {
                        // Beyond the palette: entry 0, and the picture ends
                        // with its status after the rest is delivered.
                        badIndex = true;
                        i = 0;
                    }
                    std::memcpy(rgb + 3 * k, h.paletteData.data() + 3 * i, 3);
                    // Palette entries beyond the end of tRNS are opaque.
                    if (useAlpha) alpha[k] = i < static_cast<long long>(t.size()) ? t[static_cast<std::size_t>(i)] : 255;
                }
                break;
            }
            case 4:
                for (long long k = 0; k < pixels; ++k) {
                    const uint8_t* p = raw + (d == 16 ? 4 : 2) * k;
                    rgb[3 * k] = rgb[3 * k + 1] = rgb[3 * k + 2] = p[0];
                    // Types 4 and 6 always write alpha; this is safe because hasAlphaChannel makes
                    // qqrdpng allocate an alpha row for them. For 16 bits the high byte is kept.
                    alpha[k] = d == 16 ? p[2] : p[1];
                }
                break;
            case 6:
                for (long long k = 0; k < pixels; ++k) {
                    const uint8_t* p = raw + (d == 16 ? 8 : 4) * k;
                    const int s = d == 16 ? 2 : 1;
                    rgb[3 * k] = p[0];
                    rgb[3 * k + 1] = p[s];
                    rgb[3 * k + 2] = p[2 * s];
                    alpha[k] = p[3 * s];
                }
                break;
            default:
                break;
        }
        // Pictures with their own alpha are blended with the file's
        // background colour when it names one.
        if (h.hasAlphaChannel && h.hasBackground) {
            for (long long k = 0; k < pixels; ++k) {
                const double a = alpha[k] / 255.0;
                for (int c = 0; c < 3; ++c)
                    rgb[3 * k + c] = static_cast<uint8_t>(h.background[c] * (1.0 - a) + rgb[3 * k + c] * a + 0.5);
            }
        }
    }
};

// Inflates exactly `length` bytes into `out`: 1 filled, 2 filled and the
// stream ended, 0 not filled (input exhausted), -1 faulty data.
int inflateRow(z_stream& z, uint8_t* out, long long length) {
    // avail_out is a zlib uInt, so length must fit one; a row has at most rowBytes bytes.
    z.next_out = out;
    z.avail_out = static_cast<uInt>(length);
    while (z.avail_out > 0) {
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR) return -1;
        // A stream that ends before the row is full counts as not filled, and the row is not
        // delivered.
        if (rc == Z_STREAM_END) return z.avail_out == 0 ? 2 : 0;
        // Z_BUF_ERROR means inflate could make no progress; with no input left and room still
        // free, the compressed data ran out in the middle of a row.
        if (rc == Z_BUF_ERROR || (z.avail_in == 0 && z.avail_out > 0)) return 0;
    }
    return 1;
}

}  // namespace

// Gives the filter distance: the bytes of one whole pixel, at least 1. Grey 16-bit gives 2, RGBA
// 16-bit 8, and grey or palette at depth 8 or less 1.
int qqpngbpp(int colourType, int bitDepth) {
    switch (colourType) {
        case 0: return bitDepth == 16 ? 2 : 1;
        case 2: return bitDepth <= 2 ? 1 : bitDepth == 4 ? 2 : 3 * bitDepth / 8;
        case 4: return 2 * bitDepth / 8;
        case 6: return 4 * bitDepth / 8;
        default: return 1;
    }
}

long long qqpngrow(int colourType, int bitDepth, long long n) {
    // Grey and palette samples are packed, so the bits round up to a byte: 5 pixels at depth 2
    // take (10 + 7) / 8 = 2 bytes. Other types use whole bytes: 5 RGB pixels at depth 16 take 30.
    if (colourType == 0 || colourType == 3) return (n * bitDepth + 7) / 8;
    return n * samplesOf(colourType) * bitDepth / 8;
}

// Counts the positions start, start + step, ... below size: size 10, start 4, step 8 gives (10 - 4
// + 7) / 8 = 1. A size not above start gives 0.
int qqpngpas(int start, int step, int size) { return size > start ? (size - start + step - 1) / step : 0; }

// Reverses filters 1 Sub, 2 Up, 3 Average and 4 Paeth in place; 0 and other values leave the row
// as it is. previous must hold length bytes, all zero for the first row. Sums wrap modulo 256
// through the uint8_t cast.
void qqpngflt(int filter, int distance, const uint8_t* previous, uint8_t* row, long long length) {
    const long long d = distance;
    switch (filter) {
        case 1:
            for (long long i = d; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - d]);
            break;
        case 2:
            for (long long i = 0; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + previous[i]);
            break;
        case 3:
            for (long long i = 0; i < length; ++i) {
                const int a = i >= d ? row[i - d] : 0;
                row[i] = static_cast<uint8_t>(row[i] + ((a + previous[i]) >> 1));
            }
            break;
        case 4:
            for (long long i = 0; i < length; ++i) {
                const int a = i >= d ? row[i - d] : 0, b = previous[i], c = i >= d ? previous[i - d] : 0;
                const int q = a + b - c;
                const int pa = std::abs(q - a), pb = std::abs(q - b), pc = std::abs(q - c);
                // Ties go to a, then b, then c.
                const int v = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                row[i] = static_cast<uint8_t>(row[i] + v);
            }
            break;
        default:
            break;
    }
}

void qqrdpng(LibraryState& state, const char* fileName, int target, int clipWidth, int clipHeight, int x, int y,
             int& status) {
    status = kReadOk;
    // A null name becomes an empty path, which is reported as kReadOpenFailed.
    const std::string path = platform::host_path(fileName != nullptr ? fileName : "");
    std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        status = kReadOpenFailed;
        return;
    }
    PngHeader h;
    std::vector<uint8_t> compressed;
    bool createdBuffer = false;
    // Used only while the file is open; after it is closed, failClosed takes its place.
    auto fail = [&](int code) {
        status = code;
        std::fclose(f);
        if (createdBuffer) qqimgfre(state, nullptr, 0, 0, -1);
    };

    // The file's size bounds every chunk length, so that a false length
    // never makes the reader allocate or read beyond the file.
    std::fseek(f, 0, SEEK_END);
    const long fileSize = std::ftell(f);
    // Skips the eight signature bytes. The buffer then holds IHDR's length, type, 13 data bytes
    // and CRC, so the width sits at offset 8.
    std::fseek(f, 8, SEEK_SET);
    uint8_t ihdr[8 + 13 + 4];
    if (std::fread(ihdr, 1, sizeof ihdr, f) != sizeof ihdr || std::memcmp(ihdr + 4, "IHDR", 4) != 0)
        return fail(kReadSyntax);
    const uint32_t width = be32(ihdr + 8), height = be32(ihdr + 12);
    h.bitDepth = ihdr[16];
    h.colourType = ihdr[17];
    h.compression = ihdr[18];
    h.filterMethod = ihdr[19];
    h.interlace = ihdr[20];
    // Widths above 0x7FFFFFFF are rejected so they fit an int, and only non-interlaced (0) or
    // Adam7 (1) files pass.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu ||
        !allowed(h.colourType, h.bitDepth) || h.compression != 0 || h.filterMethod != 0 || h.interlace > 1)
        return fail(kReadSyntax);
    // An oversized picture counts as no memory, not as a syntax fault.
    if (static_cast<unsigned long long>(width) * height > static_cast<unsigned long long>(kMaxPicturePixels))
        return fail(kReadNoMemory);
    h.imageWidth = static_cast<int>(width);
    h.imageHeight = static_cast<int>(height);
    h.hasAlphaChannel = h.colourType == 4 || h.colourType == 6;
    // The extra byte is the filter type in front of each row.
    h.rowBytes = qqpngrow(h.colourType, h.bitDepth, width) + 1;

    bool badChunk = false;
    for (;;) {
        uint8_t head[8];
        if (std::fread(head, 1, 8, f) != 8) break;
        const uint32_t length = be32(head);
        // at is just past the chunk's length and type, so fileSize - at is all that remains to
        // read.
        const long at = std::ftell(f);
        const std::string type(reinterpret_cast<char*>(head + 4), 4);
        if (length > 0x7FFFFFFFu || static_cast<long long>(length) > fileSize - at) {
            // Cut short: the data that are there still yield their rows.
            if (type == "IDAT" && fileSize > at) {
                std::vector<uint8_t> rest(static_cast<std::size_t>(fileSize - at));
                rest.resize(std::fread(rest.data(), 1, rest.size(), f));
                compressed.insert(compressed.end(), rest.begin(), rest.end());
            }
            break;
        }
        if (type == "IEND") break;
        std::vector<uint8_t> data;
        // Only these four chunks are read into memory; any other chunk is skipped with fseek.
        if (type == "PLTE" || type == "bKGD" || type == "tRNS" || type == "IDAT") {
            data.resize(length);
            if (length > 0 && std::fread(data.data(), 1, length, f) != length) break;
        } else if (std::fseek(f, static_cast<long>(length), SEEK_CUR) != 0) {
            break;
        }
        if (type == "PLTE") {
            // 768 bytes is the limit of 256 entries of three bytes.
            if (length % 3 != 0 || length > 768) badChunk = true;
            h.paletteData = std::move(data);
        } else if (type == "bKGD") {
            h.hasBackground = true;
            const int d = h.bitDepth;
            if (h.colourType == 0 || h.colourType == 4) {
                if (length < 2) badChunk = true;
                else h.background[0] = h.background[1] = h.background[2] = d == 16 ? data[0] : data[1];
            } else if (h.colourType == 3) {
                if (length < 1) badChunk = true;
                else h.backgroundIndex = data[0];
            } else {
                if (length < 6) {
                    badChunk = true;
                } else {
                    for (int c = 0; c < 3; ++c) h.background[c] = d == 16 ? data[2 * c] : data[2 * c + 1];
                }
            }
        } else if (type == "tRNS") {
            if (h.colourType == 0 || h.colourType == 2 || h.colourType == 3) {
                // A palette tRNS may be of any length, since shorter ones leave later entries
                // opaque. tRNS in types 4 and 6, which have their own alpha, is ignored.
                const uint32_t needed = h.colourType == 0 ? 2 : h.colourType == 2 ? 6 : 0;
                if (length < needed) badChunk = true;
                h.transparency = std::move(data);
                h.hasTransparency = true;
            }
        } else if (type == "IDAT") {
            compressed.insert(compressed.end(), data.begin(), data.end());
        }
        // Skips the four CRC bytes that follow every chunk's data.
        if (std::fseek(f, 4, SEEK_CUR) != 0) break;  // the CRC, not checked
    }
    std::fclose(f);
    f = nullptr;
    auto failClosed = [&](int code) {
        status = code;
        if (createdBuffer) qqimgfre(state, nullptr, 0, 0, -1);
    };
    if (badChunk || (h.colourType == 3 && h.paletteData.empty())) return failClosed(kReadSyntax);
    // A palette background index is turned into its RGB entry here, after the whole file is read,
    // because PLTE and bKGD may come in either order.
    if (h.hasBackground && h.colourType == 3) {
        if (h.backgroundIndex < 0 || 3 * static_cast<std::size_t>(h.backgroundIndex) + 3 > h.paletteData.size())
            return failClosed(kReadSyntax);
        std::memcpy(h.background, h.paletteData.data() + 3 * h.backgroundIndex, 3);
    }

    const bool alphaRows = h.hasAlphaChannel || h.hasTransparency;
    // An interlaced file is assembled in the buffer even for a device target, because its passes
    // do not come in row order.
    if (target == 0 || h.interlace == 1) {
        ImageReadBuffer* b = newImageBuffer(state, h.imageWidth, h.imageHeight, alphaRows, clipWidth, clipHeight);
        if (b == nullptr) return failClosed(kReadNoMemory);
        // alphaApplied records that convert has already blended with the file's background.
        b->alphaApplied = h.hasBackground ? 1 : 0;
        createdBuffer = true;
    }

    z_stream z{};
    if (inflateInit(&z) != Z_OK) return failClosed(kReadSyntax);
    z.next_in = compressed.data();
    z.avail_in = static_cast<uInt>(compressed.size());

    const long long w = h.imageWidth;
    std::vector<uint8_t> previous(static_cast<std::size_t>(h.rowBytes)), current(static_cast<std::size_t>(h.rowBytes));
    // alpha is empty when the picture has no alpha or tRNS; every use passes null in that case.
    std::vector<uint8_t> rgb(static_cast<std::size_t>(3 * w)), alpha(alphaRows ? static_cast<std::size_t>(w) : 0);
    // Alpha still to be applied against the page: blended when drawn.
    const bool blendOnPage = alphaRows && !h.hasBackground;
    std::vector<uint8_t> deviceRow(target != 0 && blendOnPage ? static_cast<std::size_t>(3 * w) : 0);
    RowDecoder decoder{h, alphaRows};
    const int distance = qqpngbpp(h.colourType, h.bitDepth);
    int result = kReadOk;

    if (h.interlace == 0) {
        for (int row = 0; row < h.imageHeight; ++row) {
            const int got = inflateRow(z, current.data(), h.rowBytes);
            if (got < 0) {
                result = kReadBadData;
                break;
            }
            // The data ran out before this row: decoding stops and the status stays kReadOk, so
            // missing rows are not reported.
            if (got == 0) break;
            if (current[0] > 4) {
                result = kReadBadData;
                break;
            }
            qqpngflt(current[0], distance, previous.data() + 1, current.data() + 1, h.rowBytes - 1);
            decoder.convert(current.data() + 1, w, rgb.data(), alphaRows ? alpha.data() : nullptr);
            if (target == 0) {
                qqimgput(state, rgb.data(), alphaRows ? alpha.data() : nullptr, 0, row, h.imageWidth);
            } else {
                qqimgrwa(state, rgb.data(), blendOnPage ? alpha.data() : nullptr,
                         blendOnPage ? deviceRow.data() : nullptr, x, y + row, h.imageWidth, clipWidth, clipHeight,
                         target);
            }
            // The unfiltered row becomes the one above for the next row's Up, Average and Paeth
            // filters.
            previous.swap(current);
            if (got == 2) break;
        }
    } else {
        // The seven Adam7 passes: starting row and column and the steps between them.
        static const int rowStart[7] = {0, 0, 4, 0, 2, 0, 1}, colStart[7] = {0, 4, 0, 2, 0, 1, 0};
        static const int rowStep[7] = {8, 8, 8, 4, 4, 2, 2}, colStep[7] = {8, 8, 4, 4, 2, 2, 1};
        bool ended = false;
        for (int pass = 0; pass < 7 && !ended && result == kReadOk; ++pass) {
            const int columns = qqpngpas(colStart[pass], colStep[pass], h.imageWidth);
            const int rows = qqpngpas(rowStart[pass], rowStep[pass], h.imageHeight);
            // A pass with no columns or no rows has no bytes in the stream and is skipped.
            if (columns == 0 || rows == 0) continue;
            const long long passBytes = qqpngrow(h.colourType, h.bitDepth, columns) + 1;
            // Each pass is filtered on its own, so its first row again sees a zero row above it.
            std::fill(previous.begin(), previous.end(), 0);
            for (int r = 0; r < rows; ++r) {
                const int got = inflateRow(z, current.data(), passBytes);
                if (got < 0 || (got > 0 && current[0] > 4)) {
                    result = kReadBadData;
                    break;
                }
                if (got == 0) {
                    ended = true;
                    break;
                }
                qqpngflt(current[0], distance, previous.data() + 1, current.data() + 1, passBytes - 1);
                decoder.convert(current.data() + 1, columns, rgb.data(), alphaRows ? alpha.data() : nullptr);
                const int row = rowStart[pass] + r * rowStep[pass];
                // Each pixel of the pass goes to its own column of the buffer, one at a time.
                for (int k = 0; k < columns; ++k)
                    qqimgput(state, rgb.data() + 3 * k, alphaRows ? alpha.data() + k : nullptr,
                             colStart[pass] + k * colStep[pass], row, 1);
                previous.swap(current);
                if (got == 2) {
                    ended = true;
                    break;
                }
            }
        }
        // Once the passes are done, the assembled buffer goes to the device row by row, even if
        // the stream ended early.
        if (target != 0 && result != kReadBadData) {
            ImageReadBuffer* b = imageBufferOf(state);
            for (int row = 0; b != nullptr && row < h.imageHeight; ++row) {
                const std::size_t at = static_cast<std::size_t>(row) * h.imageWidth;
                qqimgrwa(state, b->pixels + 3 * at, blendOnPage ? b->alpha + at : nullptr,
                         blendOnPage ? deviceRow.data() : nullptr, x, y + row, h.imageWidth, clipWidth, clipHeight,
                         target);
            }
        }
    }
    const int endRc = inflateEnd(&z);
    // kReadBadData comes first, then kReadBadIndex, then kReadUnclosed when inflateEnd fails.
    if (result == kReadOk && decoder.badIndex) result = kReadBadIndex;
    if (result == kReadOk && endRc != Z_OK) result = kReadUnclosed;
    status = result;
    // A buffer created here survives only for target 0 on success; after drawing to a device it is
    // no longer needed.
    if (createdBuffer && (status != kReadOk || target != 0)) qqimgfre(state, nullptr, 0, 0, -1);
}

}  // namespace plotlib
