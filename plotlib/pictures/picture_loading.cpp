/*
 * Reads raster pictures and plot files onto the page or into a caller's array. qqrdpic dispatches
 * by the file kind to the BMP, GIF, PNG and TIFF readers. qqincfil places a picture in a box: it
 * overrides the state's include settings and pixel format for the readers, then restores them.
 * incfil picks the metafile importers or qqincfil by the kind qqfiltyp reports, and ldimg copies
 * decoded pixels row by row from the image buffer into a short array. wtiff reads one fixed
 * little-endian TIFF layout and writes its rows with wpxrow, and pictureReadWarning turns reader
 * statuses into warnings for these routines.
 */
#include "plotlib/pictures/picture_loading.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/drive_path.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/symbols.h"
#include "plotlib/files/bmp_reader.h"
#include "plotlib/files/gif_reader.h"
#include "plotlib/files/image_buffer.h"
#include "plotlib/files/png_reader.h"
#include "plotlib/files/tiff_reader.h"
#include "plotlib/gravex.h"
#include "plotlib/pictures/metafile_import.h"
#include "plotlib/raster/raster_page.h"

namespace plotlib {

namespace {

// These are the kinds qqrdpic can read. Kinds 1 and 2 are plot files that incfil hands to the
// metafile importers instead.
bool pictureKind(int kind) { return kind == 3 || kind == 4 || kind == 8 || kind == 9 || kind == 10; }
bool onPostScriptOrPdf(const LibraryState& state) { return state.deviceCode >= 501 && state.deviceCode <= 600; }
// Image devices are those coded 100 or below, or 501 to 700.
bool imageDevice(const LibraryState& state) {
    return state.deviceCode <= 100 || onPostScriptOrPdf(state) || (state.deviceCode >= 601 && state.deviceCode <= 700);
}

}  // namespace

// target is either a device code, so the reader draws at x, y, or 0, so the picture stays in the
// image buffer for qqimgout or qqimgfre. Any other kind sets kReadSyntax.
void qqrdpic(LibraryState& state, int kind, const char* fileName, int target, int clipWidth, int clipHeight, int x,
             int y, int& status) {
    switch (kind) {
        case 3: qqrdbmp(state, fileName, target, clipWidth, clipHeight, x, y, status); break;
        case 4: qqrdgif(state, fileName, target, clipWidth, clipHeight, x, y, status); break;
        case 8: qqrdpng(state, fileName, target, clipWidth, clipHeight, x, y, status); break;
        case 9:
        case 10: qqrdtiff(state, fileName, target, clipWidth, clipHeight, x, y, status); break;
        default: status = kReadSyntax; break;
    }
}

int qqincfil(LibraryState& state, const char* fileName, int kind, int x, int y, int width, int height,
             int pictureWidth, int pictureHeight) {
    // A picture beyond what the readers accept is refused before image mode
    // sizes a private page after it.
    if (pictureWidth > 0 && pictureHeight > 0 && beyondPictureCap(pictureWidth, pictureHeight)) {
        pictureReadWarning(state, "incfil", kReadNoMemory, true);
        return kReadNoMemory;
    }
    // Every path after this point runs the restore at the end, so the caller's include settings
    // and pixel format come back unchanged.
    const int savedFormat = state.pixelFormat, savedPlacement = state.includePlacement;
    const int savedSwap = state.includeSizeSwap;
    int savedBox[4], savedSize[2];
    std::memcpy(savedBox, state.includeBox, sizeof savedBox);
    std::memcpy(savedSize, state.includeImageSize, sizeof savedSize);
    state.pixelFormat = 1;
    state.includePlacement = 1;
    state.includeBox[0] = x;
    state.includeBox[1] = y;
    state.includeBox[2] = width;
    state.includeBox[3] = height;
    state.includeSizeSwap = 1;
    state.includeImageSize[0] = pictureWidth;
    state.includeImageSize[1] = pictureHeight;

    // PostScript and PDF pages take the picture directly, with no conversion to device points.
    // Cropping is done there by qqvcrop after the read.
    const bool vector = onPostScriptOrPdf(state);
    int px = 0, py = 0;
    if (!vector) qqdevpnt(state, x, y, px, py);
    imgini();
    int status = kReadOk;
    const int W = state.windowWidth, H = state.windowHeight;
    // With no fit mode and no crop, or on a vector device, the reader draws straight onto the
    // device at px, py.
    if ((state.includeFitMode == 0 && state.includeCropSet == 0) || vector) {
        qqrdpic(state, kind, fileName, state.deviceCode, W, H, px, py, status);
        if (status == kReadOk && state.includeCropSet == 1 && vector) {
            qqvcrop(state, state.includeCrop[0], state.includeCrop[1], state.includeCrop[2], state.includeCrop[3],
                    status);
            // After a successful crop, the window size takes the crop's width and height.
            if (status == 0) {
                state.windowWidth = state.includeCrop[2];
                state.windowHeight = state.includeCrop[3];
            }
        }
    } else {
        // Otherwise the picture is read into the buffer at the origin and cut when a crop is set.
        // It is then sent out by fit mode: mode 2 fills the window, mode 1 fits the box converted
        // to device units, and any other mode sends it at the origin with the picture's or the
        // cut's size.
        qqrdpic(state, kind, fileName, 0, W, H, 0, 0, status);
        int cutWidth = pictureWidth, cutHeight = pictureHeight;
        if (status == kReadOk && state.includeCropSet == 1) {
            qqimgcut(state, state.includeCrop[0], state.includeCrop[1], state.includeCrop[2], state.includeCrop[3],
                     status);
            cutWidth = state.includeCrop[2];
            cutHeight = state.includeCrop[3];
        }
        if (status == kReadOk) {
            if (state.includeFitMode == 2) {
                qqimgout(state, state.deviceCode, 0, 0, W, H, status);
            } else if (state.includeFitMode == 1) {
                int bw = 0, bh = 0;
                qqdevpnt(state, width, height, bw, bh);
                qqimgout(state, state.deviceCode, px, py, bw, bh, status);
            } else {
                qqimgout(state, state.deviceCode, 0, 0, cutWidth, cutHeight, status);
            }
        }
        // The buffer is freed whatever the status.
        qqimgfre(state, nullptr, 0, 0, -1);
    }
    // clipping is true here, so kReadSyntax is reported as a clipping window outside the image.
    if (status != kReadOk) pictureReadWarning(state, "incfil", status, true);
    imgfin();
    state.pixelFormat = savedFormat;
    state.includePlacement = savedPlacement;
    state.includeSizeSwap = savedSwap;
    std::memcpy(state.includeBox, savedBox, sizeof savedBox);
    std::memcpy(state.includeImageSize, savedSize, sizeof savedSize);
    return status;
}

// Returns the number of shorts the picture needs, or 0 after a warning. With nmax of 0, it only
// returns the count.
int ldimg(const char* fileName, short* array, int nmax, int mode) {
    LibraryState* found = qqlevel(0, 3, "ldimg");
    if (found == nullptr) return 0;
    LibraryState& state = *found;
    if (nmax < 0) {
        qqwarni(state, 2, nmax);
        return 0;
    }
    int width = 0, height = 0;
    const int kind = qqfiltyp(state, fileName, width, height);
    height = pictureRows(kind, height);
    qqscpy(state.routineName, "ldimg", static_cast<int>(sizeof state.routineName) - 1);
    if (kind == -1) {
        qqwarn(state, 36);
        return 0;
    }
    // mode may be -1 to 3, or -1 to 5 for kind 10.
    if (mode < -1 || mode > (kind == 10 ? 5 : 3)) {
        qqwarni(state, 2, mode);
        return 0;
    }
    if (!pictureKind(kind)) {
        qqwarn(state, 56);
        return 0;
    }
    if (width <= 0 || height <= 0) {
        qqwarnt(state, 123, "Syntax error in image file");
        return 0;
    }
    // A header may claim any size: a picture beyond what the readers accept
    // is refused as they refuse it, before its size is multiplied.
    if (beyondPictureCap(width, height)) {
        pictureReadWarning(state, "ldimg", kReadNoMemory, false);
        return 0;
    }
    // Worked example for a 10 by 5 picture, n = 50: mode 0 needs 150 shorts, -1 needs (150 + 1) /
    // 2 = 75 shorts holding 150 bytes, and 1 to 3 need 50.
    const long long n = static_cast<long long>(width) * height;
    const long long needed = mode == 0 ? (kind == 10 ? 5 * n : 3 * n) : mode == -1 ? (3 * n + 1) / 2 : n;
    if (nmax == 0) return static_cast<int>(needed);
    // A null array is refused even when nmax is large enough.
    if (nmax < needed || array == nullptr) {
        qqwarnt(state, 123, "Not enough space in array");
        return 0;
    }
    int status = kReadOk;
    if (kind == 10) {
        // Kind 10 is read straight into the caller's array by qqrdtif5.
        qqrdtif5(state, fileName, reinterpret_cast<int16_t*>(array), nmax, mode, status);
    } else {
        std::vector<uint8_t> row;
        try {
            // row holds three bytes per pixel for one row.
            row.resize(static_cast<std::size_t>(width) * 3);
        } catch (const std::bad_alloc&) {
            qqwarn(state, 53);
            return 0;
        }
        qqrdpic(state, kind, fileName, 0, width, height, 0, 0, status);
        ImageReadBuffer* b = imageBufferOf(state);
        // The buffer must match the size the header claimed, or the copy below could run past n.
        if (status == kReadOk && b != nullptr && b->imageWidth == width && b->imageHeight == height) {
            auto* bytes = reinterpret_cast<uint8_t*>(array);
            for (int r = 0; r < height; ++r) {
                // With a row pointer, qqimgfre copies row r of width pixels out of the buffer.
                // With a null pointer and -1, it frees the buffer.
                qqimgfre(state, row.data(), 0, r, width);
                const long long first = static_cast<long long>(r) * width;
                for (int c = 0; c < width; ++c) {
                    const uint8_t* p = row.data() + 3 * c;
                    const long long i = first + c;
                    // Mode -1 packs RGB byte triplets, mode 0 stores planes starting at 0, n and
                    // 2n, and mode k keeps channel k - 1. For example, row 1, column 2 of a 10 by
                    // 5 picture is i = 12, which mode 0 stores at 12, 62 and 112.
                    if (mode == -1) {
                        std::memcpy(bytes + 3 * i, p, 3);
                    } else if (mode == 0) {
                        array[i] = p[0];
                        array[n + i] = p[1];
                        array[2 * n + i] = p[2];
                    } else {
                        array[i] = p[mode - 1];
                    }
                }
            }
        } else if (status == kReadOk) {
            // The file's header and its data disagree about the size.
            status = kReadSyntax;
        }
        // The buffer is freed on every path that read into it.
        qqimgfre(state, nullptr, 0, 0, -1);
    }
    if (status != kReadOk) {
        pictureReadWarning(state, "ldimg", status, false);
        return 0;
    }
    return static_cast<int>(needed);
}

void incfil(const char* fileName) {
    LibraryState* found = qqlevel(1, 3, "incfil");
    if (found == nullptr) return;
    LibraryState& state = *found;
    int width = 0, height = 0;
    const int kind = qqfiltyp(state, fileName, width, height);
    height = pictureRows(kind, height);
    qqscpy(state.routineName, "incfil", static_cast<int>(sizeof state.routineName) - 1);
    if (kind == -1) {
        qqwarn(state, 36);
        return;
    }
    // Kinds 1 and 2 are plot files, which draw on any device. Picture kinds need an image device.
    if (kind != 1 && kind != 2 && !pictureKind(kind)) {
        qqwarn(state, 56);
        return;
    }
    if (pictureKind(kind) && !imageDevice(state)) {
        qqwarn(state, 40);
        return;
    }
    // The default box is the whole page plus one unit each way, and a box set by the user replaces
    // it.
    int box[4] = {0, 0, state.pageWidthDev + 1, state.pageHeightDev + 1};
    if (state.includeBoxSet == 1) std::memcpy(box, state.includeBoxUser, sizeof box);
    if (kind == 1 || kind == 2) {
        const int result = kind == 1 ? qqrdmeta(state, fileName, box[0], box[1], box[2], box[3])
                                     : qqrdmetb(state, fileName, box[0], box[1], box[2], box[3]);
        // A result of -3 from the CGM reader adds no warning here. Any nonzero result skips the
        // frame.
        if (result == -1) qqwarn(state, 36);
        if (result == -2) qqwarnt(state, 122, "The GRAMET file is not complete!");
        if (result != 0) return;
    } else {
        qqincfil(state, fileName, kind, box[0], box[1], box[2], box[3], width, height);
        qqscpy(state.routineName, "incfil", static_cast<int>(sizeof state.routineName) - 1);
        // Under fit mode 2 on a raster device, no frame is drawn.
        if (state.includeFitMode == 2 && !onPostScriptOrPdf(state)) return;
    }
    if (state.frameThickness != 0) qqframe(state, box[0], box[1], box[2], box[3], state.frameThickness, 0.0);
}

void wtiff(const char* fileName) {
    LibraryState* found = qqlevel(1, 3, "wtiff");
    if (found == nullptr) return;
    LibraryState& state = *found;
    if (!imageDevice(state)) {
        qqwarn(state, 40);
        return;
    }
    const std::string path = platform::host_path(fileName != nullptr ? fileName : "");
    std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        qqwarn(state, 36);
        return;
    }
    // le reads n bytes as a little-endian unsigned value.
    auto le = [](const uint8_t* p, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
        return v;
    };
    auto refuse = [&](int warning) {
        std::fclose(f);
        qqwarn(state, warning);
    };
    uint8_t b[12];
    // The file must start with 'I' and have its first directory right after the 8-byte header.
    // That directory must hold 10, 11, 13 or 14 entries.
    if (std::fread(b, 1, 8, f) != 8 || b[0] != 'I' || std::fread(b, 1, 2, f) != 2) return refuse(56);
    const int count = static_cast<int>(le(b, 2));
    if (count != 10 && count != 11 && count != 13 && count != 14) return refuse(56);
    int width = 0, height = 0;
    bool rgb = false, blackAndWhite = false;
    long countBytes = 2;  // bytes of one strip byte count, by the entry's type
    for (int i = 0; i < count; ++i) {
        if (std::fread(b, 1, 12, f) != 12) return refuse(56);
        // Each 12-byte entry holds its tag in bytes 0 and 1, its type in bytes 2 and 3, and a
        // short value at byte 8. Tags 256 and 257 give width and height, tag 262 gives the
        // photometric value, and tag 279 of type 4 widens each strip byte count to 4 bytes.
        const uint32_t tag = le(b, 2);
        if (tag == 256) width = static_cast<int>(le(b + 8, 2));
        if (tag == 257) height = static_cast<int>(le(b + 8, 2));
        if (tag == 262 && le(b + 8, 2) == 2) rgb = true;
        if (tag == 262 && le(b + 8, 2) < 2) blackAndWhite = true;
        if (tag == 279 && le(b + 2, 2) == 4) countBytes = 4;
    }
    // One bit a pixel is no picture this routine draws.
    if (blackAndWhite || (rgb && (count == 11 || count == 14))) return refuse(56);
    // The directory must be the only one in the file.
    if (std::fread(b, 1, 4, f) != 4 || le(b, 4) != 0) return refuse(56);
    // Skips one 4-byte strip offset and one strip byte count per row, plus 16 bytes unless there
    // are 11 entries. For example, a height of 100 with 2-byte counts and 10 entries skips 400 +
    // 200 + 16 = 616 bytes.
    const long skip = static_cast<long>(height) * 4 + static_cast<long>(height) * countBytes + (count == 11 ? 0 : 16);
    if (width <= 0 || height <= 0 || std::fseek(f, skip, SEEK_CUR) != 0) return refuse(56);
    // A palette picture holds 768 16-bit entries: 256 red, then 256 green, then 256 blue. Each
    // entry is scaled to 0..1 by 65535 and loaded with myvlt.
    if (!rgb) {
        std::vector<uint8_t> map(768 * 2);
        if (std::fread(map.data(), 1, map.size(), f) != map.size()) return refuse(56);
        double red[256], green[256], blue[256];
        for (int i = 0; i < 256; ++i) {
            red[i] = le(map.data() + 2 * i, 2) / 65535.0;
            green[i] = le(map.data() + 2 * (256 + i), 2) / 65535.0;
            blue[i] = le(map.data() + 2 * (512 + i), 2) / 65535.0;
        }
        myvlt(red, green, blue, 256);
        qqscpy(state.routineName, "wtiff", static_cast<int>(sizeof state.routineName) - 1);
    } else if (std::fseek(f, 6, SEEK_CUR) != 0) {
        return refuse(56);
    }
    const int bytes = rgb ? 3 : 1;
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * bytes);
    const int savedFormat = state.pixelFormat;
    // RGB rows are written with pixel format 1, and the format is restored afterwards.
    if (rgb) state.pixelFormat = 1;
    imgini();
    for (int r = 0; r < height; ++r) {
        // A short read ends the picture at the last complete row without a warning.
        if (std::fread(row.data(), 1, row.size(), f) != row.size()) break;
        wpxrow(row.data(), state.wtiffPosition[0], state.wtiffPosition[1] + r, width);
    }
    imgfin();
    state.pixelFormat = savedFormat;
    std::fclose(f);
}

// Sets the routine name first, so that the warning names it. Negative statuses not listed give the
// syntax warning, and other statuses give none.
void pictureReadWarning(LibraryState& state, const char* routine, int status, bool clipping) {
    qqscpy(state.routineName, routine, static_cast<int>(sizeof state.routineName) - 1);
    if (status == kReadOpenFailed) {
        qqwarn(state, 36);
    } else if (status == kReadNoMemory) {
        qqwarn(state, 53);
    } else if (status == kReadUnsupported) {
        qqwarnt(state, 123, "Not supported TIFF feature");
    } else if (status == kReadSyntax && clipping) {
        qqwarnt(state, 123, "clipping window is outside of image");
    } else if (status < 0) {
        qqwarnt(state, 123, "Syntax error in image file");
    }
}

}  // namespace plotlib
