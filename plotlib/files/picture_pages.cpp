/*
 * Writes the picture of the page as a one-page PostScript or PDF document holding an RGB image
 * scaled to fit the page. geometryOf fixes the page area and the pixel scale k, and readRgb
 * fetches all rows of the picture as one RGB byte vector. qqwrpsi builds the PostScript prolog as
 * text, then streams the bytes as hex lines. qqwrpdfi instead drives a private PdfState on the
 * caller's file through the PDF writer's sections in a fixed order.
 */
#include "plotlib/files/picture_pages.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "plotlib/core/utilities.h"
#include "plotlib/files/pdf_writer.h"

namespace plotlib {

namespace {

// 72 points per inch over 25.4 mm, divided by 20; the default width of 3900 units gives 3900 *
// 0.14173 = 552.76 points.
constexpr double kPointsPerUnit = 0.1417322835;  // units of 1/20 mm to points

// Formats value with the given number of decimals through qqfmtf into a 48-byte buffer.
std::string fixed(double value, int decimals) {
    char buf[48];
    qqfmtf(value, decimals, buf, sizeof buf, 0);
    return buf;
}

// Area (and, for PostScript, offset) of the page in 1/20 mm, and the pixel
// scale k that fits the picture into it.
struct PageGeometry {
    double sw, sh, ox, oy, k;
    bool landscape;
};

// Without a user page size the area is 3900 x 5600 units with offset (150, 200); user sizes and
// offsets are doubled. k is the smaller of the two fits, with the axes exchanged for a landscape
// picture: a 1000 x 800 picture is landscape and gets k = min(5600/1000, 3900/800) = 4.875.
PageGeometry geometryOf(const LibraryState& state, const ExportPicture& picture) {
    PageGeometry g{};
    g.sw = state.pageSizeSet == 1 ? 2.0 * state.pageSizeUser[0] : 3900.0;
    g.sh = state.pageSizeSet == 1 ? 2.0 * state.pageSizeUser[1] : 5600.0;
    g.ox = state.pageOffsetSet == 1 ? 2.0 * state.pageOffset.x : 150.0;
    g.oy = state.pageOffsetSet == 1 ? 2.0 * state.pageOffset.y : 200.0;
    const double w = picture.width, h = picture.height;
    g.landscape = picture.width > picture.height;
    g.k = g.landscape ? std::min(g.sh / w, g.sw / h) : std::min(g.sw / w, g.sh / h);
    return g;
}

// Returns false for a non-positive width or height or when the vector cannot be allocated; both
// callers report either case as kExportNoMemory.
bool readRgb(LibraryState& state, const ExportPicture& picture, std::vector<uint8_t>& rgb) {
    const long long n = 3LL * picture.width * picture.height;
    if (picture.width <= 0 || picture.height <= 0) return false;
    try {
        rgb.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    qqimgrow(state, picture.deviceCode, rgb.data(), picture.x, picture.y, picture.width, picture.height, 1);
    return true;
}

}  // namespace

// The header is written before the pixels are read, so a memory failure leaves the prolog in the
// file with status kExportNoMemory.
void qqwrpsi(LibraryState& state, std::FILE* file, const ExportPicture& picture, int& status) {
    status = kExportOk;
    const PageGeometry g = geometryOf(state, picture);
    const double c = kPointsPerUnit;
    const int w = picture.width, h = picture.height;
    std::string head = "%!PS-Adobe-2.0\n";
    // Corners are truncated to whole points; with the defaults: 21 28 575 823.
    head += "%%BoundingBox:  " + std::to_string(static_cast<long long>(g.ox * c)) + " " +
            std::to_string(static_cast<long long>(g.oy * c)) + " " +
            std::to_string(static_cast<long long>((g.sw + g.ox) * c + 1)) + " " +
            std::to_string(static_cast<long long>((g.sh + g.oy) * c + 1)) + "\n";
    head += "%%Creator: GRAVEX 10.3\n";
    head += fixed(g.ox * c, 3) + " " + fixed(g.oy * c, 3) + " translate \n";
    head += "/DeviceRGB setcolorspace\n";
    // A landscape page moves the origin right by the page width and then turns by 90 degrees, so
    // the picture's width runs up the page.
    head += "gsave " + (g.landscape ? fixed(g.sw * c, 3) : std::string("0.000")) + " 0.000 translate \n";
    if (g.landscape) head += "90 rotate\n";
    // The image fills the unit square, so this scale sets its printed size: pixels times k,
    // converted to points.
    head += fixed(w * g.k * c, 3) + " " + fixed(h * g.k * c, 3) + " scale \n";
    // The matrix [w 0 0 -h 0 h] maps the first row of data onto the top of the unit square, so
    // rows go top-down as readRgb delivers them.
    head += "<<\n/ImageType 1\n/Width " + std::to_string(w) + "\n/Height " + std::to_string(h) +
            "\n/BitsPerComponent 8\n/Decode [0 1 0 1 0 1]\n/ImageMatrix [" + std::to_string(w) + " 0 0 " +
            std::to_string(-h) + " 0 " + std::to_string(h) + "] \n/DataSource currentfile /ASCIIHexDecode filter\n" +
            ">> image\n";
    if (!writeBytes(file, head.data(), head.size())) {
        status = kExportFileError;
        return;
    }
    std::vector<uint8_t> rgb;
    if (!readRgb(state, picture, rgb)) {
        status = kExportNoMemory;
        return;
    }
    // 80 digits a line; the last line shorter when digits remain.
    static const char hex[] = "0123456789ABCDEF";
    std::string line;
    line.reserve(81);
    bool ok = true;
    // Each byte becomes two digits, so a line holds 40 bytes; 100 pixels (300 bytes, 600 digits)
    // give 7 full lines and one of 40 digits.
    for (uint8_t b : rgb) {
        line += hex[b >> 4];
        line += hex[b & 15];
        if (line.size() == 80) {
            line += '\n';
            // Once a write fails, the && skips every later write while the loop still runs to the
            // end.
            ok = ok && writeBytes(file, line.data(), line.size());
            line.clear();
        }
    }
    if (!line.empty()) {
        line += '\n';
        ok = ok && writeBytes(file, line.data(), line.size());
    }
    // The ">" ends the ASCIIHexDecode data before the graphics state is restored.
    static const char tail[] = "> grestore showpage\n";
    ok = ok && writeBytes(file, tail, sizeof tail - 1);
    if (!ok) status = kExportFileError;
}

// The record is allocated on the heap and released on every path; qqpdfrel does not close the
// caller's file.
void qqwrpdfi(LibraryState& state, std::FILE* file, const ExportPicture& picture, int& status) {
    status = kExportOk;
    const PageGeometry g = geometryOf(state, picture);
    const double c = kPointsPerUnit;
    std::vector<uint8_t> rgb;
    auto* pdf = new (std::nothrow) PdfState{};
    // The media box is the page area in whole points, rounded: the defaults give 553 x 794. Only
    // bit 0 of pdfCompression selects deflated streams.
    if (pdf == nullptr || !readRgb(state, picture, rgb) ||
        qqpdfini(*pdf, file, static_cast<int>(g.sw * c + 0.5), static_cast<int>(g.sh * c + 0.5),
                 state.pdfCompression & 1, g.landscape ? 1 : 0) != 0) {
        if (pdf != nullptr) qqpdfrel(*pdf);
        delete pdf;
        status = kExportNoMemory;
        return;
    }
    qqpdfwrt(*pdf, "%PDF-1.3\n", -1);
    // The first content stream only sets line width, cap and join; the image XObject follows it.
    qqpdfsec(*pdf, 1, 0);
    qqpdfwrt(*pdf, "0.709 w\n2 J\n2 j\n", -1);
    qqpdfsec(*pdf, 2, 0);
    // The image size has to be set before section 6 part 0 opens the image stream.
    pdf->imageWidth = picture.width;
    pdf->imageHeight = picture.height;
    qqpdfsec(*pdf, 6, 0);
    qqpdfwrt(*pdf, reinterpret_cast<const char*>(rgb.data()), static_cast<int>(rgb.size()));
    qqpdfsec(*pdf, 6, 1);
    qqpdfsec(*pdf, 1, 0);
    // The second content stream places the image: in landscape it translates by the page width and
    // turns by 90 degrees, then scales the unit image to its size in points.
    std::string content = "q\n1 0 0 1 " + (g.landscape ? fixed(g.sw * c, 2) : std::string("0.00")) + " 0.00 cm\n";
    if (g.landscape) content += "0 1 -1 0 0 0 cm\n";
    content += fixed(picture.width * g.k * c, 2) + " 0 0 " + fixed(picture.height * g.k * c, 2) + " 0 0 cm\n";
    content += "/Image1 Do\nQ\n";
    qqpdfwrt(*pdf, content.c_str(), static_cast<int>(content.size()));
    qqpdfsec(*pdf, 2, 0);
    qqpdfsec(*pdf, 4, 0);
    qqpdfsec(*pdf, 5, 0);
    // tableFailed is tested last, so no memory wins when both failures are set.
    if (pdf->writeFailed != 0) status = kExportFileError;
    if (pdf->tableFailed != 0) status = kExportNoMemory;
    qqpdfrel(*pdf);
    delete pdf;
}

}  // namespace plotlib
