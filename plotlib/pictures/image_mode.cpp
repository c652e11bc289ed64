// Image mode: direct access to the pixels of the page. The screen window and
// the raster page give their own pixels; PostScript and PDF get a raster page
// of their own, written into the plot file as one colour image at imgfin.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/drive_path.h"
#include "plotlib/core/file_versions.h"
#include "plotlib/core/output_file.h"
#include "plotlib/core/state.h"
#include "plotlib/core/text_formats.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/files/pdf_writer.h"
#include "plotlib/files/ps_writer.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/raster_fills.h"
#include "plotlib/raster/raster_page.h"
#include "plotlib/screen/pixel_access.h"

namespace plotlib {

namespace {

constexpr int kImageNameMax = 256;

// The screen window's pixels: a screen device, or the off-screen buffer
// standing in for one.
bool onScreen(const LibraryState& state) {
    // Screen pixels are used either on a screen device (codes up to 100) or when an off-screen
    // buffer of depth 1 stands for a nonzero screen device code.
    return state.deviceCode <= 100 ||
           (state.offscreenDepth == 1 && state.offscreenDevice != 0 && state.offscreenDevice <= 100);
}
bool onPostScriptOrPdf(const LibraryState& state) { return state.deviceCode >= 501 && state.deviceCode <= 600; }
bool onRasterPage(const LibraryState& state) { return state.deviceCode >= 601 && state.deviceCode <= 700; }

// Pixel routines run only at levels 1 to 3 with image mode active. Outside image mode they give
// warning 55 and null. When qqlevel itself refuses, null comes back without a warning from here.
LibraryState* imageModeOn(const char* routine) {
    LibraryState* state = qqlevel(1, 3, routine);
    if (state != nullptr && state->imageModeActive != 1) {
        qqwarn(*state, 55);
        return nullptr;
    }
    return state;
}

// Formats with three decimals through qqfmtf, for the PostScript placement numbers.
std::string number3(double value) {
    char buf[48];
    qqfmtf(value, 3, buf, sizeof buf, 0);
    return buf;
}

// Each piece of PostScript text goes to the record buffer, followed by the null, -1 call to
// qqtxtbuf.
void record(LibraryState& state, const std::string& text) {
    qqtxtbuf(state, text.c_str(), static_cast<int>(text.size()));
    qqtxtbuf(state, nullptr, -1);
}

// The written part of the private page: pixel rectangle and its place on the
// page (position x, bottom, width, height in device units).
struct ImagePart {
    int px, py, pw, ph;
    double x, bottom, width, height;
};

// Picks which pixels go into the file and where they land. With a z-buffer image, only the
// bounding box of drawn pixels is used; an empty box returns false and nothing is written.
// Otherwise the whole private page is used, placed at the include box if one is set, else over the
// whole page. In both cases bottom is the page y of the part's lowest edge.
bool choosePart(LibraryState& state, ImagePart& part) {
    const int W = state.windowWidth, H = state.windowHeight;
    const double w = state.pageWidthDev, h = state.pageHeightDev;
    if (state.zBufferImage != 0) {
        int x0, y0, x1, y1;
        qqvbbox(state, x0, y0, x1, y1);
        if (x1 < x0 || y1 < y0) return false;  // nothing drawn
        // Pixels to page units. For example, W = 853 and w = 2100 give sx = 2100 / 852 ≈ 2.465, so
        // pixel 100 maps to 246.5. The W > 1 test avoids dividing by zero for a one-pixel window.
        const double sx = W > 1 ? w / (W - 1) : w, sy = H > 1 ? h / (H - 1) : h;
        part = {x0, y0, x1 - x0 + 1, y1 - y0 + 1, x0 * sx, 0.0, x1 * sx - x0 * sx + 1, y1 * sy - y0 * sy + 1};
        // height - 1 added to y0 * sy gives y1 * sy, the page y of the box's last row.
        part.bottom = y0 * sy + part.height - 1;
        return true;
    }
    part.px = 0;
    part.py = 0;
    part.pw = W;
    part.ph = H;
    if (state.includePlacement == 1) {
        part.x = state.includeBox[0];
        part.bottom = state.includeBox[1] + state.includeBox[3] - 1.0;
        part.width = state.includeBox[2];
        part.height = state.includeBox[3];
    } else {
        part.x = 0;
        part.bottom = h;
        part.width = w + 1;
        part.height = h + 1;
    }
    return true;
}

// Rows are read top row first as RGB, 3 bytes per pixel, and streamed between ops 10 and 11.
// Placement converts the page y, which is measured with bottom below the top, into a distance from
// the page foot scaled by deviceScale. A landscape page swaps the two coordinates and adds op 13.
void writePdfImage(LibraryState& state, const ImagePart& part) {
    const double s = state.deviceScale;
    qqpdfop(state, part.pw, part.ph, 10);
    std::vector<uint8_t> row(static_cast<std::size_t>(part.pw) * 3);
    for (int r = 0; r < part.ph; ++r) {
        qqvrrow(state, row.data(), part.px, part.py + r, part.pw, 1, 1);
        qqpdfput(state, reinterpret_cast<const char*>(row.data()), static_cast<int>(row.size()));
    }
    qqpdfop(state, 0.0, 0.0, 11);
    if (state.pageHeightDev >= state.pageWidthDev) {
        qqpdfop(state, part.x * s, (state.pageHeightDev - part.bottom) * s, 12);
    } else {
        qqpdfop(state, part.bottom * s, part.x * s, 12);
        qqpdfop(state, 0.0, 0.0, 13);
    }
    qqpdfop(state, part.width * s, part.height * s, 14);
}

// Landscape pages are placed with swapped coordinates and a 90-degree rotation. The image matrix
// with -ph and offset ph makes the first data row the top of the image.
void writePostScriptImage(LibraryState& state, const ImagePart& part) {
    qqpsop(state, 0.0, 0.0, 9);
    const double k = state.deviceScale * 0.1417322835;
    const bool portrait = state.pageHeightDev >= state.pageWidthDev;
    const double tx = portrait ? part.x * k : part.bottom * k;
    const double ty = portrait ? (state.pageHeightDev - part.bottom) * k : part.x * k;
    std::string head = "/DeviceRGB setcolorspace gsave " + number3(tx) + " " + number3(ty) + " translate ";
    if (!portrait) head += "90 rotate ";
    head += number3(part.width * k) + " " + number3(part.height * k) + " scale ";
    record(state, head);
    record(state, "<< ");
    if (state.zBufferImage != 0) {
        // A type 4 image with MaskColor white leaves white pixels unpainted, so only drawn parts
        // of a z-buffer image cover the page.
        record(state, "/ImageType 4 ");
        record(state, "/MaskColor [255 255 255] ");
    } else {
        record(state, "/ImageType 1 ");
    }
    record(state, "/Width " + std::to_string(part.pw) + " ");
    record(state, "/Height " + std::to_string(part.ph) + " ");
    record(state, "/BitsPerComponent 8 ");
    record(state, "/Decode [0 1 0 1 0 1] ");
    record(state, "/ImageMatrix [" + std::to_string(part.pw) + " 0 0 " + std::to_string(-part.ph) + " 0 " +
                      std::to_string(part.ph) + "] ");
    // The pixels follow inline as hex digits, two per byte, ended by the '>' written at the end.
    record(state, "/DataSource currentfile /ASCIIHexDecode filter ");
    record(state, ">> image ");
    // The digits go to the record buffer in pieces of one record, so that
    // the lines of the file stay within the record length.
    static const char hex[] = "0123456789ABCDEF";
    // Record length rounded down to an even count, so a byte's two digits never split across
    // records: 81 gives 80 digits, that is 40 bytes. A length of 0 or 1 falls back to 80.
    const int piece = state.recordLength > 1 ? state.recordLength / 2 * 2 : 80;
    std::vector<uint8_t> row(static_cast<std::size_t>(part.pw) * 3);
    std::string digits;
    for (int r = 0; r < part.ph; ++r) {
        qqvrrow(state, row.data(), part.px, part.py + r, part.pw, 1, 1);
        for (uint8_t b : row) {
            digits += hex[b >> 4];
            digits += hex[b & 15];
            if (static_cast<int>(digits.size()) == piece) {
                qqtxtbuf(state, digits.c_str(), piece);
                digits.clear();
            }
        }
    }
    if (!digits.empty()) qqtxtbuf(state, digits.c_str(), static_cast<int>(digits.size()));
    qqtxtbuf(state, nullptr, -1);
    qqtxtbuf(state, "> grestore ", 11);
}

// Exchanges the window size with the include image size. It is called once in imgini and again in
// imgfin or on failure, so the second call restores both.
void swapIncludeSize(LibraryState& state) {
    std::swap(state.windowWidth, state.includeImageSize[0]);
    std::swap(state.windowHeight, state.includeImageSize[1]);
}

// A file name for the bitmap routines, checked against the plot-file rules
// and opened for writing under a temporary name (temp) beside its host path
// (path); null after the warning.
std::FILE* openImageFile(LibraryState& state, const char* name, char* fileName, std::string& path,
                         std::string& temp) {
    // A null name becomes an empty text, and names are cut to 256 characters.
    qqscpy(fileName, name != nullptr ? name : "", kImageNameMax);
    // The lock spans both the existing-file check and the opening, and is released on every return
    // path.
    qqlock(0);
    const int refused = qqfilver(state, fileName);
    if (refused != 0) {
        qqlock(1);
        qqwarn(state, refused);
        return nullptr;
    }
    path = platform::host_path(fileName);
    std::FILE* file = qqoutopn(state, path, "wb", temp);
    qqlock(1);
    if (file == nullptr) qqwarn(state, 36);
    return file;
}

}  // namespace

// Screens start pixel access through qqwimage. PostScript and PDF get a private raster page the
// size of the window, whose colour table is then loaded. A second imgini gives warning 54.
void imgini() {
    LibraryState* found = qqlevel(1, 3, "imgini");
    if (found == nullptr) return;
    LibraryState& state = *found;
    if (state.imageModeActive == 1) {
        qqwarn(state, 54);
        return;
    }
    if (!onScreen(state) && !onPostScriptOrPdf(state) && !onRasterPage(state)) {
        qqwarn(state, 40);
        return;
    }
    // Flushing first puts the buffered polyline into the pixels before they are accessed.
    qqflush(state);
    if (onScreen(state)) {
        int error = 0;
        qqwimage(state, 0, error);
        if (error != 0) {
            qqwarn(state, 53);
            return;
        }
    } else if (onPostScriptOrPdf(state)) {
        // The same condition is tested again in imgfin, which swaps the sizes back.
        const bool swapped = state.includeSizeSwap == 1 && state.zBufferImage == 0;
        if (swapped) swapIncludeSize(state);
        int w = state.windowWidth, h = state.windowHeight, status = 0;
        qqvopen(state, state.pageWidthDev, state.pageHeightDev, w, h, 1, state.backgroundMode, 1, status);
        // On failure the partly opened page is freed and the sizes restored before warning 53, and
        // image mode stays off.
        if (status != 0) {
            qqvfree(state);
            if (swapped) swapIncludeSize(state);
            qqwarn(state, 53);
            return;
        }
        qqvvlt(state, 1, state.colourTable);
    }
    state.imageModeActive = 1;
}

void imgfin() {
    LibraryState* found = qqlevel(1, 3, "imgfin");
    if (found == nullptr) return;
    LibraryState& state = *found;
    if (state.imageModeActive != 1) {
        qqwarn(state, 55);
        return;
    }
    qqflush(state);
    // Screens end pixel access. PostScript and PDF write the chosen part, code 511 as PDF and the
    // others as PostScript, then free the private page.
    if (onScreen(state)) {
        int error = 0;
        qqwimage(state, 1, error);
    } else if (onPostScriptOrPdf(state)) {
        ImagePart part{};
        if (choosePart(state, part)) {
            if (state.deviceCode == 511) {
                writePdfImage(state, part);
            } else {
                writePostScriptImage(state, part);
            }
        }
        qqvfree(state);
        if (state.includeSizeSwap == 1 && state.zBufferImage == 0) swapIncludeSize(state);
    }
    state.imageModeActive = 0;
}

void wpixel(int x, int y, int colour) {
    LibraryState* state = imageModeOn("wpixel");
    if (state == nullptr) return;
    // Raster and private pages are written without a bounds test here. Screen pixels outside the
    // window are dropped silently.
    if (state->deviceCode > 100) {
        qqvwpix(*state, x, y, colour);
    } else if (x >= 0 && x < state->windowWidth && y >= 0 && y < state->windowHeight) {
        qqwwpix(*state, x, y, colour);
    }
}

namespace {

// Clips the rectangle to the window and writes it row by row. For example, x = -3, width = 10 and
// W = 853 give skip 3, x0 0 and n 7. Rows outside 0..H-1 are skipped one by one. The source stride
// stays the full width, 3 bytes per pixel when pixelFormat is 1 and 1 byte otherwise.
void writeRows(LibraryState& state, const unsigned char* pixels, int x, int y, int width, int height) {
    const int W = state.windowWidth, H = state.windowHeight;
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    // The long long sums keep x + width from overflowing int for extreme arguments.
    if (x >= W || y >= H || static_cast<long long>(x) + width <= 0 || static_cast<long long>(y) + height <= 0) return;
    const int skip = x < 0 ? -x : 0;
    const int x0 = x < 0 ? 0 : x;
    long long n = static_cast<long long>(width) - skip;
    if (n > W - x0) n = W - x0;
    if (n <= 0) return;
    const int bytes = state.pixelFormat == 1 ? 3 : 1;
    const int rgb = state.pixelFormat == 1 ? 1 : 0;
    for (int r = 0; r < height; ++r) {
        const long long row = static_cast<long long>(y) + r;
        if (row < 0 || row >= H) continue;
        const unsigned char* data = pixels + (static_cast<long long>(skip) + static_cast<long long>(r) * width) * bytes;
        if (state.deviceCode > 100) {
            qqvwrow(state, data, x0, static_cast<int>(row), static_cast<int>(n), rgb);
        } else {
            qqwwrow(state, data, x0, static_cast<int>(row), static_cast<int>(n), rgb);
        }
    }
}

// True only when the whole rectangle lies in the window. It is computed in long long, so large
// widths cannot wrap.
bool insidePage(const LibraryState& state, long long x, long long y, long long width, long long height) {
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && x + width - 1 < state.windowWidth &&
           y + height - 1 < state.windowHeight;
}

void readRows(LibraryState& state, unsigned char* pixels, int x, int y, int width, int height) {
    const int rgb = state.pixelFormat == 1 ? 1 : 0;
    if (state.deviceCode > 100) {
        qqvrrow(state, pixels, x, y, width, height, rgb);
    } else {
        qqwrrow(state, pixels, x, y, width, height, rgb);
    }
}

}  // namespace

void wpixls(const unsigned char* pixels, int x, int y, int width, int height) {
    LibraryState* state = imageModeOn("wpixls");
    if (state != nullptr) writeRows(*state, pixels, x, y, width, height);
}

void wpxrow(const unsigned char* pixels, int x, int y, int n) {
    LibraryState* state = imageModeOn("wpxrow");
    if (state != nullptr) writeRows(*state, pixels, x, y, n, 1);
}

// Outside the window, warning 58 is given and colour is left unchanged. The raster page reads into
// a ColourValue that is then stored in colour.
void rpixel(int x, int y, int& colour) {
    LibraryState* state = imageModeOn("rpixel");
    if (state == nullptr) return;
    if (!insidePage(*state, x, y, 1, 1)) {
        qqwarn(*state, 58);
        return;
    }
    if (state->deviceCode > 100) {
        ColourValue c = 0;
        qqvrpix(*state, x, y, c, state->pixelFormat);
        colour = c;
    } else {
        qqwrpix(*state, x, y, colour, state->pixelFormat);
    }
}

void rpixls(unsigned char* pixels, int x, int y, int width, int height) {
    LibraryState* state = imageModeOn("rpixls");
    if (state == nullptr) return;
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    if (!insidePage(*state, x, y, width, height)) {
        qqwarn(*state, 58);
        return;
    }
    readRows(*state, pixels, x, y, width, height);
}

void rpxrow(unsigned char* pixels, int x, int y, int n) {
    LibraryState* state = imageModeOn("rpxrow");
    if (state == nullptr || pixels == nullptr) return;
    // A negative count is treated as zero, so only the start point is checked. Nothing is read for
    // n ≤ 0.
    if (!insidePage(*state, x, y, n < 0 ? 0 : n, 1)) {
        qqwarn(*state, 58);
        return;
    }
    if (n > 0) readRows(*state, pixels, x, y, n, 1);
}

// Sends the window or raster page through the bitmap routine (mode 0) into a file opened here
// under a temporary name.
void rimage(const char* name) {
    LibraryState* found = qqlevel(1, 3, "rimage");
    if (found == nullptr) return;
    LibraryState& state = *found;
    if (!onScreen(state) && !onRasterPage(state)) {
        qqwarn(state, 40);
        return;
    }
    qqflush(state);
    char fileName[kImageNameMax + 1];
    std::string path, temp;
    std::FILE* file = openImageFile(state, name, fileName, path, temp);
    if (file == nullptr) return;
    int status = 0;
    // Cleared so that a nonzero errno after the call comes from this write.
    errno = 0;  // the reason of a failed write
    if (state.deviceCode > 100) {
        qqvbmpio(state, file, fileName, 0, status);
    } else {
        int error = 0;
        // Outside image mode, a screen is put into it only for this write and taken out again
        // afterwards.
        const bool begin = state.imageModeActive != 1;
        if (begin) qqwimage(state, 0, error);
        if (error != 0) {
            qqoutcls(state, file, temp, path, ENOMEM);
            qqwarn(state, 53);
            return;
        }
        qqwbmpio(state, file, fileName, 0, status);
        if (begin) qqwimage(state, 1, error);
    }
    // The file takes its name only when it is whole.
    const int failure = status == 0 ? 0 : status == 2 ? ENOMEM : errno != 0 ? errno : EIO;
    // A close that fails after a good write still counts as status 1 and gives warning 36.
    if (!qqoutcls(state, file, temp, path, failure) && status == 0) status = 1;
    if (status == 1) qqwarn(state, 36);
    if (status == 2) qqwarn(state, 53);
}

void wimage(const char* name) {
    LibraryState* found = qqlevel(1, 3, "wimage");
    if (found == nullptr) return;
    LibraryState& state = *found;
    if (!onScreen(state) && !onRasterPage(state)) {
        qqwarn(state, 40);
        return;
    }
    char fileName[kImageNameMax + 1];
    qqscpy(fileName, name != nullptr ? name : "", kImageNameMax);
    int status = 0;
    if (state.deviceCode > 100) {
        // Mode 1 passes no open file, only the name, to the bitmap routine.
        qqvbmpio(state, nullptr, fileName, 1, status);
    } else {
        int error = 0;
        const bool begin = state.imageModeActive != 1;
        if (begin) qqwimage(state, 0, error);
        if (error != 0) {
            qqwarn(state, 53);
            return;
        }
        qqwbmpio(state, nullptr, fileName, 1, status);
        if (begin) qqwimage(state, 1, error);
    }
    // Statuses 1 to 4 select warnings 36, 53, 56 and 40. Zero or any other value gives no warning.
    static const int warnings[5] = {0, 36, 53, 56, 40};
    if (status >= 1 && status <= 4) qqwarn(state, warnings[status]);
}

}  // namespace plotlib
