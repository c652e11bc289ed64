// Stroke fonts: selection of the default, simple and complex fonts, the
// metrics of an alphabet, the mapping of a character into the current
// alphabet and the drawing of one glyph as polylines.
#include "plotlib/text/stroke_fonts.h"

#include <algorithm>
#include <cmath>

#include "plotlib/draw/polyline.h"
#include "plotlib/gravex.h"
#include "plotlib/text/stroke_glyphs.h"

namespace plotlib {

namespace {

// Design units and spacing extra of alphabet k (1..6) of a font.
void alphabet_units(int id, int k, int& xu, int& yu, double& extra) {
    // Only alphabets 1, 2 and 4 of font 1 use the 6 by 7 grid. Every other alphabet uses 20 by 21,
    // with 0.25 extra spacing except alphabet 5.
    if (id == 1 && (k == 1 || k == 2 || k == 4)) {
        xu = 6;
        yu = 7;
        extra = 0.0;
        return;
    }
    xu = 20;
    yu = 21;
    extra = (k == 5) ? 0.0 : 0.25;
}

void register_table(LibraryState& state, const StrokeTable& t) {
    // One packed array serves both coordinates: x sits in the low byte and y in the high byte of
    // each word. A positive coordWords marks it packed.
    qqfntreg(state, t.coords, t.coords, t.coordWords, t.index, t.indexWords, t.charCount);
}

}  // namespace

void qqselfnt(LibraryState& state, int id) {
    qqfntset(state, id);
    // Font 1 takes the D tables and font 4 the S tables. Any other id, including 3 from psfont,
    // takes the C tables.
    const StrokeTable& base = id == 1 ? kD1 : id == 4 ? kS1 : kC1;
    const StrokeTable& greek = id == 1 ? kD2 : id == 4 ? kS2 : kC2;
    // qqfntreg fills alphabets in call order, so this sequence fixes alphabets 1 to 6.
    register_table(state, base);
    register_table(state, greek);
    register_table(state, kT3);
    if (id == 3) {
        register_table(state, kC4);
    } else {
        // No italic glyphs: alphabet 1 again, drawn slanted.
        qqfntreg(state, nullptr, nullptr, 0, nullptr, 0, 102);
    }
    register_table(state, kT5);
    register_table(state, kT6);
}

namespace {

// Start of the block of index `index` (>= 2) in the loaded index table and
// its length; false when the table has no such block.
bool find_block(const LibraryState& state, int index, int& start, int& length) {
    // The index table is a run of blocks, each starting with its own length word, with index 2 at
    // position 0. If table[0] is 5 and table[5] is 3, index 3 is the block at 5 with length 3.
    const uint16_t* table = state.curIndex;
    int words = state.curIndexWords;
    if (table == nullptr || index < 2) return false;
    int pos = 0;
    for (int k = 2; k < index; ++k) {
        if (pos >= words) return false;
        int len = table[pos];
        // A length below 1 ends the search, since pos would no longer advance.
        if (len < 1) return false;
        pos += len;
    }
    if (pos >= words) return false;
    length = table[pos];
    // A block reaching past the table counts as missing.
    if (length < 1 || pos + length > words) return false;
    start = pos;
    return true;
}

// Walks the polylines of a block: calls f(points, count, first, dx, dy).
template <typename F>
void for_each_polyline(const LibraryState& state, int start, int length, F f) {
    const uint16_t* table = state.curIndex;
    // Each polyline holds a signed point count and a 1-based first coordinate. A negative count
    // means a shift word follows, with dx in the low byte and dy in the high byte, both signed and
    // in half units.
    int pos = start + 1;
    int end = start + length;
    // At least the two header words must remain, so a truncated tail is dropped.
    while (pos + 1 < end) {
        int n = static_cast<int16_t>(table[pos]);
        int first = table[pos + 1];
        pos += 2;
        double dx = 0.0, dy = 0.0;
        if (n < 0) {
            if (pos >= end) break;
            dx = static_cast<int8_t>(table[pos] & 0xFF) * 0.5;
            dy = static_cast<int8_t>(table[pos] >> 8) * 0.5;
            ++pos;
            n = -n;
        }
        // A polyline whose points run past the coordinate table is skipped, and the walk goes on.
        // f receives the 0-based first point.
        if (first < 1 || first - 1 + n > state.curCoordWords) continue;
        f(first - 1, n, dx, dy);
    }
}

void point_of(const LibraryState& state, int k, double& x, double& y) {
    uint16_t w = state.curCoords[k];
    // Both coordinates are signed bytes, -128..127 in design units.
    x = static_cast<int8_t>(w & 0xFF);
    y = static_cast<int8_t>(w >> 8);
}

// Width in design units of a glyph (index >= 2) of the loaded alphabet.
double glyph_units(const LibraryState& state, int index) {
    // Font 1's alphabets with index offset 0 (alphabet 1 and alphabet 4, which shares it) are
    // fixed at 6 units wide.
    if (state.fontId == 1 && state.curIndexOffset == 0) return 6.0;
    int start = 0, length = 0;
    if (!find_block(state, index, start, length)) return 0.0;
    // Otherwise the width is the rightmost shifted x over all points. It starts at 0, so glyphs
    // lying left of the origin, and missing ones, give 0.
    double w = 0.0;
    for_each_polyline(state, start, length, [&](int first, int n, double dx, double) {
        for (int k = 0; k < n; ++k) {
            double x, y;
            point_of(state, first + k, x, y);
            w = std::max(w, x + dx);
        }
    });
    return w;
}

void draw_glyph(LibraryState& state, int index) {
    int start = 0, length = 0;
    if (!find_block(state, index, start, length)) return;
    double o = state.baseOffset + state.raiseOffset;
    double ox = state.penX - state.angleSin * o;
    double oy = state.penY - state.angleCos * o;
    double c = state.angleCos, s = state.angleSin;
    for_each_polyline(state, start, length, [&](int first, int n, double dx, double dy) {
        for (int k = 0; k < n; ++k) {
            double x, y;
            point_of(state, first + k, x, y);
            // Design y grows upward: py = oy - c*Y at angle 0 moves up on the y-down page. Slant
            // and synthetic italic shear X by Y before the rotation.
            double Y = state.yScale * (dy + y);
            double X = state.xScale * (dx + x) + state.curSlant * Y;
            if (state.synthItalic == 1) X += Y / state.italicSlant;
            double px = ox + c * X - s * Y;
            double py = oy - c * Y - s * X;
            // The first point of each polyline starts a new line, and the rest extend it.
            if (k == 0) {
                qqpline(state, px, py);
            } else {
                qqpadd(state, px, py);
            }
        }
    });
}

// Maps `index` into alphabet k; returns the index in k's table, or 0 with
// `fallbackIndex` set when the character is drawn from alphabet 1.
int map_index(const LibraryState& state, int k, int index, int& fallbackIndex) {
    // Characters at index 96 and beyond that alphabet 1 cannot show fall back to index 32 (code
    // 63). Index 1, the blank, stays 1 in every alphabet.
    fallbackIndex = index >= 96 ? 32 : index;
    if (index == 1) return 1;
    switch (k) {
        case 6:
            if (index >= 5 && index <= 7) return index - 3;
            if (index >= 29 && index <= 31) return index - 24;
            if (index >= 34 && index <= 63) return index - 26;
            if (index >= 66 && index <= 95) return index - 28;
            return 0;
        case 4:
            // Alphabet 4 maps only the lowercase letters (index 66..91 to 2..27) and 99..101 to
            // 28..30.
            if (index >= 66 && index <= 91) return index - 64;
            if (index >= 99 && index <= 101) return index - 71;
            return 0;
        case 2:
        case 3:
        case 5:
            // Alphabet 3 takes high indices up to its own character count first. qqdchar has
            // already turned larger ones into 1.
            if (k == 3 && index >= 96 && index <= state.alphabets[2].charCount) return index - 42;
            // Uppercase letters come first and lowercase follow: index 40 (code 71) maps to 8, and
            // index 66 maps to 28.
            if (index >= 34 && index <= 59) return index - 32;
            if (index >= 66 && index <= 91) return index - 38;
            if (k != 3 && index >= 96) return index - 42;
            return 0;
        default:
            return 0;
    }
}

}  // namespace

void qqfntset(LibraryState& state, int id) {
    // Must run before the qqfntreg calls. It empties the alphabet list and the running offsets,
    // and loadedAlphabet 0 forces qqalpset to reload.
    state.fontMode = 0;
    state.alphabetCount = 0;
    state.indexOffsetRun = 0;
    state.coordOffsetRun = 0;
    state.loadedAlphabet = 0;
    state.fontId = id;
    for (int k = 1; k <= 6; ++k) {
        LibraryState::StrokeAlphabet& a = state.alphabets[k - 1];
        alphabet_units(id, k, a.xUnits, a.yUnits, a.spacingExtra);
        // Alphabet 5 keeps its extra spacing only in font 7.
        if (k == 5 && id != 7) a.spacingExtra = 0.0;
    }
    state.fixedCellFactor = 1.4;
    // The blank is 6 units in font 1, 5 in font 2, 60 above 10 and 9 otherwise.
    state.spaceUnits = id == 1 ? 6 : id == 2 ? 5 : id > 10 ? 60 : 9;
    state.italicSlant = 3.732;
}

void qqfntreg(LibraryState& state, const uint16_t* coords, const uint16_t* yCoords,
              int coordWords, const uint16_t* index, int indexWords, int chars) {
    // A seventh and any later registration is ignored.
    if (state.alphabetCount >= 6) return;
    LibraryState::StrokeAlphabet& a = state.alphabets[state.alphabetCount];
    const LibraryState::StrokeAlphabet& first = state.alphabets[0];
    bool isFirst = state.alphabetCount == 0;
    if (coordWords == 0 && !isFirst) {
        a.coords = first.coords;
        a.yCoords = first.yCoords;
        a.coordWords = first.coordWords;
        a.packed = first.packed;
    } else {
        a.coords = coords;
        a.yCoords = yCoords;
        // A negative count means unpacked words of that absolute size.
        a.coordWords = coordWords < 0 ? -coordWords : coordWords;
        a.packed = coordWords > 0 ? 1 : 0;
    }
    if (indexWords == 0 && !isFirst) {
        a.index = first.index;
        a.indexWords = first.indexWords;
        a.indexOffset = 0;
    } else {
        a.index = index;
        a.indexWords = indexWords;
        // An alphabet with its own index gets the running total of the index words registered
        // before it. Shared indices start at 0.
        a.indexOffset = indexWords > 0 ? state.indexOffsetRun : 0;
    }
    a.charCount = chars;
    state.coordOffsetRun += coordWords < 0 ? -coordWords : coordWords;
    state.indexOffsetRun += indexWords;
    ++state.alphabetCount;
}

void qqalpset(LibraryState& state, int k) {
    if (k < 1 || k > 6) k = 1;
    // This cache only works because qqsethgt and begin_text reset loadedAlphabet to 0 when the
    // height or the text changes.
    if (state.loadedAlphabet == k) return;
    const LibraryState::StrokeAlphabet& a = state.alphabets[k - 1];
    double h = state.charHeight;
    // The scales map the design grid onto h - 1. With h 36 and a 20 by 21 grid, xScale = 35/20 =
    // 1.75 and yScale = 35/21, about 1.67.
    state.xScale = (h - 1.0) * state.curWidthFactor / a.xUnits;
    state.yScale = (h - 1.0) / a.yUnits;
    // The proportional gap adds the alphabet's extra to the spacing factor: 0.25 * 36 = 9 with
    // factor 0.
    state.charSpacing = state.curFixedPitch == 1 ? h * state.curSpacingFactor
                                                 : (state.curSpacingFactor + a.spacingExtra) * h;
    state.curCoords = a.coords;
    state.curIndex = a.index;
    state.curCoordWords = a.coordWords;
    state.curIndexWords = a.indexWords;
    state.curPacked = a.packed;
    state.curIndexOffset = a.indexOffset;
    state.loadedAlphabet = k;
}

double qqstkwid(LibraryState& state, int index) {
    // A blank is spaceUnits wide: 9 units at xScale 1.75 give 15.75.
    if (index <= 1) return state.spaceUnits * state.xScale;
    return glyph_units(state, index) * state.xScale;
}

double qqstkchr(LibraryState& state, int index) {
    int k = state.curAlphabet;
    if (k < 1 || k > 6) k = 1;
    // The current alphabet must be loaded before mapping. A fallback below loads alphabet 1
    // instead, and the next character reloads its own.
    qqalpset(state, k);
    int drawIndex = index;
    state.synthItalic = 0;
    bool fellBack = false;
    if (k != 1 && index > 1) {
        if (k == 4 && state.fontId != 3) {
            // No italic glyphs: alphabet 4 holds alphabet 1's tables.
            state.synthItalic = 1;
        } else {
            int fallbackIndex = index;
            int mapped = map_index(state, k, index, fallbackIndex);
            if (mapped > 0) {
                drawIndex = mapped;
            } else {
                fellBack = true;
                qqalpset(state, 1);
                drawIndex = fallbackIndex;
                if (k == 5 || k == 4) state.synthItalic = 1;
                // Only a switch from a mapped script character to a fallback adds alphabet 1's
                // gap. fallbackState is -1 at the start of a text, so the first character never
                // gets it.
                if (k == 5 && state.fallbackState == 0) {
                    state.penX += state.charSpacing * state.angleCos;
                    state.penY -= state.charSpacing * state.angleSin;
                }
            }
        }
    }
    state.fallbackState = fellBack ? 1 : 0;

    double w = qqstkwid(state, drawIndex);
    // Fixed pitch centres the glyph in cell m. The pen moves by half the leftover, and the
    // returned width covers the rest: m 49 and w 30 give pre 9.5 and return 39.5, 49 in all.
    if (state.curFixedPitch == 1) {
        double m = state.curFixedPitchFactor * state.fixedCellFactor * state.curWidthFactor *
                   (state.charHeight - 1.0);
        if (drawIndex <= 1) {
            w = m;
        } else {
            double pre = (m - w) * 0.5;
            state.penX += pre * state.angleCos;
            state.penY -= pre * state.angleSin;
            w = (m + w) * 0.5;
        }
    }
    // Drawing follows the pre-shift so the glyph lands centred.
    if (state.measureOnly != 1 && drawIndex > 1) draw_glyph(state, drawIndex);
    // Cleared so a synthetic slant never carries over to the next character.
    state.synthItalic = 0;
    return w;
}

// The three entries select the default (1), simple (4) and complex (3) stroke fonts after the
// level check.
void grvalf() {
    LibraryState* st = qqlevel(1, 3, "grvalf");
    if (st == nullptr) return;
    qqselfnt(*st, 1);
}

void simplx() {
    LibraryState* st = qqlevel(1, 3, "simplx");
    if (st == nullptr) return;
    qqselfnt(*st, 4);
}

void complx() {
    LibraryState* st = qqlevel(1, 3, "complx");
    if (st == nullptr) return;
    qqselfnt(*st, 3);
}

}  // namespace plotlib
