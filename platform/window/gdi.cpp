// Device contexts, bitmaps, pens, brushes, palettes, regions and drawing.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/window/internal.h"
#include "platform/window/metafile_dc.h"
#include "platform/window/rasteriser.h"

namespace winlayer {

namespace {

// The rasteriser set by setRasteriser; every line, polygon, disc and circle below is drawn through
// this copy.
Rasteriser installed{};
// True only when all four rasteriser functions are set; Polyline, Polygon and roundShape return
// FALSE while it is false.
bool haveRasteriser = false;

// ---- system palette of palette screens ----
std::array<PALETTEENTRY, 256> initialSystemPalette() {
    // Builds 256 entries from the current screen depth. On a 4-bit screen the 16-entry table fills
    // entries 0..15. Otherwise the ten low entries go to 0..9 and the ten high ones to 246..255.
    // The entries between stay zero until RealizePalette writes them.
    return [] {
        std::array<PALETTEENTRY, 256> e{};
        const PALETTEENTRY low[10] = {{0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},
                                      {128, 128, 0, 0},   {0, 0, 128, 0},     {128, 0, 128, 0},
                                      {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0},
                                      {166, 202, 240, 0}};
        const PALETTEENTRY high[10] = {{255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0},
                                       {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
                                       {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},
                                       {255, 255, 255, 0}};
        if (screenInfo().bitsPerPixel == 4) {
            const PALETTEENTRY vga[16] = {
                {0, 0, 0, 0},       {128, 0, 0, 0},   {0, 128, 0, 0},   {128, 128, 0, 0},
                {0, 0, 128, 0},     {128, 0, 128, 0}, {0, 128, 128, 0}, {192, 192, 192, 0},
                {128, 128, 128, 0}, {255, 0, 0, 0},   {0, 255, 0, 0},   {255, 255, 0, 0},
                {0, 0, 255, 0},     {255, 0, 255, 0}, {0, 255, 255, 0}, {255, 255, 255, 0}};
            std::copy(vga, vga + 16, e.begin());
        } else {
            std::copy(low, low + 10, e.begin());
            // 246 + 10 = 256, so the high block ends on the last entry.
            std::copy(high, high + 10, e.begin() + 246);
        }
        return e;
    }();
}

// Built on first use from screenInfo, so the screen must be known before the first palette query;
// resetSystemPalette rebuilds it in place.
std::array<PALETTEENTRY, 256>& systemPalette() {
    static std::array<PALETTEENTRY, 256> p = initialSystemPalette();
    return p;
}

// The number of system entries: 16 on a 4-bit screen, else 256. applyMask and nearestSystemEntry
// search or mask within this count.
int systemSize() { return screenInfo().bitsPerPixel == 4 ? 16 : 256; }
// Entries RealizePalette may write: 16 on a 4-bit screen, else 256 - 20 static entries. Starting
// at offset 10, that reaches entry 245 and never the high block at 246.
int realizeCapacity() { return screenInfo().bitsPerPixel == 4 ? 16 : 236; }

// Stock objects are made on first request and cached for the life of the process; an index outside
// 0..15, or one with no case, gives nullptr and caches nothing.
GdiObject* stock(int which) {
    static GdiObject* objects[16] = {};
    if (which < 0 || which >= 16) return nullptr;
    if (objects[which] != nullptr) return objects[which];
    GdiObject* o = nullptr;
    switch (which) {
        case WHITE_BRUSH:
        case BLACK_BRUSH:
        // A null brush is marked with PS_NULL in penStyle, which brushFills checks, so fills with
        // it draw nothing.
        case NULL_BRUSH:
            o = new GdiObject(ObjectKind::Brush);
            o->colour = which == WHITE_BRUSH ? RGB(255, 255, 255) : 0;
            if (which == NULL_BRUSH) o->penStyle = PS_NULL;
            break;
        case WHITE_PEN:
        case BLACK_PEN:
        case NULL_PEN:
            o = new GdiObject(ObjectKind::Pen);
            o->colour = which == WHITE_PEN ? RGB(255, 255, 255) : 0;
            if (which == NULL_PEN) o->penStyle = PS_NULL;
            break;
        // Twenty entries: the low ten and the high ten of the system palette, copied once; later
        // changes to the system palette do not reach this copy.
        case DEFAULT_PALETTE: {
            o = new GdiObject(ObjectKind::Palette);
            const auto& s = systemPalette();
            o->entries.assign(s.begin(), s.begin() + 10);
            o->entries.insert(o->entries.end(), s.begin() + 246, s.end());
            break;
        }
        case SYSTEM_FONT: {
            LOGFONTA lf{};
            lf.lfHeight = 16;
            std::strcpy(lf.lfFaceName, "Arial");
            o = CreateFontIndirectA(&lf);
            if (o == nullptr) return nullptr;  // tried again on the next call
            break;
        }
        default: return nullptr;
    }
    // The stock mark makes DeleteObject return TRUE without freeing, and makes SetPaletteEntries
    // and RealizePalette refuse the object.
    o->stock = true;
    objects[which] = o;
    return o;
}

// The new object is counted before the old one is checked for release. Selecting the object a slot
// already holds therefore leaves its count unchanged and never frees it. An old object whose
// deletion was deferred is freed here once nothing else holds it.
void select(HGDIOBJ& slot, HGDIOBJ object) {
    HGDIOBJ old = slot;
    if (old != nullptr) --old->selections;
    slot = object;
    if (object != nullptr) ++object->selections;
    releaseIfDeleted(old);
}

// Clip box of a context on its surface, inclusive; empty when x1 > x2.
struct Box {
    int x1, y1, x2, y2;
    bool empty() const { return x1 > x2 || y1 > y2; }
};

// The clip RECT excludes its right and bottom edges, hence the minus 1. Example: clip {10, 20, 50,
// 60} on a 100x80 surface gives x 10..49 and y 20..59. A clip lying off the surface gives an empty
// box.
Box clipBox(const DeviceContext* dc, const Surface& s) {
    Box b{0, 0, s.width - 1, s.height - 1};
    if (dc->clipOn) {
        b.x1 = std::max(b.x1, dc->clip.left);
        b.y1 = std::max(b.y1, dc->clip.top);
        b.x2 = std::min(b.x2, dc->clip.right - 1);
        b.y2 = std::min(b.y2, dc->clip.bottom - 1);
    }
    return b;
}

// Fills in what the rasteriser needs for one primitive: pixel layout, colour bytes for the surface
// depth, and the clip box.
PixelTarget targetOf(const DeviceContext* dc, const Surface& s, COLORREF colour, const GdiObject* pen) {
    PixelTarget t{};
    t.bits = s.bits;
    t.width = s.width;
    t.height = s.height;
    t.rowBytes = s.rowBytes;
    t.fourBytes = s.bitsPerPixel == 32;
    colourBytes(dc, colour, t.colour, t.index);
    const Box b = clipBox(dc, s);
    t.clipX1 = b.x1;
    t.clipY1 = b.y1;
    t.clipX2 = b.x2;
    t.clipY2 = b.y2;
    // A clip that leaves the whole image drawable draws as no clip does (the
    // rasteriser's unclipped thin path).
    t.clipped = dc->clipOn && (b.x1 > 0 || b.y1 > 0 || b.x2 < s.width - 1 || b.y2 < s.height - 1);
    // Brushes and cosmetic pens draw one pixel wide with cap and join code 2. By the mapping in
    // ExtCreatePen, that code means square caps and bevel joins. Only a geometric pen brings its
    // own width, cap and join.
    t.penWidth = 1;
    t.lineCap = 2;
    t.lineJoin = 2;
    if (pen != nullptr && pen->geometric) {
        t.penWidth = std::max(1, pen->penWidth);
        t.lineCap = pen->lineCap;
        t.lineJoin = pen->lineJoin;
    }
    return t;
}

// A one-byte mask the size of the surface that a primitive is drawn into
// (value 1) when it must be inverted (R2_NOT) or cut to an angle.
struct Mask {
    // One byte per surface pixel, width * height, all zero until the primitive is drawn into it.
    std::vector<uint8_t> bits;
    PixelTarget target;
};

Mask maskFor(const PixelTarget& t) {
    Mask m;
    // A negative height counts as zero rows, so the size cannot wrap.
    m.bits.assign(static_cast<size_t>(t.width) * static_cast<size_t>(std::max(t.height, 0)), 0);
    m.target = t;
    m.target.bits = m.bits.data();
    // The mask has one byte per pixel and no row padding, and its index is 1. Whatever the
    // rasteriser draws there becomes 1.
    m.target.rowBytes = t.width;
    m.target.fourBytes = false;
    m.target.index = 1;
    return m;
}

// Writes the colour of t (or inverts, R2_NOT) at every mask pixel that keep
// admits.
template <typename Keep>
void applyMask(const Mask& m, const PixelTarget& t, bool invert, Keep keep) {
    // Only surfaces of 4 bytes or 1 byte per pixel are handled; fourBytes picks between them.
    const int bpp = t.fourBytes ? 4 : 1;
    // Inverting an index stays within the system palette. Example: on a 16-entry screen index 3
    // inverts to ~3 & 15 = 12.
    const int sysMask = systemSize() - 1;
    for (int y = 0; y < t.height; ++y) {
        const uint8_t* row = m.bits.data() + static_cast<size_t>(y) * static_cast<size_t>(t.width);
        for (int x = 0; x < t.width; ++x) {
            // keep lets roundShape drop pixels off the arc or outside the chord. Each marked pixel
            // is changed once, however often the primitive crossed it.
            if (row[x] == 0 || !keep(x, y)) continue;
            uint8_t* p = t.bits + static_cast<size_t>(y) * static_cast<size_t>(t.rowBytes) +
                         static_cast<size_t>(x) * static_cast<size_t>(bpp);
            if (invert) {
                if (bpp == 4) {
                    p[0] = static_cast<uint8_t>(~p[0]);
                    p[1] = static_cast<uint8_t>(~p[1]);
                    // The fourth byte is left as it was.
                    p[2] = static_cast<uint8_t>(~p[2]);
                } else {
                    p[0] = static_cast<uint8_t>(~p[0] & sysMask);
                }
            } else if (bpp == 4) {
                std::memcpy(p, t.colour, 4);
            } else {
                p[0] = t.index;
            }
        }
    }
}

// Fills s with the context's surface. False for a null context, the screen context, a window
// without an image, or a memory context whose bitmap has no bits.
bool usable(HDC hdc, Surface& s) {
    if (hdc == nullptr) return false;
    s = surfaceOf(hdc);
    return s.bits != nullptr && s.width > 0 && s.height > 0;
}

// Only window contexts schedule a redraw; drawing into a memory bitmap shows only once it is
// copied to a window.
void touched(HDC hdc) {
    if (hdc->kind == DeviceContext::OfWindow) markDirty(hdc->window);
}

// Both test penStyle for PS_NULL, the mark that the null pen and null brush stock objects carry.
bool penDraws(const GdiObject* pen) { return pen != nullptr && pen->penStyle != PS_NULL; }
bool brushFills(const GdiObject* brush) { return brush != nullptr && brush->penStyle != PS_NULL; }

// The polyline of a pen: width-1 (cosmetic) pens leave the end pixel out.
void penPolyline(const PixelTarget& t, const GdiObject* pen, const int* xs, const int* ys, int n) {
    if (n < 2) return;
    // A wide geometric pen draws the whole polyline, end point included.
    if (pen != nullptr && pen->geometric && pen->penWidth > 1) {
        installed.polyline(t, xs, ys, n);
        return;
    }
    // With n > 2, every segment but the last is drawn first.
    if (n > 2) installed.polyline(t, xs, ys, n - 1);
    // The last segment runs over its end pixel, which is saved first and restored after. Example:
    // (0,0)->(5,0) leaves pixels 0..4. The save comes after the earlier segments, so an end they
    // already drew keeps their colour.
    const int ex = xs[n - 1], ey = ys[n - 1];
    const bool inside = ex >= 0 && ey >= 0 && ex < t.width && ey < t.height;
    const int bpp = t.fourBytes ? 4 : 1;
    uint8_t saved[4] = {};
    uint8_t* p = nullptr;
    if (inside) {
        p = t.bits + static_cast<size_t>(ey) * static_cast<size_t>(t.rowBytes) + static_cast<size_t>(ex) * bpp;
        std::memcpy(saved, p, static_cast<size_t>(bpp));
    }
    installed.polyline(t, xs + n - 2, ys + n - 2, 2);
    if (inside) std::memcpy(p, saved, static_cast<size_t>(bpp));
}

// Angle of (x, y) about the centre, counter-clockwise on the screen, 0..2pi.
double angleOf(double dx, double dy) {
    // Screen y grows downward, hence -dy. Example: (0, -5) gives atan2(5, 0) = pi/2, straight up.
    double a = std::atan2(-dy, dx);
    // atan2 gives -pi..pi; adding 2pi to the negative half maps every direction into 0..2pi.
    if (a < 0) a += 2 * M_PI;
    return a;
}

}  // namespace

// Rebuilds the system palette for the current screen depth, dropping every entry RealizePalette
// wrote.
void resetSystemPalette() { systemPalette() = initialSystemPalette(); }

void setRasteriser(const Rasteriser& r) {
    installed = r;
    // A rasteriser missing any of the four functions counts as absent, so no drawing call reaches
    // a null function.
    haveRasteriser = r.polyline != nullptr && r.polygon != nullptr && r.disc != nullptr && r.circle != nullptr;
}

// nullptr until a complete rasteriser is set.
const Rasteriser* rasteriser() { return haveRasteriser ? &installed : nullptr; }

// Where realized and palette-index entries begin. On a 4-bit screen that is 0, else 10, just past
// the low static entries.
int systemPaletteOffset() { return screenInfo().bitsPerPixel == 4 ? 0 : 10; }

PALETTEENTRY systemPaletteEntry(int index) {
    // Indices outside 0..255 read as black.
    if (index < 0 || index > 255) return PALETTEENTRY{0, 0, 0, 0};
    return systemPalette()[static_cast<size_t>(index)];
}

// Nearest by squared RGB distance over the first systemSize() entries. Ties keep the lowest index
// because only a smaller distance replaces the best. Entries still zero take part as black.
int nearestSystemEntry(int r, int g, int b) {
    const auto& p = systemPalette();
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < systemSize(); ++i) {
        const long dr = p[i].peRed - r, dg = p[i].peGreen - g, db = p[i].peBlue - b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// A top byte of 1 marks a palette index held in the low 16 bits. On a 32-bit screen the colour
// goes out as blue, green, red, 0. A palette index is looked up in the context's palette; with no
// palette or an index past its end it is black.
void colourBytes(const DeviceContext* dc, COLORREF colour, uint8_t out[4], uint8_t& index) {
    const bool paletteIndex = (colour >> 24) == 1;
    const int i = static_cast<int>(colour & 0xFFFF);
    if (bytesPerPixel() == 4) {
        int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
        if (paletteIndex) {
            r = g = b = 0;
            const GdiObject* pal = dc != nullptr ? dc->palette : nullptr;
            if (pal != nullptr && i < static_cast<int>(pal->entries.size())) {
                r = pal->entries[static_cast<size_t>(i)].peRed;
                g = pal->entries[static_cast<size_t>(i)].peGreen;
                b = pal->entries[static_cast<size_t>(i)].peBlue;
            }
        }
        out[0] = static_cast<uint8_t>(b);
        out[1] = static_cast<uint8_t>(g);
        out[2] = static_cast<uint8_t>(r);
        out[3] = 0;
        index = 0;
        return;
    }
    // On an 8-bit screen a palette index is shifted past the static entries and capped at the last
    // entry. On a 256-entry screen, 5 gives 15 and 300 gives 255. Any other colour maps to the
    // nearest system entry, and out is zeroed.
    if (paletteIndex) {
        index = static_cast<uint8_t>(std::min(systemPaletteOffset() + i, systemSize() - 1));
    } else {
        index = static_cast<uint8_t>(nearestSystemEntry(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    }
    std::memset(out, 0, 4);
}

// No context is passed, so on a 32-bit screen a palette-index colour fills black. Trailing bytes
// short of a whole pixel are left as they were.
void fillImage(std::vector<uint8_t>& image, COLORREF colour) {
    uint8_t px[4];
    uint8_t index;
    colourBytes(nullptr, colour, px, index);
    if (bytesPerPixel() == 1) {
        std::fill(image.begin(), image.end(), index);
        return;
    }
    for (size_t k = 0; k + 4 <= image.size(); k += 4) std::memcpy(&image[k], px, 4);
}

// A window's pending copy is made first, so callers read and draw on the pixels that copy put
// there. A memory context exposes its selected bitmap, and anything else has no surface.
Surface surfaceOf(HDC hdc) {
    if (hdc == nullptr) return Surface{nullptr, 0, 0, 0, 0};
    if (hdc->kind == DeviceContext::OfWindow) {
        Window* w = hdc->window;
        if (!validWindow(w) || w->image.empty()) return Surface{nullptr, 0, 0, 0, 0};
        resolvePending(*w);
        return Surface{w->image.data(), w->clientWidth, w->clientHeight, w->rowBytes, bytesPerPixel() * 8};
    }
    if (hdc->kind == DeviceContext::Memory && hdc->bitmap != nullptr && !hdc->bitmap->bits.empty()) {
        GdiObject* b = hdc->bitmap;
        return Surface{b->bits.data(), b->width, b->height, b->rowBytes, b->bitsPerPixel};
    }
    return Surface{nullptr, 0, 0, 0, 0};
}

// ---- contexts ----

HDC GetDC(HWND hwnd) {
    // A null window gives one shared screen context; it has no surface, so drawing on it fails.
    if (hwnd == nullptr) {
        static DeviceContext screen = [] {
            DeviceContext d;
            d.kind = DeviceContext::Screen;
            return d;
        }();
        return &screen;
    }
    // Each window owns its context, so no context is allocated here.
    return validWindow(hwnd) ? &hwnd->dc : nullptr;
}

// Nothing is freed: window contexts belong to their windows and the screen context is static.
int ReleaseDC(HWND, HDC hdc) { return hdc != nullptr ? 1 : 0; }

// The context is ignored; answers come from the screen, and any other index gives 0.
int GetDeviceCaps(HDC, int index) {
    const ScreenInfo& s = screenInfo();
    switch (index) {
        case HORZRES: return s.width;
        case VERTRES: return s.height;
        case BITSPIXEL: return s.bitsPerPixel;
        case PLANES: return 1;
        default: return 0;
    }
}

// A memory context starts with its own 1x1 bitmap of the screen depth. The context owns it, and
// the stock mark keeps DeleteObject from freeing it.
HDC CreateCompatibleDC(HDC) {
    auto* dc = new (std::nothrow) DeviceContext{};
    if (dc == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    dc->kind = DeviceContext::Memory;
    dc->initialBitmap = std::make_unique<GdiObject>(ObjectKind::Bitmap);
    GdiObject* b = dc->initialBitmap.get();
    b->width = b->height = 1;
    b->bitsPerPixel = bytesPerPixel() * 8;
    b->rowBytes = bytesPerPixel();
    b->bits.assign(static_cast<size_t>(b->rowBytes), 0);
    b->stock = true;
    select(dc->bitmap, b);
    select(dc->pen, stock(BLACK_PEN));
    select(dc->brush, stock(WHITE_BRUSH));
    select(dc->font, stock(SYSTEM_FONT));
    // The palette is assigned, not selected, so it carries no selection count.
    dc->palette = stock(DEFAULT_PALETTE);
    return dc;
}

BOOL DeleteDC(HDC hdc) {
    if (hdc == nullptr || hdc->kind != DeviceContext::Memory) return FALSE;
    // A window copy still pending from the initial bitmap is made now, before the bitmap is freed
    // with the context.
    bitmapGoing(hdc->initialBitmap.get());
    // Saved states are dropped and every slot is emptied, so objects whose deletion was deferred
    // are freed here.
    dropSavedStates(hdc, 0);
    select(hdc->bitmap, nullptr);
    select(hdc->pen, nullptr);
    select(hdc->brush, nullptr);
    select(hdc->font, nullptr);
    delete hdc;
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    // The pixel data may take at most 2^31 bytes. Example: 32768 x 16384 at 4 bytes is exactly
    // 2^31 and passes; one more row fails.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height * bytesPerPixel() > (1LL << 31)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* b = new (std::nothrow) GdiObject(ObjectKind::Bitmap);
    if (b == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    b->width = width;
    b->height = height;
    b->bitsPerPixel = bytesPerPixel() * 8;
    // Rows carry no padding: rowBytes is width times bytes per pixel.
    b->rowBytes = width * bytesPerPixel();
    try {
        b->bits.assign(static_cast<size_t>(b->rowBytes) * static_cast<size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        delete b;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return b;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    if (hdc == nullptr || object == nullptr) return nullptr;
    HGDIOBJ old = nullptr;
    switch (object->kind) {
        case ObjectKind::Bitmap:
            // Only memory contexts hold bitmaps; a window context refuses one and returns nullptr.
            if (hdc->kind != DeviceContext::Memory) return nullptr;
            old = hdc->bitmap;
            select(hdc->bitmap, object);
            break;
        case ObjectKind::Pen:
            old = hdc->pen;
            select(hdc->pen, object);
            break;
        case ObjectKind::Brush:
            old = hdc->brush;
            select(hdc->brush, object);
            break;
        case ObjectKind::Font:
            old = hdc->font;
            select(hdc->font, object);
            break;
        // A palette goes through SelectPalette and a region through SelectClipRgn. A region call
        // returns the region itself rather than what it replaced.
        case ObjectKind::Palette: return SelectPalette(hdc, object, FALSE);
        case ObjectKind::Region: SelectClipRgn(hdc, object); return object;
    }
    // A recording context is told of each pen, brush, font or bitmap change.
    if (hdc->metafile != nullptr) metafileSelected(hdc, object);
    return old;
}

BOOL DeleteObject(HGDIOBJ object) {
    if (object == nullptr) return FALSE;
    // Stock objects live on; TRUE is returned without freeing.
    if (object->stock) return TRUE;
    if (object->selections > 0) return FALSE;  // still selected into a context
    // A saved state still names it (a program changes its pen between
    // SaveDC and RestoreDC): it goes once that state is dropped, so that
    // RestoreDC never selects a freed object.
    if (object->savedRefs > 0) {
        object->deletePending = true;
        return TRUE;
    }
    // The metafile layer and windows with copies pending from a bitmap are settled before the
    // memory goes.
    metafileObjectGoing(object);
    if (object->kind == ObjectKind::Bitmap) bitmapGoing(object);
    delete object;
    return TRUE;
}

HGDIOBJ GetStockObject(int which) { return stock(which); }

int GetObjectA(HGDIOBJ object, int size, void* out) {
    if (object == nullptr || object->kind != ObjectKind::Bitmap || out == nullptr ||
        size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    // Type 0 and one plane; the bits pointer points into the bitmap's own storage.
    BITMAP b{0, object->width, object->height, object->rowBytes, 1, static_cast<WORD>(object->bitsPerPixel),
             object->bits.data()};
    std::memcpy(out, &b, sizeof b);
    return static_cast<int>(sizeof b);
}

long GetBitmapBits(HBITMAP bitmap, long size, void* bits) {
    if (bitmap == nullptr || bitmap->kind != ObjectKind::Bitmap || bits == nullptr || size <= 0) return 0;
    // Copies at most the bitmap's size, rows as stored without padding, and returns the count.
    const long n = std::min<long>(size, static_cast<long>(bitmap->bits.size()));
    std::memcpy(bits, bitmap->bits.data(), static_cast<size_t>(n));
    return n;
}

long SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits) {
    if (bitmap == nullptr || bitmap->kind != ObjectKind::Bitmap || bits == nullptr) return 0;
    // Copies at most the bitmap's size and returns the count; the rest of the bitmap stays as it
    // was.
    const long n = std::min<long>(static_cast<long>(size), static_cast<long>(bitmap->bits.size()));
    std::memcpy(bitmap->bits.data(), bits, static_cast<size_t>(n));
    return n;
}

namespace {

// The part of a window's pending copy that is still to be copied: the
// bitmap may have changed size since, so only what both still hold.
// False when nothing is to be copied.
bool pendingBox(const Window& w, int& x2, int& y2) {
    const auto& p = w.pendingCopy;
    const GdiObject* b = p.bitmap;
    if (b == nullptr) return false;
    // The right edge is cut by the pending rectangle, the client width, and the bitmap's width
    // shifted by dx. Example: x2 99, dx 10, bitmap width 80 gives 80 - 1 - 10 = 69.
    x2 = std::min({p.x2, w.clientWidth - 1, b->width - 1 - p.dx});
    y2 = std::min({p.y2, w.clientHeight - 1, b->height - 1 - p.dy});
    // A bitmap whose depth no longer matches the screen copies nothing.
    return b->bitsPerPixel == bytesPerPixel() * 8 && p.x1 <= x2 && p.y1 <= y2;
}

}  // namespace

// Makes a deferred BitBlt into the window image. The pending bitmap is cleared before the check,
// so a copy that can no longer be made is dropped.
void resolvePending(Window& w) {
    auto& p = w.pendingCopy;
    int x2 = 0, y2 = 0;
    const bool copy = pendingBox(w, x2, y2);
    const GdiObject* b = p.bitmap;
    p.bitmap = nullptr;
    if (!copy) return;
    const int bpp = bytesPerPixel();
    // Bytes per row of the copy: the columns from x1 to the cut right edge.
    const size_t n = static_cast<size_t>(x2 - p.x1 + 1) * static_cast<size_t>(bpp);
    for (int row = p.y1; row <= y2; ++row)
        std::memcpy(&w.image[static_cast<size_t>(row) * w.rowBytes + static_cast<size_t>(p.x1) * bpp],
                    &b->bits[static_cast<size_t>(row + p.dy) * b->rowBytes + static_cast<size_t>(p.x1 + p.dx) * bpp], n);
}

// out receives clientWidth * 4 bytes per row, blue, green, red, 0. An 8-bit window is first
// brought up to date, then each index is converted through the system palette.
void windowPicture(Window& w, uint8_t* out) {
    const size_t outRow = static_cast<size_t>(w.clientWidth) * 4;
    if (bytesPerPixel() != 4) {
        resolvePending(w);
        const ImageView v{w.image.data(), w.clientWidth, w.clientHeight, w.rowBytes, 8};
        for (int y = 0; y < w.clientHeight; ++y) {
            uint8_t* to = out + static_cast<size_t>(y) * outRow;
            for (int x = 0; x < w.clientWidth; ++x, to += 4) {
                uint8_t rgb[3];
                imageRgb(v, x, y, rgb);
                to[0] = rgb[2];
                to[1] = rgb[1];
                to[2] = rgb[0];
                to[3] = 0;
            }
        }
        return;
    }
    // Rows of the image, the pending copy's rectangle taken from its bitmap
    // directly: the copy stays pending, and a later copy that covers it (the
    // next refresh) replaces it without its ever being made.
    const auto& p = w.pendingCopy;
    int x2 = -1, y2 = -1;
    // With nothing pending, y2 becomes -1, so every row takes the plain copy below.
    if (!pendingBox(w, x2, y2)) y2 = -1;
    for (int y = 0; y < w.clientHeight; ++y) {
        uint8_t* to = out + static_cast<size_t>(y) * outRow;
        const uint8_t* from = &w.image[static_cast<size_t>(y) * w.rowBytes];
        if (y < p.y1 || y > y2) {
            std::memcpy(to, from, outRow);
            continue;
        }
        // Each row in the pending rectangle is split into three parts: image bytes left of it,
        // bitmap bytes inside it, and image bytes right of it.
        const size_t left = static_cast<size_t>(p.x1) * 4, middle = static_cast<size_t>(x2 - p.x1 + 1) * 4;
        std::memcpy(to, from, left);
        std::memcpy(to + left, &p.bitmap->bits[static_cast<size_t>(y + p.dy) * p.bitmap->rowBytes +
                                               static_cast<size_t>(p.x1 + p.dx) * 4],
                    middle);
        std::memcpy(to + left + middle, from + left + middle, outRow - left - middle);
    }
}

// Makes every window copy still pending from this bitmap; it is called before the bitmap is freed.
void bitmapGoing(GdiObject* bitmap) {
    if (bitmap == nullptr) return;
    for (Window* w : windows())
        if (w->pendingCopy.bitmap == bitmap) resolvePending(*w);
}

// The raster operation is ignored and pixels are always copied, only between surfaces of one
// depth.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD) {
    Surface d, s;
    // From a memory context to a window, the copy is only recorded and made later (resolvePending,
    // windowPicture). The window surface is built directly so that an earlier pending copy is not
    // made first.
    const bool lazy = dst != nullptr && dst->kind == DeviceContext::OfWindow && validWindow(dst->window) &&
                      src != nullptr && src->kind == DeviceContext::Memory;
    if (lazy) {
        Window* w = dst->window;
        d = Surface{w->image.data(), w->clientWidth, w->clientHeight, w->rowBytes, bytesPerPixel() * 8};
        if (w->image.empty()) return FALSE;
    } else if (!usable(dst, d)) {
        return FALSE;
    }
    if (!usable(src, s) || d.bitsPerPixel != s.bitsPerPixel) return FALSE;
    const Box clip = clipBox(dst, d);
    // Cut the rectangle to the destination's clip box and the source.
    int x1 = x, y1 = y, x2 = x + width - 1, y2 = y + height - 1;
    // Cutting to the source keeps every source column and row at 0 or more. Example: x 10, sx -5
    // makes x1 at least 15, which reads source column 0.
    x1 = std::max({x1, clip.x1, x - sx});
    y1 = std::max({y1, clip.y1, y - sy});
    x2 = std::min({x2, clip.x2, x - sx + s.width - 1});
    y2 = std::min({y2, clip.y2, y - sy + s.height - 1});
    if (lazy) {
        Window* w = dst->window;
        auto& p = w->pendingCopy;
        // A new copy replaces a pending one only when it covers it.
        if (p.bitmap != nullptr && !(x1 <= p.x1 && y1 <= p.y1 && x2 >= p.x2 && y2 >= p.y2)) resolvePending(*w);
        // An empty cut rectangle leaves nothing pending, yet the window is still marked for redraw
        // and TRUE returned.
        if (x1 <= x2 && y1 <= y2) {
            p.bitmap = src->bitmap;
            p.x1 = x1;
            p.y1 = y1;
            p.x2 = x2;
            p.y2 = y2;
            // Offsets from window coordinates to bitmap coordinates, used when the copy is made.
            p.dx = sx - x;
            p.dy = sy - y;
        }
        markDirty(w);
        return TRUE;
    }
    if (x1 <= x2 && y1 <= y2) {
        const int bpp = d.bitsPerPixel / 8;
        const size_t n = static_cast<size_t>(x2 - x1 + 1) * static_cast<size_t>(bpp);
        for (int row = y1; row <= y2; ++row) {
            const uint8_t* from = s.bits + static_cast<size_t>(row - y + sy) * s.rowBytes +
                                  static_cast<size_t>(x1 - x + sx) * bpp;
            uint8_t* to = d.bits + static_cast<size_t>(row) * d.rowBytes + static_cast<size_t>(x1) * bpp;
            // memmove, because source and destination may be the same bitmap.
            std::memmove(to, from, n);
        }
    }
    touched(dst);
    return TRUE;
}

// ---- pens and brushes ----

HPEN CreatePen(int style, int width, COLORREF colour) {
    // Every style but PS_NULL draws solid. Widths above 1 make a geometric pen with cap and join
    // code 1; a width of 0 or less becomes 1.
    auto* p = new GdiObject(ObjectKind::Pen);
    p->penStyle = style == PS_NULL ? PS_NULL : PS_SOLID;
    p->colour = colour;
    p->penWidth = std::max(1, width);
    p->geometric = width > 1;
    p->lineCap = 1;
    p->lineJoin = 1;
    return p;
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD, const DWORD*) {
    if (brush == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* p = new GdiObject(ObjectKind::Pen);
    // The low four bits select PS_NULL or solid; the cap and join fields map to the codes targetOf
    // passes on, with unknown values taking 1.
    p->penStyle = (style & 0xF) == static_cast<DWORD>(PS_NULL) ? PS_NULL : PS_SOLID;
    p->colour = brush->lbColor;
    p->geometric = (style & PS_GEOMETRIC) != 0;
    // A cosmetic pen is always 1 wide; a geometric width is held to 1..2^20.
    p->penWidth = p->geometric ? std::max<int>(1, static_cast<int>(std::min<DWORD>(width, 1u << 20))) : 1;
    const DWORD cap = style & 0xF00, join = style & 0xF000;
    p->lineCap = cap == PS_ENDCAP_FLAT ? 0 : (cap == PS_ENDCAP_SQUARE ? 2 : 1);
    p->lineJoin = join == PS_JOIN_MITER ? 0 : (join == PS_JOIN_BEVEL ? 2 : 1);
    return p;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    auto* b = new GdiObject(ObjectKind::Brush);
    b->colour = colour;
    return b;
}

// ---- drawing ----

BOOL FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    // A recording context takes the call before any surface check.
    if (hdc != nullptr && hdc->metafile != nullptr) return metafileFillRect(hdc, rect, brush);
    Surface s;
    if (!usable(hdc, s) || rect == nullptr || brush == nullptr) return FALSE;
    // A null brush succeeds without drawing.
    if (!brushFills(brush)) return TRUE;
    const Box c = clipBox(hdc, s);
    // right and bottom are excluded. Example: {0, 0, 10, 5} fills x 0..9 and y 0..4, further cut
    // to the clip box.
    const int x1 = std::max(rect->left, c.x1), x2 = std::min(rect->right - 1, c.x2);
    const int y1 = std::max(rect->top, c.y1), y2 = std::min(rect->bottom - 1, c.y2);
    if (x1 <= x2 && y1 <= y2) {
        uint8_t px[4];
        uint8_t index;
        colourBytes(hdc, brush->colour, px, index);
        for (int y = y1; y <= y2; ++y) {
            uint8_t* row = s.bits + static_cast<size_t>(y) * s.rowBytes;
            if (s.bitsPerPixel == 8) {
                std::memset(row + x1, index, static_cast<size_t>(x2 - x1 + 1));
            } else {
                for (int x = x1; x <= x2; ++x) std::memcpy(row + 4 * static_cast<size_t>(x), px, 4);
            }
        }
    }
    touched(hdc);
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour) {
    Surface s;
    if (!usable(hdc, s)) return CLR_INVALID;
    const Box c = clipBox(hdc, s);
    // Pixels outside the clip box are refused with CLR_INVALID and left unchanged.
    if (x < c.x1 || x > c.x2 || y < c.y1 || y > c.y2) return CLR_INVALID;
    uint8_t px[4];
    uint8_t index;
    colourBytes(hdc, colour, px, index);
    uint8_t* p = s.bits + static_cast<size_t>(y) * s.rowBytes + static_cast<size_t>(x) * (s.bitsPerPixel / 8);
    if (s.bitsPerPixel == 8)
        *p = index;
    else
        std::memcpy(p, px, 4);
    touched(hdc);
    // Returns the colour read back. On an 8-bit surface that is the chosen system entry, which may
    // differ from the colour asked for.
    return GetPixel(hdc, x, y);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    Surface s;
    // Reads ignore the clip box; only the surface bounds apply.
    if (!usable(hdc, s) || x < 0 || y < 0 || x >= s.width || y >= s.height) return CLR_INVALID;
    const ImageView v{s.bits, s.width, s.height, s.rowBytes, s.bitsPerPixel};
    uint8_t rgb[3];
    imageRgb(v, x, y, rgb);
    return RGB(rgb[0], rgb[1], rgb[2]);
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
    if (hdc == nullptr) return FALSE;
    // A recording context keeps its own position.
    if (hdc->metafile != nullptr) return metafileMoveTo(hdc, x, y, old);
    if (old != nullptr) *old = hdc->position;
    hdc->position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    if (hdc == nullptr) return FALSE;
    if (hdc->metafile != nullptr) return metafileLineTo(hdc, x, y);
    const POINT pts[2] = {hdc->position, POINT{x, y}};
    // The position moves before drawing, so it moves even when Polyline fails.
    hdc->position = POINT{x, y};
    return Polyline(hdc, pts, 2);
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    if (hdc != nullptr && hdc->metafile != nullptr) return metafilePoly(hdc, points, count, false);
    Surface s;
    // Fewer than two points, or no rasteriser, draws nothing and fails.
    if (!usable(hdc, s) || points == nullptr || count < 2 || !haveRasteriser) return FALSE;
    if (!penDraws(hdc->pen)) return TRUE;
    // Short polylines (the library hands over at most 100 points, a live
    // plot one segment per call) need no allocation.
    constexpr int kInlinePoints = 128;
    int xsInline[kInlinePoints], ysInline[kInlinePoints];
    std::vector<int> xsHeap, ysHeap;
    int* xs = xsInline;
    int* ys = ysInline;
    // Only polylines of more than 128 points allocate.
    if (count > kInlinePoints) {
        xsHeap.resize(static_cast<size_t>(count));
        ysHeap.resize(static_cast<size_t>(count));
        xs = xsHeap.data();
        ys = ysHeap.data();
    }
    for (int i = 0; i < count; ++i) {
        xs[i] = points[i].x;
        ys[i] = points[i].y;
    }
    const PixelTarget t = targetOf(hdc, s, hdc->pen->colour, hdc->pen);
    // Under R2_NOT the line goes into a mask and each marked pixel is inverted once, so pixels
    // where the polyline crosses itself do not flip back.
    if (hdc->rop2 == R2_NOT) {
        Mask m = maskFor(t);
        penPolyline(m.target, hdc->pen, xs, ys, count);
        applyMask(m, t, true, [](int, int) { return true; });
    } else {
        penPolyline(t, hdc->pen, xs, ys, count);
    }
    touched(hdc);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    if (hdc != nullptr && hdc->metafile != nullptr) return metafilePoly(hdc, points, count, true);
    Surface s;
    if (!usable(hdc, s) || points == nullptr || count < 2 || !haveRasteriser) return FALSE;
    std::vector<double> dx(static_cast<size_t>(count)), dy(static_cast<size_t>(count));
    // The outline arrays repeat the first point at the end, so the polyline closes the shape.
    std::vector<int> xs(static_cast<size_t>(count) + 1), ys(static_cast<size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
        dx[static_cast<size_t>(i)] = xs[static_cast<size_t>(i)] = points[i].x;
        dy[static_cast<size_t>(i)] = ys[static_cast<size_t>(i)] = points[i].y;
    }
    xs[static_cast<size_t>(count)] = points[0].x;
    ys[static_cast<size_t>(count)] = points[0].y;
    const bool invert = hdc->rop2 == R2_NOT;
    // The fill is drawn straight to the surface even under R2_NOT; only the outline is inverted.
    if (brushFills(hdc->brush)) {
        const PixelTarget t = targetOf(hdc, s, hdc->brush->colour, nullptr);
        installed.polygon(t, dx.data(), dy.data(), count);
    }
    if (penDraws(hdc->pen)) {
        const PixelTarget t = targetOf(hdc, s, hdc->pen->colour, hdc->pen);
        if (invert) {
            Mask m = maskFor(t);
            installed.polyline(m.target, xs.data(), ys.data(), count + 1);
            applyMask(m, t, true, [](int, int) { return true; });
        } else {
            installed.polyline(t, xs.data(), ys.data(), count + 1);
        }
    }
    touched(hdc);
    return TRUE;
}

namespace {

enum class Round { Ellipse, Arc, Chord };

// Circles of a bounding box: centre ((l + r) / 2, (t + b) / 2), radius
// (r - l) / 2 (the box is taken as a square of its width). Arcs run
// counter-clockwise from the direction of (xs, ys) to that of (xe, ye); the
// same direction gives the whole circle.
BOOL roundShape(HDC hdc, Round kind, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    Surface s;
    if (!usable(hdc, s) || !haveRasteriser) return FALSE;
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    // Example: box 10..30 by 0..40 gives centre (20, 20) and radius 10; the height does not change
    // the radius.
    const int cx = l + (r - l) / 2, cy = t + (b - t) / 2, radius = (r - l) / 2;
    const double a0 = angleOf(xs - cx, ys - cy), a1 = angleOf(xe - cx, ye - cy);
    // Start and end in the same direction draw the whole circle.
    const bool whole = kind == Round::Ellipse || std::fabs(a0 - a1) < 1e-12;
    double span = a1 - a0;
    // Counter-clockwise sweep from start to end, in (0, 2pi]. Example: start 3pi/2 and end pi/2
    // give a span of pi.
    if (span <= 0) span += 2 * M_PI;
    // The centre always counts as on the arc; the 1e-9 margins keep pixels on the end directions.
    auto onArc = [&](int x, int y) {
        if (whole || (x == cx && y == cy)) return true;
        double a = angleOf(x - cx, y - cy) - a0;
        if (a < -1e-9) a += 2 * M_PI;
        return a <= span + 1e-9;
    };
    // Chord: the side of the line start -> end that holds the arc.
    const double sx = cx + radius * std::cos(a0), sy = cy - radius * std::sin(a0);
    // The chord's ends are the points of the circle at the two angles, not the points given. The
    // arc's midpoint decides which side of the chord is filled.
    const double ex = cx + radius * std::cos(a1), ey = cy - radius * std::sin(a1);
    const double mid = a0 + span / 2;
    const double mx = cx + radius * std::cos(mid), my = cy - radius * std::sin(mid);
    auto side = [&](double x, double y) { return (ex - sx) * (y - sy) - (ey - sy) * (x - sx); };
    const double arcSide = side(mx, my);
    auto inChord = [&](int x, int y) {
        if (whole) return true;
        const double v = side(x, y);
        // A pixel is kept when on the chord line or on the same side of it as the arc's midpoint.
        return v == 0 || (v > 0) == (arcSide > 0) || std::fabs(v) < 1e-9;
    };
    const bool invert = hdc->rop2 == R2_NOT;
    // Arc never fills. Unlike Polygon, the fill is inverted under R2_NOT as well.
    if (kind != Round::Arc && brushFills(hdc->brush)) {
        const PixelTarget target = targetOf(hdc, s, hdc->brush->colour, nullptr);
        Mask m = maskFor(target);
        installed.disc(m.target, cx, cy, radius, 0);
        applyMask(m, target, invert, inChord);
    }
    if (penDraws(hdc->pen)) {
        const PixelTarget target = targetOf(hdc, s, hdc->pen->colour, hdc->pen);
        Mask m = maskFor(target);
        installed.circle(m.target, cx, cy, radius, 0);
        // For a chord, outline pixels off the arc are cleared from the mask and the chord's
        // straight line is added.
        if (kind == Round::Chord && !whole) {
            const int lx[2] = {static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(ex))};
            const int ly[2] = {static_cast<int>(std::lround(sy)), static_cast<int>(std::lround(ey))};
            Mask line = maskFor(target);
            installed.polyline(line.target, lx, ly, 2);
            for (size_t k = 0; k < m.bits.size(); ++k) {
                // Mask index k back to its pixel: the mask has width bytes per row.
                const int x = static_cast<int>(k % static_cast<size_t>(target.width));
                const int y = static_cast<int>(k / static_cast<size_t>(target.width));
                if (m.bits[k] != 0 && !onArc(x, y)) m.bits[k] = 0;
                if (line.bits[k] != 0) m.bits[k] = 1;
            }
            applyMask(m, target, invert, [](int, int) { return true; });
        } else {
            applyMask(m, target, invert, onArc);
        }
    }
    touched(hdc);
    return TRUE;
}

}  // namespace

// The zero start and end are not used: an ellipse is always whole.
BOOL Ellipse(HDC hdc, int l, int t, int r, int b) { return roundShape(hdc, Round::Ellipse, l, t, r, b, 0, 0, 0, 0); }

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return roundShape(hdc, Round::Arc, l, t, r, b, xs, ys, xe, ye);
}

BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return roundShape(hdc, Round::Chord, l, t, r, b, xs, ys, xe, ye);
}

int SetROP2(HDC hdc, int mode) {
    if (hdc == nullptr) return 0;
    const int old = hdc->rop2;
    // Any mode other than R2_NOT is stored as R2_COPYPEN.
    hdc->rop2 = mode == R2_NOT ? R2_NOT : R2_COPYPEN;
    return old;
}

// ---- context state ----

void releaseIfDeleted(GdiObject* object) {
    // Frees an object whose deletion DeleteObject deferred, once no slot or saved state names it.
    if (object == nullptr || !object->deletePending || object->selections > 0 || object->savedRefs > 0) return;
    metafileObjectGoing(object);
    if (object->kind == ObjectKind::Bitmap) bitmapGoing(object);
    delete object;
}

void dropSavedStates(DeviceContext* hdc, size_t keep) {
    // States from index keep on are dropped. Each object they name loses one saved reference per
    // naming, and is checked for release once, after the resize.
    if (hdc == nullptr || hdc->saved.size() <= keep) return;
    std::vector<HGDIOBJ> named;
    for (size_t i = keep; i < hdc->saved.size(); ++i) {
        const SavedContext& s = hdc->saved[i];
        for (HGDIOBJ o : {s.pen, s.brush, s.font, s.bitmap}) {
            if (o == nullptr) continue;
            --o->savedRefs;
            if (std::find(named.begin(), named.end(), o) == named.end()) named.push_back(o);
        }
    }
    hdc->saved.resize(keep);
    for (HGDIOBJ o : named) releaseIfDeleted(o);
}

int SaveDC(HDC hdc) {
    if (hdc == nullptr) return 0;
    // The palette is saved but not counted, as it is never counted by selection either.
    metafileState(hdc, kMetaSaveDc, 0, 0, 0, 0);
    for (HGDIOBJ o : {hdc->pen, hdc->brush, hdc->font, hdc->bitmap})
        if (o != nullptr) ++o->savedRefs;
    hdc->saved.push_back(SavedContext{hdc->pen, hdc->brush, hdc->font, hdc->bitmap, hdc->palette, hdc->textColour,
                                      hdc->bkColour, hdc->bkMode, hdc->rop2, hdc->mapMode, hdc->position,
                                      hdc->clipOn, hdc->clip});
    // The new depth, from 1.
    return static_cast<int>(hdc->saved.size());
}

BOOL RestoreDC(HDC hdc, int which) {
    if (hdc == nullptr || hdc->saved.empty()) return FALSE;
    const int size = static_cast<int>(hdc->saved.size());
    // A negative level counts from the top. With 3 saved, -1 gives 3 and -3 gives 1; 0 or anything
    // beyond the stack fails.
    const int level = which < 0 ? size + which + 1 : which;
    if (level < 1 || level > size) return FALSE;
    // The recording context gets the level relative to the top; level 3 of 3 gives -1.
    metafileState(hdc, kMetaRestoreDc, level - size - 1, 0, 0, 0);
    // Copied because dropSavedStates resizes the vector.
    const SavedContext s = hdc->saved[static_cast<size_t>(level - 1)];
    // Slots are restored before the states are dropped, so their objects still have saved
    // references and are not freed in between.
    select(hdc->pen, s.pen);
    select(hdc->brush, s.brush);
    select(hdc->font, s.font);
    // Only memory contexts hold a bitmap to restore.
    if (hdc->kind == DeviceContext::Memory) select(hdc->bitmap, s.bitmap);
    dropSavedStates(hdc, static_cast<size_t>(level - 1));
    hdc->palette = s.palette;
    hdc->textColour = s.textColour;
    hdc->bkColour = s.bkColour;
    hdc->bkMode = s.bkMode;
    hdc->rop2 = s.rop2;
    hdc->mapMode = s.mapMode;
    hdc->position = s.position;
    hdc->clipOn = s.clipOn;
    hdc->clip = s.clip;
    return TRUE;
}

HRGN CreateRectRgn(int l, int t, int r, int b) {
    auto* g = new GdiObject(ObjectKind::Region);
    // Corners in any order are normalised.
    g->rect = RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
    return g;
}

int SelectClipRgn(HDC hdc, HRGN region) {
    if (hdc == nullptr) return ERROR_REGION;
    // A null region turns clipping off.
    if (region == nullptr) {
        hdc->clipOn = false;
        return SIMPLEREGION;
    }
    if (region->kind != ObjectKind::Region) return ERROR_REGION;
    hdc->clipOn = true;
    // The rectangle is copied, so later changes to or deletion of the region do not affect the
    // context.
    hdc->clip = region->rect;
    return region->rect.left >= region->rect.right || region->rect.top >= region->rect.bottom ? NULLREGION
                                                                                               : SIMPLEREGION;
}

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
    if (hdc == nullptr) return ERROR_REGION;
    metafileState(hdc, kMetaClipRect, l, t, r, b);
    RECT c{l, t, r, b};
    // The new rectangle is intersected with any clip in force. Example: clip {0,0,100,100} and
    // {50,-10,200,40} give {50,0,100,40}.
    if (hdc->clipOn) {
        c.left = std::max(c.left, hdc->clip.left);
        c.top = std::max(c.top, hdc->clip.top);
        c.right = std::min(c.right, hdc->clip.right);
        c.bottom = std::min(c.bottom, hdc->clip.bottom);
    }
    hdc->clipOn = true;
    hdc->clip = c;
    // An empty intersection keeps clipping on and clips everything away.
    return c.left >= c.right || c.top >= c.bottom ? NULLREGION : SIMPLEREGION;
}

int SetMapMode(HDC hdc, int mode) {
    if (hdc != nullptr && hdc->metafile != nullptr) return metafileMapMode(hdc, mode);
    // Only MM_TEXT is accepted; any other mode returns 0 and leaves the mode as it was.
    if (hdc == nullptr || mode != MM_TEXT) return 0;
    const int old = hdc->mapMode;
    hdc->mapMode = mode;
    return old;
}

int GetMapMode(HDC hdc) { return hdc != nullptr ? hdc->mapMode : 0; }

// Points are left as they are.
BOOL DPtoLP(HDC hdc, POINT*, int) { return hdc != nullptr ? TRUE : FALSE; }

int SetBkMode(HDC hdc, int mode) {
    if (hdc == nullptr) return 0;
    metafileState(hdc, kMetaBkMode, mode == TRANSPARENT ? TRANSPARENT : OPAQUE, 0, 0, 0);
    const int old = hdc->bkMode;
    // Any mode other than TRANSPARENT is stored as OPAQUE.
    hdc->bkMode = mode == TRANSPARENT ? TRANSPARENT : OPAQUE;
    return old;
}

COLORREF SetBkColor(HDC hdc, COLORREF colour) {
    if (hdc == nullptr) return CLR_INVALID;
    // Unlike text colour and background mode, the background colour is not sent to the metafile
    // layer.
    const COLORREF old = hdc->bkColour;
    hdc->bkColour = colour;
    return old;
}

COLORREF SetTextColor(HDC hdc, COLORREF colour) {
    if (hdc == nullptr) return CLR_INVALID;
    // The metafile layer gets only the low 24 bits, so a palette-index mark is dropped there.
    metafileState(hdc, kMetaTextColour, static_cast<int>(colour & 0x00FFFFFF), 0, 0, 0);
    const COLORREF old = hdc->textColour;
    hdc->textColour = colour;
    return old;
}

// ---- palettes ----

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    // Between 1 and 1024 entries.
    if (palette == nullptr || palette->palNumEntries == 0 || palette->palNumEntries > 1024) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* p = new (std::nothrow) GdiObject(ObjectKind::Palette);
    if (p == nullptr) return nullptr;
    p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return p;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
    if (palette == nullptr || palette->kind != ObjectKind::Palette || entries == nullptr || palette->stock) return 0;
    UINT done = 0;
    // Writes stop at the palette's end and the count written is returned. Example: 20 entries,
    // start 18, count 5 write 2.
    for (UINT i = 0; i < count && start + i < palette->entries.size(); ++i, ++done)
        palette->entries[start + i] = entries[i];
    return done;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    if (palette == nullptr || palette->kind != ObjectKind::Palette || entries == nullptr) return 0;
    UINT done = 0;
    for (UINT i = 0; i < count && start + i < palette->entries.size(); ++i, ++done)
        entries[i] = palette->entries[start + i];
    return done;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
    // No selection count is kept for palettes.
    if (hdc == nullptr || palette == nullptr || palette->kind != ObjectKind::Palette) return nullptr;
    HPALETTE old = hdc->palette;
    hdc->palette = palette;
    return old;
}

UINT RealizePalette(HDC hdc) {
    // Stock palettes and 32-bit screens realize nothing and return 0.
    if (hdc == nullptr || hdc->palette == nullptr || hdc->palette->stock || bytesPerPixel() == 4) return 0;
    auto& sys = systemPalette();
    const UINT n = std::min<UINT>(static_cast<UINT>(hdc->palette->entries.size()),
                                  static_cast<UINT>(realizeCapacity()));
    for (UINT i = 0; i < n; ++i) {
        PALETTEENTRY e = hdc->palette->entries[i];
        e.peFlags = 0;
        // Realized entries start past the static low block; their flags are cleared.
        sys[static_cast<size_t>(systemPaletteOffset()) + i] = e;
    }
    // Every window is redrawn, since 8-bit images hold indices whose colours have just changed.
    for (Window* w : windows()) w->dirty = true;
    return n;
}

UINT SetSystemPaletteUse(HDC, UINT use) {
    // Only the setting is kept; the palette itself is not affected.
    static UINT current = SYSPAL_STATIC;
    const UINT old = current;
    if (use == SYSPAL_STATIC || use == SYSPAL_NOSTATIC) current = use;
    return old;
}

// ---- images ----

ImageView windowImage(HWND hwnd) {
    if (!validWindow(hwnd)) return ImageView{nullptr, 0, 0, 0, 0};
    // The pending copy is made so the view shows current pixels.
    resolvePending(*hwnd);
    return ImageView{hwnd->image.data(), hwnd->clientWidth, hwnd->clientHeight, hwnd->rowBytes, bytesPerPixel() * 8};
}

ImageView bitmapImage(HBITMAP b) {
    if (b == nullptr || b->kind != ObjectKind::Bitmap) return ImageView{nullptr, 0, 0, 0, 0};
    return ImageView{b->bits.data(), b->width, b->height, b->rowBytes, b->bitsPerPixel};
}

void imageRgb(const ImageView& v, int x, int y, uint8_t rgb[3]) {
    rgb[0] = rgb[1] = rgb[2] = 0;
    // Pixels outside the image read as black.
    if (v.bits == nullptr || x < 0 || y < 0 || x >= v.width || y >= v.height) return;
    const uint8_t* p = v.bits + static_cast<size_t>(y) * v.rowBytes + static_cast<size_t>(x) * (v.bitsPerPixel / 8);
    // 32-bit pixels are stored blue, green, red; other depths are looked up as system palette
    // indices.
    if (v.bitsPerPixel == 32) {
        rgb[0] = p[2];
        rgb[1] = p[1];
        rgb[2] = p[0];
        return;
    }
    const PALETTEENTRY e = systemPaletteEntry(p[0]);
    rgb[0] = e.peRed;
    rgb[1] = e.peGreen;
    rgb[2] = e.peBlue;
}

bool writePpm(const ImageView& v, const char* path) {
    if (v.bits == nullptr || path == nullptr || v.width <= 0 || v.height <= 0) return false;
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    // A binary PPM header, then rows of red, green, blue bytes.
    bool ok = std::fprintf(f, "P6\n%d %d\n255\n", v.width, v.height) > 0;
    std::vector<uint8_t> row(static_cast<size_t>(v.width) * 3);
    for (int y = 0; ok && y < v.height; ++y) {
        for (int x = 0; x < v.width; ++x) imageRgb(v, x, y, &row[static_cast<size_t>(x) * 3]);
        ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    ok = std::fclose(f) == 0 && ok;
    // Any failure removes the partial file.
    if (!ok) std::remove(path);
    return ok;
}

const char* dumpDirectory() {
    // An unset or empty environment value means no dumps.
    const char* d = std::getenv("KAVRO_WINDOW_DUMP");
    return d != nullptr && *d != '\0' ? d : nullptr;
}

bool dumpWindow(HWND hwnd, int windowNumber, int page) {
    const char* dir = dumpDirectory();
    if (dir == nullptr || !validWindow(hwnd)) return false;
    // One file per window and page in the dump directory, numbered by windowNumber and page.
    const std::string path =
        std::string(dir) + "/gravex-w" + std::to_string(windowNumber) + "-" + std::to_string(page) + ".ppm";
    return writePpm(windowImage(hwnd), path.c_str());
}

}  // namespace winlayer
