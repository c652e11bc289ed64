// The window layer of the plot library: windows of a registered class, a
// message queue per thread, device contexts that draw into in-memory images,
// pens, brushes, palettes, fonts, cursors, scroll bars, message boxes and
// OpenGL contexts, in the shape of the desktop interface the screen driver
// was written for.
//
// Without a display (DISPLAY unset or empty, or KAVRO_HEADLESS=1) everything
// lives in memory: the screen is 1920 x 1080 x 32 unless KAVRO_SCREEN=WxHxD
// (D one of 32, 8, 4) says otherwise, no wait blocks, and GetMessageA on an
// empty queue ends the loop at once (see endedByIdle). With a display, each
// window is an SDL window whose client area stands at the window's client
// position; SDL events become the messages. A thread of the layer's own
// serves the display, so that the program does not wait for the display
// server while it draws; it waits for it only before it waits for its user
// (GetMessageA, Sleep, a console read) and when a window is destroyed.
//
// Images: bitmaps are 32 bits per pixel (bytes blue, green, red, unused) on
// a true-colour screen, and one byte per pixel on 8- and 4-bit screens, the
// byte being the system palette entry (see RealizePalette). Rows top first,
// no padding beyond whole pixels.
//
// Lines, pens, polygons and circles are drawn by the rasteriser that the plot
// library installs (setRasteriser), so that windows and the raster page give
// the same pixels.
#pragma once

#include <cstdint>
#include <cstdio>

namespace winlayer {

using BOOL = int;
using UINT = unsigned int;
using DWORD = uint32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;
using ATOM = WORD;

struct Window;
struct DeviceContext;
struct GdiObject;
struct Menu;
struct CursorShape;
struct GlContext;
struct Instance;

using HWND = Window*;
using HDC = DeviceContext*;
using HGDIOBJ = GdiObject*;
using HBITMAP = GdiObject*;
using HPEN = GdiObject*;
using HBRUSH = GdiObject*;
using HFONT = GdiObject*;
using HPALETTE = GdiObject*;
using HRGN = GdiObject*;
using HMENU = Menu*;
using HCURSOR = CursorShape*;
using HICON = CursorShape*;
using HGLRC = GlContext*;
using HINSTANCE = Instance*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// ---- colours ----
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr COLORREF PALETTEINDEX(int i) { return 0x01000000u | static_cast<COLORREF>(i & 0xFFFF); }
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

struct POINT {
    int x, y;
};
struct RECT {
    int left, top, right, bottom;
};
struct SIZE {
    int cx, cy;
};

// ---- messages ----
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;

// WM_SIZE kinds
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;

// virtual keys
constexpr WPARAM VK_BACK = 0x08;
constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;
constexpr WPARAM VK_LEFT = 0x25;
constexpr WPARAM VK_UP = 0x26;
constexpr WPARAM VK_RIGHT = 0x27;
constexpr WPARAM VK_DOWN = 0x28;

// mouse key state in wParam
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;

// Mouse messages carry the client position in lParam: x low word, y high
// word, both signed 16 bits.
constexpr LPARAM MAKELPARAM(int lo, int hi) {
    return static_cast<LPARAM>(static_cast<uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<int16_t>(static_cast<uint32_t>(l) & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<int16_t>((static_cast<uint32_t>(l) >> 16) & 0xFFFF); }
constexpr int LOWORD(uintptr_t v) { return static_cast<int>(v & 0xFFFF); }
constexpr int HIWORD(uintptr_t v) { return static_cast<int>((v >> 16) & 0xFFFF); }

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
    unsigned character;  // the character a WM_KEYDOWN produces (TranslateMessage), 0 none
};

// wParam of the WM_QUIT that GetMessageA reports when no message will ever
// come: headless with an empty queue, or the display connection is gone.
// A quit posted by PostQuitMessage carries its exit code instead.
constexpr WPARAM kIdleQuit = static_cast<WPARAM>(-0x4B57);
constexpr WPARAM kDisplayLost = static_cast<WPARAM>(-0x4B58);

// True when the loop that got `msg` from GetMessageA ended because nothing
// will come (headless or display lost), not because of a posted quit.
inline bool endedByIdle(const MSG& msg) {
    return msg.message == WM_QUIT && (msg.wParam == kIdleQuit || msg.wParam == kDisplayLost);
}

// Retrieval filters and queue status
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT QS_ALLINPUT = 0x04FF;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// ---- classes and windows ----
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
};

struct CREATESTRUCTA {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy, cx, y, x;
    DWORD style;
    const char* lpszName;
    const char* lpszClass;
    DWORD dwExStyle;
};

ATOM RegisterClassA(const WNDCLASSA* wc);
BOOL UnregisterClassA(const char* className, HINSTANCE instance);

// Creates a window: outer rectangle x, y, width, height (client area inside
// the frame and caption of GetSystemMetrics). WM_CREATE reaches the window
// procedure before this returns, with a CREATESTRUCTA in lParam. Null on
// failure (GetLastError tells why: 1407 unknown class, 8 no memory, 1400 a
// size beyond 32767, 87 WM_CREATE returned -1).
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);
// Sends WM_DESTROY, then removes the window and its queued messages.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);
BOOL SetForegroundWindow(HWND hwnd);
HWND SetFocus(HWND hwnd);
BOOL SetWindowTextA(HWND hwnd, const char* text);
int GetWindowTextA(HWND hwnd, char* text, int max);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* p);
BOOL ScreenToClient(HWND hwnd, POINT* p);

// Painting: InvalidateRect marks the window for WM_PAINT (GetMessageA and
// PeekMessageA report it when the queue holds nothing else; UpdateWindow
// sends it at once). BeginPaint gives the window's context and validates it.
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL UpdateWindow(HWND hwnd);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// ---- message queue (one per thread) ----
// GetMessageA: > 0 a message, 0 the quit message (msg->message WM_QUIT,
// wParam the exit code, kIdleQuit or kDisplayLost), -1 bad arguments or the
// window filtered for is gone. hwnd null takes the messages of every window.
// With a display it presents the changed windows before it blocks; with no
// window left it returns kIdleQuit too. One queue serves the process: all
// windows belong to the thread that calls the plot library.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// For a WM_KEYDOWN that gives a character (its `character`, else RETURN,
// ESC, BACKSPACE, TAB, space, digits and letters, lower case) queues the
// WM_CHAR as the next message. Tests queue input with PostMessageA.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// High word: kinds of messages in the queue, low word the same (all queued
// messages count as input).
DWORD GetQueueStatus(UINT flags);

// ---- system menu, cursors, icons, scroll bars ----
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// Only SC_CLOSE is known; returns the previous state, -1 for other items.
int EnableMenuItem(HMENU menu, UINT item, UINT flags);
// Whether the Close item of the window is enabled (the display's close
// button of a window whose Close item is greyed does nothing).
bool closeEnabled(HWND hwnd);

// Cursor shapes by number (the values of the resource names).
constexpr uintptr_t IDC_ARROW = 32512;
constexpr uintptr_t IDC_CROSS = 32515;
constexpr uintptr_t IDC_UPARROW = 32516;
constexpr uintptr_t IDI_APPLICATION = 32512;
HCURSOR LoadCursorA(HINSTANCE instance, uintptr_t id);
HICON LoadIconA(HINSTANCE instance, uintptr_t id);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Which of IDC_ARROW, IDC_CROSS, IDC_UPARROW a cursor is (0 none / icon).
uintptr_t cursorShape(HCURSOR cursor);
BOOL GetCursorPos(POINT* p);
BOOL SetCursorPos(int x, int y);
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

constexpr int GCL_HCURSOR = -12;
constexpr int GCL_HICON = -14;
// Sets the class cursor or icon of the window's class; returns the old one
// as a number.
uintptr_t SetClassLongA(HWND hwnd, int index, uintptr_t value);
uintptr_t GetClassLongA(HWND hwnd, int index);

constexpr UINT IMAGE_ICON = 1;
constexpr UINT LR_LOADFROMFILE = 0x0010;
// Loads an icon file (the icon directory of a .ico file: reserved 0, type 1,
// at least one image whose data lies inside the file). Null when the file
// cannot be read or is no icon file.
HICON LoadImageA(HINSTANCE instance, const char* name, UINT type, int cx, int cy, UINT flags);

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_LINEUP = 0, SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1, SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2, SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3, SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6, SB_LEFT = 6;
constexpr int SB_BOTTOM = 7, SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max);

// ---- message boxes, metrics, errors, sleeping ----
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_ICONSTOP = 0x0010;
constexpr int IDOK = 1;
// Writes "caption: text" as one line to standard error; never waits.
int MessageBoxA(HWND hwnd, const char* text, const char* caption, UINT type);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
int GetSystemMetrics(int index);

DWORD GetLastError();
void SetLastError(DWORD code);
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_INVALID_PIXEL_FORMAT = 2000;

// Sleeps the milliseconds; headless it returns at once.
void Sleep(DWORD milliseconds);

// ---- the screen ----
struct ScreenInfo {
    int width, height, bitsPerPixel;
    bool headless;
};
// The screen this process draws on (read once; KAVRO_SCREEN and the display).
const ScreenInfo& screenInfo();
bool headless();

// ---- GDI objects ----
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
HDC GetDC(HWND hwnd);  // null: the screen
int ReleaseDC(HWND hwnd, HDC hdc);
int GetDeviceCaps(HDC hdc, int index);

// A new context holds a 1 x 1 bitmap, the black pen, the white brush, the
// system font and the default palette.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// A bitmap of the screen's depth (32 bits or one byte per pixel), zeroed.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);

constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;  // Liberation Sans, 16 pixels cell height
constexpr int DEFAULT_PALETTE = 15;
HGDIOBJ GetStockObject(int which);

struct BITMAP {
    int bmType;
    int bmWidth;
    int bmHeight;
    int bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};
// For a bitmap fills a BITMAP (size at least sizeof(BITMAP)); returns the
// bytes written, 0 for other objects.
int GetObjectA(HGDIOBJ object, int size, void* out);
long GetBitmapBits(HBITMAP bitmap, long size, void* bits);
long SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);

constexpr DWORD SRCCOPY = 0x00CC0020;
// Copies a rectangle (SRCCOPY whatever the code). Into a window's context
// from a memory context it only records the copy and marks the window: the
// pixels are taken from the bitmap when the window's picture is next needed
// (presenting, windowImage, drawing on or reading the window) or when the
// bitmap is deleted.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop);

// pens
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;
constexpr DWORD PS_ENDCAP_ROUND = 0x00000000;
constexpr DWORD PS_ENDCAP_SQUARE = 0x00000100;
constexpr DWORD PS_ENDCAP_FLAT = 0x00000200;
constexpr DWORD PS_JOIN_ROUND = 0x00000000;
constexpr DWORD PS_JOIN_BEVEL = 0x00001000;
constexpr DWORD PS_JOIN_MITER = 0x00002000;
constexpr DWORD PS_COSMETIC = 0x00000000;
constexpr DWORD PS_GEOMETRIC = 0x00010000;
constexpr UINT BS_SOLID = 0;
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    uintptr_t lbHatch;
};
HPEN CreatePen(int style, int width, COLORREF colour);
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                  const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF colour);

// drawing
BOOL FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC hdc, int x, int y);
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old);
BOOL LineTo(HDC hdc, int x, int y);  // end pixel left out (width-1 pens)
BOOL Polyline(HDC hdc, const POINT* points, int count);  // end pixel left out (width-1 pens)
BOOL Polygon(HDC hdc, const POINT* points, int count);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);

constexpr int R2_NOT = 6;
constexpr int R2_COPYPEN = 13;
int SetROP2(HDC hdc, int mode);

// context state
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);  // saved < 0: relative to the top
HRGN CreateRectRgn(int left, int top, int right, int bottom);
constexpr int ERROR_REGION = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
int SelectClipRgn(HDC hdc, HRGN region);  // copies the region; null removes the clip
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
constexpr int MM_TEXT = 1;
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
BOOL DPtoLP(HDC hdc, POINT* points, int count);
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
int SetBkMode(HDC hdc, int mode);
COLORREF SetBkColor(HDC hdc, COLORREF colour);
COLORREF SetTextColor(HDC hdc, COLORREF colour);

// palettes: on 8-bit screens system entries 0..9 and 246..255 are static
// colours and a realized logical palette takes the entries from 10 on; on
// 4-bit screens it takes the 16 entries from 0 on. Bitmap bytes are system
// entries. PALETTEINDEX(i) on such a context is system entry offset + i.
constexpr BYTE PC_NOCOLLAPSE = 0x04;
struct PALETTEENTRY {
    BYTE peRed, peGreen, peBlue, peFlags;
};
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];  // palNumEntries entries follow in memory
};
HPALETTE CreatePalette(const LOGPALETTE* palette);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC hdc);
constexpr UINT SYSPAL_STATIC = 1;
constexpr UINT SYSPAL_NOSTATIC = 2;
UINT SetSystemPaletteUse(HDC hdc, UINT use);
// The system palette entry of a palette screen (its RGB), for presenting.
PALETTEENTRY systemPaletteEntry(int index);
// The first system entry of a realized palette: 10 on 8-bit, 0 on 4-bit screens.
int systemPaletteOffset();

// ---- fonts and text ----
constexpr int FW_DONTCARE = 0;
constexpr int FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE ANTIALIASED_QUALITY = 4;
struct LOGFONTA {
    int lfHeight;  // > 0 cell height, < 0 em height, 0 a default of 16
    int lfWidth;
    int lfEscapement;  // tenths of degrees, counter-clockwise
    int lfOrientation;
    int lfWeight;
    BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet;
    BYTE lfOutPrecision, lfClipPrecision, lfQuality, lfPitchAndFamily;
    char lfFaceName[32];
};
struct TEXTMETRICA {
    int tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading;
    int tmAveCharWidth, tmMaxCharWidth, tmWeight;
};
// The face: "Arial" -> Liberation Sans, "Courier" -> Liberation Mono,
// "Times" -> Liberation Serif, any other name Liberation Sans; bold from the
// weight (>= 600) or "Bold" in the name, italic from the flag or "Italic".
// Null (GetLastError 2) when the font file cannot be loaded.
HFONT CreateFontIndirectA(const LOGFONTA* font);
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics);
BOOL GetTextExtentPoint32A(HDC hdc, const char* text, int count, SIZE* size);
BOOL GetTextExtentPoint32W(HDC hdc, const uint16_t* text, int count, SIZE* size);
// The reference point (x, y) is the top left of the character cell,
// rotated with the font's escapement. Anti-aliased on 32-bit bitmaps,
// one-bit glyphs on palette bitmaps. Bytes are Windows-1252 characters.
BOOL TextOutA(HDC hdc, int x, int y, const char* text, int count);
BOOL TextOutW(HDC hdc, int x, int y, const uint16_t* text, int count);
// Directory of the font files (KAVRO_FONT_DIR, else the Debian place).
const char* fontDirectory();

// ---- OpenGL ----
struct PIXELFORMATDESCRIPTOR {
    WORD nSize, nVersion;
    DWORD dwFlags;
    BYTE iPixelType, cColorBits;
    BYTE cDepthBits;
    BYTE iLayerType;
};
constexpr DWORD PFD_DOUBLEBUFFER = 0x01;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x04;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x20;
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_MAIN_PLANE = 0;
// Headless every call fails (GetLastError ERROR_INVALID_PIXEL_FORMAT): the
// driver then draws through its software back buffer.
int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd);
BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* pfd);
HGLRC wglCreateContext(HDC hdc);  // an OpenGL 2.1 compatibility context of the window
BOOL wglMakeCurrent(HDC hdc, HGLRC context);
BOOL wglDeleteContext(HGLRC context);
BOOL SwapBuffers(HDC hdc);
constexpr int WGL_FONT_POLYGONS = 1;
// Display lists base .. base + count - 1 of the glyphs first .. first +
// count - 1 of the context's font, as filled polygons one unit (the em)
// high, each advancing the model-view matrix by the glyph's advance.
BOOL wglUseFontOutlinesA(HDC hdc, DWORD first, DWORD count, DWORD listBase, float deviation,
                         float extrusion, int format, void* metrics);

// ---- access for the driver and tests ----
// The image the window shows (client size; same layout as its bitmaps).
struct ImageView {
    const uint8_t* bits;
    int width, height, rowBytes, bitsPerPixel;
};
ImageView windowImage(HWND hwnd);
ImageView bitmapImage(HBITMAP bitmap);
// RGB of pixel (x, y) of an image (palette images through the system
// palette); black outside.
void imageRgb(const ImageView& image, int x, int y, uint8_t rgb[3]);
// Writes an image as binary PPM (P6, maxval 255). False when the file cannot
// be written whole.
bool writePpm(const ImageView& image, const char* path);
// The directory of KAVRO_WINDOW_DUMP, or null when it is unset or empty.
const char* dumpDirectory();
// Writes the window's image as dir/gravex-w<window>-<page>.ppm when
// KAVRO_WINDOW_DUMP is set; true when written (false also when unset).
bool dumpWindow(HWND hwnd, int windowNumber, int page);

// Presents every window whose image changed (at most every 16 ms unless
// forced). GetMessageA presents before it blocks.
void presentWindows(bool force);

// The number of windows of the thread (tests).
int windowCount();

}  // namespace winlayer
