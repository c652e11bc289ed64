#include "plotlib/files/raster_export.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "plotlib/core/warnings.h"
#include "plotlib/files/bmp_writer.h"
#include "plotlib/files/colour_quantiser.h"
#include "plotlib/files/gif_writer.h"
#include "plotlib/files/picture_pages.h"
#include "plotlib/files/png_writer.h"
#include "plotlib/files/ppm_writer.h"
#include "plotlib/files/tiff_writer.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/raster/line_rasteriser.h"
#include "plotlib/raster/raster_fills.h"
#include "plotlib/raster/raster_page.h"
#include "plotlib/screen/pixel_access.h"

namespace plotlib {

bool writeBytes(std::FILE* file, const void* bytes, std::size_t length) {
    return file != nullptr && (length == 0 || std::fwrite(bytes, 1, length, file) == length);
}

namespace {

// The index buffer of the thread's last palette picture stays for its next
// one: the C library hands a freed half-megabyte back to the system, and the
// page faults of a fresh buffer cost an export more than all its quantising.
// Buffers above kKeptIndexBytes are not kept.
constexpr std::size_t kKeptIndexBytes = std::size_t{16} << 20;

struct IndexBuffers {
    uint8_t* kept = nullptr;
    std::size_t keptSize = 0;
    uint8_t* lent = nullptr;  // the buffer handed out last, and its size
    std::size_t lentSize = 0;
    ~IndexBuffers() { std::free(kept); }
};
thread_local IndexBuffers indexBuffers;

uint8_t* takeIndexBuffer(std::size_t size) {
    IndexBuffers& b = indexBuffers;
    uint8_t* bytes = nullptr;
    if (b.kept != nullptr && b.keptSize >= size) {
        bytes = b.kept;
        size = b.keptSize;
        b.kept = nullptr;
    } else {
        bytes = static_cast<uint8_t*>(std::malloc(size));
    }
    if (bytes != nullptr) {
        b.lent = bytes;
        b.lentSize = size;
    }
    return bytes;
}

void returnIndexBuffer(uint8_t* bytes) {
    IndexBuffers& b = indexBuffers;
    if (bytes == nullptr) return;
    if (bytes != b.lent || b.lentSize > kKeptIndexBytes) {
        if (bytes == b.lent) b.lent = nullptr;
        std::free(bytes);
        return;
    }
    b.lent = nullptr;
    std::free(b.kept);
    b.kept = bytes;
    b.keptSize = b.lentSize;
}

}  // namespace

PalettePixels::~PalettePixels() { returnIndexBuffer(indices); }

void qqimgrow(LibraryState& state, int deviceCode, uint8_t* buffer, int x, int y, int width, int height,
              int mode) {
    if (deviceCode <= 100) {
        qqwrrow(state, buffer, x, y, width, height, mode);
    } else {
        qqvrrow(state, buffer, x, y, width, height, mode);
    }
}

ExportPicture exportPictureOf(const LibraryState& state, int x, int y, int width, int height) {
    return ExportPicture{state.deviceCode, x, y, width, height, state.swapBytes, state.colourTable,
                         state.rasterColourMode, state.colourDepth};
}

namespace {

// Rows for the quantiser: copied a block at a time through the row source
// into a buffer that stays in the cache, or, on a raster page of RGBA pixels
// that holds the whole rectangle, read where they lie.
struct PageRows {
    LibraryState* state;
    const ExportPicture* picture;
    uint8_t* block;
    DriverState* page;
};

const uint8_t* copiedRows(void* context, int first, int count) {
    const auto* rows = static_cast<const PageRows*>(context);
    const ExportPicture& p = *rows->picture;
    qqimgrow(*rows->state, p.deviceCode, rows->block, p.x, p.y + first, p.width, count, 1);
    return rows->block;
}

const uint8_t* pageRows(void* context, int first, int) {
    const auto* rows = static_cast<const PageRows*>(context);
    return pageRow(*rows->page, rows->picture->y + first) + 4 * static_cast<std::ptrdiff_t>(rows->picture->x);
}

// The raster page behind the picture when its pixels are RGBA and the
// rectangle lies inside it (else the row source, which also fills what lies
// outside the page).
DriverState* rgbaPageOf(LibraryState& state, const ExportPicture& picture) {
    if (picture.deviceCode <= 100) return nullptr;
    DriverState* ds = driverStateOf(state);
    if (ds == nullptr) return nullptr;
    qqvflush(*ds);
    const bool inside = picture.x >= 0 && picture.y >= 0 &&
                        static_cast<long long>(picture.x) + picture.width <= ds->pixelWidth &&
                        static_cast<long long>(picture.y) + picture.height <= ds->pixelHeight;
    return pageOpen(*ds) && ds->alphaRgba && inside ? ds : nullptr;
}

}  // namespace

bool readPalettePixels(LibraryState& state, const ExportPicture& picture, PalettePixels& out) {
    const long long n = static_cast<long long>(picture.width) * picture.height;
    if (n <= 0) return false;
    out.indices = takeIndexBuffer(static_cast<std::size_t>(n));
    if (out.indices == nullptr) return false;
    if (picture.colourDepth <= 8) {
        qqimgrow(state, picture.deviceCode, out.indices, picture.x, picture.y, picture.width, picture.height, 0);
        for (int i = 0; i < 256; ++i) {
            const auto entry = static_cast<uint32_t>(picture.colourTable[i]);
            out.red[i] = static_cast<uint8_t>(entry >> 16);
            out.green[i] = static_cast<uint8_t>(entry >> 8);
            out.blue[i] = static_cast<uint8_t>(entry);
        }
        return true;
    }
    PageRows rows{&state, &picture, nullptr, rgbaPageOf(state, picture)};
    if (rows.page != nullptr) {
        // Rows of the whole page width follow one another without a gap.
        const bool wholeRows = picture.x == 0 && rows.page->alphaRowBytes == 4LL * picture.width;
        const QuantiserRows source{pageRows, &rows, wholeRows ? picture.height : 1, 4};
        return quantiseRows(source, picture.width, picture.height, out.indices, out.red, out.green, out.blue);
    }
    const long long rowBytes = 3LL * picture.width;
    const int blockRows = static_cast<int>(std::max(1LL, std::min<long long>(picture.height, 65536 / rowBytes)));
    rows.block = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(blockRows * rowBytes)));
    if (rows.block == nullptr) return false;
    const QuantiserRows source{copiedRows, &rows, blockRows, 3};
    const bool ok = quantiseRows(source, picture.width, picture.height, out.indices, out.red, out.green, out.blue);
    std::free(rows.block);
    return ok;
}

}  // namespace plotlib
