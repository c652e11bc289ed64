/*
 * Turns a font name into a GDI font, installs it for the current window and answers text metrics
 * and single-character drawing for the screen. qqwfont builds the font from the name, height and
 * angle. On the GL device it turns the font's codes 0..255 into outline display lists. Otherwise
 * it selects the font into the drawing context and every other open window. It then records the
 * leading and, on request, the widths. qqwchar on the GL device relies on the list base, height
 * and angle that qqwfont stored, and elsewhere on the font left selected in the drawing context.
 * MetricsContext picks the context that qqwfont and qqwtxtw measure with.
 */
#include "plotlib/screen/screen_fonts.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/window/window.h"
#include "plotlib/raster/colour_helpers.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/screen/window_table.h"

namespace plotlib {

namespace wl = winlayer;

namespace {

// Character maps of Windows fonts in qqchrmap.
constexpr int kWindowsFontMap = 1;

bool contains(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

// The context that measures: the drawing context, where the font stays
// selected. While a Windows metafile is written, a screen context, and on the
// GL device the window's context, each with the font selected for the
// measurement only: the GL window draws text from display lists, and a font
// left in a window's context could not be deleted when the window goes.
struct MetricsContext {
    wl::HDC dc = nullptr;
    wl::HGDIOBJ previous = nullptr;
    bool screen = false;
    bool borrowed = false;
    // Three cases, checked in order. With no metafile record, off the GL device and with a drawing
    // context, that context is used as it stands. With no metafile record and on the GL device,
    // the GL window's context is used. In every other case a screen context is used. Only in the
    // last two is the font selected here.
    MetricsContext(LibraryState& state, WindowTable& t) {
        const DriverState* ds = driverStateOf(state);
        if (state.driverRecords[kWmfState] == nullptr && !(ds != nullptr && ds->glMode) && t.drawContext != nullptr) {
            dc = t.drawContext;
            return;
        }
        if (state.driverRecords[kWmfState] == nullptr && ds != nullptr && ds->glMode && t.glContextDC != nullptr) {
            dc = t.glContextDC;
        } else {
            dc = wl::GetDC(nullptr);
            screen = true;
        }
        if (dc != nullptr && t.font != nullptr) {
            previous = wl::SelectObject(dc, t.font);
            borrowed = true;
        }
    }
    // Puts back the object the font replaced, or the system font when nothing was replaced. Only
    // the screen context is released, because the other two belong to the window.
    ~MetricsContext() {
        if (dc == nullptr) return;
        if (borrowed) wl::SelectObject(dc, previous != nullptr ? previous : wl::GetStockObject(wl::SYSTEM_FONT));
        if (screen) wl::ReleaseDC(nullptr, dc);
    }
    MetricsContext(const MetricsContext&) = delete;
    MetricsContext& operator=(const MetricsContext&) = delete;
};

// Extent of one mapped code: a 16-bit character from 256 on, else one byte.
int extentOf(wl::HDC dc, int code) {
    wl::SIZE size{0, 0};
    if (code >= 256) {
        const auto w = static_cast<uint16_t>(code);
        if (!wl::GetTextExtentPoint32W(dc, &w, 1, &size)) return 0;
    } else {
        const char c = static_cast<char>(code);
        if (!wl::GetTextExtentPoint32A(dc, &c, 1, &size)) return 0;
    }
    return size.cx;
}

}  // namespace

// Arial, Courier and Times match as substrings, so "Courier New Bold" gives the face "Courier"
// with bold weight. Any name containing "Arial Unicode" keeps its full name instead. A name that
// matches none is copied whole but cut at kFontFaceMax bytes, so face must hold kFontFaceMax + 1
// chars. A null name counts as empty and gives normal weight, not italic.
void qqwface(const char* name, char* face, int& weight, bool& italic) {
    if (name == nullptr) name = "";
    if (contains(name, "Arial") && !contains(name, "Unicode")) {
        std::strcpy(face, "Arial");
    } else if (contains(name, "Courier")) {
        std::strcpy(face, "Courier");
    } else if (contains(name, "Times")) {
        std::strcpy(face, "Times");
    } else {
        const size_t n = strnlen(name, kFontFaceMax);
        std::memcpy(face, name, n);
        face[n] = '\0';
    }
    weight = contains(name, "Bold") ? wl::FW_BOLD : wl::FW_DONTCARE;
    italic = contains(name, "Italic");
}

void qqwfont(LibraryState& state, const char* name, int op, int height, int angle, int* widths, int charMap,
             int& error) {
    error = 0;
    // Any op other than 0 returns with no error and changes nothing.
    if (op != 0) return;
    DriverState& ds = ensureWindowTable(state);
    if (ds.windowTable == nullptr) {
        error = 1;
        return;
    }
    WindowTable& t = *ds.windowTable;

    wl::LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = 0;
    // Escapement is in tenths of a degree, so an angle of 45 gives 450. The product is clamped in
    // 64 bits so extreme angles cannot overflow int. On the GL device it stays 0, because qqwchar
    // rotates the lists with glRotatef.
    lf.lfEscapement = ds.glMode ? 0 : static_cast<int>(std::clamp<long long>(10LL * angle, -3600000, 3600000));
    lf.lfOrientation = 0;
    bool italic = false;
    qqwface(name, lf.lfFaceName, lf.lfWeight, italic);
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = wl::ANSI_CHARSET;
    lf.lfQuality = wl::ANTIALIASED_QUALITY;
    wl::HFONT font = wl::CreateFontIndirectA(&lf);
    if (font == nullptr) {
        error = 1;
        return;
    }

    // The old font is deleted only after the new one has replaced it in the contexts above.
    wl::HFONT previous = t.fontSelected ? t.font : nullptr;
    if (ds.glMode) {
        // The display lists are made from the font in the window's context;
        // it is taken out again once they exist.
        if (t.fontSelected && t.glListBase != 0) glDeleteLists(static_cast<GLuint>(t.glListBase), 256);
        t.glListBase = static_cast<int>(glGenLists(256));
        if (t.glContextDC != nullptr) {
            wl::HGDIOBJ before = wl::SelectObject(t.glContextDC, font);
            wl::SetBkMode(t.glContextDC, wl::TRANSPARENT);
            wl::wglUseFontOutlinesA(t.glContextDC, 0, 256, static_cast<wl::DWORD>(t.glListBase), 0.0f, 0.0f,
                                    wl::WGL_FONT_POLYGONS, nullptr);
            wl::SelectObject(t.glContextDC, before != nullptr ? before : wl::GetStockObject(wl::SYSTEM_FONT));
        }
    } else {
        wl::HDC dc = t.drawContext;
        wl::HGDIOBJ replaced = dc != nullptr ? wl::SelectObject(dc, font) : nullptr;
        // oldFont is stored only at the first selection, so it keeps the object the context first
        // held rather than a font made here.
        if (!t.fontSelected) t.oldFont = replaced;
        // Other open windows get the font too, so the old one is selected
        // nowhere when it is deleted.
        for (WindowSlot& slot : t.slots)
            if (slot.open && slot.memoryContext != nullptr && slot.memoryContext != dc)
                wl::SelectObject(slot.memoryContext, font);
        if (dc != nullptr) wl::SetBkMode(dc, wl::TRANSPARENT);
    }
    if (previous != nullptr) wl::DeleteObject(previous);
    t.font = font;
    t.fontSelected = true;
    ds.charMapMode = charMap;
    t.fontAngle = angle;
    t.fontHeight = height;

    // This is built after t.font is updated, so the borrowed contexts measure the new font.
    MetricsContext metrics(state, t);
    wl::TEXTMETRICA tm{};
    if (metrics.dc != nullptr && wl::GetTextMetricsA(metrics.dc, &tm))
        t.fontLeading = tm.tmInternalLeading + tm.tmExternalLeading;
    else
        t.fontLeading = 0;
    if (widths == nullptr) return;
    // Fills kFontWidthCount entries for codes 32 upwards in tenths of a pixel. A mapped character
    // 7 pixels wide stores 70, and the entry is 0 when there is no context.
    for (int code = 32; code < 32 + kFontWidthCount; ++code) {
        const int mapped = qqchrmap(code, charMap, kWindowsFontMap);
        widths[code - 32] = metrics.dc != nullptr ? 10 * extentOf(metrics.dc, mapped) : 0;
    }
}

// The width is in tenths of a pixel, and it stays 0 when no window table or measuring context
// exists.
void qqwtxtw(LibraryState& state, int character, int charMap, int& width) {
    width = 0;
    DriverState* ds = driverStateOf(state);
    if (ds == nullptr || ds->windowTable == nullptr) return;
    MetricsContext metrics(state, *ds->windowTable);
    if (metrics.dc == nullptr) return;
    width = 10 * extentOf(metrics.dc, qqchrmap(character, charMap, kWindowsFontMap));
}

void qqwchar(LibraryState& state, int character, int x, int y, int charMap) {
    DriverState* ds = driverStateOf(state);
    if (ds == nullptr || ds->windowTable == nullptr) return;
    WindowTable& t = *ds->windowTable;
    const int c = qqchrmap(character, charMap, kWindowsFontMap);
    if (ds->glMode) {
        glPushMatrix();
        glPushAttrib(GL_LIST_BIT);
        glListBase(static_cast<GLuint>(t.glListBase));
        glLoadIdentity();
        // GL's y runs upward, so with pixelHeight 600 a y of 100 becomes 499.
        glTranslatef(static_cast<float>(x), static_cast<float>(ds->pixelHeight - y - 1), 0.0f);
        // The outline lists are scaled up by fontHeight along both axes.
        glScalef(static_cast<float>(t.fontHeight), static_cast<float>(t.fontHeight), 1.0f);
        glRotatef(static_cast<float>(t.fontAngle), 0.0f, 0.0f, 1.0f);
        if (c < 256) {
            const auto byte = static_cast<GLubyte>(c);
            glCallLists(1, GL_UNSIGNED_BYTE, &byte);
        } else {
            // The font's lists cover the codes 0..255: a 16-bit character
            // gets a list of its own for this call.
            const GLuint list = glGenLists(1);
            if (list != 0 && t.glContextDC != nullptr && t.font != nullptr) {
                wl::HGDIOBJ before = wl::SelectObject(t.glContextDC, t.font);
                wl::wglUseFontOutlinesA(t.glContextDC, static_cast<wl::DWORD>(c), 1, list, 0.0f, 0.0f,
                                        wl::WGL_FONT_POLYGONS, nullptr);
                wl::SelectObject(t.glContextDC, before != nullptr ? before : wl::GetStockObject(wl::SYSTEM_FONT));
                glCallList(list);
            }
            if (list != 0) glDeleteLists(list, 1);
        }
        glPopAttrib();
        glPopMatrix();
        return;
    }
    // Single precision, as the angle constant: 90 degrees gives sin 1 exactly.
    const float a = static_cast<float>(t.fontAngle) * 3.1415927f / 180.0f;
    // The drawing point moves back by the leading along the text's direction. At angle 0 only y
    // moves, by the full leading, and at 90 degrees only x moves.
    const int px = x - static_cast<int>(std::sin(a) * static_cast<float>(t.fontLeading));
    const int py = y - static_cast<int>(std::cos(a) * static_cast<float>(t.fontLeading));
    if (c >= 256) {
        const auto w = static_cast<uint16_t>(c);
        wl::TextOutW(t.drawContext, px, py, &w, 1);
    } else {
        const char b = static_cast<char>(c);
        wl::TextOutA(t.drawContext, px, py, &b, 1);
    }
}

}  // namespace plotlib
