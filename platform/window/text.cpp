// Fonts and text through FreeType with the Liberation faces.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/window/internal.h"
#include "platform/window/metafile_dc.h"
#include "platform/window/text_outline.h"

namespace winlayer {

// One loaded face at one pixel size, shared by the font object that holds it. `metrics` is filled
// once by CreateFontIndirectA, `angle` comes from the escapement, and `advances` caches each
// character's unrotated advance in whole pixels. The destructor frees the face only when loading
// succeeded.
struct FontFace {
    FT_Face face = nullptr;
    int ppem = 16;
    TEXTMETRICA metrics{};
    double angle = 0;  // radians, counter-clockwise
    std::map<unsigned, int> advances;
    ~FontFace() {
        if (face != nullptr) FT_Done_Face(face);
    }
};

namespace {

// FreeType is set up on the first call and never released. A failed setup stays null, and every
// later CreateFontIndirectA then fails with ERROR_INVALID_PARAMETER.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// A plain, case-sensitive substring test, so "courier" does not match "Courier".
bool contains(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

// Windows-1252 characters 0x80..0x9F (0 where the code page has none).
constexpr uint16_t kCp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Bytes 0x80..0x9F go through the table, and a slot holding 0 keeps the byte itself as the code.
// All other bytes are returned unchanged as their own code point.
unsigned fromByte(unsigned char c) {
    if (c >= 0x80 && c < 0xA0) return kCp1252[c - 0x80] != 0 ? kCp1252[c - 0x80] : c;
    return c;
}

// Null when there is no context, no selected font, or the selected object is not a font. Every
// text call fails on null.
FontFace* faceOf(HDC hdc) {
    if (hdc == nullptr || hdc->font == nullptr || hdc->font->kind != ObjectKind::Font) return nullptr;
    return hdc->font->face.get();
}

// FT_Set_Transform also rotates the advance a loaded glyph reports, so it is cleared before
// loading. The 26.6 advance is rounded to the nearest pixel: 600 (9.375 px) gives (600+32)>>6 = 9.
// A glyph that fails to load is cached as 0.
int advanceOf(FontFace& f, unsigned code) {
    auto it = f.advances.find(code);
    if (it != f.advances.end()) return it->second;
    FT_Set_Transform(f.face, nullptr, nullptr);
    int adv = 0;
    if (FT_Load_Char(f.face, code, FT_LOAD_DEFAULT) == 0) adv = static_cast<int>((f.face->glyph->advance.x + 32) >> 6);
    f.advances.emplace(code, adv);
    return adv;
}

// The width is the sum of the cached advances, ignoring rotation. The height is always the font's
// cell height, so count 0 gives {0, tmHeight}.
bool extent(HDC hdc, const unsigned* codes, int count, SIZE* size) {
    FontFace* f = faceOf(hdc);
    if (f == nullptr || size == nullptr || count < 0) return false;
    int w = 0;
    for (int i = 0; i < count; ++i) w += advanceOf(*f, codes[i]);
    *size = SIZE{w, f->metrics.tmHeight};
    return true;
}

// Renders each glyph with FreeType and writes it straight into the context's image. A context
// without an image succeeds and draws nothing.
bool textOut(HDC hdc, int x, int y, const unsigned* codes, int count) {
    FontFace* f = faceOf(hdc);
    Surface s = surfaceOf(hdc);
    if (f == nullptr || count < 0) return false;
    if (s.bits == nullptr) return true;
    // The clip box is inclusive, while the clip RECT's right and bottom are exclusive, hence the
    // -1. The box never leaves the image, which the row pointer below relies on.
    int x1 = 0, y1 = 0, x2 = s.width - 1, y2 = s.height - 1;
    if (hdc->clipOn) {
        x1 = std::max(x1, hdc->clip.left);
        y1 = std::max(y1, hdc->clip.top);
        x2 = std::min(x2, hdc->clip.right - 1);
        y2 = std::min(y2, hdc->clip.bottom - 1);
    }
    // Palette images get the one-byte index. 32-bit images get only the first three colour bytes,
    // so the fourth byte of a pixel is left as it was.
    const bool mono = s.bitsPerPixel == 8;
    uint8_t px[4];
    uint8_t index;
    colourBytes(hdc, hdc->textColour, px, index);
    const double ca = std::cos(f->angle), sa = std::sin(f->angle);
    // The origin on the base line: the reference point is the top left of
    // the cell, the base line lies the ascent below it (rotated with the text).
    double penX = x + f->metrics.tmAscent * sa;
    double penY = y + f->metrics.tmAscent * ca;
    // The opaque background is filled only for unrotated text. It covers the extent box from (x,
    // y) with a temporary brush.
    if (hdc->bkMode == OPAQUE && f->angle == 0) {
        SIZE sz{};
        extent(hdc, codes, count, &sz);
        RECT r{x, y, x + sz.cx, y + sz.cy};
        GdiObject brush(ObjectKind::Brush);
        brush.colour = hdc->bkColour;
        FillRect(hdc, &r, &brush);
    }
    // The rotation in 16.16 fixed point. The matrix acts in FreeType's y-up space, which gives
    // counter-clockwise turns on screen.
    FT_Matrix m;
    m.xx = static_cast<FT_Fixed>(ca * 65536.0);
    m.xy = static_cast<FT_Fixed>(-sa * 65536.0);
    m.yx = static_cast<FT_Fixed>(sa * 65536.0);
    m.yy = static_cast<FT_Fixed>(ca * 65536.0);
    for (int i = 0; i < count; ++i) {
        // Must be called before FT_Set_Transform below, because advanceOf clears the transform
        // when it loads an uncached glyph.
        const int adv = advanceOf(*f, codes[i]);
        // The integer pixel becomes the bitmap's origin and the fraction goes to FreeType in 26.6.
        // For example, penX 10.75 gives ox 10 and delta.x 48. The y fraction is negated because
        // image rows run downward.
        const double ox = std::floor(penX), oy = std::floor(penY);
        FT_Vector delta{static_cast<FT_Pos>((penX - ox) * 64), static_cast<FT_Pos>(-(penY - oy) * 64)};
        FT_Set_Transform(f->face, &m, &delta);
        const FT_Int32 flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT);
        if (FT_Load_Char(f->face, codes[i], flags) == 0) {
            const FT_GlyphSlot g = f->face->glyph;
            const FT_Bitmap& b = g->bitmap;
            const int left = static_cast<int>(ox) + g->bitmap_left;
            // bitmap_top counts upward from the baseline, so it is subtracted to get the top image
            // row.
            const int top = static_cast<int>(oy) - g->bitmap_top;
            for (unsigned r = 0; r < b.rows; ++r) {
                const int py = top + static_cast<int>(r);
                if (py < y1 || py > y2) continue;
                const uint8_t* src = b.buffer + static_cast<std::ptrdiff_t>(r) * b.pitch;
                uint8_t* row = s.bits + static_cast<size_t>(py) * s.rowBytes;
                for (unsigned c = 0; c < b.width; ++c) {
                    const int pxX = left + static_cast<int>(c);
                    if (pxX < x1 || pxX > x2) continue;
                    if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
                        // One-bit rows pack eight pixels per byte, most significant bit first.
                        if ((src[c >> 3] & (0x80 >> (c & 7))) == 0) continue;
                        if (mono) {
                            row[pxX] = index;
                        } else {
                            std::memcpy(row + 4 * static_cast<size_t>(pxX), px, 3);
                        }
                    } else {
                        const int a = src[c];
                        if (a == 0) continue;
                        if (mono) {
                            // If FreeType returns grey levels on a palette image, coverage of at
                            // least half sets the pixel.
                            if (a >= 128) row[pxX] = index;
                            continue;
                        }
                        uint8_t* d = row + 4 * static_cast<size_t>(pxX);
                        // Blends each byte toward the text colour with rounding. For d 0, colour
                        // 255 and a 128: (32640+127)/255 = 128.
                        for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(d[k] + ((px[k] - d[k]) * a + 127) / 255);
                    }
                }
            }
        }
        // Steps along the rotated baseline. y is subtracted because image y grows downward.
        penX += adv * ca;
        penY -= adv * sa;
    }
    // Leaves the face unrotated for later loads outside this loop.
    FT_Set_Transform(f->face, nullptr, nullptr);
    // Window contexts are marked so that the change gets presented.
    if (hdc->kind == DeviceContext::OfWindow) markDirty(hdc->window);
    return true;
}

}  // namespace

const char* fontDirectory() {
    const char* d = std::getenv("KAVRO_FONT_DIR");
    // An empty KAVRO_FONT_DIR counts as unset.
    return d != nullptr && *d != '\0' ? d : "/usr/share/fonts/truetype/liberation2";
}

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
    if (lf == nullptr || library() == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // 33 bytes, so a face name filling all 32 bytes without a terminator is still terminated.
    char name[33] = {};
    std::memcpy(name, lf->lfFaceName, 32);
    const char* family = "LiberationSans";
    // Courier is tested first, so a name containing both words picks the mono family.
    if (contains(name, "Courier"))
        family = "LiberationMono";
    else if (contains(name, "Times"))
        family = "LiberationSerif";
    const bool bold = lf->lfWeight >= 600 || contains(name, "Bold");
    const bool italic = lf->lfItalic != 0 || contains(name, "Italic");
    const char* style = bold ? (italic ? "BoldItalic" : "Bold") : (italic ? "Italic" : "Regular");
    const std::string path = std::string(fontDirectory()) + "/" + family + "-" + style + ".ttf";
    auto f = std::make_shared<FontFace>();
    // The face pointer is reset so the FontFace destructor does not free a face that was never
    // created.
    if (FT_New_Face(library(), path.c_str(), 0, &f->face) != 0) {
        f->face = nullptr;
        SetLastError(2);
        return nullptr;
    }
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_OS2));
    const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_HHEA));
    const double upem = f->face->units_per_EM > 0 ? f->face->units_per_EM : 2048;
    // Without an OS/2 table the face's ascender and descender are used instead. The descender is
    // negative, hence the minus.
    const double winA = os2 != nullptr ? os2->usWinAscent : f->face->ascender;
    const double winD = os2 != nullptr ? os2->usWinDescent : -f->face->descender;
    const double cell = std::max(1.0, winA + winD);
    const int height = lf->lfHeight == 0 ? 16 : lf->lfHeight;
    // A positive height is a cell height, scaled down to an em. With upem 2048 and cell 2304,
    // height 18 gives em 16. A negative height is the em itself. The result is capped at 4096
    // pixels.
    double em = height > 0 ? height * upem / cell : -static_cast<double>(height);
    em = std::min(em, 4096.0);
    f->ppem = std::max(1, static_cast<int>(std::lround(em)));
    if (FT_Set_Pixel_Sizes(f->face, 0, static_cast<FT_UInt>(f->ppem)) != 0) {
        SetLastError(2);
        return nullptr;
    }
    const double scale = f->ppem / upem;
    TEXTMETRICA& t = f->metrics;
    if (height > 0) {
        // A cell height asked for is the cell height given: ascent and
        // descent share it, so rounding each cannot make the cell larger.
        t.tmAscent = static_cast<int>(std::lround(winA * height / cell));
        t.tmDescent = height - t.tmAscent;
    } else {
        t.tmAscent = static_cast<int>(std::lround(winA * scale));
        t.tmDescent = static_cast<int>(std::lround(winD * scale));
    }
    t.tmHeight = t.tmAscent + t.tmDescent;
    t.tmInternalLeading = std::max(0, t.tmHeight - f->ppem);
    double gap = 0;
    // The hhea line gap less the amount by which the OS/2 cell exceeds the hhea
    // ascender-to-descender span. It is clamped at 0 below.
    if (hhea != nullptr) gap = hhea->Line_Gap - ((winA + winD) - (hhea->Ascender - hhea->Descender));
    t.tmExternalLeading = std::max(0, static_cast<int>(std::lround(gap * scale)));
    t.tmWeight = bold ? FW_BOLD : 400;
    // The advance of 'x' stands in for the average width; it is also cached.
    t.tmAveCharWidth = advanceOf(*f, 'x');
    t.tmMaxCharWidth = static_cast<int>(std::lround(f->face->max_advance_width * scale));
    // Tenths of degrees to radians: 900 gives pi/2.
    f->angle = lf->lfEscapement / 10.0 * M_PI / 180.0;
    // The caller owns the returned object. The face is shared with it, not copied.
    auto* font = new GdiObject(ObjectKind::Font);
    font->face = std::move(f);
    font->logFont = *lf;
    return font;
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* m) {
    FontFace* f = faceOf(hdc);
    if (f == nullptr || m == nullptr) return FALSE;
    *m = f->metrics;
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, const char* text, int count, SIZE* size) {
    // A null text is allowed only with count 0 or less. A negative count gives an empty vector,
    // and extent then fails.
    if (text == nullptr && count > 0) return FALSE;
    std::vector<unsigned> codes(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) codes[static_cast<size_t>(i)] = fromByte(static_cast<unsigned char>(text[i]));
    return extent(hdc, codes.data(), count, size) ? TRUE : FALSE;
}

BOOL GetTextExtentPoint32W(HDC hdc, const uint16_t* text, int count, SIZE* size) {
    if (text == nullptr && count > 0) return FALSE;
    // Each 16-bit unit is used as a code on its own, with no surrogate pairing.
    std::vector<unsigned> codes(text, text + std::max(count, 0));
    return extent(hdc, codes.data(), count, size) ? TRUE : FALSE;
}

BOOL TextOutA(HDC hdc, int x, int y, const char* text, int count) {
    if (text == nullptr && count > 0) return FALSE;
    // Metafile contexts record the text instead of drawing it. The bytes are zero-extended, and
    // `false` marks them as single-byte.
    if (hdc != nullptr && hdc->metafile != nullptr) {
        std::vector<uint16_t> bytes(static_cast<size_t>(std::max(count, 0)));
        for (int i = 0; i < count; ++i) bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(text[i]);
        return metafileText(hdc, x, y, bytes.data(), count, false);
    }
    std::vector<unsigned> codes(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) codes[static_cast<size_t>(i)] = fromByte(static_cast<unsigned char>(text[i]));
    return textOut(hdc, x, y, codes.data(), count) ? TRUE : FALSE;
}

BOOL TextOutW(HDC hdc, int x, int y, const uint16_t* text, int count) {
    if (text == nullptr && count > 0) return FALSE;
    if (hdc != nullptr && hdc->metafile != nullptr) return metafileText(hdc, x, y, text, count, true);
    std::vector<unsigned> codes(text, text + std::max(count, 0));
    return textOut(hdc, x, y, codes.data(), count) ? TRUE : FALSE;
}

// The output is cleared first, so any failure leaves no contours and advance 0.
bool glyphOutline(HDC hdc, unsigned code, Outline& out) {
    FontFace* f = faceOf(hdc);
    out.contours.clear();
    out.advance = 0;
    if (f == nullptr) return false;
    // The outline is taken unrotated, whatever the escapement.
    FT_Set_Transform(f->face, nullptr, nullptr);
    // Codes 0..255 are Windows-1252 bytes; from 256 on a code is a 16-bit
    // character, as TextOutW takes it.
    const unsigned ch = code < 256 ? fromByte(static_cast<unsigned char>(code)) : (code & 0xFFFF);
    if (FT_Load_Char(f->face, ch, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
        return false;
    const FT_Outline& o = f->face->glyph->outline;
    // At ppem 16, a coordinate of 512 (8 px) becomes 0.5 em.
    const double unit = 64.0 * f->ppem;  // outline coordinates are 26.6 pixels: one em is 1.0
    out.advance = f->face->glyph->advance.x / unit;
    // The curve callbacks receive only control and end points, so the last point reached is kept
    // for the start of each curve.
    struct Walk {
        Outline* out;
        double unit;
        FT_Vector last;
    } walk{&out, unit, {0, 0}};
    auto point = [](Walk* w, double x, double y) { w->out->contours.back().push_back({x / w->unit, y / w->unit}); };
    FT_Outline_Funcs funcs{};
    // Each move starts a new contour. Later segments append to the newest one.
    funcs.move_to = [](const FT_Vector* to, void* user) {
        auto* w = static_cast<Walk*>(user);
        w->out->contours.emplace_back();
        w->out->contours.back().push_back({to->x / w->unit, to->y / w->unit});
        w->last = *to;
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
        auto* w = static_cast<Walk*>(user);
        w->out->contours.back().push_back({to->x / w->unit, to->y / w->unit});
        w->last = *to;
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
        auto* w = static_cast<Walk*>(user);
        // A conic is flattened into 8 segments at t = 1/8 .. 1. The start point is already in the
        // contour, so it is not added again.
        for (int k = 1; k <= 8; ++k) {
            const double t = k / 8.0, u = 1 - t;
            const double x = u * u * w->last.x + 2 * u * t * c->x + t * t * to->x;
            const double y = u * u * w->last.y + 2 * u * t * c->y + t * t * to->y;
            w->out->contours.back().push_back({x / w->unit, y / w->unit});
        }
        w->last = *to;
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto* w = static_cast<Walk*>(user);
        // A cubic is flattened the same way, into 8 segments.
        for (int k = 1; k <= 8; ++k) {
            const double t = k / 8.0, u = 1 - t;
            const double x = u * u * u * w->last.x + 3 * u * u * t * c1->x + 3 * u * t * t * c2->x + t * t * t * to->x;
            const double y = u * u * u * w->last.y + 3 * u * u * t * c1->y + 3 * u * t * t * c2->y + t * t * t * to->y;
            w->out->contours.back().push_back({x / w->unit, y / w->unit});
        }
        w->last = *to;
        return 0;
    };
    (void)point;
    // The callbacks always return 0, so this fails only if FreeType rejects the outline.
    return FT_Outline_Decompose(const_cast<FT_Outline*>(&o), &funcs, &walk) == 0;
}

}  // namespace winlayer
