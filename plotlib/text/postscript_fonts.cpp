// PostScript fonts: selection by name, advance widths from the width tables,
// the selection records of the PostScript file and the character output to
// the PostScript, PDF, SVG and IPE writers.
#include "plotlib/text/postscript_fonts.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "plotlib/core/device_codes.h"
#include "plotlib/core/text_formats.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/files/ipe_writer.h"
#include "plotlib/files/pdf_writer.h"
#include "plotlib/files/svg_writer.h"
#include "plotlib/gravex.h"
#include "plotlib/text/stroke_fonts.h"
#include "plotlib/text/text_core.h"

namespace plotlib {

// Each entry pairs a font name with its width table (0 gives every character the fixed width 84,
// as with the four Courier fonts) and its cap height in thousandths of the em. The position in the
// table also matters. Index 0 is the fallback for unknown names. psfont refuses every index from 4
// up on IPE, so the four Times fonts must stay first. The index goes to the PDF writer as
// psFontNumber.
const PsFontEntry PsFontTable[kPsFontCount] = {
    {"Times-Roman", 1, 683},
    {"Times-Bold", 2, 676},
    {"Times-Italic", 3, 683},
    {"Times-BoldItalic", 4, 699},
    {"Helvetica", 5, 718},
    {"Helvetica-Bold", 6, 718},
    {"Helvetica-Oblique", 5, 718},
    {"Helvetica-BoldOblique", 6, 718},
    {"Helvetica-Narrow", 7, 718},
    {"Helvetica-Narrow-Bold", 8, 718},
    {"Helvetica-Narrow-Oblique", 7, 718},
    {"Helvetica-Narrow-BoldOblique", 8, 718},
    {"NewCenturySchlbk-Roman", 9, 737},
    {"NewCenturySchlbk-Italic", 10, 737},
    {"NewCenturySchlbk-Bold", 11, 737},
    {"NewCenturySchlbk-BoldItalic", 12, 737},
    {"ZapfChancery-MediumItalic", 13, 748},
    {"ZapfDingbats", 14, 685},
    {"Courier", 0, 629},
    {"Courier-Bold", 0, 626},
    {"Courier-Oblique", 0, 629},
    {"Courier-BoldOblique", 0, 626},
    {"AvantGarde-Book", 15, 740},
    {"AvantGarde-Demi", 16, 740},
    {"AvantGarde-BookOblique", 15, 740},
    {"AvantGarde-DemiOblique", 16, 740},
    {"Bookman-Light", 22, 717},
    {"Bookman-LightItalic", 23, 717},
    {"Bookman-Demi", 24, 725},
    {"Bookman-DemiItalic", 25, 732},
    {"Palatino-Roman", 17, 726},
    {"Palatino-Italic", 18, 733},
    {"Palatino-Bold", 19, 720},
    {"Palatino-BoldItalic", 20, 726},
    {"Symbol", 21, 685},
};

namespace {

// Width a font without a table gives every character.
constexpr int kFixedWidth = 84;

// Base letters of the accented codes 134..186, whose widths they take.
constexpr char kBaseLetters[] = "AOAaoaNnCcEIeiAEIOUaeiouAEIOUaeiouAEIOUaeiouAaOoYyy!?";
// Slots 102..154 of charWidths hold codes 134..186, so exactly 53 base letters are needed, one per
// slot.
static_assert(sizeof kBaseLetters - 1 == 53);

// Selection records are written only for devices in this range. kPdf and everything above it get
// none, and PDF takes its size with each character instead.
bool is_postscript_file(int device) { return device >= kPostScriptFirst && device < kPdf; }

// The size of a font selection: height in points scaled to the cap height.
float selection_size(const LibraryState& state) {
    // A cap height of 0 or less counts as 1000, which keeps the division finite.
    int cap = state.psCapHeight > 0 ? state.psCapHeight : 1000;
    // Smaller cap heights give larger sizes. With charHeight 36, deviceScale 1 and cap 1000: 36 *
    // 0.2834645669 * 0.5 = 5.10, written "5.1 font ".
    return static_cast<float>(state.charHeight * state.deviceScale * 0.2834645669 * (1000.0 / cap) * 0.5);
}

// A device coordinate: cut toward zero, kept inside the int range.
int to_int(double v) {
    // NaN is the only value for which v == v is false, and it maps to 0. The bounds keep the cast
    // within the int range, since a cast of an out-of-range double is undefined.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

// The record buffer gets the characters without the terminating NUL.
void put_text(LibraryState& state, const char* text) {
    qqtxtbuf(state, text, static_cast<int>(std::strlen(text)));
}

}  // namespace

// Position k is code 32 + k. Two positions share a word, with the even one in the high byte: k = 3
// reads word 1, low byte. A table outside 1..kPsWidthTableCount or a k outside 0..101 yields 0.
int qqpswbyt(int table, int k) {
    if (table < 1 || table > kPsWidthTableCount || k < 0 || k > 101) return 0;
    uint16_t word = psWidthTables[table - 1][k / 2];
    return k % 2 == 0 ? word >> 8 : word & 0xFF;
}

// The index is not range-checked, so the caller must pass 0..kPsFontCount-1.
void qqpswid(LibraryState& state, int index) {
    int table = PsFontTable[index].widthTable;
    if (table == 0) {
        // A font without a table fills all 156 slots, including the accented ones and slot 155.
        for (int k = 0; k <= 155; ++k) state.charWidths[k] = kFixedWidth;
        return;
    }
    for (int k = 0; k <= 101; ++k) state.charWidths[k] = static_cast<int16_t>(qqpswbyt(table, k));
    // Slot c - 32 holds code c, so the base letters read back slots already filled from the table.
    auto width = [&](char c) { return static_cast<int>(state.charWidths[c - 32]); };
    // This copy must run before the three assignments below, or it would overwrite them.
    for (int k = 102; k <= 154; ++k) state.charWidths[k] = static_cast<int16_t>(width(kBaseLetters[k - 102]));
    // Slot 104 (code 136) would have copied 'A' and becomes A/2 + E. With A 72 and E 61 it is 36 +
    // 61 = 97.
    state.charWidths[104] = static_cast<int16_t>(width('A') / 2 + width('E'));
    // Slot 107 (code 139) becomes 2a/3 + e, using integer division.
    state.charWidths[107] = static_cast<int16_t>(2 * width('a') / 3 + width('e'));
    state.charWidths[155] = static_cast<int16_t>(5 * width('C') / 4);
}

// The size follows the current charHeight, deviceScale and psCapHeight, so psfont must set
// psCapHeight before calling this.
void qqpssiz(LibraryState& state) {
    float s = selection_size(state);
    char text[64];
    // A width factor that differs from 1 by at least epsilon adds the scaled size. With s 5.1 and
    // widthFactor 0.8 this writes "5.1 4.1 font2 ".
    if (std::fabs(state.widthFactor - 1.0) >= state.epsilon) {
        std::snprintf(text, sizeof text, "%.1f %.1f font2 ", static_cast<double>(s),
                      static_cast<double>(static_cast<float>(s * state.widthFactor)));
    } else {
        std::snprintf(text, sizeof text, "%.1f font ", static_cast<double>(s));
    }
    put_text(state, text);
}

void qqpshgt(LibraryState& state) {
    // Measuring passes set measureOnly and must write nothing to the device.
    if (state.measureOnly == 1) return;
    if (state.deviceCode == kSvg) {
        // The next character opens a font group of the new size.
        qqsvgop(state, 0.0, 0.0, 9);
        qqsvggrp(state, 0);
        return;
    }
    // PDF and IPE need no record here. PDF gets its size from charHeight with each character in
    // qqpstext.
    if (!is_postscript_file(state.deviceCode)) return;
    char text[96];
    // After psfont on a PostScript file, fontName holds the re-encoded "-German" name, so that
    // name is selected again.
    std::snprintf(text, sizeof text, "(%s) ", state.fontName);
    put_text(state, text);
    qqpssiz(state);
}

void psfont(const char* name) {
    LibraryState* st = qqlevel(1, 3, "psfont");
    if (st == nullptr || name == nullptr) return;
    LibraryState& state = *st;
    int device = state.deviceCode;
    // Devices outside the PostScript range, SVG and IPE get warning 49, and the font state stays
    // unchanged.
    if (!((device >= kPostScriptFirst && device <= kPostScriptLast) || device == kSvg || device == kIpe)) {
        qqwarn(state, 49);
        return;
    }
    // Up to 30 characters count; trailing blanks do not.
    char wanted[31];
    // snprintf cuts the name to 30 characters. The longest table name has 28, so a full name still
    // matches.
    std::snprintf(wanted, sizeof wanted, "%s", name);
    int n = qqtrmlen(wanted);
    wanted[n] = '\0';
    // Uppercasing both sides makes the match case-blind: "helvetica-bold  " trims and uppercases
    // to HELVETICA-BOLD and matches index 5.
    qqupcase(wanted);
    int index = -1;
    for (int k = 0; k < kPsFontCount && index < 0; ++k) {
        char candidate[31];
        std::snprintf(candidate, sizeof candidate, "%s", PsFontTable[k].name);
        qqupcase(candidate);
        if (std::strcmp(candidate, wanted) == 0) index = k;
    }
    // This check runs before the fallback, so an unknown name (index -1) on IPE still passes and
    // ends as Times-Roman.
    if (index >= 4 && device == kIpe) {
        // The IPE preamble loads the Times fonts only.
        qqwarn(state, 49);
        return;
    }
    if (index < 0) {
        qqerrtxt(state, "Not a standard PostScript font");
        qqwarns(state, 192, name);
        // Unknown names warn with the name as given and then go on as Times-Roman.
        index = 0;
    }
    const PsFontEntry& font = PsFontTable[index];
    // The fallback for other alphabets; it also leaves the stroke font mode.
    qqselfnt(state, 3);
    std::snprintf(state.fontName, sizeof state.fontName, "%s", font.name);
    state.psFontNumber = index;
    state.psCapHeight = font.capHeight;
    qqpswid(state, index);
    // The records define the re-encoded font "<name>-German" from the original and then select it
    // with the size. The buffer still holds "(<name>-German) " when it is written a second time.
    if (is_postscript_file(device) && state.measureOnly != 1) {
        char text[96];
        std::snprintf(text, sizeof text, "(%s) ", font.name);
        put_text(state, text);
        std::snprintf(text, sizeof text, "(%s-German) ", font.name);
        put_text(state, text);
        put_text(state, "GermanVec ReEncodeSmall ");
        put_text(state, text);
        qqpssiz(state);
        std::snprintf(state.fontName, sizeof state.fontName, "%s-German", font.name);
    }
    // Must follow qqselfnt, because qqfntset inside it resets fontMode to 0. The early returns
    // above leave fontMode as it was.
    state.fontMode = 1;
}

void qqpschr(LibraryState& state, int code, double w) {
    if (state.measureOnly == 1) return;
    // Codes above 186 have no PostScript width slot and print as a blank.
    if (code > 186) code = 32;
    if (state.deviceCode == kSvg || state.deviceCode == kIpe) {
        // The writers take the start of the character on its baseline.
        double o = state.baseOffset + state.raiseOffset;
        // The pen moves perpendicular to the text by the baseline and raise offsets. At angle 0
        // this gives x = penX and y = penY - o, so a positive offset lifts the character on the
        // y-down page.
        double x = state.penX - state.angleSin * o;
        double y = state.penY - state.angleCos * o;
        if (state.deviceCode == kSvg) {
            qqsvgtxt(state, code, x, y);
        } else {
            qqipetxt(state, code, x, y);
        }
        return;
    }
    qqpstext(state, code, state.penX, state.penY, w);
}

void qqpstext(LibraryState& state, int code, double px, double py, double w) {
    double h = state.charHeight;
    // Cell width of fixed pitch, computed with the same formula as qqdchar and qqstkchr, so writer
    // and pen agree.
    double cell = state.curFixedPitchFactor * state.fixedCellFactor * state.curWidthFactor * (h - 1.0);
    bool fixed = state.curFixedPitch == 1;
    double o = state.baseOffset + state.raiseOffset;
    double sn = state.angleSin, cs = state.angleCos;
    bool pdf = state.deviceCode == kPdf;
    double x, y;
    if (pdf) {
        // Whatever is pending goes out before the PDF text is written.
        qqflush(state);
        // PDF places the character at its left edge. In fixed pitch it shifts by half the unused
        // cell: a cell of 50 with w 30 shifts by 10.
        double d = fixed ? (cell - w) * 0.5 : 0.0;
        x = px - sn * o + d * cs;
        y = py - o * cs - d * sn;
    } else {
        // PostScript places the character by the centre of its advance. At angle 0 with w 20 that
        // is x = px + 10. In fixed pitch the centre is the cell's centre.
        if (fixed) w = cell;
        x = px + w * cs * 0.5 - sn * o;
        y = py - w * sn * 0.5 - o * cs;
    }
    int angleDeg = state.textAngle;
    // Portrait pages turn y upward for the device. Landscape pages swap the axes and turn the text
    // by a further 90 degrees.
    if (state.pageWidthDev <= state.pageHeightDev) {
        y = state.pageHeightDev - y;
    } else {
        double t = x;
        x = y;
        y = t;
        angleDeg += 90;
    }
    double ds = state.deviceScale;
    if (pdf) {
        double a = angleDeg * state.degToRad;
        double matrix[4] = {std::cos(a), std::sin(a), -std::sin(a), std::cos(a)};
        int cap = state.psCapHeight > 0 ? state.psCapHeight : 1000;
        // The size is in tenths, scaled to the cap height and rounded. With ds 1, charHeight 36
        // and cap 1000 it is 360.
        int size = to_int(ds * 10.0 * state.charHeight * (1000.0 / cap) + 0.5);
        qqpdftxt(state, code, matrix, x * ds, y * ds, state.widthFactor, angleDeg, state.psFontNumber, size);
        return;
    }
    char text[80];
    // The record is "code x y angle c" in device units, rounded by adding 0.5 before to_int
    // truncates.
    std::snprintf(text, sizeof text, "%d %d %d %d c ", code, to_int(x * ds + 0.5), to_int(y * ds + 0.5), angleDeg);
    put_text(state, text);
}

}  // namespace plotlib
