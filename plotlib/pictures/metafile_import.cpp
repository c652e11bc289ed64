/*
 * Reads two kinds of plot file and redraws them as lines scaled into a box. qqrdmeta parses a text
 * file made of ten-character fields, and qqrdmetb walks the element headers of a binary CGM file.
 * Both scale the file's coordinates by one factor, the smaller of the box's two ratios, so the
 * picture keeps its proportions. Both also flip y, so that file y grows upward from the picture's
 * bottom edge. Lines go out through qqdrwlin with a pen code, 3 to move and 2 to draw, and colours
 * go through qqsetclr unless state.colourImportOff is nonzero.
 */
#include "plotlib/pictures/metafile_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/drive_path.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/files/cgm_words.h"
#include "plotlib/gravex.h"

namespace plotlib {

namespace {

// Integer part of a GRAMET field from its first two characters: blanks count
// as nothing, a blank and a digit the digit, two digits the number; -1 for
// anything else.
int integerPart(const char* f) {
    // Worked cases: "  " gives 0, " 7" gives 7, "42" gives 42 and "5 " gives 5, while "-1" or "X9"
    // gives -1, which qqrdmeta ignores.
    const bool d0 = f[0] >= '0' && f[0] <= '9', d1 = f[1] >= '0' && f[1] <= '9';
    if (f[0] == ' ' && f[1] == ' ') return 0;
    if (f[0] == ' ' && d1) return f[1] - '0';
    if (d0 && d1) return (f[0] - '0') * 10 + (f[1] - '0');
    if (d0 && f[1] == ' ') return f[0] - '0';
    return -1;
}

// Reads characters 3 to 9 as seven digits after the point, counting a non-digit as 0; character 2
// is never read. For example, "  .5000000" gives 5000000 / 1e7 = 0.5.
double fractionOf(const char* f) {
    double v = 0.0;
    for (int i = 3; i < 10; ++i) v = v * 10.0 + (f[i] >= '0' && f[i] <= '9' ? f[i] - '0' : 0);
    return v / 1e7;
}

// For these table kinds, qqrdmeta swaps colours 0 and 255 when the state's colour depth is above
// 8.
bool reversedTable(const LibraryState& state) {
    return state.colourTableKind >= 4 && state.colourTableKind <= 6;  // RRAI, RSPE, RGRE
}

}  // namespace

int qqrdmeta(LibraryState& state, const char* fileName, double x, double y, double width, double height) {
    const std::string path = platform::host_path(fileName != nullptr ? fileName : "");
    std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "r");
    if (f == nullptr) return -1;
    char line[128];
    if (std::fgets(line, sizeof line, f) == nullptr) {
        std::fclose(f);
        return -2;
    }
    const std::string first(line);
    // The first line holds the page width in characters 0 to 9 and the height in characters 10 to
    // 19, each multiplied by 100. For example, "      21.0      29.7" gives a page of 2100 by
    // 2970.
    const double pageW = std::atof(first.substr(0, std::min<size_t>(10, first.size())).c_str()) * 100.0;
    const double pageH = first.size() > 10 ? std::atof(first.substr(10, 10).c_str()) * 100.0 : 0.0;
    if (!(pageW > 0.0) || !(pageH > 0.0)) {
        // A page without a size cannot be scaled into the box.
        std::fclose(f);
        return -2;
    }
    // One scale serves both axes. A 2100 by 2970 page in a 1000 by 1000 box gives s = min(0.476,
    // 0.337) = 0.337, so the height fills the box. y0 is the picture's bottom edge, with y as its
    // top.
    const double s = std::min(width / pageW, height / pageH);
    const double y0 = pageH * s + y;
    // Coordinates are fractions of the page's longer side. With the numbers above, a value of 0.5
    // lands at 0.337 * 2970 * 0.5, about 500 units from the corner.
    const double factor = s * std::max(pageW, pageH);

    // The pen code starts at 3, so the first point moves. prefix collects 89 for each 99 field,
    // and have counts the coordinates gathered for the current point.
    int operation = 3, prefix = 0, have = 0;
    double point[2] = {0.0, 0.0};
    // A point is drawn only once both of its coordinates are known. A lone x is dropped when the
    // pair is reset.
    auto drawPending = [&] {
        if (have == 2) qqdrwlin(state, x + point[0], y0 - point[1], operation);
        have = 0;
    };
    while (std::fgets(line, sizeof line, f) != nullptr) {
        // Eight fields from every line, blanks beyond a short line's end.
        char fields[81];
        std::memset(fields, ' ', sizeof fields);
        const size_t n = std::strcspn(line, "\r\n");
        std::memcpy(fields, line, std::min<size_t>(n, 80));
        // Each field is 10 characters wide, so eight fields cover columns 0 to 79 and the last
        // byte of fields stays unused.
        for (int k = 0; k < 8; ++k) {
            const char* field = fields + 10 * k;
            const int part = integerPart(field);
            // Fields with integer part 0 or 1 are coordinates, alternating x then y. A third
            // coordinate first draws the finished pair, so a run of points keeps the last pen code
            // until a 2 or 3 field changes it.
            if (part == 0 || part == 1) {
                if (have == 2) drawPending();
                point[have++] = factor * (part + fractionOf(field));
            } else if (part == 2 || part == 3) {
                operation = part;
            } else if (part == 9) {
                drawPending();
                std::fclose(f);
                return 0;
            } else if (part == 99) {
                prefix += 89;
            } else if (part > 0) {
                drawPending();
                // Colour is part - 9 + prefix, except that a sum of 265 gives 0. For example,
                // field 12 gives colour 3, 99 then 20 gives 20 - 9 + 89 = 100, and 99, 99, 87 sum
                // to 265 and give 0.
                int colour = part + prefix == 265 ? 0 : part - 9 + prefix;
                if (reversedTable(state) && state.colourDepth > 8) {
                    if (colour == 0) {
                        colour = 255;
                    } else if (colour == 255) {
                        colour = 0;
                    }
                }
                // The prefix is cleared even when colour import is off, so it never carries over
                // to a later colour field.
                if (state.colourImportOff == 0) qqsetclr(state, colour & 0xFF);
                prefix = 0;
            }
        }
    }
    // Reaching the end of the file without field 9 counts as an incomplete file.
    std::fclose(f);
    return -2;
}

int qqrdmetb(LibraryState& state, const char* fileName, double x, double y, double width, double height) {
    const std::string path = platform::host_path(fileName != nullptr ? fileName : "");
    std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (f == nullptr) return -1;

    // Pass 1 measures the extent of the polyline coordinates, and pass 2 draws with the scale
    // derived from that extent. These four values carry from one pass to the next.
    double extentX = 0.0, extentY = 0.0, scale = 0.0, y0 = 0.0;
    for (int pass = 1; pass <= 2; ++pass) {
        // Each pass rereads the file from the start with a fresh reader and direct set to false,
        // so mode elements apply in the same order on both passes.
        std::rewind(f);
        CgmWordReader reader;
        reader.file = f;
        bool direct = false;
        for (;;) {
            uint16_t head = 0;
            if (!qqcgmwrd(state, reader, head)) {
                std::fclose(f);
                return -3;
            }
            // As in CGM, each header word packs the element class, the id and a parameter length
            // in bytes. A length of 31 announces a long form, whose following word gives the
            // length in its low 15 bits.
            const int cls = qqbitfld(4, head, 0, 0, 12), id = qqbitfld(7, head, 4, 0, 9);
            int length = qqbitfld(5, head, 11, 0, 11);
            if (length == 31) {
                uint16_t longLength = 0;
                if (!qqcgmwrd(state, reader, longLength)) {
                    std::fclose(f);
                    return -3;
                }
                length = longLength & 0x7FFF;
            }
            // Parameters are padded to whole words, so a length of 5 becomes 6 bytes, which is 3
            // words.
            length = (length + 1) / 2 * 2;
            if (cls == 0 && id == 2) break;  // END METAFILE
            int words = length / 2;
            // Each point of this element is two 16-bit words, so its count is length / 4. Its
            // first point moves and the others draw.
            if (cls == 4 && id == 1) {
                const int points = length / 4;
                for (int p = 0; p < points; ++p) {
                    uint16_t wx = 0, wy = 0;
                    if (!qqcgmwrd(state, reader, wx) || !qqcgmwrd(state, reader, wy)) {
                        std::fclose(f);
                        return -3;
                    }
                    // With the mode flag set, words are read as signed. Otherwise they are offset
                    // by 32767, so 0 becomes 32767.
                    const double vx = direct ? static_cast<int16_t>(wx) : wx + 32767.0;
                    const double vy = direct ? static_cast<int16_t>(wy) : wy + 32767.0;
                    if (pass == 1) {
                        // The extent counts half units, rounded, plus one. For example, vx = 1999
                        // gives ex = trunc(1000) = 1000 and extentX = 1001, and pass 2 draws the
                        // same point at 0.5 * 1999 * scale.
                        const double ex = std::trunc(0.5 + 0.5 * vx), ey = std::trunc(0.5 + 0.5 * vy);
                        if (ex > extentX) extentX = ex + 1;
                        if (ey > extentY) extentY = ey + 1;
                    } else {
                        qqdrwlin(state, x + 0.5 * vx * scale, y0 - 0.5 * vy * scale, p == 0 ? 3 : 2);
                    }
                }
                // The words consumed are subtracted so that the loop below skips only what is
                // left.
                words -= 2 * points;
            } else if (cls == 2 && id == 2 && words >= 1) {
                uint16_t mode = 0;
                if (!qqcgmwrd(state, reader, mode)) {
                    std::fclose(f);
                    return -3;
                }
                direct = mode == 1;
                --words;
            } else if (pass == 2 && cls == 5 && id == 4 && state.colourImportOff == 0 && words >= 1) {
                uint16_t a = 0, b = 0;
                if (!qqcgmwrd(state, reader, a)) {
                    std::fclose(f);
                    return -3;
                }
                --words;
                // In indexed mode, the high byte of the first word is the colour index. Otherwise,
                // red and green are the two bytes of a and blue is the high byte of b; pure black
                // and pure white map to the named colours.
                if (!direct) {
                    qqsetclr(state, a >> 8);
                } else if (words >= 1 && qqcgmwrd(state, reader, b)) {
                    --words;
                    const int red = a >> 8, green = a & 0xFF, blue = b >> 8;
                    if (red == 0 && green == 0 && blue == 0) {
                        color("FORE");
                    } else if (red == 255 && green == 255 && blue == 255) {
                        color("BACK");
                    } else {
                        setrgb(red / 255.0, green / 255.0, blue / 255.0);
                    }
                }
            }
            // Unread parameter words of any element are skipped here, and a short read fails with
            // -3 like any other read.
            for (int k = 0; k < words; ++k) {
                uint16_t skip = 0;
                if (!qqcgmwrd(state, reader, skip)) {
                    std::fclose(f);
                    return -3;
                }
            }
        }
        // For example, an extent of 1001 by 501 in a 500 by 500 box gives scale = min(0.4995,
        // 0.998) = 0.4995.
        if (pass == 1) {
            // A file without lines has no extent: nothing to draw.
            if (extentX <= 0.0 || extentY <= 0.0) break;
            scale = std::min(width / extentX, height / extentY);
            y0 = extentY * scale + y;
        }
    }
    std::fclose(f);
    return 0;
}

}  // namespace plotlib
