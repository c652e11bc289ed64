// Hardware fonts: Windows fonts on the screen window and in Windows
// metafiles, BDF bitmap fonts painted pixel by pixel on the screen window
// and the raster page, and the X11 font routine that always refuses.
#pragma once

#include <string>
#include <vector>

#include "plotlib/core/state.h"

namespace plotlib {

struct DriverState;

// One glyph of a BDF file: its bitmap lines (hex, each ending in a newline),
// BBX box, DWIDTH and ENCODING.
struct BdfGlyph {
    std::string bitmap;
    int width = 0, height = 0, xOffset = 0, yOffset = 0;
    int advanceX = 0, advanceY = 0;
    int encoding = -1;
};

// One parsed BDF file. Glyphs outside the count that CHARS announced (and
// those before CHARS) are ignored.
struct BdfFont {
    int glyphCount = 0;
    int pointSize = 0, xResolution = 0, yResolution = 0;
    int box[4] = {0, 0, 0, 0};
    std::vector<BdfGlyph> glyphs;
};

// Pixel height of the Windows font for the current height and scale.
int qqwfntpx(const LibraryState& state);
// Places one character of the Windows or BDF font at the pen; `width` is
// its advance width in page units.
void qqhwtext(LibraryState& state, int code, double width);
// Selects the BDF font of family (1 COMP, 2 SIMP, 3 HELV) at `size` device
// pixels, loading it when its slot is empty, and fills widths[code - 32]
// for the codes 32..264. status 0, 1 cannot be opened or holds no glyph,
// 2 no memory.
void qqbdfsel(LibraryState& state, int family, int size, int16_t* widths, int encoding, int& status);
// Parses the BDF file at the host path `path` into `font`; the status as
// qqbdfsel's.
int qqbdfrd(BdfFont& font, const char* path);
// Paints the glyph of `code` with its origin at device pixel (x, y).
void qqbdftxt(LibraryState& state, const BdfFont& font, int code, int x, int y, int angleDeg, int deviceCode);
// Plots one device pixel in the current colour (clipped).
void qqbdfpix(LibraryState& state, int deviceCode, int x, int y);
// Width of a code above 255 in the Windows font (tenths of a pixel).
int qqwchrw(LibraryState& state, int code);
// Frees the cached BDF fonts of a driver record.
void qqbdffre(DriverState& ds);

}  // namespace plotlib
