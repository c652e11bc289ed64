/*
 * Writes the current page as a picture in one of several formats into a file that is already open,
 * and turns each writer's outcome into a warning and an errno-style result. On devices coded 100
 * or below, when image mode is not active, it opens pixel access with qqwimage(state, 0) before
 * writing and closes it with qqwimage(state, 1) afterwards, so the writers can read pixels. The
 * picture covers the whole window unless an export region is set. Format 2 goes through the bitmap
 * routines, which report through bitmapStatus; every other format reports through status.
 */
#include "plotlib/pictures/page_export.h"

#include <cerrno>

#include "plotlib/core/warnings.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/files/bmp_writer.h"
#include "plotlib/files/gif_writer.h"
#include "plotlib/files/picture_pages.h"
#include "plotlib/files/png_writer.h"
#include "plotlib/files/ppm_writer.h"
#include "plotlib/files/raster_export.h"
#include "plotlib/files/tiff_writer.h"
#include "plotlib/raster/raster_fills.h"
#include "plotlib/screen/pixel_access.h"

namespace plotlib {

int qqexprst(LibraryState& state, std::FILE* file, const char* fileName, int format) {
    // Output still pending is flushed before any pixels are read.
    qqflush(state);
    bool pixelAccessOpened = false;
    if (state.deviceCode <= 100 && state.imageModeActive != 1) {
        int error = 0;
        qqwimage(state, 0, error);
        // If pixel access cannot be opened, nothing is written and the result is ENOMEM.
        if (error != 0) {
            qqwarn(state, 53);
            return ENOMEM;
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
    // A failed write leaves its reason in errno (a full disk, a file-size
    // limit), which the caller keeps.
    errno = 0;
    // Formats 3, 0 and any other unlisted value fall to default. Nothing is written then, and the
    // result is 0 unless the flush fails.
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

    int failure = 0;
    // The checks run in order. File errors come first and keep errno, falling back to EIO when the
    // writer left errno at 0. Memory errors come next, then any other failure of the PNG writer
    // (warning 126). Any remaining failure returns EIO with no warning.
    if (status == kExportFileError || bitmapStatus == 1) {
        failure = errno != 0 ? errno : EIO;
        qqwarn(state, 36);
    } else if (status == kExportNoMemory || bitmapStatus == 2) {
        qqwarn(state, 53);
        failure = ENOMEM;
    } else if (png && status != kExportOk) {
        qqwarnt(state, 126, "ZLIB error");
        failure = EIO;
    } else if (status != kExportOk || bitmapStatus != 0) {
        failure = EIO;
    }
    // Pixel access is closed on every path that opened it, whether the write failed or not.
    if (pixelAccessOpened) {
        int error = 0;
        qqwimage(state, 1, error);
    }
    return failure;
}

}  // namespace plotlib
