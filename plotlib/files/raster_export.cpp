#include "plotlib/files/raster_export.h"

#include <cstdlib>

#include "plotlib/core/warnings.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/files/bmp_writer.h"
#include "plotlib/files/colour_quantiser.h"
#include "plotlib/files/gif_writer.h"
#include "plotlib/files/picture_pages.h"
#include "plotlib/files/png_writer.h"
#include "plotlib/files/ppm_writer.h"
#include "plotlib/files/tiff_writer.h"
#include "plotlib/raster/raster_fills.h"
#include "plotlib/screen/pixel_access.h"

namespace plotlib {

bool writeBytes(std::FILE* file, const void* bytes, std::size_t length) {
    return file != nullptr && (length == 0 || std::fwrite(bytes, 1, length, file) == length);
}

PalettePixels::~PalettePixels() { std::free(indices); }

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

bool readPalettePixels(LibraryState& state, const ExportPicture& picture, PalettePixels& out) {
    const long long n = static_cast<long long>(picture.width) * picture.height;
    if (n <= 0) return false;
    out.indices = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(n)));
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
    auto* rgb = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(3 * n)));
    if (rgb == nullptr) return false;
    qqimgrow(state, picture.deviceCode, rgb, picture.x, picture.y, picture.width, picture.height, 1);
    const bool ok = qqoctree(rgb, picture.width, picture.height, out.indices, out.red, out.green, out.blue);
    std::free(rgb);
    return ok;
}

void qqexprst(LibraryState& state, std::FILE* file, const char* fileName, int format) {
    qqflush(state);
    bool pixelAccessOpened = false;
    if (state.deviceCode <= 100 && state.imageModeActive != 1) {
        int error = 0;
        qqwimage(state, 0, error);
        if (error != 0) {
            qqwarn(state, 53);
            return;
        }
        pixelAccessOpened = true;
    }
    int x = 0, y = 0, width = state.windowWidth, height = state.windowHeight;
    if (state.exportRegionSet == 1) {
        x = state.exportRegion[0];
        y = state.exportRegion[1];
        width = state.exportRegion[2];
        height = state.exportRegion[3];
    }
    const ExportPicture picture = exportPictureOf(state, x, y, width, height);

    int status = kExportOk;
    int bitmapStatus = 0;
    bool png = false;
    switch (format) {
        case 1:
            qqwrtiff(state, file, picture, state.tiffResolution, state.tiffResolutionUnit, state.backgroundMode,
                     status);
            break;
        case 2:
            if (state.deviceCode <= 100) {
                qqwbmpio(state, file, fileName, 0, bitmapStatus);
            } else {
                qqvbmpio(state, file, fileName, 0, bitmapStatus);
            }
            break;
        case 4:
            png = true;
            qqwrpng(state, file, nullptr, 0, picture, state.pngTransparency, status);
            break;
        case 5:
            qqwrppm(state, file, picture, status);
            break;
        case 6:
            qqwrbmp(state, file, picture, state.bmpResolution, status);
            break;
        case 7:
            qqwrgif(state, file, picture, state.backgroundColour, state.gifTransparency, status);
            break;
        case 8:
            qqwrpsi(state, file, picture, status);
            break;
        case 9:
            qqwrpdfi(state, file, picture, status);
            break;
        default:
            break;
    }
    // A write error that the writer could not see surfaces when the buffered
    // bytes reach the disk.
    if (status == kExportOk && bitmapStatus == 0 && file != nullptr && std::fflush(file) != 0) status = kExportFileError;

    if (status == kExportFileError || bitmapStatus == 1) {
        qqwarn(state, 36);
    } else if (status == kExportNoMemory || bitmapStatus == 2) {
        qqwarn(state, 53);
    } else if (png && status != kExportOk) {
        qqwarnt(state, 126, "ZLIB error");
    }
    if (pixelAccessOpened) {
        int error = 0;
        qqwimage(state, 1, error);
    }
}

}  // namespace plotlib
