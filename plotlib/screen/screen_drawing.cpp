/*
 * Draws on the current plot window in one of three ways, chosen on each call from the DriverState:
 * OpenGL immediate mode when glMode is set, the pixel copy of the back buffer when directAccess is
 * on, and otherwise winlayer GDI calls into the WindowTable's drawing context. qqwclr turns a
 * ColourValue into the current RGB bytes, palette slot and pen, and qqwrect, qqwpnt and qqwtri
 * call it before drawing. Polyline points collect in the WindowTable's lineVertices through
 * qqwline and are drawn by qqwplin when the buffer fills, on a move, or on qqwflush. qqwclr
 * flushes first, so buffered points keep the colour they were given.
 */
#include "plotlib/screen/screen_drawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "plotlib/raster/colour_helpers.h"
#include "plotlib/raster/colour_triangles.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/raster/line_rasteriser.h"
#include "plotlib/screen/depth_buffer.h"
#include "plotlib/screen/window_table.h"

namespace plotlib {

namespace wl = winlayer;

namespace {

// Process-wide hook set by qqwplsnk and shared by all states. qqwplin hands it each polyline it
// draws through GDI, single points included, but not those drawn in direct access.
ScreenPolylineSink polylineSink = nullptr;
void* polylineSinkContext = nullptr;

// Pixel of a double coordinate: adds 0.5 and truncates toward zero. Values
// far outside any window are held at a bound that no int arithmetic below
// can overflow from; NaN counts as 0.
inline int pixelOf(double v) {
    // Only NaN compares unequal to itself.
    if (!(v == v)) return 0;
    // The bound is 2^28 = 268435456, so adding 0.5 and later sums of a few such values stay far
    // inside int.
    constexpr double kBound = 1 << 28;
    if (v > kBound) v = kBound;
    if (v < -kBound) v = -kBound;
    return static_cast<int>(v + 0.5);
}

// A top byte of 1 marks a colour that carries red, green and blue in its low three bytes, with red
// lowest. For example 0x011E140A is red 10, green 20, blue 30. Any other value is taken as an
// index in its low byte.
inline bool explicitColour(ColourValue colour) { return (static_cast<uint32_t>(colour) >> 24) == 1u; }
inline int lowByte(int v) { return static_cast<int>(static_cast<uint32_t>(v) & 0xFFu); }

// The OpenGL y of a pixel row.
inline int glRow(const DriverState& ds, int y) { return ds.pixelHeight - 1 - y; }

// The records of a state, or null when the screen driver has none.
struct Screen {
    DriverState* ds;
    WindowTable* t;
    // True only when both records exist. Most entry points return at once otherwise.
    explicit operator bool() const { return ds != nullptr && t != nullptr; }
};
inline Screen screenOf(LibraryState& state) {
    DriverState* ds = driverStateOf(state);
    // The table is looked up only through a present DriverState, so a missing DriverState also
    // gives a null table.
    return Screen{ds, ds != nullptr ? ds->windowTable : nullptr};
}

// Direct access writes into the copy of the back buffer; without the copy
// (direct access off, or its memory missing) nothing is written.
inline bool directOn(const Screen& s) { return s.ds->directAccess && s.t->pixelCopy != nullptr; }

// The byte a palette bitmap stores for the current colour: the system
// palette entry that the driver's slot occupies.
inline uint8_t storedIndex(const DriverState& ds) {
    // For example, an offset of 10 and slot 3 store the byte 13.
    return static_cast<uint8_t>(wl::systemPaletteOffset() + ds.currentIndex);
}

// One pixel of the copy in the current colour, inside the copy only.
void copyPixel(const Screen& s, int x, int y) {
    const BackBufferInfo& b = s.t->bitmapInfo;
    // Pixels outside the copy are dropped without notice. This is the only bounds check for
    // qqwsetpx.
    if (x < 0 || y < 0 || x >= b.width || y >= b.height) return;
    // rowBytes is the stride of one row, which may be longer than width times bytes per pixel. The
    // ptrdiff_t product keeps large offsets from overflowing int.
    uint8_t* row = s.t->pixelCopy + static_cast<std::ptrdiff_t>(y) * b.rowBytes;
    if (b.bitsPerPixel == 32 || b.bitsPerPixel == 24) {
        uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * (b.bitsPerPixel / 8);
        // 24- and 32-bit rows hold blue, green, red in that order; the fourth byte of a 32-bit
        // pixel is left as it was.
        p[0] = s.ds->currentBlue;
        p[1] = s.ds->currentGreen;
        p[2] = s.ds->currentRed;
    } else if (b.bitsPerPixel == 16) {
        // 16-bit pixels are not packed here; the GDI context sets them from colourRef instead.
        wl::SetPixel(s.t->drawContext, x, y, static_cast<wl::COLORREF>(s.t->colourRef));
    } else {
        // Any other depth is taken as 8-bit palette indices.
        row[x] = storedIndex(*s.ds);
    }
}

// The clip rectangle of the DriverState cut to the copy.
struct Box {
    int x1, y1, x2, y2;
};
Box copyBox(const Screen& s) {
    const BackBufferInfo& b = s.t->bitmapInfo;
    // The clip rectangle cut to the copy. For example a clip of 0..1000 on an 800-pixel-wide copy
    // gives x2 = 799.
    return Box{std::max(s.ds->clipX1, 0), std::max(s.ds->clipY1, 0), std::min(s.ds->clipX2, b.width - 1),
               std::min(s.ds->clipY2, b.height - 1)};
}

// A new pen of the current colour and width, selected into every window's
// context (whichever window is drawn next uses it); the old one is deleted.
void makePen(const Screen& s) {
    DriverState& ds = *s.ds;
    WindowTable& t = *s.t;
    wl::HPEN pen;
    const auto ref = static_cast<wl::COLORREF>(t.colourRef);
    // Widths of 0 or 1 get a plain one-pixel pen. Wider pens are made with ExtCreatePen using the
    // table's penStyle and a solid brush of the same colour.
    if (ds.penWidth <= 1) {
        pen = wl::CreatePen(wl::PS_SOLID, 1, ref);
    } else {
        const wl::LOGBRUSH brush{wl::BS_SOLID, ref, 0};
        pen = wl::ExtCreatePen(static_cast<wl::DWORD>(t.penStyle), static_cast<wl::DWORD>(ds.penWidth), &brush, 0,
                               nullptr);
    }
    replaceScreenPen(t, pen);  // a pen that could not be made leaves the old one
    // Text drawn later uses the same colour as the lines.
    if (t.drawContext != nullptr) wl::SetTextColor(t.drawContext, ref);
}

// Runs `draw` with a solid brush of the current colour selected into the
// drawing context.
template <typename Draw>
void withBrush(const Screen& s, Draw draw) {
    wl::HDC dc = s.t->drawContext;
    wl::HBRUSH brush = wl::CreateSolidBrush(static_cast<wl::COLORREF>(s.t->colourRef));
    // When no brush can be made, the drawing is skipped entirely rather than done with the old
    // brush.
    if (brush == nullptr) return;
    wl::HGDIOBJ old = wl::SelectObject(dc, brush);
    draw(dc);
    // The old brush goes back before the new one is deleted, because a brush still selected into a
    // context should not be deleted.
    if (old != nullptr) wl::SelectObject(dc, old);
    wl::DeleteObject(brush);
}

void glColourOf(const DriverState& ds) {
    // Maps the 0..255 bytes to OpenGL's 0..1 range.
    glColor3f(ds.currentRed / 255.0f, ds.currentGreen / 255.0f, ds.currentBlue / 255.0f);
}

// Direct access: one segment pixel by pixel. Horizontal and vertical runs
// include both ends; other segments step along the longer axis.
void copySegment(LibraryState& state, int x1, int y1, int x2, int y2) {
    // The break comes after the pixel, so x1 == x2 still draws one pixel, and the step follows the
    // direction the segment runs.
    if (y1 == y2) {
        const int step = x2 >= x1 ? 1 : -1;
        for (int x = x1;; x += step) {
            qqwsetpx(state, x, y1);
            if (x == x2) break;
        }
        return;
    }
    if (x1 == x2) {
        const int step = y2 >= y1 ? 1 : -1;
        for (int y = y1;; y += step) {
            qqwsetpx(state, x1, y);
            if (y == y2) break;
        }
        return;
    }
    // The differences are taken in long long because x2 - x1 can overflow int for far-apart ends.
    const long long dx = std::llabs(static_cast<long long>(x2) - x1);
    const long long dy = std::llabs(static_cast<long long>(y2) - y1);
    const int sx = x2 > x1 ? 1 : -1, sy = y2 > y1 ? 1 : -1;
    const bool alongX = dx > dy;
    const long long major = alongX ? dx : dy, minor = alongX ? dy : dx;
    // Starting the error at minus half the major length puts each minor step near the middle of a
    // run. Tracing (0,0) to (4,1): the pixels are (0,0), (1,0), (2,0), (3,1), (4,1), which is
    // major + 1 pixels.
    long long err = -(major / 2);
    int x = x1, y = y1;
    for (long long i = 0; i <= major; ++i) {
        qqwsetpx(state, x, y);
        err += minor;
        if (err > 0) {
            if (alongX)
                y += sy;
            else
                x += sx;
            err -= major;
        }
        if (alongX)
            x += sx;
        else
            y += sy;
    }
}

// The same polyline through direct access.
void copyPolyline(LibraryState& state, const wl::POINT* points, int count) {
    // A single point is one pixel. For count 0 the loop below does nothing. Shared segment ends
    // are written twice, which is harmless for a solid colour.
    if (count == 1) {
        qqwsetpx(state, points[0].x, points[0].y);
        return;
    }
    // Each segment starts where the previous one ended, so the polyline has no gaps.
    for (int i = 0; i + 1 < count; ++i) copySegment(state, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
}

// ---- the screen's side of the colour-interpolated triangles ----

void glBeginCall(void*, int mode) { glBegin(static_cast<GLenum>(mode)); }
// These trampolines ignore the context pointer, because OpenGL works on whatever context is
// current on the thread.
void glColour3Call(void*, float r, float g, float b) { glColor3f(r, g, b); }
void glColour4Call(void*, float r, float g, float b, float a) { glColor4f(r, g, b, a); }
void glVertex3Call(void*, float x, float y, float z) { glVertex3f(x, y, z); }
void glVertex2Call(void*, int x, int y) { glVertex2i(x, y); }
void glEndCall(void*) { glEnd(); }
// The spans go to the calling thread's state: the triangles are drawn for
// it, and no pointer to a state that may be gone is kept.
void span3dCall(void*, DriverState&, double xa, double xb, int y, const double* colourA, const double* colourB,
                double za, double zb) {
    if (LibraryState* state = qqthrst()) qqwzspan(*state, xa, xb, y, colourA, colourB, za, zb);
}
void span2dCall(void*, DriverState&, int xa, int xb, int y, double ca, double cb) {
    if (LibraryState* state = qqthrst()) qqwispan(*state, xa, xb, y, ca, cb);
}

// The context field is null, and the span calls look up the state through qqthrst rather than
// through this pointer.
const WindowTriangleCalls screenTriangles{nullptr,       glBeginCall, glColour3Call, glColour4Call, glVertex3Call,
                                          glVertex2Call, glEndCall,   span3dCall,    span2dCall};

}  // namespace

// Passing a null sink turns the hook off. The hook is global, so it applies to every state at
// once.
void qqwplsnk(ScreenPolylineSink sink, void* context) {
    polylineSink = sink;
    polylineSinkContext = context;
}

// qqwclr calls this on every colour change, so the table stays installed.
void qqwtrins() { setWindowTriangleCalls(&screenTriangles); }

// ---- colours and palette ----

int qqwslot(const DriverState& ds, const WindowTable& table, int v) {
    // Maps an index colour to a palette slot. Kind 0 keeps 0 and cycles the rest through 1..8, so
    // 9 gives 1 and 16 gives 8. Kind 7 takes v mod 16, so 17 gives 1. With paletteKind 2, 0 gives
    // 0, 255 gives 15, and the rest scale into 1..14, so 128 gives 8. Otherwise values pair up: 1
    // and 2 give 1, and 255 gives 128.
    v = lowByte(v);
    if (ds.driverTableKind == 0) {
        if (v == 0) return 0;
        return v % 8 == 0 ? 8 : v % 8;
    }
    if (ds.driverTableKind == 7) return v % 16;
    if (table.paletteKind == 2) {
        if (v == 0) return 0;
        if (v == 255) return 15;
        return static_cast<int>((v - 1) * 13.0 / 253.0 + 1.5);
    }
    return (v + 1) / 2;
}

int qqwslent(const DriverState& ds, const WindowTable& table, int j) {
    // Does the reverse of qqwslot. It picks the driver table entry that fills slot j, and qqwslot
    // maps that entry back to j.
    if (ds.driverTableKind == 0 || ds.driverTableKind == 7 || table.paletteKind == 3) return j;
    if (table.paletteKind == 2) {
        if (j == 0) return 0;
        if (j == 15) return 255;
        // For example j = 8 gives 7 * 253 / 13 + 1.5 = 137.7, truncated to 137. qqwslot(137) then
        // gives 8 again.
        return static_cast<int>((j - 1) * 253.0 / 13.0 + 1.5);
    }
    // For example slot 5 reads entry 9, and qqwslot(9) is 5.
    return j == 0 ? 0 : 2 * j - 1;
}

void qqwclr(LibraryState& state, ColourValue colour) {
    const Screen s = screenOf(state);
    if (s.ds == nullptr) return;
    DriverState& ds = *s.ds;
    // The colour is kept even when no window table exists yet.
    ds.currentColour = colour;
    if (s.t == nullptr) return;
    qqwtrins();
    // Draws any buffered polyline with the old pen before the pen changes.
    qqwflush(state, 1);
    WindowTable& t = *s.t;
    // With paletteKind 0 and no GL, only currentColour is stored; the pen and the RGB bytes are
    // left unchanged.
    if (t.paletteKind == 0 && !ds.glMode) return;

    int v;
    if (explicitColour(colour)) {
        const int r = lowByte(colour), g = lowByte(colour >> 8), b = lowByte(colour >> 16);
        // GL and paletteKind 3 take the RGB directly. Palette displays use the nearest table index
        // that qqwnear picks instead.
        if (ds.glMode || t.paletteKind == 3) {
            ds.currentRed = static_cast<uint8_t>(r);
            ds.currentGreen = static_cast<uint8_t>(g);
            ds.currentBlue = static_cast<uint8_t>(b);
            if (ds.glMode) {
                glColourOf(ds);
                return;
            }
            t.colourRef = static_cast<int>(wl::RGB(r, g, b));
            makePen(s);
            return;
        }
        v = qqwnear(ds, r, g, b);
    } else {
        v = lowByte(colour);
    }

    if (ds.glMode) {
        // An index colour in GL reads the driver's own 256-entry table.
        ds.currentRed = ds.red[v];
        ds.currentGreen = ds.green[v];
        ds.currentBlue = ds.blue[v];
        glColourOf(ds);
        return;
    }
    if (t.paletteKind == 3) {
        // paletteKind 3 reads the entry straight at index v. qqvlt fills only its first count
        // entries.
        const wl::PALETTEENTRY& e = t.paletteEntries[v];
        ds.currentRed = e.peRed;
        ds.currentGreen = e.peGreen;
        ds.currentBlue = e.peBlue;
        t.colourRef = static_cast<int>(wl::RGB(e.peRed, e.peGreen, e.peBlue));
    } else {
        const int slot = qqwslot(ds, t, v);
        // PALETTEINDEX makes GDI use the logical palette slot. currentIndex is kept so copyPixel
        // can store the same slot in 8-bit copies.
        t.colourRef = static_cast<int>(wl::PALETTEINDEX(slot));
        ds.currentIndex = static_cast<uint8_t>(slot);
        const wl::PALETTEENTRY& e = t.paletteEntries[slot];
        ds.currentRed = e.peRed;
        ds.currentGreen = e.peGreen;
        ds.currentBlue = e.peBlue;
    }
    makePen(s);
}

void qqwvlt(LibraryState& state, int kind, const int32_t* table) {
    const Screen s = screenOf(state);
    if (s.ds == nullptr || table == nullptr) return;
    DriverState& ds = *s.ds;
    for (int i = 0; i < 256; ++i) {
        // Each entry is packed 0x00RRGGBB. For example 0x00FF8000 gives red 255, green 128, blue
        // 0.
        const auto e = static_cast<uint32_t>(table[i]);
        ds.red[i] = static_cast<uint8_t>(e >> 16);
        ds.green[i] = static_cast<uint8_t>(e >> 8);
        ds.blue[i] = static_cast<uint8_t>(e);
    }
    ds.driverTableKind = static_cast<uint8_t>(kind);
    // The driver table and its kind are stored before this return, so GL mode and missing windows
    // still see the new colours.
    if (s.t == nullptr || ds.glMode) return;
    WindowTable& t = *s.t;
    if (t.paletteKind == 0) return;
    const bool palette = t.paletteKind == 1 || t.paletteKind == 2;
    if (palette && t.drawContext != nullptr) {
        wl::SetSystemPaletteUse(t.drawContext, wl::SYSPAL_NOSTATIC);
        wl::SetSystemPaletteUse(t.drawContext, wl::SYSPAL_STATIC);
    }
    // Index colours read paletteEntries on every display, so it is filled on
    // true-colour displays as well.
    int count = kind == 0 ? 9 : kind == 7 ? 16 : t.paletteSize;
    count = std::clamp(count, 0, 256);
    for (int j = 0; j < count; ++j) {
        const int e = qqwslent(ds, t, j);
        t.paletteEntries[j].peRed = ds.red[e];
        t.paletteEntries[j].peGreen = ds.green[e];
        t.paletteEntries[j].peBlue = ds.blue[e];
        // PC_NOCOLLAPSE asks that each entry get its own system palette slot, so that entries are
        // not merged with existing colours.
        if (palette) t.paletteEntries[j].peFlags = wl::PC_NOCOLLAPSE;
    }
    if (!palette || t.palette == nullptr) return;
    wl::SetPaletteEntries(t.palette, 0, static_cast<wl::UINT>(count), t.paletteEntries);
    // Realising the palette sends the new entries to the display.
    if (t.drawContext != nullptr) wl::RealizePalette(t.drawContext);
}

// ---- filled shapes and points ----

void qqwrect(LibraryState& state, int x, int y, int width, int height, ColourValue colour) {
    // The colour is set even when the rectangle turns out empty.
    qqwclr(state, colour);
    const Screen s = screenOf(state);
    if (!s || width <= 0 || height <= 0) return;
    DriverState& ds = *s.ds;
    if (ds.glMode) {
        const auto clampInt = [](long long v) {
            return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
        };
        // OpenGL rows count from the bottom. With pixelHeight 600, y 10 and height 20, top is 589
        // and bottom is 570, which is 20 rows. The sums are done in long long and clamped to int.
        const int top = clampInt(static_cast<long long>(ds.pixelHeight) - y - 1);
        const int bottom = clampInt(static_cast<long long>(ds.pixelHeight) - y - height);
        const int right = clampInt(static_cast<long long>(x) + width - 1);
        glBegin(GL_QUADS);
        glVertex2i(x, top);
        glVertex2i(right, top);
        glVertex2i(right, bottom);
        glVertex2i(x, bottom);
        glEnd();
        return;
    }
    if (ds.directAccess) {
        if (!directOn(s)) return;
        const Box c = copyBox(s);
        // Both loop ends are inclusive and limited to the copy box. The counters are long long so
        // that x + width cannot overflow.
        const long long x2 = std::min<long long>(static_cast<long long>(x) + width - 1, c.x2);
        const long long y2 = std::min<long long>(static_cast<long long>(y) + height - 1, c.y2);
        for (long long py = std::max(y, c.y1); py <= y2; ++py)
            for (long long px = std::max(x, c.x1); px <= x2; ++px) copyPixel(s, static_cast<int>(px), static_cast<int>(py));
        return;
    }
    if (width == 1 && height == 1) {
        wl::SetPixel(s.t->drawContext, x, y, static_cast<wl::COLORREF>(s.t->colourRef));
        return;
    }
    // FillRect leaves out the right and bottom edges, so the rectangle ends one past the last
    // pixel. The end is capped at INT32_MAX.
    const wl::RECT r{x, y, static_cast<int>(std::min<long long>(static_cast<long long>(x) + width, INT32_MAX)),
                     static_cast<int>(std::min<long long>(static_cast<long long>(y) + height, INT32_MAX))};
    wl::HBRUSH brush = wl::CreateSolidBrush(static_cast<wl::COLORREF>(s.t->colourRef));
    if (brush == nullptr) return;
    wl::FillRect(s.t->drawContext, &r, brush);
    wl::DeleteObject(brush);
}

void qqwpnt(LibraryState& state, int x, int y, ColourValue colour) {
    qqwclr(state, colour);
    const Screen s = screenOf(state);
    if (!s) return;
    // Points go through the same row flip as the other GL shapes.
    if (s.ds->glMode) {
        glBegin(GL_POINTS);
        glVertex2i(x, glRow(*s.ds, y));
        glEnd();
        return;
    }
    if (s.ds->directAccess) {
        if (!directOn(s)) return;
        const Box c = copyBox(s);
        // Direct access honours the clip rectangle here; the GDI path below does not check it.
        if (x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2) copyPixel(s, x, y);
        return;
    }
    wl::SetPixel(s.t->drawContext, x, y, static_cast<wl::COLORREF>(s.t->colourRef));
}

void qqwpoly(LibraryState& state, const double* xs, const double* ys, int n, int& error) {
    // error is cleared first, so any early return reports success.
    error = 0;
    const Screen s = screenOf(state);
    if (!s || n <= 0 || xs == nullptr || ys == nullptr) return;
    DriverState& ds = *s.ds;
    if (ds.glMode) {
        // Three or four vertices become one OpenGL primitive, so a four-point shape should be
        // convex. Other counts go to the scanline fill.
        if (n == 3 || n == 4) {
            glBegin(n == 4 ? GL_QUADS : GL_TRIANGLES);
            for (int i = 0; i < n; ++i) glVertex2i(pixelOf(xs[i]), pixelOf(ds.pixelHeight - 1 - ys[i]));
            glEnd();
        } else {
            qqwglfil(state, xs, ys, n, error);
        }
        return;
    }
    // error 1 reports a failed allocation of the rounded vertex list. Nothing is drawn in that
    // case.
    auto* points = static_cast<wl::POINT*>(std::malloc(sizeof(wl::POINT) * static_cast<size_t>(n)));
    if (points == nullptr) {
        error = 1;
        return;
    }
    for (int i = 0; i < n; ++i) points[i] = wl::POINT{pixelOf(xs[i]), pixelOf(ys[i])};
    // Polygon fills with the current colour's brush and outlines with the selected pen.
    withBrush(s, [&](wl::HDC dc) { wl::Polygon(dc, points, n); });
    std::free(points);
}

void qqwglfil(LibraryState& state, const double* xs, const double* ys, int n, int& error) {
    error = 0;
    const Screen s = screenOf(state);
    if (!s || n <= 0 || xs == nullptr || ys == nullptr) return;
    DriverState& ds = *s.ds;
    if (ds.pixelWidth <= 0) return;
    // The row buffer holds 4 bytes per pixel of width. It is made on first use and kept in the
    // DriverState for later calls.
    if (ds.glRowBuffer == nullptr) {
        ds.glRowBuffer = static_cast<uint8_t*>(std::malloc(4 * static_cast<size_t>(ds.pixelWidth)));
        if (ds.glRowBuffer == nullptr) {
            error = 1;
            return;
        }
    }
    double ymin = ys[0], ymax = ys[0];
    for (int i = 1; i < n; ++i) {
        ymin = std::min(ymin, ys[i]);
        ymax = std::max(ymax, ys[i]);
    }
    // Only rows between the rounded lowest and highest y, cut to the clip rows, are scanned.
    const int rowFirst = std::max(pixelOf(ymin), ds.clipY1);
    const int rowLast = std::min(pixelOf(ymax), ds.clipY2);
    constexpr int kMaxCrossings = 99;
    int crossings[kMaxCrossings];
    for (int y = rowFirst; y <= rowLast; ++y) {
        int found = 0;
        for (int i = 0; i < n; ++i) {
            const int j = i + 1 < n ? i + 1 : 0;
            const double ya = ys[i], yb = ys[j];
            // The half-open test counts a vertex lying exactly on a row once, for one of its two
            // edges, so spans pair up correctly.
            if (!((ya < y && y <= yb) || (yb < y && y <= ya))) continue;
            // Edges with almost no vertical extent use their start x, which avoids dividing by a
            // tiny difference.
            const double x = std::fabs(yb - ya) < 0.01 ? xs[i] : xs[i] + (xs[j] - xs[i]) * (y - ya) / (yb - ya);
            // Beyond 99 crossings on one row, the extra ones are dropped and error is set to 1,
            // but the row is still filled.
            if (found == kMaxCrossings) {
                error = 1;
                continue;
            }
            crossings[found++] = pixelOf(x);
        }
        std::sort(crossings, crossings + found);
        // Sorted crossings pair up in order, so crossings 10, 20, 30, 40 fill 10..20 and 30..40.
        // An odd last crossing is left unpaired.
        for (int k = 0; k < found; k += 2) {
            // Since the crossings are sorted, once a span starts right of the clip, no later span
            // can be inside it.
            if (k + 1 >= found || crossings[k] > ds.clipX2) break;
            if (crossings[k + 1] < ds.clipX1) continue;
            const int left = std::max(crossings[k], std::max(ds.clipX1, 0));
            const int right = std::min(crossings[k + 1], std::min(ds.clipX2, ds.pixelWidth - 1));
            if (right < left) continue;
            const int length = right - left + 1;
            for (int p = 0; p < length; ++p) {
                uint8_t* px = ds.glRowBuffer + 4 * static_cast<std::ptrdiff_t>(p);
                px[0] = ds.currentRed;
                px[1] = ds.currentGreen;
                px[2] = ds.currentBlue;
                px[3] = 255;
            }
            // Each span is drawn as one RGBA row, with the row flipped to OpenGL's bottom-up
            // count.
            glRasterPos2i(left, ds.pixelHeight - y - 1);
            glDrawPixels(length, 1, GL_RGBA, GL_UNSIGNED_BYTE, ds.glRowBuffer);
        }
    }
}

void qqwsline(LibraryState& state, const wl::POINT* points, int count) {
    const Screen s = screenOf(state);
    if (!s || points == nullptr || count <= 0) return;
    // OpenGL needs the row flip; it is applied to each point.
    if (s.ds->glMode) {
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i < count; ++i) glVertex2i(points[i].x, glRow(*s.ds, points[i].y));
        glEnd();
        return;
    }
    // Direct access draws pixel by pixel into the copy.
    if (s.ds->directAccess) {
        copyPolyline(state, points, count);
        return;
    }
    // Unlike qqwplin, no end pixel is added here.
    wl::Polyline(s.t->drawContext, points, count);
}

void qqwsfill(LibraryState& state, const wl::POINT* points, int count) {
    const Screen s = screenOf(state);
    if (!s || points == nullptr || count <= 0) return;
    // The polygon uses the GL colour already set.
    if (s.ds->glMode) {
        glBegin(GL_POLYGON);
        for (int i = 0; i < count; ++i) glVertex2i(points[i].x, glRow(*s.ds, points[i].y));
        glEnd();
        return;
    }
    // There is no direct-access branch, so fills go to the drawing context in every non-GL mode.
    // The brush is whatever is selected, which qqwsymb arranges.
    wl::Polygon(s.t->drawContext, points, count);
}

void qqwsymb(LibraryState& state, int symbol, int x, int y, int size) {
    const Screen s = screenOf(state);
    if (!s || symbol < 0 || symbol > 23) return;
    const bool gl = s.ds->glMode;
    // Coordinates stay far from the int limits whatever the size.
    const int h = std::clamp(size / 2, 1, 1 << 24);
    x = std::clamp(x, -(1 << 28), 1 << 28);
    y = std::clamp(y, -(1 << 28), 1 << 28);
    const int c = h / 2;
    wl::HDC dc = s.t->drawContext;
    // Symbols 16..23 are filled, except 22. Only the GDI path needs a brush, because qqwsfill in
    // GL mode uses the GL colour.
    const bool filled = symbol >= 16 && symbol <= 23 && symbol != 22;
    wl::HBRUSH brush = nullptr;
    wl::HGDIOBJ oldBrush = nullptr;
    if (filled && !gl) {
        brush = wl::CreateSolidBrush(static_cast<wl::COLORREF>(s.t->colourRef));
        if (brush != nullptr) oldBrush = wl::SelectObject(dc, brush);
    }

    auto line = [&](std::initializer_list<wl::POINT> pts) {
        qqwsline(state, pts.begin(), static_cast<int>(pts.size()));
    };
    auto shape = [&](std::initializer_list<wl::POINT> pts) {
        // Outline: closed polyline; filled: polygon.
        if (filled) {
            qqwsfill(state, pts.begin(), static_cast<int>(pts.size()));
        } else {
            // This holds up to eight vertices plus the repeated first one that closes the outline.
            wl::POINT closed[9];
            int n = 0;
            for (const wl::POINT& p : pts) closed[n++] = p;
            closed[n++] = *pts.begin();
            qqwsline(state, closed, n);
        }
    };

    // The flags combine, so one symbol can draw several parts. Symbol 8 is a plus and a cross, and
    // 12 is a plus and a square.
    const bool plus = symbol == 3 || symbol == 8 || symbol == 9 || symbol == 10 || symbol == 12;
    const bool cross = symbol == 4 || symbol == 7 || symbol == 8 || symbol == 13;
    const bool square = symbol == 0 || symbol == 7 || symbol == 12 || symbol == 14 || symbol == 16;
    const bool octagon = symbol == 1 || symbol == 10 || symbol == 13 || symbol == 17;
    const bool triangle = symbol == 2 || symbol == 11 || symbol == 14 || symbol == 18;
    const bool inverted = symbol == 6 || symbol == 11 || symbol == 20;
    const bool diamond = symbol == 5 || symbol == 9 || symbol == 19;

    if (plus) {
        line({{x - h, y}, {x + h, y}});
        line({{x, y - h}, {x, y + h}});
    }
    if (cross) {
        line({{x - h, y - h}, {x + h, y + h}});
        line({{x - h, y + h}, {x + h, y - h}});
    }
    if (square) shape({{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}});
    if (octagon)
        shape({{x - c, y - h},
               {x + c, y - h},
               {x + h, y - c},
               {x + h, y + c},
               {x + c, y + h},
               {x - c, y + h},
               {x - h, y + c},
               {x - h, y - c}});
    if (triangle) shape({{x, y - h}, {x + h, y + h}, {x - h, y + h}});
    if (inverted) shape({{x, y + h}, {x - h, y - h}, {x + h, y - h}});
    if (diamond) shape({{x, y - h}, {x + h, y}, {x, y + h}, {x - h, y}});

    // The round symbols 15, 21, 22 and 23 exist only through GDI, so in GL mode they draw nothing.
    if (!gl) {
        // An arc whose start and end points are the same draws the whole circle.
        if (symbol == 15) wl::Arc(dc, x - h, y - h, x + h, y + h, x + h, y, x + h, y);
        if (symbol == 21) wl::Ellipse(dc, x - h, y - h, x + h, y + h);
        if (symbol == 22) {
            wl::Arc(dc, x - h, y - h, x + h, y + h, x + h, y, x - h, y);
            line({{x - h, y}, {x + h, y}});
        }
        if (symbol == 23) wl::Chord(dc, x - h, y - h, x + h, y + h, x + h, y, x - h, y);
    }
    // The brush is restored and deleted only when one was made.
    if (brush != nullptr) {
        if (oldBrush != nullptr) wl::SelectObject(dc, oldBrush);
        wl::DeleteObject(brush);
    }
}

void qqwtri(LibraryState& state, const int* xs, const int* ys, ColourValue colour) {
    qqwclr(state, colour);
    const Screen s = screenOf(state);
    if (!s || xs == nullptr || ys == nullptr) return;
    if (s.ds->glMode) {
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < 3; ++i) glVertex2i(xs[i], glRow(*s.ds, ys[i]));
        glEnd();
        return;
    }
    wl::HDC dc = s.t->drawContext;
    // A triangle with no height is drawn as a line from its lowest x to its highest x. The end
    // goes one past, because LineTo leaves out its last pixel. INT32_MAX is not incremented, so
    // the end cannot overflow.
    if (ys[0] == ys[1] && ys[1] == ys[2]) {
        const int lo = std::min({xs[0], xs[1], xs[2]}), hi = std::max({xs[0], xs[1], xs[2]});
        wl::MoveToEx(dc, lo, ys[0], nullptr);
        wl::LineTo(dc, hi == INT32_MAX ? hi : hi + 1, ys[0]);
        return;
    }
    if (xs[0] == xs[1] && xs[1] == xs[2]) {
        const int lo = std::min({ys[0], ys[1], ys[2]}), hi = std::max({ys[0], ys[1], ys[2]});
        wl::MoveToEx(dc, xs[0], lo, nullptr);
        wl::LineTo(dc, xs[0], hi == INT32_MAX ? hi : hi + 1);
        return;
    }
    const wl::POINT points[3] = {{xs[0], ys[0]}, {xs[1], ys[1]}, {xs[2], ys[2]}};
    // Filled with the current colour and outlined with the current pen.
    withBrush(s, [&](wl::HDC d) { wl::Polygon(d, points, 3); });
}

// ---- the screen polyline buffer ----

void qqwline(LibraryState& state, int x, int y, int op) {
    const Screen s = screenOf(state);
    if (!s || s.ds->glMode) return;
    WindowTable& t = *s.t;
    // The vertex buffer must exist; without it, nothing is buffered or drawn.
    if (t.lineVertices == nullptr) return;
    // op 2 draws to the point. It is appended unless it repeats the last vertex, and nothing is
    // drawn until the buffer holds kScreenLinePoints.
    if (op == 2 && t.lineCount > 0) {
        const wl::POINT& last = t.lineVertices[t.lineCount - 1];
        if (last.x != x || last.y != y) t.lineVertices[t.lineCount++] = wl::POINT{x, y};
        t.lineFlushed = false;
        if (t.lineCount < kScreenLinePoints) return;
    }
    // Any other op, a full buffer, or op 2 on an empty buffer draws what is buffered. For example
    // op 3 (1,1), op 2 (5,1) and op 2 (5,5), followed by op 3 (9,9), draws the three-point line
    // and leaves only (9,9).
    qqwplin(state, t.lineVertices, t.lineCount);
    if (op == 999) {
        // op 999 keeps the last vertex as the next start, so later points continue the same line.
        // Other ops start afresh at (x, y).
        if (t.lineCount > 0) t.lineVertices[0] = t.lineVertices[t.lineCount - 1];
    } else {
        t.lineVertices[0] = wl::POINT{x, y};
    }
    // A lone, flushed start point is not drawn on its own by qqwplin.
    t.lineFlushed = true;
    t.lineCount = 1;
}

void qqwflush(LibraryState& state, int which) {
    const Screen s = screenOf(state);
    if (s.ds == nullptr) return;
    // Any other value goes to the DriverState's flush instead of the window buffer.
    if (which != 1) {
        qqvflush(*s.ds);
        return;
    }
    if (s.t == nullptr || s.ds->glMode) return;
    WindowTable& t = *s.t;
    if (t.lineVertices == nullptr || t.lineCount <= 0) return;
    if (t.lineCount == 1 && t.lineFlushed) return;
    qqwplin(state, t.lineVertices, t.lineCount);
    // The last vertex becomes the new start, so a following op 2 continues the line without a gap.
    t.lineVertices[0] = t.lineVertices[t.lineCount - 1];
    t.lineCount = 1;
    t.lineFlushed = true;
}

void qqwplin(LibraryState& state, const wl::POINT* points, int count) {
    const Screen s = screenOf(state);
    if (!s || points == nullptr || count <= 0) return;
    // This skips the lone start point that a flush or a move leaves behind.
    if (count == 1 && s.t->lineFlushed) return;
    DriverState& ds = *s.ds;
    WindowTable& t = *s.t;
    if (ds.directAccess) {
        copyPolyline(state, points, count);
        return;
    }
    // The sink sees the points before GDI draws them.
    if (polylineSink != nullptr) polylineSink(polylineSinkContext, points, count);
    wl::HDC dc = t.drawContext;
    const auto ref = static_cast<wl::COLORREF>(t.colourRef);
    if (count >= 2) {
        wl::Polyline(dc, points, count);
        // The layer leaves the end pixel out, as the desktop does.
        wl::SetPixel(dc, points[count - 1].x, points[count - 1].y, ref);
        return;
    }
    // A single point with a wider pen is drawn according to lineCap: cap 0 or width 1 gives one
    // pixel, cap 1 a disc, and other caps a square.
    const int x = points[0].x, y = points[0].y, w = ds.penWidth;
    if (w <= 1 || ds.lineCap == 0) {
        wl::SetPixel(dc, x, y, ref);
        return;
    }
    // Width 5 at (10,10) gives the box 8..13. GDI leaves out the right and bottom edges, so 5
    // pixels are covered each way.
    const int left = x - w / 2, top = y - w / 2;
    if (ds.lineCap == 1) {
        // A disc of the pen's width about the point.
        withBrush(s, [&](wl::HDC d) {
            // The null pen leaves the brush alone to fill the disc.
            wl::HGDIOBJ oldPen = wl::SelectObject(d, wl::GetStockObject(wl::NULL_PEN));
            wl::Ellipse(d, left, top, left + w, top + w);
            if (oldPen != nullptr) wl::SelectObject(d, oldPen);
        });
        return;
    }
    const wl::RECT r{left, top, left + w, top + w};
    wl::HBRUSH brush = wl::CreateSolidBrush(ref);
    if (brush == nullptr) return;
    wl::FillRect(dc, &r, brush);
    wl::DeleteObject(brush);
}

void qqwsetpx(LibraryState& state, int x, int y) {
    const Screen s = screenOf(state);
    // Only the copy's bounds are checked here, not the clip rectangle.
    if (!s || !directOn(s)) return;
    copyPixel(s, x, y);
}

void qqwglseg(LibraryState& state, double x1, double y1, double x2, double y2) {
    const Screen s = screenOf(state);
    if (!s) return;
    DriverState& ds = *s.ds;
    if (!ds.glMode) {
        // The GL device without a rendering context draws through the
        // software back buffer like XWIN.
        WindowTable& t = *s.t;
        const int ax = pixelOf(x1), ay = pixelOf(y1);
        // When the start equals the last buffered vertex, the segment extends the current
        // polyline. Otherwise a move (op 3) first draws the buffer and starts afresh.
        const bool joined = t.lineCount > 0 && t.lineVertices != nullptr &&
                            t.lineVertices[t.lineCount - 1].x == ax && t.lineVertices[t.lineCount - 1].y == ay;
        if (!joined) qqwline(state, ax, ay, 3);
        qqwline(state, pixelOf(x2), pixelOf(y2), 2);
        return;
    }
    const double h = ds.pixelHeight - 1;
    // A segment shorter than half a pixel on both axes is drawn as a single point at its start.
    if (std::fabs(x2 - x1) >= 0.5 || std::fabs(y2 - y1) >= 0.5) {
        glBegin(GL_LINE_STRIP);
        glVertex2d(x1, h - y1);
        glVertex2d(x2, h - y2);
        glEnd();
    } else {
        glBegin(GL_POINTS);
        glVertex2d(x1, h - y1);
        glEnd();
    }
}

}  // namespace plotlib
