/*
 * Reads and writes window pixels and rows, saves and loads the window image as a bitmap file, and
 * maps colour indices to and from stored palette values. Outside OpenGL, every pixel goes through
 * a CopyBits view from directCopy, which works only between qqwimage op 0, which copies the
 * current bitmap's bits into pixelCopy, and a later qqwimage call, which writes them back.
 * pixelPathOf picks how each pixel is reached: 16-bit displays use GetPixel and SetPixel on the
 * draw context, deeper displays use blue-green-red bytes in the copy, and palette displays store
 * values through qqwindex and qqwunidx. OpenGL mode uses glDrawPixels and glReadPixels with rows
 * flipped to count from the bottom.
 */
#include "plotlib/screen/pixel_access.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "plotlib/raster/bitmap_file.h"
#include "plotlib/raster/colour_helpers.h"
#include "plotlib/raster/raster_page.h"
#include "plotlib/screen/screen_drawing.h"
#include "plotlib/screen/transparency.h"
#include "plotlib/screen/window_table.h"

namespace plotlib {

using namespace winlayer;

namespace {

// Pixel layout codes of the files this window writes: four bytes blue,
// green, red, unused; one stored palette value per pixel.
constexpr int kLayoutBgrx = 4;
constexpr int kLayoutStored = 0;
// Layout 1 holds colour indices, which loading turns into stored values with qqwindex.
constexpr int kLayoutIndex = 1;

// The low byte of an index colour, also of a negative value.
inline int lowByte(int v) { return static_cast<int>(static_cast<unsigned>(v) & 0xFFu); }

inline int clampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Explicit colours match only when transparency is on and all three components are equal.
bool transparentRgb(const DriverState& ds, int r, int g, int b) {
    return ds.transparentColour != -1 && r == ds.transparentRed && g == ds.transparentGreen &&
           b == ds.transparentBlue;
}

// transparentColour holds the index set by set_transparent_colour; an explicit transparent colour
// stores its nearest palette index here.
bool transparentIndex(const DriverState& ds, int v) {
    return ds.transparentColour != -1 && v == ds.transparentColour;
}

// The GL row buffer (4 x pixelWidth bytes), made when missing; null when
// there is no memory or no width.
uint8_t* glRow(DriverState& ds) {
    // The buffer is allocated on first use and then reused by every GL row write and by qqwsavgl.
    if (ds.glRowBuffer == nullptr && ds.pixelWidth > 0)
        ds.glRowBuffer = static_cast<uint8_t*>(std::malloc(4 * static_cast<std::size_t>(ds.pixelWidth)));
    return ds.glRowBuffer;
}

// OpenGL row of a window row (y downwards on the window).
inline int glRowOf(const DriverState& ds, int y) { return ds.pixelHeight - y - 1; }

void glPixel(const DriverState& ds, int x, int y, int r, int g, int b) {
    // Alpha 255 keeps the drawn pixel opaque.
    const GLubyte px[4] = {static_cast<GLubyte>(r), static_cast<GLubyte>(g), static_cast<GLubyte>(b), 255};
    glRasterPos2i(x, glRowOf(ds, y));
    glDrawPixels(1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
}

// Red, green, blue of a pixel of the copy (and its colour index for stored
// values); zeros outside.
void readCopyPixel(DriverState& ds, const CopyBits& copy, int x, int y, int& r, int& g, int& b, int& index) {
    // Black with index -1 is the answer outside the copy. An index of -1 tells callers to find the
    // nearest palette entry themselves.
    r = g = b = 0;
    index = -1;
    if (!copy.inside(x, y)) return;
    switch (pixelPathOf(ds)) {
        case PixelPath::SetPixel: {
            // On 16-bit displays the colour is read from the draw context, not from the copied
            // bits.
            const COLORREF c = GetPixel(ds.windowTable->drawContext, x, y);
            r = GetRValue(c);
            g = GetGValue(c);
            b = GetBValue(c);
            return;
        }
        case PixelPath::Rgb: {
            if (copy.bytesPerPixel < 3) return;
            const uint8_t* p = copy.at(x, y);
            b = p[0];
            g = p[1];
            r = p[2];
            return;
        }
        case PixelPath::Stored:
            // The stored value is turned back into a colour index, whose colour comes from the
            // driver's own tables.
            index = qqwunidx(ds, *copy.at(x, y));
            r = ds.red[index];
            g = ds.green[index];
            b = ds.blue[index];
            return;
    }
}

// Bytes the file still holds after what was read so far; -1 when unknown.
long long bytesLeft(std::FILE* f) {
    // The file is sought to its end and back to where it was, so later reads continue from the
    // same place.
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(f);
    if (end < 0 || std::fseek(f, here, SEEK_SET) != 0) return -1;
    return static_cast<long long>(end) - here;
}

// Opens a bitmap file and reads its header for a loader: 0 and the open file
// with rows as the header says, else the loader's result (file closed).
// The rows the loader will read (rowsWanted of them) must be in the file.
int openBitmap(const char* name, int values[kBitmapValues], std::FILE*& file) {
    // Returns 1 when there is no name or the file cannot be opened, and 3 when qqbmphdr rejects
    // the header. The file is null after either failure.
    file = name != nullptr ? std::fopen(name, "rb") : nullptr;
    if (file == nullptr) return 1;
    if (qqbmphdr(file, values) != 0) {
        std::fclose(file);
        file = nullptr;
        return 3;
    }
    return 0;
}

// Whether the file holds `rows` rows of `rowBytes` bytes after its header.
bool rowsPresent(std::FILE* f, int rowBytes, int rows) {
    const long long left = bytesLeft(f);
    // The product is formed in 64 bits, so large header values cannot wrap into a small
    // requirement.
    return left >= 0 && left >= static_cast<long long>(rowBytes) * rows;
}

// Index of a value stored by a palette display (pixel layout 0).
int storedToIndex(int v, int offset) {
    // This reverses the shifted mapping of qqwindex, 2 * (value - offset) - 1, clamped to 0..255.
    // With offset 10: value 11 gives 1, value 20 gives 19, and value 5 gives -11, which clamps to
    // 0.
    if (v == offset) return 0;
    // The offset comes from the file: computed wide, any value only clamps.
    const long long index = 2LL * (static_cast<long long>(v) - offset) - 1;
    return index < 0 ? 0 : index > 255 ? 255 : static_cast<int>(index);
}

}  // namespace

// ---- copied bits ----

PixelPath pixelPathOf(const DriverState& ds) {
    // A 16-bit display goes pixel by pixel through the context, any depth above 8 through
    // blue-green-red bytes, and 8 bits or fewer through stored palette values.
    if (ds.bitsPerPixel == 16) return PixelPath::SetPixel;
    if (ds.bitsPerPixel > 8) return PixelPath::Rgb;
    return PixelPath::Stored;
}

bool directCopy(DriverState& ds, CopyBits& copy) {
    const WindowTable* t = ds.windowTable;
    // Without an active direct access there is no copy, so every GDI pixel read or write stops
    // here.
    if (!ds.directAccess || t == nullptr) return false;
    const BackBufferInfo& info = t->bitmapInfo;
    copy.bits = t->pixelCopy;
    copy.width = info.width;
    copy.height = info.height;
    copy.rowBytes = info.rowBytes;
    copy.bytesPerPixel = info.bitsPerPixel / 8;
    // The 16-bit path never touches the bits, so it needs only the draw context.
    if (pixelPathOf(ds) == PixelPath::SetPixel) return t->drawContext != nullptr;
    if (copy.bits == nullptr || copy.width <= 0 || copy.height <= 0 || copy.bytesPerPixel < 1) return false;
    // The copy must hold every row it claims.
    const long long need = static_cast<long long>(copy.rowBytes) * copy.height;
    // Each row must cover width × bytes per pixel, and all rows must fit in the copied bytes. For
    // example, rowBytes 3200 and height 600 need 1,920,000 ≤ bitsSize.
    return copy.rowBytes >= copy.width * copy.bytesPerPixel && need <= t->bitsSize;
}

void putWindowPixel(DriverState& ds, const CopyBits& copy, int x, int y, int red, int green, int blue,
                    int index) {
    if (!copy.inside(x, y)) return;
    switch (pixelPathOf(ds)) {
        case PixelPath::SetPixel:
            SetPixel(ds.windowTable->drawContext, x, y, RGB(red, green, blue));
            return;
        case PixelPath::Rgb: {
            // A copy with fewer than 3 bytes per pixel has no room for blue, green and red, so
            // nothing is written.
            if (copy.bytesPerPixel < 3) return;
            uint8_t* p = copy.at(x, y);
            p[0] = static_cast<uint8_t>(blue);
            p[1] = static_cast<uint8_t>(green);
            p[2] = static_cast<uint8_t>(red);
            return;
        }
        case PixelPath::Stored:
            *copy.at(x, y) = static_cast<uint8_t>(qqwindex(ds, index));
            return;
    }
}

// ---- stored palette values ----

int storedValueOffset() { return systemPaletteOffset(); }

namespace {
bool fourBitDisplay(const DriverState& ds) {
    // The window table's palette kind decides when a table exists; otherwise the display depth
    // does.
    return ds.windowTable != nullptr ? ds.windowTable->paletteKind == 2 : ds.bitsPerPixel == 4;
}

// Whether palette indices are shifted: a palette of fewer than 256 entries
// holding a full colour table. Direct access records it in indexOffset when
// it begins; it is worked out here from the same state so that the mapping
// also holds outside direct access (the blend of the transparency buffer).
bool shiftedIndices(const DriverState& ds) {
    const WindowTable* t = ds.windowTable;
    return t != nullptr && t->paletteSize < 256 && ds.driverTableKind != 0 && ds.driverTableKind != 7;
}
}  // namespace

// The stored value is the system palette offset plus a slot, capped at 255. Unshifted kind 0 folds
// indices onto 1..8: 9 → 1, 16 → 8. Kind 7 takes the index modulo 16: 17 → 1. Shifted 4-bit
// displays spread 1..254 over 1..14: 128 gives (127 × 13 / 253) + 1.5 = 8.03, so slot 8. Other
// shifted tables halve the index: 255 → 128.
int qqwindex(const DriverState& ds, int index) {
    // A negative index keeps only its low byte, so -1 maps as 255.
    const int v = lowByte(index);
    const int offset = storedValueOffset();
    const bool shifted = shiftedIndices(ds);
    int slot;
    if (!shifted) {
        // The small and the 16-colour tables keep each index in the palette
        // slot the drawing routines use for it, so that an index beyond the
        // table cannot land outside the driver's entries.
        if (ds.driverTableKind == 0)
            slot = v == 0 ? 0 : (v % 8 == 0 ? 8 : v % 8);
        else if (ds.driverTableKind == 7)
            slot = v % 16;
        else
            slot = v;
    } else if (fourBitDisplay(ds)) {
        slot = v == 0 ? 0 : (v == 255 ? 15 : static_cast<int>((v - 1) * 13.0 / 253.0 + 1.5));
    } else {
        slot = (v + 1) / 2;
    }
    return std::min(offset + slot, 255);
}

int qqwunidx(const DriverState& ds, int stored) {
    // d is the stored value's distance from the system palette offset. Values at or below the
    // offset are index 0.
    const int d = lowByte(stored) - storedValueOffset();
    const bool shifted = shiftedIndices(ds);
    if (d <= 0) return 0;
    if (!shifted) return clampByte(d);
    if (fourBitDisplay(ds)) {
        if (d == 15) return 255;
        // A shifted 4-bit slot d maps back to (d - 1) × 253 / 13 + 1.5. For example, slot 8 gives
        // 137; slot 15 is pinned to 255.
        return clampByte(static_cast<int>((d - 1) * 253.0 / 13.0 + 1.5));
    }
    // Other shifted tables double the slot: slot 128 gives 255.
    return clampByte(2 * d - 1);
}

// ---- direct access ----

void qqwimage(LibraryState& state, int op, int& error) {
    // Op 0 begins direct access and any other op ends it. error is 1 only when a begin has no
    // window table, no readable bitmap, an impossible size or no memory, or when ending with the
    // transparency buffer as target makes qqwcaptr fail.
    error = 0;
    DriverState* dsp = driverStateOf(state);
    WindowTable* t = dsp != nullptr ? dsp->windowTable : nullptr;
    if (t == nullptr) {
        if (op == 0) error = 1;
        return;
    }
    DriverState& ds = *dsp;
    if (op == 0) {
        // Buffered drawing reaches the bitmap before its bits are copied.
        qqwflush(state, 1);
        if (ds.glMode) return;
        // A second begin keeps what the first set up: the copy that holds
        // what was drawn since, or the transparency buffer's picture.
        if (ds.directAccess) return;
        BITMAP bm{};
        if (t->currentBitmap == nullptr || GetObjectA(t->currentBitmap, sizeof bm, &bm) == 0) {
            error = 1;
            return;
        }
        t->bitmapInfo = BackBufferInfo{bm.bmType, bm.bmWidth, bm.bmHeight, bm.bmWidthBytes, bm.bmPlanes,
                                       bm.bmBitsPixel};
        // Size is row bytes × rows × planes. For example, 3200 × 600 × 1 = 1,920,000; sizes of
        // zero or above INT_MAX fail the begin.
        const long long size = static_cast<long long>(bm.bmWidthBytes) * bm.bmHeight * std::max<int>(bm.bmPlanes, 1);
        if (size <= 0 || size > INT_MAX) {
            error = 1;
            return;
        }
        t->bitsSize = static_cast<int>(size);
        t->pixelCopy = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(size)));
        if (t->pixelCopy == nullptr) {
            error = 1;
            return;
        }
        GetBitmapBits(t->currentBitmap, static_cast<long>(size), t->pixelCopy);
        // The shift in effect when access began is kept in the table.
        t->indexOffset = shiftedIndices(ds);
        // directAccess is set before qqwtoalp, whose directCopy refuses without it.
        ds.directAccess = true;
        // With the transparency buffer as target, its picture is taken from the copy, and the copy
        // is then dropped. Pixel writes through directCopy then stop at the missing bits, except
        // on 16-bit displays.
        if (ds.drawTarget == 2) {
            qqwtoalp(state);
            std::free(t->pixelCopy);
            t->pixelCopy = nullptr;
        }
        return;
    }
    if (ds.glMode) return;
    // What was drawn into the copy goes back first, also when the
    // transparency buffer became the target since the copy was taken.
    if (t->pixelCopy != nullptr) {
        // The 16-bit path drew into the context directly, so its copy is only freed.
        if (pixelPathOf(ds) != PixelPath::SetPixel && t->currentBitmap != nullptr)
            SetBitmapBits(t->currentBitmap, static_cast<DWORD>(t->bitsSize), t->pixelCopy);
        std::free(t->pixelCopy);
        t->pixelCopy = nullptr;
    }
    // Ending with the transparency buffer as target hands its picture back through qqwcaptr, whose
    // result becomes the error.
    if (ds.drawTarget == 2) error = qqwcaptr(state);
    ds.directAccess = false;
}

void qqwwpix(LibraryState& state, int x, int y, ColourValue colour) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr || dsp->windowTable == nullptr) return;
    DriverState& ds = *dsp;
    const WindowTable& t = *ds.windowTable;
    int r, g, b, index;
    // An explicit colour has red in the low byte, then green, then blue. Only palette displays
    // need its nearest index.
    if (isExplicitColour(colour)) {
        const uint32_t c = static_cast<uint32_t>(colour);
        r = static_cast<int>(c & 0xFF);
        g = static_cast<int>((c >> 8) & 0xFF);
        b = static_cast<int>((c >> 16) & 0xFF);
        if (transparentRgb(ds, r, g, b)) return;
        if (ds.glMode) {
            glPixel(ds, x, y, r, g, b);
            return;
        }
        index = ds.bitsPerPixel <= 8 ? qqwnear(ds, r, g, b) : 0;
    } else {
        index = lowByte(colour);
        if (transparentIndex(ds, index)) return;
        if (ds.glMode) {
            // GL draws index colours from the driver's tables, while GDI reads the window
            // palette's entries.
            glPixel(ds, x, y, ds.red[index], ds.green[index], ds.blue[index]);
            return;
        }
        r = t.paletteEntries[index].peRed;
        g = t.paletteEntries[index].peGreen;
        b = t.paletteEntries[index].peBlue;
    }
    CopyBits copy;
    // Outside direct access the pixel is dropped.
    if (!directCopy(ds, copy)) return;
    putWindowPixel(ds, copy, x, y, r, g, b, index);
}

void qqwwrow(LibraryState& state, const uint8_t* data, int x, int y, int count, int rgb) {
    DriverState* ds = driverStateOf(state);
    if (ds == nullptr) return;
    // OpenGL mode draws through GL; otherwise the row goes through the copy.
    if (ds->glMode)
        qqwrowgl(state, data, x, y, count, rgb);
    else
        qqwrowg(state, data, x, y, count, rgb);
}

// data holds count RGB triples when rgb is not 0, else count indices, for window columns x onward
// on row y. Columns outside the copy are skipped. For example, x -5, count 20, width 10 draws
// columns 0..9 from data elements 5..14. Transparent pixels keep what the window had.
void qqwrowg(LibraryState& state, const uint8_t* data, int x, int y, int count, int rgb) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr || data == nullptr || count <= 0) return;
    DriverState& ds = *dsp;
    CopyBits copy;
    if (!directCopy(ds, copy) || y < 0 || y >= copy.height) return;
    const WindowTable& t = *ds.windowTable;
    const long long first = std::max<long long>(x, 0);
    const long long last = std::min<long long>(static_cast<long long>(x) + count, copy.width) - 1;
    for (long long col = first; col <= last; ++col) {
        const long long i = col - x;
        int r, g, b, index = 0;
        if (rgb != 0) {
            const uint8_t* p = data + 3 * i;
            r = p[0];
            g = p[1];
            b = p[2];
            if (transparentRgb(ds, r, g, b)) continue;
            // Only palette displays need a nearest index for an RGB pixel.
            if (pixelPathOf(ds) == PixelPath::Stored) index = qqwnear(ds, r, g, b);
        } else {
            index = data[i];
            if (transparentIndex(ds, index)) continue;
            r = t.paletteEntries[index].peRed;
            g = t.paletteEntries[index].peGreen;
            b = t.paletteEntries[index].peBlue;
        }
        putWindowPixel(ds, copy, static_cast<int>(col), y, r, g, b, index);
    }
}

void qqwrowgl(LibraryState& state, const uint8_t* data, int x, int y, int count, int rgb) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr || data == nullptr || count <= 0) return;
    DriverState& ds = *dsp;
    if (y < 0 || y >= ds.pixelHeight) return;
    // The row buffer holds one window row: the pixels left of the window
    // and right of it are not drawn.
    const long long first = std::max<long long>(x, 0);
    const long long last = std::min<long long>(static_cast<long long>(x) + count, ds.pixelWidth) - 1;
    if (first > last) return;
    uint8_t* buffer = glRow(ds);
    if (buffer == nullptr) return;
    const int n = static_cast<int>(last - first + 1);
    for (int k = 0; k < n; ++k) {
        const long long i = first - x + k;
        uint8_t* p = buffer + 4 * k;
        if (rgb != 0) {
            p[0] = data[3 * i];
            p[1] = data[3 * i + 1];
            p[2] = data[3 * i + 2];
        } else {
            const int v = data[i];
            // Indices are expanded to RGB, so the transparency test below compares colours for
            // both kinds of input.
            p[0] = ds.red[v];
            p[1] = ds.green[v];
            p[2] = ds.blue[v];
        }
        p[3] = 255;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With transparency off, the whole row is drawn in one call.
    if (ds.transparentColour == -1) {
        glRasterPos2i(static_cast<int>(first), glRowOf(ds, y));
        glDrawPixels(n, 1, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
        return;
    }
    // Runs of pixels that are not the transparent colour, each from its first
    // pixel.
    int k = 0;
    // For a five-pixel row whose third pixel is transparent, columns 0..1 and 3..4 are drawn in
    // two calls, and column 2 keeps its old colour.
    while (k < n) {
        const uint8_t* p = buffer + 4 * k;
        if (transparentRgb(ds, p[0], p[1], p[2])) {
            ++k;
            continue;
        }
        int end = k + 1;
        while (end < n) {
            const uint8_t* q = buffer + 4 * end;
            if (transparentRgb(ds, q[0], q[1], q[2])) break;
            ++end;
        }
        glRasterPos2i(static_cast<int>(first) + k, glRowOf(ds, y));
        glDrawPixels(end - k, 1, GL_RGBA, GL_UNSIGNED_BYTE, buffer + 4 * k);
        k = end;
    }
}

void qqwrpix(LibraryState& state, int x, int y, int& colour, int mode) {
    // 0 is the answer whenever there is no state, no direct access or the point is outside the
    // copy.
    colour = 0;
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr || dsp->windowTable == nullptr) return;
    DriverState& ds = *dsp;
    int r, g, b, index;
    if (ds.glMode) {
        GLubyte px[4] = {0, 0, 0, 0};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, glRowOf(ds, y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        r = px[0];
        g = px[1];
        b = px[2];
        index = -1;
    } else {
        CopyBits copy;
        if (!directCopy(ds, copy) || !copy.inside(x, y)) return;
        readCopyPixel(ds, copy, x, y, r, g, b, index);
    }
    // Mode 1 returns the explicit form that qqwwpix and option 32 decode: top byte 1, blue, green,
    // red. For example, pure red gives 0x010000FF. Other modes return the index, or the nearest
    // one when the path has no index.
    if (mode == 1)
        colour = static_cast<int>(0x01000000u | (static_cast<uint32_t>(b) << 16) | (static_cast<uint32_t>(g) << 8) |
                                  static_cast<uint32_t>(r));
    else
        colour = index >= 0 ? index : qqwnear(ds, r, g, b);
}

// Fills rows of width pixels, 3 RGB bytes each in mode 1 and else one index, starting at window
// row y. A negative height reads upwards: height -3 at y 10 fills buffer rows 0, 1 and 2 from
// window rows 10, 9 and 8.
void qqwrrow(LibraryState& state, uint8_t* buffer, int x, int y, int width, int height, int mode) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr || buffer == nullptr || width <= 0 || height == 0) return;
    DriverState& ds = *dsp;
    const int rows = static_cast<int>(std::min<long long>(height < 0 ? -static_cast<long long>(height) : height, INT_MAX));
    const int step = height < 0 ? -1 : 1;
    const int bytes = mode == 1 ? 3 : 1;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bytes;
    // The buffer is zeroed first, so rows and columns outside the window, or a failed read, leave
    // zeros.
    std::memset(buffer, 0, rowBytes * static_cast<std::size_t>(rows));
    if (ds.windowTable == nullptr) return;

    if (ds.glMode) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Index reads go through an RGBA scratch row and qqwnear; RGB reads go straight into the
        // caller's buffer.
        uint8_t* rgba = mode == 1 ? nullptr : static_cast<uint8_t*>(std::malloc(4 * static_cast<std::size_t>(width)));
        if (mode != 1 && rgba == nullptr) return;
        for (int k = 0; k < rows; ++k) {
            const long long row = static_cast<long long>(y) + static_cast<long long>(k) * step;
            uint8_t* out = buffer + rowBytes * static_cast<std::size_t>(k);
            if (row < 0 || row >= ds.pixelHeight) continue;
            if (mode == 1) {
                glReadPixels(x, glRowOf(ds, static_cast<int>(row)), width, 1, GL_RGB, GL_UNSIGNED_BYTE, out);
            } else {
                std::memset(rgba, 0, 4 * static_cast<std::size_t>(width));
                glReadPixels(x, glRowOf(ds, static_cast<int>(row)), width, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
                for (int i = 0; i < width; ++i)
                    out[i] = static_cast<uint8_t>(qqwnear(ds, rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]));
            }
        }
        std::free(rgba);
        return;
    }

    CopyBits copy;
    if (!directCopy(ds, copy)) return;
    for (int k = 0; k < rows; ++k) {
        const long long row = static_cast<long long>(y) + static_cast<long long>(k) * step;
        if (row < 0 || row >= copy.height) continue;
        uint8_t* out = buffer + rowBytes * static_cast<std::size_t>(k);
        const long long first = std::max<long long>(x, 0);
        const long long last = std::min<long long>(static_cast<long long>(x) + width, copy.width) - 1;
        for (long long col = first; col <= last; ++col) {
            int r, g, b, index;
            readCopyPixel(ds, copy, static_cast<int>(col), static_cast<int>(row), r, g, b, index);
            const long long i = col - x;
            if (mode == 1) {
                out[3 * i] = static_cast<uint8_t>(r);
                out[3 * i + 1] = static_cast<uint8_t>(g);
                out[3 * i + 2] = static_cast<uint8_t>(b);
            } else {
                out[i] = static_cast<uint8_t>(index >= 0 ? index : qqwnear(ds, r, g, b));
            }
        }
    }
}

// ---- window image as a BitmapFile ----

void qqwbmpio(LibraryState& state, std::FILE* file, const char* name, int op, int& error) {
    // Op 0 saves to an already open file; any other op loads the named file. GL mode picks the GL
    // routines.
    DriverState* ds = driverStateOf(state);
    const bool gl = ds != nullptr && ds->glMode;
    if (op == 0)
        error = gl ? qqwsavgl(state, file) : qqwsavbm(state, file);
    else
        error = gl ? qqwldgl(state, name) : qqwldbm(state, name);
}

// Returns 1 for a missing file or a short write, and 2 when there is no state, no direct access or
// no size. The copy's bitsSize bytes follow the header as stored, row padding included.
int qqwsavbm(LibraryState& state, std::FILE* file) {
    DriverState* dsp = driverStateOf(state);
    if (file == nullptr) return 1;
    if (dsp == nullptr) return 2;
    DriverState& ds = *dsp;
    CopyBits copy;
    if (!directCopy(ds, copy) || copy.bits == nullptr) return 2;
    const BackBufferInfo& info = ds.windowTable->bitmapInfo;
    const int bits = info.bitsPerPixel;
    int values[kBitmapValues];
    // The size written is what the stored rows hold.
    values[kBmpWidth] = std::min(ds.pixelWidth, copy.width);
    values[kBmpHeight] = std::min(ds.pixelHeight, copy.height);
    // A single plane records bits per pixel; several planes record the plane count.
    values[kBmpDepth] = info.planes == 1 ? bits : info.planes;
    values[kBmpRowBytes] = info.rowBytes;
    values[kBmpBitsPerPixel] = bits;
    values[kBmpFixed32] = 32;
    values[kBmpFixed0] = 0;
    // 32-bit back buffers keep blue, green, red, unused.
    values[kBmpLayout] = bits == 32 ? kLayoutBgrx : kLayoutStored;
    // Palette files record the system palette offset, so loading can move stored values to another
    // display's offset.
    values[kBmpPaletteOffset] = bits <= 8 ? storedValueOffset() : 0;
    if (values[kBmpWidth] <= 0 || values[kBmpHeight] <= 0) return 2;
    qqbmphdw(file, values, kBitmapWin);
    const std::size_t n = static_cast<std::size_t>(ds.windowTable->bitsSize);
    // A file that could not be written whole is a file error, not a saved
    // picture.
    if (std::fwrite(copy.bits, 1, n, file) != n || std::ferror(file)) return 1;
    return 0;
}

int qqwsavgl(LibraryState& state, std::FILE* file) {
    DriverState* dsp = driverStateOf(state);
    if (file == nullptr || dsp == nullptr) return 1;
    DriverState& ds = *dsp;
    if (ds.pixelWidth <= 0 || ds.pixelHeight <= 0) return 1;
    uint8_t* row = glRow(ds);
    if (row == nullptr) return 1;
    // The header gives width, height and 3 × width row bytes. The remaining values are fixed for
    // GL files.
    const int values[kBitmapValues] = {ds.pixelWidth, ds.pixelHeight, 24, 3 * ds.pixelWidth, 24, 32, 0, 5, 0};
    qqbmphdw(file, values, kBitmapGl);
    // Pack alignment 1 keeps each row at exactly 3 × width bytes. The 4 × pixelWidth GL row buffer
    // holds one such row.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const std::size_t n = 3 * static_cast<std::size_t>(ds.pixelWidth);
    for (int y = 0; y < ds.pixelHeight; ++y) {
        std::memset(row, 0, n);
        // Window rows are read from the top down, flipped to GL rows, so the file's first row is
        // the window's top.
        glReadPixels(0, glRowOf(ds, y), ds.pixelWidth, 1, GL_RGB, GL_UNSIGNED_BYTE, row);
        if (std::fwrite(row, 1, n, file) != n) return 1;
    }
    return std::ferror(file) ? 1 : 0;
}

// Loads into the direct-access copy. Results: 1 or 3 from opening, 2 for no state, no copy or no
// memory, 3 for a bad header or a short file, 4 for a depth this display cannot take.
int qqwldbm(LibraryState& state, const char* name) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr) return 2;
    DriverState& ds = *dsp;
    CopyBits copy;
    if (!directCopy(ds, copy) || copy.bits == nullptr) return 2;
    int v[kBitmapValues];
    std::FILE* f;
    const int opened = openBitmap(name, v, f);
    if (opened != 0) return opened;
    const int fileBits = v[kBmpBitsPerPixel];
    int result = 0;
    uint8_t* row = nullptr;
    uint8_t* converted = nullptr;
    // A file is accepted when its depth matches the display, or when it has 8 or more bits other
    // than 16, which are converted. A 4-bit file on an 8-bit display gives 4.
    if (!(fileBits == ds.bitsPerPixel || (fileBits > 7 && fileBits != 16))) {
        result = 4;
    } else if (checkBitmapHeader(v) != 0) {
        result = 3;
    } else {
        const int width = v[kBmpWidth], height = v[kBmpHeight], rowBytes = v[kBmpRowBytes];
        const int layout = v[kBmpLayout];
        // Moves stored values from the file's palette offset to this display's. A file offset of
        // 10 on a display offset of 20 adds 10.
        const int shift = storedValueOffset() - v[kBmpPaletteOffset];
        const int copyBits = copy.bytesPerPixel * 8;
        // Rows this window can take in its own form: stored palette values
        // or indices of 8 bits, blue-green-red 32-bit pixels.
        const bool ownForm = fileBits == copyBits &&
                             ((fileBits == 8 && (layout == kLayoutStored || layout == kLayoutIndex)) ||
                              (fileBits == 32 && (layout == 4 || layout == 7)));
        auto fix8 = [&](uint8_t* p, int n) {
            if (fileBits != 8) return;
            for (int i = 0; i < n; ++i)
                p[i] = layout == kLayoutIndex ? static_cast<uint8_t>(qqwindex(ds, p[i]))
                                              : static_cast<uint8_t>(p[i] + shift);
        };
        // Same form, row size and height: the whole image is read straight into the copy in one
        // read.
        if (ownForm && rowBytes == copy.rowBytes && height == copy.height) {
            if (!rowsPresent(f, rowBytes, height)) {
                result = 3;
            } else {
                const std::size_t n = static_cast<std::size_t>(rowBytes) * height;
                if (std::fread(copy.bits, 1, n, f) != n) result = 3;
                fix8(copy.bits, static_cast<int>(n));
            }
        } else {
            // Otherwise rows and columns are limited to the smaller of the file and the copy, and
            // rows go one at a time from window row 0.
            const int rows = std::min(height, copy.height);
            const int cols = std::min(width, copy.width);
            // A file too short for its rows is refused before its header's
            // sizes are allocated.
            const bool present = rowsPresent(f, rowBytes, rows);
            if (present) {
                row = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(rowBytes)));
                converted = static_cast<uint8_t*>(std::malloc(3 * static_cast<std::size_t>(width)));
            }
            if (!present) {
                result = 3;
            } else if (row == nullptr || converted == nullptr) {
                result = 2;
            } else {
                for (int y = 0; y < rows && result == 0; ++y) {
                    if (std::fread(row, 1, static_cast<std::size_t>(rowBytes), f) != static_cast<std::size_t>(rowBytes)) {
                        result = 3;
                        break;
                    }
                    if (ownForm && layout != kLayoutIndex && rowBytes <= copy.rowBytes) {
                        fix8(row, rowBytes);
                        std::memcpy(copy.at(0, y), row, static_cast<std::size_t>(rowBytes));
                        continue;
                    }
                    // 8-bit rows become indices and are drawn through qqwrowg. 32-bit rows become
                    // RGB triples through qqpx4to3. Other rows are passed as RGB triples.
                    if (fileBits == 8) {
                        for (int i = 0; i < cols; ++i)
                            converted[i] = layout == kLayoutStored
                                               ? static_cast<uint8_t>(storedToIndex(row[i], v[kBmpPaletteOffset]))
                                               : row[i];
                        qqwrowg(state, converted, 0, y, cols, 0);
                    } else if (fileBits == 32) {
                        qqpx4to3(row, converted, cols, layout);
                        qqwrowg(state, converted, 0, y, cols, 1);
                    } else {
                        qqwrowg(state, row, 0, y, cols, 1);
                    }
                }
            }
        }
    }
    std::free(row);
    std::free(converted);
    std::fclose(f);
    return result;
}

// Draws the file's rows from the window's top row through glDrawPixels. Results follow qqwldbm: 1
// or 3 from opening, 2 for no state or memory, 3 for a bad header or a short file.
int qqwldgl(LibraryState& state, const char* name) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr) return 2;
    DriverState& ds = *dsp;
    int v[kBitmapValues];
    std::FILE* f;
    const int opened = openBitmap(name, v, f);
    if (opened != 0) return opened;
    int result = 0;
    uint8_t* row = nullptr;
    uint8_t* pixels = nullptr;
    if (checkBitmapHeader(v) != 0) {
        result = 3;
    } else {
        const int fileBits = v[kBmpBitsPerPixel], rowBytes = v[kBmpRowBytes], layout = v[kBmpLayout];
        const int rows = std::min(v[kBmpHeight], ds.pixelHeight);
        const int cols = std::min(v[kBmpWidth], ds.pixelWidth);
        row = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(rowBytes)));
        // Room for 4 bytes per column covers both the RGBA and the RGB rows built here.
        pixels = static_cast<uint8_t*>(std::malloc(4 * static_cast<std::size_t>(std::max(cols, 1))));
        if (row == nullptr || pixels == nullptr) {
            result = 2;
        } else if (rows > 0 && !rowsPresent(f, rowBytes, rows)) {
            result = 3;
        } else {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            for (int y = 0; y < rows && cols > 0; ++y) {
                if (std::fread(row, 1, static_cast<std::size_t>(rowBytes), f) != static_cast<std::size_t>(rowBytes)) {
                    result = 3;
                    break;
                }
                glRasterPos2i(0, glRowOf(ds, y));
                if (fileBits == 32) {
                    std::memcpy(pixels, row, 4 * static_cast<std::size_t>(cols));
                    qqpxswap(pixels, cols, layout);
                    // The unused fourth byte does not make a pixel transparent.
                    for (int i = 0; i < cols; ++i) pixels[4 * i + 3] = 255;
                    glDrawPixels(cols, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
                } else if (fileBits == 24) {
                    glDrawPixels(cols, 1, GL_RGB, GL_UNSIGNED_BYTE, row);
                } else {
                    // Palette files become RGB through the driver's colour tables, and stored
                    // values are first turned into indices.
                    for (int i = 0; i < cols; ++i) {
                        const int index = layout == kLayoutStored ? storedToIndex(row[i], v[kBmpPaletteOffset]) : row[i];
                        pixels[3 * i] = ds.red[index];
                        pixels[3 * i + 1] = ds.green[index];
                        pixels[3 * i + 2] = ds.blue[index];
                    }
                    glDrawPixels(cols, 1, GL_RGB, GL_UNSIGNED_BYTE, pixels);
                }
            }
        }
    }
    std::free(row);
    std::free(pixels);
    std::fclose(f);
    return result;
}

// Fills the transparency buffer from the direct-access copy with 4 bytes per pixel: red, green,
// blue, then 0. Columns are limited by the drawing area, the copy and alphaRowBytes / 4. qqwimage
// calls this while beginning access, after setting directAccess.
void qqwtoalp(LibraryState& state) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr || dsp->alphaBuffer == nullptr) return;
    DriverState& ds = *dsp;
    CopyBits copy;
    if (!directCopy(ds, copy)) return;
    const int rows = std::min(ds.pixelHeight, copy.height);
    const int cols = std::min({ds.pixelWidth, copy.width, ds.alphaRowBytes / 4});
    for (int y = 0; y < rows; ++y) {
        uint8_t* out = ds.alphaBuffer + static_cast<std::ptrdiff_t>(y) * ds.alphaRowBytes;
        for (int x = 0; x < cols; ++x) {
            int r, g, b, index;
            readCopyPixel(ds, copy, x, y, r, g, b, index);
            out[4 * x] = static_cast<uint8_t>(r);
            out[4 * x + 1] = static_cast<uint8_t>(g);
            out[4 * x + 2] = static_cast<uint8_t>(b);
            out[4 * x + 3] = 0;
        }
    }
}

}  // namespace plotlib
