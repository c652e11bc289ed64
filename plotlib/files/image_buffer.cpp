/*
 * Keeps one RGB picture per library state, with an optional alpha plane, in
 * driverRecords[kImageReadBuffer]. A reader creates it with newImageBuffer and fills it row by row
 * through qqimgput, and qqimgcut may replace it with a sub-rectangle. qqimgout draws it at a
 * position, bilinearly scaled by qqimgscl when the requested size differs, and then frees it. Each
 * row reaches the device through qqimgrwa, which clips to the buffer's clip size and blends with
 * the device's pixels when alpha is present. qqimgfre with count -1 frees the buffer, and it also
 * runs at the record's end; qqfiltyp names a file's kind from its first bytes.
 */
#include "plotlib/files/image_buffer.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

#include "platform/drive_path.h"
#include "plotlib/files/cgm_words.h"
#include "plotlib/files/raster_export.h"
#include "plotlib/raster/raster_fills.h"
#include "plotlib/screen/pixel_access.h"

namespace plotlib {

namespace {

// Accepts null. The arrays come from calloc and are released with free; the record comes from new
// and is released with delete.
void freeBuffer(ImageReadBuffer* buffer) {
    if (buffer == nullptr) return;
    std::free(buffer->pixels);
    std::free(buffer->alpha);
    delete buffer;
}

// A buffer of its own (not the state's) with its arrays.
ImageReadBuffer* makeBuffer(int width, int height, bool withAlpha) {
    // The pixel count is checked in long long before the size_t products. calloc leaves every
    // pixel at 0, 0, 0 and every alpha at 0 until rows are delivered.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxPicturePixels) return nullptr;
    auto* buffer = new (std::nothrow) ImageReadBuffer{};
    if (buffer == nullptr) return nullptr;
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    buffer->pixels = static_cast<uint8_t*>(std::calloc(n, 3));
    if (withAlpha) buffer->alpha = static_cast<uint8_t*>(std::calloc(n, 1));
    if (buffer->pixels == nullptr || (withAlpha && buffer->alpha == nullptr)) {
        freeBuffer(buffer);
        return nullptr;
    }
    buffer->imageWidth = width;
    buffer->imageHeight = height;
    return buffer;
}

// Takes n bytes, n at most 4: readLe({0x34, 0x12}, 2) is 0x1234, while readBe of the same bytes is
// 0x3412.
uint32_t readLe(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}
uint32_t readBe(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

// Reads `n` bytes at `offset`; false when the file is shorter.
bool readAt(std::FILE* f, long offset, uint8_t* out, std::size_t n) {
    return std::fseek(f, offset, SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
}

// Size and sample layout of a TIFF's first directory; kind 9 or 10.
int tiffKind(std::FILE* f, bool little, int& width, int& height) {
    auto word = [&](const uint8_t* p, int n) { return little ? readLe(p, n) : readBe(p, n); };
    uint8_t b[12];
    // The first directory's offset lies at byte 4. When it cannot be read the result is 9, with
    // width and height left at 0 by the caller.
    if (!readAt(f, 4, b, 4)) return 9;
    const uint32_t directory = word(b, 4);
    // Offsets above 0x7FFFFFFF are refused before the cast to long for fseek.
    if (directory > 0x7FFFFFFFu || !readAt(f, static_cast<long>(directory), b, 2)) return 9;
    const int entries = static_cast<int>(word(b, 2));
    uint32_t compression = 0, photometric = 0, samples = 0;
    for (int i = 0; i < entries; ++i) {
        // Entries of 12 bytes are read in sequence from just after the 2-byte count, where readAt
        // left the file. A short directory ends the loop with whatever tags were seen.
        if (std::fread(b, 1, 12, f) != 12) break;
        const uint32_t tag = word(b, 2), type = word(b + 2, 2);
        // A type 3 value sits in the first two bytes of the value field. Entries of any type other
        // than 3 or 4 are skipped.
        const uint32_t value = type == 3 ? word(b + 8, 2) : word(b + 8, 4);
        if (type != 3 && type != 4) continue;
        switch (tag) {
            case 256: width = static_cast<int>(value & 0x7FFFFFFFu); break;
            case 257: height = static_cast<int>(value & 0x7FFFFFFFu); break;
            case 259: compression = value; break;
            case 262: photometric = value; break;
            case 277: samples = value; break;
            default: break;
        }
    }
    // Kind 10 needs tags 262, 259 and 277 to be exactly 1, 1 and 5. Any other mix, or a missing
    // tag, gives 9.
    return photometric == 1 && compression == 1 && samples == 5 ? 10 : 9;
}

}  // namespace

ImageReadBuffer* imageBufferOf(LibraryState& state) {
    return static_cast<ImageReadBuffer*>(state.driverRecords[kImageReadBuffer]);
}

ImageReadBuffer* newImageBuffer(LibraryState& state, int width, int height, bool withAlpha, int clipWidth,
                                int clipHeight) {
    // Any earlier buffer is freed and detached first, so after a failed allocation the state holds
    // no buffer rather than a freed one.
    freeBuffer(imageBufferOf(state));
    state.driverRecords[kImageReadBuffer] = nullptr;
    ImageReadBuffer* buffer = makeBuffer(width, height, withAlpha);
    if (buffer == nullptr) return nullptr;
    buffer->clipWidth = clipWidth;
    buffer->clipHeight = clipHeight;
    state.driverRecords[kImageReadBuffer] = buffer;
    return buffer;
}

int qqfiltyp(LibraryState& state, const char* fileName, int& width, int& height) {
    width = 0;
    height = 0;
    const std::string path = platform::host_path(fileName != nullptr ? fileName : "");
    std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    // Returns -1 when the file cannot be opened, including for an empty path.
    if (f == nullptr) return -1;
    // Only 20 bytes are read and the rest stay zero. Each test also checks got, so a short file is
    // never matched on those zeros.
    uint8_t b[80] = {};
    const std::size_t got = std::fread(b, 1, 20, f);
    int kind = 0;
    if (got >= 2 && b[0] == 'B' && b[1] == 'M') {
        kind = 3;
        uint8_t h[8];
        if (readAt(f, 18, h, 8)) {
            width = static_cast<int>(readLe(h, 4));
            height = static_cast<int>(readLe(h + 4, 4));
        }
    } else if (got >= 10 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8') {
        kind = 4;
        width = static_cast<int>(readLe(b + 6, 2));
        height = static_cast<int>(readLe(b + 8, 2));
    } else if (got >= 6 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G' && b[4] == 13 && b[5] == 10) {
        kind = 8;
        uint8_t h[8];
        if (readAt(f, 16, h, 8)) {
            // Width and height come from the big-endian fields at byte 16, with the sign bit
            // masked off.
            width = static_cast<int>(readBe(h, 4) & 0x7FFFFFFFu);
            height = static_cast<int>(readBe(h + 4, 4) & 0x7FFFFFFFu);
        }
    } else if (got >= 4 && ((b[0] == 'I' && b[1] == 'I' && readLe(b + 2, 2) == 42) ||
                            (b[0] == 'M' && b[1] == 'M' && readBe(b + 2, 2) == 42))) {
        kind = tiffKind(f, b[0] == 'I', width, height);
    } else if (got >= 6 && std::memcmp(b, "\x01\x00\x09\x00\x00\x03", 6) == 0) {
        kind = 5;
    } else if (got >= 2 && b[0] == 0xD7 && b[1] == 0xCD) {
        kind = 13;
    } else if (got >= 7 && std::memcmp(b, "!Bitmap", 7) == 0) {
        kind = 11;
        // The first two integer fields of the header: the width in
        // characters 1..5 and the height in 7..11 after the name.
        uint8_t h[61] = {};
        if (readAt(f, 7, h, 60)) {
            const std::string fields(reinterpret_cast<char*>(h), 60);
            width = std::atoi(fields.substr(0, 5).c_str());
            height = std::atoi(fields.substr(6, 5).c_str());
        }
    }
    // With no signature matched, the first 16-bit word is tried as CGM. When that word cannot be
    // read the result is 0 and the text tests are skipped.
    if (kind == 0) {
        CgmWordReader reader;
        reader.file = f;
        std::rewind(f);
        uint16_t word = 0;
        if (!qqcgmwrd(state, reader, word)) {
            std::fclose(f);
            return 0;
        }
        if (qqbitfld(4, word, 0, 0, 12) == 0 && qqbitfld(7, word, 4, 0, 9) == 1) kind = 2;
    }
    std::fclose(f);
    if (kind != 0) return kind;

    // The file is reopened as text and only its first line decides. No line gives 0; a line with
    // none of the three prefixes gives 1.
    std::ifstream text(path);
    std::string line;
    if (!std::getline(text, line)) return 0;
    if (line.size() > 81) line.resize(81);
    if (line.rfind(" SP1", 0) == 0) return 6;
    if (line.rfind("%!PS-Adobe", 0) == 0) return 7;
    if (line.rfind("%PDF-", 0) == 0) return 12;
    return 1;
}

void qqimgput(LibraryState& state, const uint8_t* pixels, const uint8_t* alpha, int column, int row, int count) {
    ImageReadBuffer* b = imageBufferOf(state);
    if (b == nullptr || row < 0 || row >= b->imageHeight || column < 0 || column >= b->imageWidth) return;
    // Rows outside the buffer are dropped and runs are cut at the right edge: with width 100,
    // column 90 and count 20, 10 pixels are copied.
    if (count > b->imageWidth - column) count = b->imageWidth - column;
    if (count <= 0) return;
    const std::size_t at = static_cast<std::size_t>(row) * b->imageWidth + column;
    std::memcpy(b->pixels + 3 * at, pixels, static_cast<std::size_t>(count) * 3);
    if (alpha != nullptr && b->alpha != nullptr) std::memcpy(b->alpha + at, alpha, static_cast<std::size_t>(count));
}

void qqimgfre(LibraryState& state, uint8_t* rowBuffer, int column, int row, int count) {
    ImageReadBuffer* b = imageBufferOf(state);
    // count -1 frees and detaches the buffer. Any other positive count copies that many pixels
    // from column, row into rowBuffer.
    if (count == -1) {
        freeBuffer(b);
        state.driverRecords[kImageReadBuffer] = nullptr;
        return;
    }
    if (b == nullptr || count <= 0) return;
    const std::size_t at = static_cast<std::size_t>(row) * b->imageWidth + column;
    std::memcpy(rowBuffer, b->pixels + 3 * at, static_cast<std::size_t>(count) * 3);
}

void qqimgrwa(LibraryState& state, const uint8_t* pixels, const uint8_t* alpha, uint8_t* deviceRow, int x, int y,
              int count, int clipWidth, int clipHeight, int device) {
    if (y < 0 || y >= clipHeight || x >= clipWidth) return;
    int skip = 0;
    // Pixels left of 0 are skipped in the source. With x -5, count 20 and clipWidth 100, skip is 5
    // and 15 pixels are drawn from x 0.
    if (x < 0) {
        skip = -x;
        x = 0;
    }
    int n = count - skip;
    if (n > clipWidth - x) n = clipWidth - x;
    if (n <= 0) return;
    const uint8_t* run = pixels + 3 * static_cast<std::size_t>(skip);
    if (alpha != nullptr && deviceRow != nullptr) {
        const uint8_t* a = alpha + skip;
        // The device's current pixels are fetched into deviceRow and blended with weight alpha /
        // 255, then rounded. Alpha 255 gives the source colour and 0 keeps the device colour. The
        // blended row is then written in place of the source.
        qqimgrow(state, device, deviceRow, x, y, n, 1, 1);
        for (int k = 0; k < n; ++k) {
            const double w = a[k] / 255.0;
            for (int c = 0; c < 3; ++c) {
                const double d = deviceRow[3 * k + c];
                deviceRow[3 * k + c] = static_cast<uint8_t>(d * (1.0 - w) + run[3 * k + c] * w + 0.5);
            }
        }
        run = deviceRow;
    }
    if (device > 100) {
        qqvwrow(state, run, x, y, n, 1);
    } else {
        qqwwrow(state, run, x, y, n, 1);
    }
}

void qqimgscl(const ImageReadBuffer& source, ImageReadBuffer& result) {
    const int w = source.imageWidth, h = source.imageHeight;
    const int w2 = result.imageWidth, h2 = result.imageHeight;
    const bool withAlpha = source.alpha != nullptr && result.alpha != nullptr && source.alphaApplied == 0;
    // Position m and weight b of target index i along a side of n source and
    // n2 target pixels; a side of one pixel uses that pixel.
    auto along = [](int i, int n, int n2, int& m, double& b) {
        if (n < 2) {
            m = 0;
            b = 0.0;
            return;
        }
        // f = i * (n - 1) / (n2 - 1) puts the first and last targets on the first and last source
        // pixels. With n 3 and n2 5, i 1 gives m 0 and b 0.5. i 4 gives f 2, which is clamped to m
        // 1 with b 1.0, so pixel 2 is used whole. A single target takes pixel 0.
        const double f = n2 > 1 ? static_cast<double>(i) * (n - 1) / (n2 - 1) : 0.0;
        m = static_cast<int>(f);
        if (m < 0) {
            m = 0;
            b = 0.0;
        } else if (m < n - 1) {
            b = f - m;
        } else {
            m = n - 2;
            b = 1.0;
        }
    };
    for (int i = 0; i < h2; ++i) {
        int m;
        double b;
        along(i, h, h2, m, b);
        // A side of one source pixel keeps m1 = m (and u1 = u), so the second sample stays in
        // range.
        const int m1 = h < 2 ? m : m + 1;
        for (int j = 0; j < w2; ++j) {
            int u;
            double a;
            along(j, w, w2, u, a);
            const int u1 = w < 2 ? u : u + 1;
            const std::size_t p00 = static_cast<std::size_t>(m) * w + u, p01 = static_cast<std::size_t>(m) * w + u1;
            const std::size_t p10 = static_cast<std::size_t>(m1) * w + u, p11 = static_cast<std::size_t>(m1) * w + u1;
            const std::size_t out = static_cast<std::size_t>(i) * w2 + j;
            auto mix = [&](const uint8_t* s, std::size_t k00, std::size_t k01, std::size_t k10, std::size_t k11) {
                // The weighted sum is truncated by the cast, not rounded.
                return static_cast<uint8_t>((1 - b) * (1 - a) * s[k00] + (1 - b) * a * s[k01] + b * (1 - a) * s[k10] +
                                            b * a * s[k11]);
            };
            for (int c = 0; c < 3; ++c)
                result.pixels[3 * out + c] = mix(source.pixels, 3 * p00 + c, 3 * p01 + c, 3 * p10 + c, 3 * p11 + c);
            if (withAlpha) result.alpha[out] = mix(source.alpha, p00, p01, p10, p11);
        }
    }
}

void qqimgout(LibraryState& state, int target, int x, int y, int width, int height, int& status) {
    status = kReadOk;
    ImageReadBuffer* b = imageBufferOf(state);
    if (b == nullptr) return;
    ImageReadBuffer* drawn = b;
    ImageReadBuffer* scaled = nullptr;
    // A different size draws a bilinear copy. A non-positive width or height makes makeBuffer
    // fail, which gives the no-memory status.
    if (width != b->imageWidth || height != b->imageHeight) {
        scaled = makeBuffer(width, height, b->alpha != nullptr && b->alphaApplied == 0);
        if (scaled == nullptr) {
            status = kReadNoMemory;
            qqimgfre(state, nullptr, 0, 0, -1);
            return;
        }
        scaled->clipWidth = b->clipWidth;
        scaled->clipHeight = b->clipHeight;
        qqimgscl(*b, *scaled);
        drawn = scaled;
    }
    // Blending needs alpha that has not yet been applied. deviceRow holds one drawn row for
    // qqimgrwa to blend into.
    const bool blend = drawn->alpha != nullptr && b->alphaApplied == 0;
    uint8_t* deviceRow = blend ? static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(drawn->imageWidth) * 3))
                               : nullptr;
    if (blend && deviceRow == nullptr) {
        status = kReadNoMemory;
    } else {
        for (int row = 0; row < drawn->imageHeight; ++row) {
            const std::size_t at = static_cast<std::size_t>(row) * drawn->imageWidth;
            qqimgrwa(state, drawn->pixels + 3 * at, blend ? drawn->alpha + at : nullptr, deviceRow, x, y + row,
                     drawn->imageWidth, drawn->clipWidth, drawn->clipHeight, target);
        }
    }
    std::free(deviceRow);
    freeBuffer(scaled);
    // Every path that found a buffer ends by freeing it, whether or not drawing succeeded.
    qqimgfre(state, nullptr, 0, 0, -1);
}

void qqimgcut(LibraryState& state, int x, int y, int width, int height, int& status) {
    status = kReadOk;
    ImageReadBuffer* b = imageBufferOf(state);
    // The rectangle must lie wholly inside the buffer, checked in long long. For a buffer 10 wide,
    // x 8 with width 3 reaches 11 and gets the syntax status. The buffer is kept on that path and
    // on a failed allocation.
    if (b == nullptr || x < 0 || x >= b->imageWidth || y < 0 || y >= b->imageHeight || width <= 0 || height <= 0 ||
        static_cast<long long>(x) + width > b->imageWidth || static_cast<long long>(y) + height > b->imageHeight) {
        status = kReadSyntax;
        return;
    }
    ImageReadBuffer* cut = makeBuffer(width, height, b->alpha != nullptr);
    if (cut == nullptr) {
        status = kReadNoMemory;
        return;
    }
    cut->clipWidth = b->clipWidth;
    cut->clipHeight = b->clipHeight;
    cut->alphaApplied = b->alphaApplied;
    for (int row = 0; row < height; ++row) {
        const std::size_t from = static_cast<std::size_t>(y + row) * b->imageWidth + x;
        const std::size_t to = static_cast<std::size_t>(row) * width;
        std::memcpy(cut->pixels + 3 * to, b->pixels + 3 * from, static_cast<std::size_t>(width) * 3);
        if (b->alpha != nullptr) std::memcpy(cut->alpha + to, b->alpha + from, static_cast<std::size_t>(width));
    }
    // The old buffer is freed only after its rows have been copied into the cut.
    freeBuffer(b);
    state.driverRecords[kImageReadBuffer] = cut;
}

namespace {

// Registered with the record's end (core/state.h).
void free_picture_at_record_end(LibraryState& state) {
    qqimgfre(state, nullptr, 0, 0, -1);
}
// The call runs during static initialisation; the bool exists only to make it run.
[[maybe_unused]] const bool free_picture_registered =
    registerRecordCleanup(RecordCleanup::Picture, free_picture_at_record_end);

}  // namespace

}  // namespace plotlib
