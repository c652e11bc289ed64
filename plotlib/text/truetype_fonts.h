// TrueType fonts: the library's own reader of the tables cmap, loca, head,
// maxp and glyf; glyph outlines turned into polylines, scaled so that the
// capital A is as high as the character, drawn and optionally filled.
#pragma once

#include <cstdint>
#include <vector>

#include "plotlib/core/state.h"

namespace plotlib {

// The loaded tables (behind driverRecords[kTrueTypeState]).
struct TrueTypeState {
    std::vector<uint16_t> shortOffsets;   // loca, short format (offset = 2 x entry)
    std::vector<uint32_t> longOffsets;    // loca, long format
    std::vector<uint16_t> endCodes;       // cmap format 4
    std::vector<uint16_t> startCodes;
    std::vector<uint16_t> deltas;
    std::vector<uint16_t> rangeOffsets;   // idRangeOffset, then the glyphIdArray
    std::vector<uint8_t> glyphData;       // the whole glyf table
    std::size_t readPosition = 0;         // cursor into glyphData
    int16_t locationFormat = 0;           // 0 short, 1 long
    int16_t capHeight = 0;                // yMax of the glyph of "A"
    uint16_t glyphCount = 0;
    uint16_t cmapFormat = 0, cmapLength = 0;
    uint16_t segmentCount = 0;
    int swap = 0;                         // 1: file values must be byte-swapped
    // Name of the table whose data ran short in the last status 3.
    const char* failedTable = "glyf";
};

// Status codes of the loader and the glyph routines.
enum TrueTypeStatus {
    kTtfOk = 0,
    kTtfCannotOpen = 1,
    kTtfNoMemory = 2,
    kTtfShortTable = 3,
    kTtfNoMicrosoftCmap = 4,
    kTtfNotFormat4 = 5,
    kTtfPointOverflow = 6,
    kTtfBadContours = 7,
    kTtfBadGlyphIndex = 8,
    kTtfMissingCmap = 11,
    kTtfMissingLoca = 12,
    kTtfMissingGlyf = 15,
    kTtfBadHead = 23,
    kTtfBadMaxp = 24,
};

// The raw outline of one glyph in font units: points, on-curve flags and
// the index of the last point of each contour.
struct TrueTypeOutline {
    std::vector<double> x, y;
    std::vector<uint8_t> onCurve;
    std::vector<int> endPoints;
};

// Loads the font file at the host path into a new TrueTypeState (freeing
// any previous one); swap 1 when the host is little-endian. Returns the
// status (0 loaded); on a failure nothing stays loaded and `failedTable`
// names the table of a status 3.
int qqttfld(LibraryState& state, const char* path, int swap, const char** failedTable = nullptr);

// Glyph index of an internal character code through cmap format 4 (codes
// 127..186 and 187 go to ISO 8859-1 with encoding selector 0); status 8
// for an index above the glyph count.
int qqttfidx(TrueTypeState& tt, int code, int encoding, int& status);

// Appends the simple outline of glyph `glyph` (already located) to
// `outline`; status 3 for data past the glyph, 7 for a bad contour count.
int qqttfsmp(TrueTypeState& tt, int glyph, TrueTypeOutline& outline);

// Contours to polylines with k curve segments per quadratic curve; each
// contour is closed by repeating its first point. With capacity 0 only the
// counts are produced; more points than the capacity gives status 6.
int qqttfply(const TrueTypeOutline& outline, int k, double* x, double* y, int capacity,
             int& pointCount, int* contourSizes, int& contourCount);

// Outline of one character as polylines scaled to height h; capacity 0
// counts only. contourSizes must hold the contour count of a count pass.
void qqttfcnt(LibraryState& state, int code, double* x, double* y, int capacity, int& pointCount,
              int* contourSizes, int& contourCount, int h, int encoding, int& status);

// Draws one character at the pen and gives its advance width (page units).
void qqttfglf(LibraryState& state, int code, double penX, double penY, double& width);

// Frees the TrueType font state (end of a plot).
void qqttffre(LibraryState& state);

}  // namespace plotlib
