// Hardware fonts: winini, winfnt, X11FNT and BMPFNT, the placing of one
// hardware character, and the BDF bitmap fonts (reader, selection, painter).
#include "plotlib/text/hardware_fonts.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/drive_path.h"
#include "plotlib/core/data_directory.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/colour_helpers.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/raster/raster_page.h"
#include "plotlib/screen/screen_drawing.h"
#include "plotlib/screen/screen_fonts.h"
#include "plotlib/text/stroke_fonts.h"

namespace plotlib {

namespace {

// Picks and draws hardware fonts. winfnt and BMPFNT check the device, select stroke font 3 as the
// fallback, load the font, copy its advance widths into state.charWidths and set fontMode (2
// Windows, 3 BDF). BDF files are parsed once per driver record into one of twelve cache slots
// chosen by family and pixel size; qqbdfsel stores the slot in state.bdfSlot, which qqhwtext reads
// back through current_font. qqhwtext turns the pen into a device pixel and passes the character
// to qqbdftxt, which walks the glyph's hex rows and plots each set bit through qqbdfpix with
// clipping. qqbdffre frees the cache and is registered to run at the record's end.
constexpr int kBdfLineMax = 512;     // characters of a BDF line that count
constexpr int kBdfBitmapMax = 1023;  // characters of one glyph's bitmap text
constexpr int kWidthCodes = 233;     // codes 32..264

// Ordered by slot, so index (family - 1) * 4 + size class picks the file: four sizes per family.
const char* const kBdfNames[kBdfFontSlots] = {"complx10", "complx12", "complx14", "complx18",
                                              "simplx8",  "simplx10", "simplx12", "simplx14",
                                              "helve10",  "helve12",  "helve14",  "helve18"};

// Cache slot of a family (1 COMP, 2 SIMP, 3 HELV) at s device pixels.
int bdf_slot(int family, int s) {
    // SIMP uses the size limits 8/10/12 and the other families 10/12/16. For example, family 2 at
    // 11 pixels gives class 2 and slot 6 ("simplx12"), and family 3 at 15 pixels gives slot 10
    // ("helve14").
    int cls;
    if (family == 2) {
        cls = s <= 8 ? 0 : s <= 10 ? 1 : s <= 12 ? 2 : 3;
    } else {
        cls = s <= 10 ? 0 : s <= 12 ? 1 : s <= 16 ? 2 : 3;
    }
    return (family - 1) * 4 + cls;
}

// Double to int: add 0.5 and cut toward zero, saturating.
int round_sat(double v) { return qqrndint(v); }

// Widths are stored as int16_t, so larger values saturate instead of wrapping.
int16_t clamp16(long long v) {
    if (v > 32767) return 32767;
    if (v < -32768) return -32768;
    return static_cast<int16_t>(v);
}

bool starts(const char* line, const char* key) {
    return std::strncmp(line, key, std::strlen(key)) == 0;
}

int nth(const char* line, const char* key, int k) {
    return qqnthint(line + std::strlen(key), k);
}

// Reads one line of at most kBdfLineMax characters (the rest of a longer
// line is dropped), cut at its first carriage return or newline. False at
// the end of the file.
bool read_line(std::FILE* f, char* line) {
    int n = 0;
    int c;
    bool any = false;
    bool cut = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (c == '\r') cut = true;
        if (!cut && n < kBdfLineMax) line[n++] = static_cast<char>(c);
    }
    line[n] = '\0';
    return any;
}

BdfFont* current_font(LibraryState& state) {
    DriverState* ds = driverStateOf(state);
    // Null when there is no driver record or the slot is out of range. A freed slot also yields
    // null, so callers must test the result.
    if (ds == nullptr || state.bdfSlot < 0 || state.bdfSlot >= kBdfFontSlots) return nullptr;
    return static_cast<BdfFont*>(ds->bdfFonts[state.bdfSlot]);
}

}  // namespace

int qqwfntpx(const LibraryState& state) {
    // Example: height 36 at scale 0.5 uses 36 * 12.5 = 450, and 0.5 * 450 * 0.125 = 28.125 rounds
    // to 28. Height 20 uses 20 * 16 = 320, giving 20 pixels.
    double b = (state.charHeight >= 30 && state.deviceScale >= 0.25) ? state.charHeight * 12.5
                                                                      : state.charHeight * 16.0;
    return round_sat(state.deviceScale * b * 0.125);
}

void winini() {
    LibraryState* st = qqlevel(0, 0, "winini");
    if (st == nullptr) return;
    st->windowMode = 1;
}

void winfnt(const char* name) {
    LibraryState& state = qqlvany("winfnt");
    if (name == nullptr) name = "";
    // The screen (codes up to 100) and the devices 221 and 231 are the only ones accepted.
    if (state.deviceCode > 100 && state.deviceCode != 221 && state.deviceCode != 231) {
        qqwarnt(state, 153, "Window fonts cannot be used");
        return;
    }
    int size = qqwfntpx(state);
    // The complex stroke font draws what the Windows font does not.
    qqselfnt(state, 3);
    char copy[81];
    qqscpy(copy, name, 80);
    int widths[kFontWidthCount] = {};
    int error = 0;
    qqwfont(state, copy, 0, size, state.textAngle, widths, state.encodingSelector, error);
    if (error == 1) {
        qqwarnt(state, 154, "Windows font could not be loaded");
        return;
    }
    // Only the first 240 widths are copied, each clamped to the int16_t range.
    for (int k = 0; k < kFontWidthCount && k < 240; ++k) state.charWidths[k] = clamp16(widths[k]);
    qqscpy(state.fontName, copy, 79);
    state.fontMode = 2;
}

void X11FNT(const char* /*name*/) {
    LibraryState& state = qqlvany("X11FNT");
    qqwarnt(state, 154, "X11 fonts cannot be used");
}

void BMPFNT(const char* family) {
    LibraryState& state = qqlvany("BMPFNT");
    if (family == nullptr) family = "";
    int dev = state.deviceCode;
    // Accepted only for codes up to 100 and 601..700.
    if ((dev >= 101 && dev <= 600) || dev > 700) {
        qqwarnt(state, 157, "Bitmat fonts can only be used for raster output");
        return;
    }
    double hs = state.charHeight * state.deviceScale;
    // Small scales get 20 % larger sizes before truncation. For example, height 36 at scale 0.25
    // gives hs 9, then 10.8, so s = 10, which picks complx10 for COMP.
    int s = static_cast<int>(state.deviceScale >= 0.3 ? hs : hs * 1.2);
    int kind = qqkeyw(state, "COMP+SIMP+HELV", 3, family);
    if (kind == 0) return;
    // Kept before the fallback font is selected: `family` may be fontName.
    char copy[81];
    qqscpy(copy, family, 80);
    qqselfnt(state, 3);
    int status = 0;
    qqbdfsel(state, kind, s, state.charWidths, state.encodingSelector, status);
    if (status == 2) {
        qqwarnt(state, 158, "Not enough memory for bitmap font");
        return;
    }
    if (status == 1) {
        qqwarnt(state, 159, "Open error for bitmap font");
        return;
    }
    state.fontMode = 3;
    qqscpy(state.fontName, copy, 80);
}

void qqbdfsel(LibraryState& state, int family, int size, int16_t* widths, int /*encoding*/, int& status) {
    status = 0;
    DriverState& ds = ensureDriverState(state);
    // Set before loading, so it stays set even when the load fails.
    ds.charMapMode = 11;
    int slot = bdf_slot(family, size);
    // A slot is read from disk only while empty; later selections reuse the parsed font.
    if (ds.bdfFonts[slot] == nullptr) {
        char dir[300];
        // The path is the GRAVEX library directory plus "\fonts\", the slot's name and ".bdf",
        // converted to a host path before opening.
        qqlibdir("GRAVEX", dir, 256);
        qqscat(dir, "\\fonts\\", 298);
        qqscat(dir, kBdfNames[slot], 298);
        qqscat(dir, ".bdf", 298);
        BdfFont* font = new (std::nothrow) BdfFont;
        if (font == nullptr) {
            status = 2;
            return;
        }
        std::string path = platform::host_path(dir);
        status = qqbdfrd(*font, path.c_str());
        // A file that parses but yields no glyph counts as an open error. The slot stays empty, so
        // the next call tries again.
        if (status == 0 && font->glyphs.empty()) status = 1;
        if (status != 0) {
            delete font;
            return;
        }
        ds.bdfFonts[slot] = font;
    }
    state.bdfSlot = slot;
    const BdfFont& font = *static_cast<BdfFont*>(ds.bdfFonts[slot]);
    // Each code is mapped through qqchrmap to an encoding, and the first glyph with that encoding
    // supplies its DWIDTH times ten. A glyph of advance 7 gives 70, and a missing glyph gives 0.
    for (int code = 32; code < 32 + kWidthCodes; ++code) {
        int e = qqchrmap(code, 0, 2);
        int w = 0;
        for (const BdfGlyph& g : font.glyphs) {
            if (g.encoding == e) {
                w = g.advanceX;
                break;
            }
        }
        widths[code - 32] = clamp16(static_cast<long long>(w) * 10);
    }
}

// Returns 1 when the file cannot be opened, 2 when an allocation fails, else 0. After a failure
// the font may hold some glyphs, which qqbdfsel discards by deleting it.
int qqbdfrd(BdfFont& font, const char* path) {
    std::FILE* f = std::fopen(path, "r");
    if (f == nullptr) return 1;
    int status = 0;
    try {
        char line[kBdfLineMax + 1];
        bool charsSeen = false;
        bool collecting = false;
        BdfGlyph pending;
        int glyphNumber = 0;
        while (read_line(f, line)) {
            // Lines between BITMAP and ENDCHAR are bitmap text. Every other line is matched
            // against the keywords that fill `pending` or the font header.
            if (collecting) {
                if (starts(line, "ENDCHAR")) {
                    // Only glyphs that CHARS announced are kept.
                    if (charsSeen && glyphNumber < font.glyphCount) font.glyphs.push_back(pending);
                    // Counts every ENDCHAR after CHARS, so glyphs past the announced count are
                    // dropped while counting goes on.
                    if (charsSeen) ++glyphNumber;
                    pending = BdfGlyph();
                    collecting = false;
                } else {
                    // The bitmap, newlines included, stays within 1023 characters. A line that
                    // would overflow is dropped whole, but a later shorter line may still fit.
                    size_t room = kBdfBitmapMax - pending.bitmap.size();
                    size_t n = std::strlen(line);
                    if (n + 1 <= room) {
                        pending.bitmap.append(line, n);
                        pending.bitmap.push_back('\n');
                    }
                }
                continue;
            }
            // "FONT " carries a space so that FONTBOUNDINGBOX is not skipped here.
            if (starts(line, "COMMENT") || starts(line, "STARTFONT") || starts(line, "FONT ")) continue;
            if (starts(line, "SIZE ")) {
                font.pointSize = nth(line, "SIZE ", 1);
                font.xResolution = nth(line, "SIZE ", 2);
                font.yResolution = nth(line, "SIZE ", 3);
            } else if (starts(line, "FONTBOUNDINGBOX")) {
                for (int k = 0; k < 4; ++k) font.box[k] = nth(line, "FONTBOUNDINGBOX", k + 1);
            } else if (starts(line, "CHARS ")) {
                // Only the first CHARS line counts, and a negative count becomes 0.
                if (!charsSeen) {
                    int n = nth(line, "CHARS ", 1);
                    font.glyphCount = n > 0 ? n : 0;
                    charsSeen = true;
                }
            } else if (starts(line, "BITMAP")) {
                collecting = true;
                // Only the bitmap is reset. ENCODING, DWIDTH and BBX values read before BITMAP
                // stay in `pending`.
                pending.bitmap.clear();
            } else if (starts(line, "ENCODING ")) {
                pending.encoding = nth(line, "ENCODING ", 1);
            } else if (starts(line, "DWIDTH ")) {
                pending.advanceX = nth(line, "DWIDTH ", 1);
                pending.advanceY = nth(line, "DWIDTH ", 2);
            } else if (starts(line, "BBX ")) {
                pending.width = nth(line, "BBX ", 1);
                pending.height = nth(line, "BBX ", 2);
                pending.xOffset = nth(line, "BBX ", 3);
                pending.yOffset = nth(line, "BBX ", 4);
            }
        }
    } catch (const std::bad_alloc&) {
        status = 2;
    }
    std::fclose(f);
    return status;
}

void qqbdftxt(LibraryState& state, const BdfFont& font, int code, int x, int y, int angleDeg, int deviceCode) {
    double s, c;
    // 0 and 90 degrees get exact sine and cosine, so unrotated and upright text have no rounding
    // drift.
    if (angleDeg == 0) {
        s = 0.0;
        c = 1.0;
    } else if (angleDeg == 90) {
        s = 1.0;
        c = 0.0;
    } else {
        double a = angleDeg * 3.1415927 / 180.0;
        s = std::sin(a);
        c = std::cos(a);
    }
    int e = qqchrmap(code, 0, 2);
    const BdfGlyph* glyph = nullptr;
    for (const BdfGlyph& g : font.glyphs) {
        if (g.encoding == e) {
            glyph = &g;
            break;
        }
    }
    // A code the font lacks draws the file's 33rd glyph; a font with fewer
    // glyphs has no such stand-in and draws nothing.
    if (glyph == nullptr) {
        if (font.glyphs.size() <= 32) return;
        glyph = &font.glyphs[32];
    }
    // Wide offsets are kept in doubles; qqbdfpix drops what lies outside.
    double u = glyph->xOffset;
    // Starts at the top row. BBX 5 7 0 -2 gives v = 4 for the first row, and each newline lowers
    // it until -2 on the seventh.
    double v = static_cast<double>(glyph->height) + glyph->yOffset - 1.0;
    for (char ch : glyph->bitmap) {
        if (ch == '\n') {
            u = glyph->xOffset;
            v -= 1.0;
            continue;
        }
        // Each hex digit covers four pixels, high bit leftmost. Any other character is skipped
        // without moving u.
        int nibble;
        if (ch >= '0' && ch <= '9') {
            nibble = ch - '0';
        } else if (ch >= 'A' && ch <= 'F') {
            nibble = ch - 'A' + 10;
        } else {
            continue;
        }
        for (int bit = 3; bit >= 0; --bit) {
            if ((nibble >> bit) & 1) {
                // Rotates (u, v) by the angle and rounds. Device y grows downward, hence y - dy.
                // At 90 degrees, u = 2 and v = 3 give dx = -3 and dy = 2.
                double dx = std::trunc(c * u - s * v + 0.5);
                double dy = std::trunc(u * s + c * v + 0.5);
                double px = x + dx, py = y - dy;
                // Pixels beyond the int range are dropped before the cast.
                if (px >= -2147483648.0 && px <= 2147483647.0 && py >= -2147483648.0 && py <= 2147483647.0)
                    qqbdfpix(state, deviceCode, static_cast<int>(px), static_cast<int>(py));
            }
            u += 1.0;
        }
    }
}

void qqbdfpix(LibraryState& state, int deviceCode, int x, int y) {
    DriverState* ds = driverStateOf(state);
    if (ds == nullptr) return;
    // The clip rectangle includes its edges.
    if (x < ds->clipX1 || x > ds->clipX2 || y < ds->clipY1 || y > ds->clipY2) return;
    // Codes up to 100 draw on the screen window, through qqwsetpx when direct access is on and
    // otherwise through qqwpnt with the current colour.
    if (deviceCode <= 100) {
        if (ds->directAccess) {
            qqwsetpx(state, x, y);
        } else {
            qqwpnt(state, x, y, state.currentColour);
        }
        return;
    }
    if (!pageOpen(*ds) || !insidePage(*ds, x, y)) return;
    uint8_t* row = pageRow(*ds, y);
    // RGBA pages get three colour bytes with alpha left as it is; other pages get the palette
    // index.
    if (ds->alphaRgba) {
        uint8_t* p = row + 4 * static_cast<std::ptrdiff_t>(x);
        p[0] = ds->currentRed;
        p[1] = ds->currentGreen;
        p[2] = ds->currentBlue;
    } else {
        row[x] = ds->pageIndex;
    }
}

void qqhwtext(LibraryState& state, int code, double width) {
    double h = state.charHeight;
    double cshift = 0.0;
    // With fixed pitch, the glyph is centred in its cell by half the cell's spare width.
    if (state.curFixedPitch == 1) {
        double m = state.curFixedPitchFactor * state.fixedCellFactor * state.curWidthFactor * (h - 1.0);
        cshift = (m - width) * 0.5;
    }
    double o = state.baseOffset + state.raiseOffset;
    // Windows fonts are lowered by one character height, except on device 81.
    if (state.fontMode == 2 && state.deviceCode != 81) o += h;
    // The offset o is applied across the baseline and the centring shift along it, both rotated by
    // the text angle.
    double X = state.penX - state.angleSin * o + cshift * state.angleCos;
    double Y = state.penY - o * state.angleCos - state.angleSin * cshift;
    // Converts page units to device pixels.
    int px = qqrndint(X * state.deviceScale);
    int py = qqrndint(Y * state.deviceScale);
    if (state.fontMode == 3) {
        BdfFont* font = current_font(state);
        if (font != nullptr) qqbdftxt(state, *font, code, px, py, state.textAngle, state.deviceCode);
    } else {
        qqwchar(state, code, px, py, state.encodingSelector);
    }
}

int qqwchrw(LibraryState& state, int code) {
    int width = 0;
    qqwtxtw(state, code, state.encodingSelector, width);
    return width;
}

void qqbdffre(DriverState& ds) {
    // Each slot is reset to null, so a later selection reloads the file and a repeated call does
    // nothing.
    for (void*& font : ds.bdfFonts) {
        delete static_cast<BdfFont*>(font);
        font = nullptr;
    }
}

namespace {

// Registered with the record's end (core/state.h).
void free_driver_fonts_at_record_end(LibraryState& state) {
    // Runs only when the record has driver state.
    if (DriverState* ds = driverStateOf(state)) qqbdffre(*ds);
}
[[maybe_unused]] const bool free_driver_fonts_registered =
    registerRecordCleanup(RecordCleanup::DriverFonts, free_driver_fonts_at_record_end);

}  // namespace

}  // namespace plotlib
