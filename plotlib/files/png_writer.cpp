/*
 * Encodes a picture as a PNG, either into a file or into the caller's buffer through PngOutput,
 * which stops writing after its first failure and remembers it. qqwrpng writes the signature,
 * IHDR, then PLTE for indexed pictures and tRNS on request, one IDAT made by feeding deflate a
 * block of rows at a time, and IEND. Every chunk's CRC comes from qqcrc32, whose table lives in
 * crcTable between calls. The finish step frees that table and turns the outcome into the status,
 * so each write rebuilds the table at its first CRC.
 */
#include "plotlib/files/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "plotlib/files/byte_order.h"
#include "plotlib/files/pixel_buffers.h"

namespace plotlib {

namespace {

// Built by the first qqcrc32 call and freed by qqcrc32 with length -1, which finish in qqwrpng
// does on every exit after the header.
uint32_t* crcTable = nullptr;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Bytes = std::unique_ptr<uint8_t[], FreeDeleter>;

// Gives null for a size of zero or less or one beyond size_t, so callers test only for null; the
// block is released with free through FreeDeleter.
Bytes allocate(long long size) {
    if (size <= 0 || static_cast<unsigned long long>(size) > SIZE_MAX) return Bytes(nullptr);
    return Bytes(static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(size))));
}

// The PNG's bytes go to the file or to the caller's bounded buffer.
struct PngOutput {
    std::FILE* file;
    uint8_t* memory;
    long long capacity;
    long long position = 0;
    bool failed = false;

    // After a failure later puts are dropped, so the writer can go on and check once at the end.
    // In memory mode qqbufadd returns the next position, and 0 while bytes remain to add means
    // they did not fit.
    void put(const uint8_t* bytes, long long length) {
        if (failed) return;
        if (memory != nullptr) {
            const long long next = qqbufadd(memory, capacity, position, bytes, length);
            if (next == 0 && length > 0) {
                failed = true;
                return;
            }
            position = next;
        } else if (!writeBytes(file, bytes, static_cast<std::size_t>(length))) {
            failed = true;
        }
    }
};

// The word goes out in host byte order unless swapBytes is 1, which reverses its four bytes; PNG
// stores lengths and CRCs most significant byte first.
void putWord(PngOutput& out, uint32_t value, uint8_t swapBytes) {
    if (swapBytes == 1) qqswap4(&value, 1);
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    out.put(bytes, 4);
}

// One small chunk (at most the 768 bytes of a palette): length, type, data
// and the CRC over type and data.
void putChunk(PngOutput& out, const char* type, const uint8_t* data, uint32_t length, uint8_t swapBytes) {
    // Type and data share one array so that a single qqcrc32 call covers both; the length must not
    // exceed 768. The length word itself lies outside the CRC.
    uint8_t chunk[4 + 768];
    std::memcpy(chunk, type, 4);
    if (length > 0) std::memcpy(chunk + 4, data, length);
    putWord(out, length, swapBytes);
    out.put(chunk, 4 + static_cast<long long>(length));
    putWord(out, qqcrc32(chunk, 4 + static_cast<long long>(length)), swapBytes);
}

}  // namespace

uint32_t qqcrc32(const uint8_t* bytes, long long length) {
    if (length == -1) {
        delete[] crcTable;
        crcTable = nullptr;
        return 0;
    }
    if (crcTable == nullptr) {
        crcTable = new (std::nothrow) uint32_t[256];
        if (crcTable == nullptr) return 0;
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            crcTable[n] = c;
        }
    }
    uint32_t c = 0xFFFFFFFFu;
    for (long long i = 0; i < length; ++i) c = crcTable[(c ^ bytes[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void qqwrpng(LibraryState& state, std::FILE* file, uint8_t* memory, long long capacity, const ExportPicture& picture,
             int transparency, int& status) {
    status = kExportOk;
    PngOutput out{file, memory, capacity};
    const bool trueColour = picture.rasterColourMode == 1;
    const long long w = picture.width, h = picture.height;
    const long long rowBytes = trueColour ? 3 * w : w;

    static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    out.put(signature, 8);

    uint8_t ihdr[13] = {};
    uint32_t words[2] = {static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
    if (picture.swapBytes == 1) qqswap4(words, 2);
    std::memcpy(ihdr, words, 8);
    ihdr[8] = 8;
    ihdr[9] = trueColour ? 2 : 3;
    putChunk(out, "IHDR", ihdr, 13, picture.swapBytes);

    // A given failure wins; otherwise a failed output gives 0 in memory mode, meaning the buffer
    // was too small, or kExportFileError for a file; otherwise memory mode reports the bytes
    // written and file mode keeps kExportOk.
    auto finish = [&](int failure) {
        qqcrc32(nullptr, -1);
        if (failure != kExportOk) {
            status = failure;
        } else if (out.failed) {
            status = memory != nullptr ? 0 : kExportFileError;
        } else if (memory != nullptr) {
            status = static_cast<int>(out.position);
        }
    };

    // The filtered data: a 0 (no filter) before each row; n bytes in all.
    const long long stride = 1 + rowBytes;
    const long long n = h * stride;
    // The bound keeps room, n plus about one per cent, within unsigned int for avail_out. For
    // example, 100 by 200 true colour gives stride 301 and n = 60200. An empty picture also ends
    // here, with kExportNoMemory.
    if (w <= 0 || h <= 0 || n > static_cast<long long>(UINT_MAX) / 2) return finish(kExportNoMemory);
    // The rows go to the compressor a block at a time, read straight behind
    // their filter bytes: a buffer of the whole picture would cost a page
    // fault every few kilobytes for nothing.
    const long long blockRows = std::max<long long>(1, std::min<long long>(h, 65536 / stride));
    Bytes block = allocate(blockRows * stride);
    if (block == nullptr) return finish(kExportNoMemory);

    uint8_t plte[768];
    PalettePixels pixels;
    const bool quantised = !trueColour && picture.colourDepth > 8;
    if (!trueColour) {
        if (!quantised) {
            for (int i = 0; i < 256; ++i) {
                const auto entry = static_cast<uint32_t>(picture.colourTable[i]);
                plte[3 * i] = static_cast<uint8_t>(entry >> 16);
                plte[3 * i + 1] = static_cast<uint8_t>(entry >> 8);
                plte[3 * i + 2] = static_cast<uint8_t>(entry);
            }
        } else {
            if (!readPalettePixels(state, picture, pixels)) return finish(kExportNoMemory);
            for (int i = 0; i < 256; ++i) {
                plte[3 * i] = pixels.red[i];
                plte[3 * i + 1] = pixels.green[i];
                plte[3 * i + 2] = pixels.blue[i];
            }
        }
        putChunk(out, "PLTE", plte, 768, picture.swapBytes);
    }
    if (transparency == 1) {
        static const uint8_t indexed[1] = {0};
        // The true colour form holds one 16-bit sample per channel, here 255 for each; the indexed
        // form gives alpha 0 to entry 0 and leaves the other entries opaque.
        static const uint8_t white[6] = {0, 255, 0, 255, 0, 255};
        if (trueColour) {
            putChunk(out, "tRNS", white, 6, picture.swapBytes);
        } else {
            putChunk(out, "tRNS", indexed, 1, picture.swapBytes);
        }
    }

    // "IDAT" and the stream in one buffer, so that one CRC covers both.
    const long long room = n + n / 100 + 13;
    Bytes idat = allocate(room + 4);
    if (idat == nullptr) return finish(kExportNoMemory);
    std::memcpy(idat.get(), "IDAT", 4);
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return finish(kExportDeflateInit);
    z.next_out = idat.get() + 4;
    z.avail_out = static_cast<uInt>(room);
    int rc = Z_OK;
    for (long long first = 0; first < h; first += blockRows) {
        const long long rows = std::min(blockRows, h - first);
        for (long long k = 0; k < rows; ++k) {
            uint8_t* row = block.get() + k * stride;
            const long long r = first + k;
            row[0] = 0;
            if (quantised) {
                std::memcpy(row + 1, pixels.indices + r * rowBytes, static_cast<std::size_t>(rowBytes));
            } else {
                qqimgrow(state, picture.deviceCode, row + 1, picture.x, picture.y + static_cast<int>(r),
                         picture.width, 1, trueColour ? 1 : 0);
            }
        }
        z.next_in = block.get();
        z.avail_in = static_cast<uInt>(rows * stride);
        const bool last = first + rows >= h;
        // Z_FINISH goes only with the last block; earlier blocks must be consumed whole, because
        // the buffer is refilled on the next round.
        rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        if (last ? rc != Z_STREAM_END : (rc != Z_OK || z.avail_in != 0)) break;
    }
    const long long compressed = static_cast<long long>(z.total_out);
    // deflateEnd runs even after a break, so the stream is always ended; a deflate failure is
    // reported before an end failure.
    const int endRc = deflateEnd(&z);
    if (rc != Z_STREAM_END) return finish(kExportDeflate);
    if (endRc != Z_OK) return finish(kExportDeflateEnd);
    block.reset();

    // The length counts only the compressed data, while the CRC covers "IDAT" plus the data, which
    // sit together in idat.
    putWord(out, static_cast<uint32_t>(compressed), picture.swapBytes);
    out.put(idat.get(), compressed + 4);
    putWord(out, qqcrc32(idat.get(), compressed + 4), picture.swapBytes);
    putChunk(out, "IEND", nullptr, 0, picture.swapBytes);
    finish(kExportOk);
}

}  // namespace plotlib
