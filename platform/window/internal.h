// The window layer's records, shared by its source files only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace winlayer {

struct FontFace;          // text.cpp
struct MetafileRecorder;  // metafile_dc.cpp

enum class ObjectKind { Bitmap, Pen, Brush, Font, Palette, Region };

struct GdiObject {
    ObjectKind kind;
    bool stock = false;
    int selections = 0;  // contexts holding it
    // Saved context states (SaveDC) that name it, and whether it was deleted
    // while one did: it goes when the last of them is dropped.
    int savedRefs = 0;
    bool deletePending = false;

    // bitmap
    int width = 0, height = 0, bitsPerPixel = 32, rowBytes = 0;
    std::vector<uint8_t> bits;

    // pen and brush
    int penStyle = PS_SOLID;  // PS_SOLID or PS_NULL; brushes: PS_NULL for the null brush
    int penWidth = 1;
    int lineCap = 1, lineJoin = 1;  // rasteriser codes
    bool geometric = false;
    COLORREF colour = 0;

    // font
    std::shared_ptr<FontFace> face;
    LOGFONTA logFont{};

    // palette
    std::vector<PALETTEENTRY> entries;

    // region
    RECT rect{0, 0, 0, 0};

    explicit GdiObject(ObjectKind k) : kind(k) {}
};

struct SavedContext {
    HGDIOBJ pen, brush, font, bitmap;
    HPALETTE palette;
    COLORREF textColour, bkColour;
    int bkMode, rop2, mapMode;
    POINT position;
    bool clipOn;
    RECT clip;
};

struct DeviceContext {
    enum Kind { Memory, OfWindow, Screen } kind = Memory;
    HWND window = nullptr;
    HGDIOBJ bitmap = nullptr;  // memory contexts
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    HPALETTE palette = nullptr;
    COLORREF textColour = 0, bkColour = 0x00FFFFFF;
    int bkMode = OPAQUE, rop2 = R2_COPYPEN, mapMode = MM_TEXT;
    POINT position{0, 0};
    bool clipOn = false;
    RECT clip{0, 0, 0, 0};  // right and bottom exclusive
    std::vector<SavedContext> saved;
    std::unique_ptr<GdiObject> initialBitmap;  // the 1 x 1 bitmap a new memory context holds
    MetafileRecorder* metafile = nullptr;      // a recording metafile context (metafile_dc.h)
};

struct WindowClass {
    std::string name;
    UINT style;
    WNDPROC proc;
    HICON icon;
    HCURSOR cursor;
    HBRUSH background;
};

struct ScrollInfo {
    int min = 0, max = 100, pos = 0;
};

struct Menu {
    HWND window;
    bool closeEnabled = true;
};

struct Window {
    WindowClass* cls;
    std::string title;
    DWORD style;
    int x, y, outerWidth, outerHeight;  // outer rectangle on the screen
    int clientWidth, clientHeight;
    bool visible = false;
    bool invalid = false;
    bool dirty = false;
    ScrollInfo scroll[2];
    Menu menu;
    // the picture the window shows, client size, the screen's depth
    std::vector<uint8_t> image;
    int rowBytes = 0;
    // A BitBlt from a bitmap into the window is copied when the picture is
    // next needed (presenting, reading, drawing on the window), so that
    // frequent refreshes cost nothing until then.
    struct {
        GdiObject* bitmap = nullptr;
        int x1 = 0, y1 = 0, x2 = -1, y2 = -1;  // destination, inclusive
        int dx = 0, dy = 0;                    // source = destination + (dx, dy)
    } pendingCopy;
    // Its window on the display (present.cpp): 0 for none.
    uint32_t displayId = 0;
    bool gl = false;  // the display window was made for OpenGL
    // The last command for the display that changes what the window shows
    // (see displayFlush).
    uint64_t displayShown = 0;
    HGLRC glContext = nullptr;
    DeviceContext dc;  // its own context (GetDC, BeginPaint)
};

struct GlContext {
    HWND window;
    void* sdlContext;
};

// ---- shared helpers ----
// Reads the screen settings (KAVRO_HEADLESS, KAVRO_SCREEN, DISPLAY) again,
// forgets a lost display and resets the system palette; only while no window exists (false otherwise).
bool reloadScreen();
void resetSystemPalette();
int bytesPerPixel();  // of the screen: 4 or 1
std::vector<Window*>& windows();
bool validWindow(HWND hwnd);
void fillImage(std::vector<uint8_t>& image, COLORREF colour);
// Pixel bytes of a colour on a context of the screen's depth.
void colourBytes(const DeviceContext* dc, COLORREF colour, uint8_t out[4], uint8_t& index);
int nearestSystemEntry(int r, int g, int b);
void markDirty(HWND hwnd);
// Copies a pending BitBlt into the window's image (see Window::pendingCopy).
void resolvePending(Window& w);
// The window's picture as it would show: client-sized rows of 32-bit pixels
// (blue, green, red, unused) whatever the screen's depth, into `out`.
void windowPicture(Window& w, uint8_t* out);
// Resolves every window's pending copy from this bitmap (it goes away).
void bitmapGoing(GdiObject* bitmap);
// Frees an object deleted while still named by a saved state, once nothing
// holds it any more.
void releaseIfDeleted(GdiObject* object);
// Drops the saved states of a context from level keep + 1 on.
void dropSavedStates(DeviceContext* hdc, size_t keep);

// The image a context draws into (null without one).
struct Surface {
    uint8_t* bits;
    int width, height, rowBytes, bitsPerPixel;
};
Surface surfaceOf(HDC hdc);

// ---- display (present.cpp) ----
// The display is served by a thread of its own; these hand it their work in
// order and return without waiting for it, unless they must answer.
bool displayStart();  // opens SDL video; false headless or on failure
bool displayScreen(int& width, int& height);
void displayCreate(Window& w);
void displayDestroy(Window& w);  // returns once the window is gone from the screen
void displayShow(Window& w, bool show);
void displayTitle(Window& w);
// Hands over a copy of the window's picture. Unless forced, false (nothing
// done) while the previous one has not been taken yet.
bool displayPresent(Window& w, bool force);
// Waits (a few seconds at most) until the display shows what was handed to
// it for the windows that exist: for when the program waits on its user.
void displayFlush();
// Turns pending display events into messages; wait: block up to timeoutMs.
void displayPump(int timeoutMs);
bool displayLost();
void displayForgetLoss();  // reloadScreen: a new start after a lost display
// The file descriptor of the connection SDL keeps to the display (an SDL
// window of it given), -1 when there is none to wait on.
int displayConnection(void* sdlWindow);
bool displayMakeGl(Window& w);
void* displayGlContext(Window& w);
bool displayGlMakeCurrent(Window* w, void* context);
void displayGlDelete(void* context);
void displayGlSwap(Window& w);
void displayWarpMouse(Window& w, int x, int y);
bool displayMousePosition(int& x, int& y);
void displayCapture(bool on);  // mouse events also from outside the windows

// ---- queue (window_core.cpp) ----
void postInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, unsigned character);
void displayClosedAll();

}  // namespace winlayer
