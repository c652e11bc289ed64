// The display: SDL windows that show the layer's windows, SDL events as
// messages, and OpenGL contexts.
#include <SDL.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/units.h"
#include "platform/window/internal.h"
#include "platform/window/text_outline.h"

#ifndef CALLBACK
#define CALLBACK
#endif

namespace winlayer {

namespace {

bool started = false;
bool lost = false;

SDL_Window* sdlOf(const Window& w) { return static_cast<SDL_Window*>(w.sdl); }

Window* windowOf(Uint32 id) {
    for (Window* w : windows())
        if (w->sdl != nullptr && SDL_GetWindowID(sdlOf(*w)) == id) return w;
    return nullptr;
}

WPARAM virtualKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_UP: return VK_UP;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_DOWN: return VK_DOWN;
        default: break;
    }
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<WPARAM>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<WPARAM>('0' + (k - SDLK_0));
    return static_cast<WPARAM>(k & 0xFF);
}

unsigned characterOf(SDL_Keycode k, Uint16 mod) {
    if (k == SDLK_RETURN || k == SDLK_KP_ENTER) return '\r';
    if (k == SDLK_ESCAPE) return 27;
    if (k == SDLK_BACKSPACE) return 8;
    if (k == SDLK_TAB) return 9;
    if (k >= 32 && k < 127) {
        if (k >= 'a' && k <= 'z' && (mod & (KMOD_SHIFT | KMOD_CAPS)) != 0) return static_cast<unsigned>(k - 'a' + 'A');
        return static_cast<unsigned>(k);
    }
    return 0;
}

void convert(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            lost = true;
            displayClosedAll();
            break;
        case SDL_WINDOWEVENT: {
            Window* w = windowOf(e.window.windowID);
            if (w == nullptr) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    if (closeEnabled(w)) postInput(w, WM_CLOSE, 0, 0, 0);
                    break;
                // The display lost the window's picture (first mapped, or
                // uncovered): the program repaints what it keeps in its own
                // buffers, and the layer shows its image again.
                case SDL_WINDOWEVENT_EXPOSED:
                    w->invalid = true;
                    w->dirty = true;
                    break;
                case SDL_WINDOWEVENT_MOVED: {
                    const int f = GetSystemMetrics(SM_CXFRAME), c = GetSystemMetrics(SM_CYCAPTION);
                    w->x = e.window.data1 - f;
                    w->y = e.window.data2 - f - c;
                    postInput(w, WM_EXITSIZEMOVE, 0, 0, 0);
                    break;
                }
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    const int cw = std::max(0, e.window.data1), ch = std::max(0, e.window.data2);
                    if (cw == w->clientWidth && ch == w->clientHeight) break;
                    // The window keeps its picture where it still fits.
                    resolvePending(*w);
                    std::vector<uint8_t> image(static_cast<size_t>(cw) * ch * bytesPerPixel());
                    fillImage(image, 0);
                    const int bpp = bytesPerPixel();
                    for (int y = 0; y < std::min(ch, w->clientHeight); ++y)
                        std::memcpy(&image[static_cast<size_t>(y) * cw * bpp], &w->image[static_cast<size_t>(y) * w->rowBytes],
                                    static_cast<size_t>(std::min(cw, w->clientWidth)) * bpp);
                    w->image.swap(image);
                    w->clientWidth = cw;
                    w->clientHeight = ch;
                    w->rowBytes = cw * bpp;
                    w->outerWidth = cw + 2 * GetSystemMetrics(SM_CXFRAME);
                    w->outerHeight = ch + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
                    postInput(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch), 0);
                    postInput(w, WM_EXITSIZEMOVE, 0, 0, 0);
                    w->invalid = true;
                    break;
                }
                default: break;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Window* w = windowOf(e.key.windowID);
            if (w == nullptr) break;
            postInput(w, e.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, virtualKey(e.key.keysym.sym), 1,
                      e.type == SDL_KEYDOWN ? characterOf(e.key.keysym.sym, e.key.keysym.mod) : 0);
            break;
        }
        case SDL_MOUSEMOTION: {
            Window* w = windowOf(e.motion.windowID);
            if (w == nullptr) break;
            const HWND target = GetCapture() != nullptr ? GetCapture() : w;
            postInput(target, WM_MOUSEMOVE, 0, MAKELPARAM(e.motion.x, e.motion.y), 0);
            if (GetCursor() != nullptr) {
                const uintptr_t shape = cursorShape(GetCursor());
                static SDL_Cursor* cursors[3] = {};
                const int k = shape == IDC_CROSS ? 0 : (shape == IDC_UPARROW ? 1 : 2);
                if (cursors[k] == nullptr)
                    cursors[k] = SDL_CreateSystemCursor(k == 0 ? SDL_SYSTEM_CURSOR_CROSSHAIR
                                                               : (k == 1 ? SDL_SYSTEM_CURSOR_SIZENS : SDL_SYSTEM_CURSOR_ARROW));
                if (cursors[k] != nullptr) SDL_SetCursor(cursors[k]);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            Window* w = windowOf(e.button.windowID);
            if (w == nullptr) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            UINT m = 0;
            if (e.button.button == SDL_BUTTON_LEFT) m = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            if (e.button.button == SDL_BUTTON_RIGHT) m = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            if (m != 0) {
                const HWND target = GetCapture() != nullptr ? GetCapture() : w;
                postInput(target, m, 0, MAKELPARAM(e.button.x, e.button.y), 0);
            }
            break;
        }
        default: break;
    }
}

}  // namespace

bool displayStart() {
    if (started) return true;
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Window images go to the display as they are: a window surface of the
    // display's own kind, not one that SDL backs with an OpenGL renderer,
    // which with a software OpenGL costs more to open than a short run
    // draws. OpenGL windows make their own contexts all the same.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        MessageBoxA(nullptr, SDL_GetError(), "display not available, drawing in memory", MB_OK);
        return false;
    }
    started = true;
    // A program that waits on the console shows its windows as they are.
    platform::set_keyboard_wait_hook([] { presentWindows(true); });
    return true;
}

// The screen size comes from the display when KAVRO_SCREEN does not say.
bool displayScreen(int& width, int& height) {
    SDL_DisplayMode mode;
    if (!started || SDL_GetCurrentDisplayMode(0, &mode) != 0) return false;
    width = mode.w;
    height = mode.h;
    return true;
}

void displayCreate(Window& w) {
    const int f = GetSystemMetrics(SM_CXFRAME), c = GetSystemMetrics(SM_CYCAPTION);
    SDL_Window* s = SDL_CreateWindow(w.title.c_str(), w.x + f, w.y + f + c, std::max(1, w.clientWidth),
                                     std::max(1, w.clientHeight), SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    w.sdl = s;
}

void displayDestroy(Window& w) {
    if (w.sdl != nullptr) SDL_DestroyWindow(sdlOf(w));
    w.sdl = nullptr;
}

void displayShow(Window& w, bool show) {
    if (w.sdl == nullptr) return;
    if (show) {
        SDL_ShowWindow(sdlOf(w));
        SDL_RaiseWindow(sdlOf(w));
        w.dirty = true;
    } else {
        SDL_HideWindow(sdlOf(w));
    }
}

void displayTitle(Window& w) {
    if (w.sdl != nullptr) SDL_SetWindowTitle(sdlOf(w), w.title.c_str());
}

void displayPresent(Window& w) {
    if (w.sdl == nullptr || w.gl || w.image.empty()) return;
    SDL_Surface* surface = SDL_GetWindowSurface(sdlOf(w));
    if (surface == nullptr) return;
    const int width = std::min(w.clientWidth, surface->w), height = std::min(w.clientHeight, surface->h);
    if (bytesPerPixel() == 4) {
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, w.image.data(), w.rowBytes, surface->format->format,
                          surface->pixels, surface->pitch);
    } else {
        std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
        const ImageView v = windowImage(&w);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t rgb[3];
                imageRgb(v, x, y, rgb);
                row[4 * x] = rgb[2];
                row[4 * x + 1] = rgb[1];
                row[4 * x + 2] = rgb[0];
                row[4 * x + 3] = 0;
            }
            SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_RGB888, row.data(), width * 4, surface->format->format,
                              static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                              surface->pitch);
        }
    }
    SDL_UpdateWindowSurface(sdlOf(w));
}

void displayPump(int timeoutMs) {
    if (!started) return;
    SDL_Event e;
    if (timeoutMs > 0) {
        if (SDL_WaitEventTimeout(&e, timeoutMs) != 0) convert(e);
    }
    while (SDL_PollEvent(&e) != 0) convert(e);
}

bool displayLost() { return lost; }

void displayForgetLoss() { lost = false; }

void displayWarpMouse(Window& w, int x, int y) {
    if (w.sdl != nullptr) SDL_WarpMouseInWindow(sdlOf(w), x, y);
}

bool displayMousePosition(int& x, int& y) {
    if (!started) return false;
    SDL_GetGlobalMouseState(&x, &y);
    return true;
}

void displayCapture(bool on) {
    if (started) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

// ---- OpenGL ----

bool displayMakeGl(Window& w) {
    if (w.gl) return true;
    if (!started) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    const Uint32 shown = w.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    const int f = GetSystemMetrics(SM_CXFRAME), c = GetSystemMetrics(SM_CYCAPTION);
    SDL_Window* s = SDL_CreateWindow(w.title.c_str(), w.x + f, w.y + f + c, std::max(1, w.clientWidth),
                                     std::max(1, w.clientHeight), SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | shown);
    if (s == nullptr) return false;
    displayDestroy(w);
    w.sdl = s;
    w.gl = true;
    return true;
}

void* displayGlContext(Window& w) {
    if (!w.gl || w.sdl == nullptr) return nullptr;
    return SDL_GL_CreateContext(sdlOf(w));
}

bool displayGlMakeCurrent(Window* w, void* context) {
    if (!started) return false;
    if (w == nullptr || context == nullptr) return SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
    return SDL_GL_MakeCurrent(sdlOf(*w), static_cast<SDL_GLContext>(context)) == 0;
}

void displayGlDelete(void* context) {
    if (context != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

void displayGlSwap(Window& w) {
    if (w.gl && w.sdl != nullptr) SDL_GL_SwapWindow(sdlOf(w));
}

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd) {
    if (headless() || hdc == nullptr || hdc->kind != DeviceContext::OfWindow || pfd == nullptr ||
        (pfd->dwFlags & PFD_SUPPORT_OPENGL) == 0) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return 0;
    }
    return 1;
}

BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*) {
    if (headless() || format != 1 || hdc == nullptr || hdc->kind != DeviceContext::OfWindow ||
        !validWindow(hdc->window) || !displayMakeGl(*hdc->window)) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    return TRUE;
}

HGLRC wglCreateContext(HDC hdc) {
    if (headless() || hdc == nullptr || hdc->kind != DeviceContext::OfWindow || !validWindow(hdc->window)) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    void* c = displayGlContext(*hdc->window);
    if (c == nullptr) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    auto* g = new GlContext{hdc->window, c};
    hdc->window->glContext = g;
    return g;
}

BOOL wglMakeCurrent(HDC hdc, HGLRC context) {
    if (context == nullptr) return displayGlMakeCurrent(nullptr, nullptr) ? TRUE : FALSE;
    if (hdc == nullptr || !validWindow(context->window)) return FALSE;
    return displayGlMakeCurrent(context->window, context->sdlContext) ? TRUE : FALSE;
}

BOOL wglDeleteContext(HGLRC context) {
    if (context == nullptr) return FALSE;
    for (Window* w : windows())
        if (w->glContext == context) w->glContext = nullptr;
    displayGlDelete(context->sdlContext);
    delete context;
    return TRUE;
}

BOOL SwapBuffers(HDC hdc) {
    if (hdc == nullptr || hdc->kind != DeviceContext::OfWindow || !validWindow(hdc->window)) return FALSE;
    displayGlSwap(*hdc->window);
    return TRUE;
}

namespace {

void CALLBACK tessVertex(void* data) { glVertex2dv(static_cast<const GLdouble*>(data)); }
void CALLBACK tessBegin(GLenum type) { glBegin(type); }
void CALLBACK tessEnd() { glEnd(); }
void CALLBACK tessCombine(const GLdouble coords[3], void*[4], const GLfloat[4], void** out, void* user) {
    auto* store = static_cast<std::vector<std::vector<GLdouble>>*>(user);
    store->push_back({coords[0], coords[1], coords[2]});
    *out = store->back().data();
}

}  // namespace

BOOL wglUseFontOutlinesA(HDC hdc, DWORD first, DWORD count, DWORD listBase, float, float, int, void*) {
    if (headless() || hdc == nullptr || SDL_GL_GetCurrentContext() == nullptr) return FALSE;
    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr) return FALSE;
    using Fn = void(CALLBACK*)();
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<Fn>(tessBegin));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<Fn>(tessEnd));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<Fn>(tessVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Fn>(tessCombine));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    for (DWORD i = 0; i < count; ++i) {
        Outline o;
        glyphOutline(hdc, first + i, o);
        std::vector<std::vector<GLdouble>> vertices;
        std::vector<std::vector<GLdouble>> combined;
        for (const auto& c : o.contours)
            for (const auto& p : c) vertices.push_back({p.first, p.second, 0.0});
        glNewList(listBase + i, GL_COMPILE);
        if (!o.contours.empty()) {
            gluTessBeginPolygon(tess, &combined);
            size_t k = 0;
            for (const auto& c : o.contours) {
                gluTessBeginContour(tess);
                for (size_t j = 0; j < c.size(); ++j, ++k) gluTessVertex(tess, vertices[k].data(), vertices[k].data());
                gluTessEndContour(tess);
            }
            gluTessEndPolygon(tess);
        }
        glTranslated(o.advance, 0.0, 0.0);
        glEndList();
    }
    gluDeleteTess(tess);
    return TRUE;
}

}  // namespace winlayer
