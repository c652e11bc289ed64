// The display: SDL windows that show the layer's windows, SDL events as
// messages, and OpenGL contexts.
//
// One thread, the presenter, owns the display: it starts SDL, makes, shows,
// titles and destroys the SDL windows, puts the windows' pictures on them and
// gathers the display's events. The program's thread hands it its work in
// order, with a copy of each picture, and goes on: putting a picture on the
// display waits for the display server, and the server's first reading of a
// new window's picture alone takes many milliseconds. The program waits for
// the presenter only where it waits anyway (displayFlush) or needs an answer.
// The gathered events become messages only when the program pumps, as ever.
// The presenter waits on the display connection and on an event counter the
// program signals; it does not let SDL wait, since SDL's wake-up from another
// thread may name a window the presenter is destroying.
// OpenGL contexts are current on the program's thread: their few SDL calls
// run there while the presenter stands still (whileHeld).
#include <SDL.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/units.h"
#include "platform/window/internal.h"
#include "platform/window/text_outline.h"

#ifndef CALLBACK
#define CALLBACK
#endif

namespace winlayer {

namespace {

// ---- what the two threads share ----

struct Command {
    enum Kind { Create, Destroy, Show, Hide, Title, Picture, Warp, Capture, Cursor, Call, Hold, Stop };
    explicit Command(Kind k, uint32_t window = 0) : kind(k), id(window) {}
    Kind kind;
    uint32_t id;
    int x = 0, y = 0, width = 0, height = 0;
    std::string text;
    std::function<void()> call;  // Call: run by the presenter
    uint64_t seq = 0;
};

// The latest picture of a window, 32-bit rows; fresh until the presenter
// takes it.
struct Picture {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    bool fresh = false;
};

// SDL's own queue drops events beyond this many; so does the hand-over.
constexpr size_t kMaxEvents = 65535;

struct Shared {
    std::mutex m;
    std::condition_variable toPresenter;  // a hold's end
    std::condition_variable toProgram;    // done, held, events, stopped
    std::deque<Command> commands;
    uint64_t posted = 0;  // sequence number of the last command posted
    uint64_t done = 0;    // of the last command carried out
    uint64_t held = 0;    // the Hold the presenter stands still for
    bool running = false;
    bool startDone = false;
    std::string startError;
    int wakeFd = -1;  // eventfd that wakes the presenter
    bool wakePending = false;
    std::unordered_map<uint32_t, Picture> pictures;
    // The pixels of a destroyed window's picture, for the next window's: a
    // new buffer costs a page fault per page at its first copy.
    std::vector<uint8_t> spare;
    std::deque<SDL_Event> events;  // window ids are the layer's
};

Shared& shared() {
    static auto* s = new Shared;
    return *s;
}

std::thread* presenterThread = nullptr;
pid_t presenterPid = 0;

// ---- the presenter's side ----

struct Presenter {
    int connection = -1;                                // the display's descriptor
    int glWindows = 0;
    std::unordered_map<uint32_t, SDL_Window*> windows;  // by the layer's id
    std::unordered_map<Uint32, uint32_t> ids;           // the layer's id by SDL's
    std::vector<uint8_t> scratch;                       // the picture being put
    SDL_Cursor* cursors[3] = {};

    SDL_Window* find(uint32_t id) const {
        const auto it = windows.find(id);
        return it != windows.end() ? it->second : nullptr;
    }
    void add(uint32_t id, SDL_Window* s) {
        windows[id] = s;
        ids[SDL_GetWindowID(s)] = id;
        if ((SDL_GetWindowFlags(s) & SDL_WINDOW_OPENGL) != 0) ++glWindows;
        if (connection < 0) connection = displayConnection(s);
    }
    void drop(uint32_t id) {
        SDL_Window* s = find(id);
        if (s == nullptr) return;
        if ((SDL_GetWindowFlags(s) & SDL_WINDOW_OPENGL) != 0) --glWindows;
        ids.erase(SDL_GetWindowID(s));
        windows.erase(id);
        SDL_DestroyWindow(s);
    }
};

Presenter& presenter() {
    static auto* p = new Presenter;
    return *p;
}

void putPicture(Shared& s, Presenter& p, uint32_t id) {
    int width = 0, height = 0;
    {
        std::lock_guard<std::mutex> lock(s.m);
        const auto it = s.pictures.find(id);
        if (it == s.pictures.end() || !it->second.fresh) return;
        it->second.fresh = false;
        std::swap(p.scratch, it->second.pixels);
        width = it->second.width;
        height = it->second.height;
    }
    SDL_Window* window = p.find(id);
    if (window == nullptr) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    const int w = std::min(width, surface->w), h = std::min(height, surface->h);
    if (w > 0 && h > 0)
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, p.scratch.data(), width * 4, surface->format->format,
                          surface->pixels, surface->pitch);
    SDL_UpdateWindowSurface(window);
}

void carryOut(Shared& s, Presenter& p, Command& c) {
    switch (c.kind) {
        case Command::Create: {
            SDL_Window* w = SDL_CreateWindow(c.text.c_str(), c.x, c.y, std::max(1, c.width), std::max(1, c.height),
                                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
            if (w != nullptr) p.add(c.id, w);
            break;
        }
        case Command::Destroy: p.drop(c.id); break;
        case Command::Show:
            if (SDL_Window* w = p.find(c.id)) {
                SDL_ShowWindow(w);
                SDL_RaiseWindow(w);
            }
            break;
        case Command::Hide:
            if (SDL_Window* w = p.find(c.id)) SDL_HideWindow(w);
            break;
        case Command::Title:
            if (SDL_Window* w = p.find(c.id)) SDL_SetWindowTitle(w, c.text.c_str());
            break;
        case Command::Picture: putPicture(s, p, c.id); break;
        case Command::Warp:
            if (SDL_Window* w = p.find(c.id)) SDL_WarpMouseInWindow(w, c.x, c.y);
            break;
        case Command::Capture: SDL_CaptureMouse(c.x != 0 ? SDL_TRUE : SDL_FALSE); break;
        case Command::Cursor: {
            const int k = std::clamp(c.x, 0, 2);
            if (p.cursors[k] == nullptr)
                p.cursors[k] = SDL_CreateSystemCursor(k == 0 ? SDL_SYSTEM_CURSOR_CROSSHAIR
                                                             : (k == 1 ? SDL_SYSTEM_CURSOR_SIZENS : SDL_SYSTEM_CURSOR_ARROW));
            if (p.cursors[k] != nullptr) SDL_SetCursor(p.cursors[k]);
            break;
        }
        case Command::Call: c.call(); break;
        case Command::Hold: {
            std::unique_lock<std::mutex> lock(s.m);
            s.held = c.seq;
            s.toProgram.notify_all();
            s.toPresenter.wait(lock, [&] { return s.held != c.seq; });
            break;
        }
        case Command::Stop: break;
    }
}

Uint32 windowIdOf(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT: return e.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP: return e.key.windowID;
        case SDL_MOUSEMOTION: return e.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return e.button.windowID;
        default: return 0;
    }
}

// Hands an event over with the layer's window id; events the layer does not
// turn into messages stay here.
void forward(Shared& s, const Presenter& p, SDL_Event e) {
    if (e.type != SDL_QUIT) {
        const Uint32 sdlId = windowIdOf(e);
        if (sdlId == 0) return;
        const auto it = p.ids.find(sdlId);
        if (it == p.ids.end()) return;
        switch (e.type) {
            case SDL_WINDOWEVENT: e.window.windowID = it->second; break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: e.key.windowID = it->second; break;
            case SDL_MOUSEMOTION: e.motion.windowID = it->second; break;
            default: e.button.windowID = it->second; break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(s.m);
        if (s.events.size() >= kMaxEvents) return;
        s.events.push_back(e);
    }
    s.toProgram.notify_all();
}

void presenterMain() {
    // Signals are the program's: a break must reach the thread that waits
    // on the console.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);

    Shared& s = shared();
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Window images go to the display as they are: a window surface of the
    // display's own kind, not one that SDL backs with an OpenGL renderer,
    // which with a software OpenGL costs more to open than a short run
    // draws. OpenGL windows make their own contexts all the same.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const bool ok = SDL_Init(SDL_INIT_VIDEO) == 0;
    const int wake = ok ? eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1;
    {
        std::lock_guard<std::mutex> lock(s.m);
        s.startDone = true;
        s.running = ok && wake >= 0;
        if (!ok) s.startError = SDL_GetError();
        if (ok && !s.running) s.startError = "no event descriptor for the display thread";
        s.wakeFd = wake;
    }
    s.toProgram.notify_all();
    if (!s.running) return;

    Presenter& p = presenter();
    for (;;) {
        for (;;) {
            Command c(Command::Stop);
            {
                std::lock_guard<std::mutex> lock(s.m);
                if (s.commands.empty()) break;
                c = std::move(s.commands.front());
                s.commands.pop_front();
            }
            carryOut(s, p, c);
            {
                std::lock_guard<std::mutex> lock(s.m);
                s.done = c.seq;
                if (c.kind == Command::Stop) s.running = false;
            }
            s.toProgram.notify_all();
            if (c.kind == Command::Stop) return;
        }
        // The display's events so far, then wait for more or for work. SDL
        // has read all the connection holds; what comes later wakes poll.
        // Only a thread drawing with OpenGL may read events from the
        // connection behind SDL's back: with an OpenGL window the wait is
        // short, and so is it without a connection to wait on.
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) forward(s, p, e);
        pollfd fds[2] = {{s.wakeFd, POLLIN, 0}, {p.connection, POLLIN, 0}};
        const bool bounded = p.connection < 0 || p.glWindows > 0;
        poll(fds, p.connection >= 0 ? 2 : 1, bounded ? 10 : 100);
        if ((fds[0].revents & POLLIN) != 0) {
            uint64_t count = 0;
            while (read(s.wakeFd, &count, sizeof count) > 0) {
            }
            std::lock_guard<std::mutex> lock(s.m);
            s.wakePending = false;
        }
    }
}

// ---- the program's side ----

bool started = false;
bool lost = false;

// Queues a command; its sequence number, 0 when the presenter is not there.
uint64_t post(Command c) {
    Shared& s = shared();
    bool wake = false;
    uint64_t seq = 0;
    {
        std::lock_guard<std::mutex> lock(s.m);
        if (!s.running) return 0;
        seq = c.seq = ++s.posted;
        s.commands.push_back(std::move(c));
        wake = !s.wakePending;
        s.wakePending = true;
    }
    if (wake) {
        const uint64_t one = 1;
        // Only a full counter fails, and then the presenter wakes anyway.
        if (write(s.wakeFd, &one, sizeof one) < 0) {
        }
    }
    return seq;
}

// Waits until the presenter has carried out command `seq` (0: none); a
// display server that does not answer must not hang the program, so for a
// few seconds at most.
void waitDone(uint64_t seq) {
    if (seq == 0) return;
    Shared& s = shared();
    std::unique_lock<std::mutex> lock(s.m);
    s.toProgram.wait_for(lock, std::chrono::seconds(5), [&] { return s.done >= seq || !s.running; });
}

// Runs `f` on the presenter and waits for it; false when it could not run.
bool onPresenter(std::function<void()> f) {
    Command c(Command::Call);
    c.call = std::move(f);
    const uint64_t seq = post(std::move(c));
    if (seq == 0) return false;
    Shared& s = shared();
    std::unique_lock<std::mutex> lock(s.m);
    s.toProgram.wait(lock, [&] { return s.done >= seq || !s.running; });
    return s.done >= seq;
}

// Runs `f` on this thread while the presenter stands still between two of
// its commands, so that `f` may use SDL and the presenter's windows.
bool whileHeld(const std::function<void()>& f) {
    const uint64_t seq = post(Command(Command::Hold));
    if (seq == 0) return false;
    Shared& s = shared();
    {
        std::unique_lock<std::mutex> lock(s.m);
        s.toProgram.wait(lock, [&] { return s.held == seq || !s.running; });
        if (s.held != seq) return false;
    }
    f();
    {
        std::lock_guard<std::mutex> lock(s.m);
        s.held = 0;
    }
    s.toPresenter.notify_all();
    return true;
}

// At the end of the process the presenter stops between two commands, so
// that it is not inside the display libraries while the process tears down.
void stopPresenter() {
    if (presenterThread == nullptr || getpid() != presenterPid ||
        std::this_thread::get_id() == presenterThread->get_id())
        return;
    if (post(Command(Command::Stop)) == 0) return;
    Shared& s = shared();
    std::unique_lock<std::mutex> lock(s.m);
    if (s.toProgram.wait_for(lock, std::chrono::seconds(2), [&] { return !s.running; })) {
        lock.unlock();
        presenterThread->join();
    }
}

Window* windowOf(Uint32 id) {
    for (Window* w : windows())
        if (w->displayId != 0 && w->displayId == id) return w;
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
                const int k = shape == IDC_CROSS ? 0 : (shape == IDC_UPARROW ? 1 : 2);
                static int shown = -1;
                if (k != shown) {
                    Command c(Command::Cursor);
                    c.x = k;
                    if (post(std::move(c)) != 0) shown = k;
                }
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
    Shared& s = shared();
    {
        std::lock_guard<std::mutex> lock(s.m);
        s.startDone = false;
        s.startError.clear();
    }
    auto* thread = new std::thread(presenterMain);
    {
        std::unique_lock<std::mutex> lock(s.m);
        s.toProgram.wait(lock, [&] { return s.startDone; });
    }
    if (!s.running) {
        thread->join();
        delete thread;
        MessageBoxA(nullptr, s.startError.c_str(), "display not available, drawing in memory", MB_OK);
        return false;
    }
    presenterThread = thread;
    presenterPid = getpid();
    std::atexit(stopPresenter);
    started = true;
    // A program that waits on the console shows its windows as they are.
    platform::set_keyboard_wait_hook([] {
        presentWindows(true);
        displayFlush();
    });
    return true;
}

// The screen size comes from the display when KAVRO_SCREEN does not say.
bool displayScreen(int& width, int& height) {
    if (!started) return false;
    SDL_DisplayMode mode{};
    int status = -1;
    if (!onPresenter([&] { status = SDL_GetCurrentDisplayMode(0, &mode); }) || status != 0) return false;
    width = mode.w;
    height = mode.h;
    return true;
}

void displayCreate(Window& w) {
    static uint32_t lastId = 0;
    const int f = GetSystemMetrics(SM_CXFRAME), c = GetSystemMetrics(SM_CYCAPTION);
    Command create(Command::Create);
    create.id = ++lastId;
    create.x = w.x + f;
    create.y = w.y + f + c;
    create.width = w.clientWidth;
    create.height = w.clientHeight;
    create.text = w.title;
    const uint64_t seq = post(std::move(create));
    if (seq == 0) return;
    w.displayId = lastId;
    w.displayShown = seq;
}

void displayDestroy(Window& w) {
    if (w.displayId == 0) return;
    {
        Shared& s = shared();
        std::lock_guard<std::mutex> lock(s.m);
        const auto it = s.pictures.find(w.displayId);
        if (it != s.pictures.end()) {
            if (it->second.pixels.capacity() > s.spare.capacity()) s.spare.swap(it->second.pixels);
            s.pictures.erase(it);
        }
    }
    // A closed window is gone from the screen when the program goes on:
    // whoever looks for windows then must not find it.
    waitDone(post(Command(Command::Destroy, w.displayId)));
    w.displayId = 0;
    w.displayShown = 0;
}

void displayShow(Window& w, bool show) {
    if (w.displayId == 0) return;
    if (const uint64_t seq = post(Command(show ? Command::Show : Command::Hide, w.displayId))) w.displayShown = seq;
    if (show) w.dirty = true;
}

void displayTitle(Window& w) {
    if (w.displayId == 0) return;
    Command c(Command::Title, w.displayId);
    c.text = w.title;
    if (const uint64_t seq = post(std::move(c))) w.displayShown = seq;
}

bool displayPresent(Window& w, bool force) {
    if (w.displayId == 0 || w.gl || w.image.empty()) return true;
    Shared& s = shared();
    {
        // The copy is made under the lock: the presenter takes the lock only
        // for a moment, to take the picture or to count a command done.
        std::lock_guard<std::mutex> lock(s.m);
        Picture& p = s.pictures[w.displayId];
        if (p.fresh && !force) return false;
        if (p.pixels.capacity() == 0) p.pixels.swap(s.spare);
        p.pixels.resize(static_cast<size_t>(w.clientWidth) * static_cast<size_t>(w.clientHeight) * 4);
        windowPicture(w, p.pixels.data());
        p.width = w.clientWidth;
        p.height = w.clientHeight;
        p.fresh = true;
    }
    if (const uint64_t seq = post(Command(Command::Picture, w.displayId))) w.displayShown = seq;
    return true;
}

void displayFlush() {
    if (!started) return;
    uint64_t last = 0;
    for (const Window* w : windows()) last = std::max(last, w->displayShown);
    waitDone(last);
}

void displayPump(int timeoutMs) {
    if (!started) return;
    Shared& s = shared();
    std::deque<SDL_Event> events;
    {
        std::unique_lock<std::mutex> lock(s.m);
        if (timeoutMs > 0)
            s.toProgram.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return !s.events.empty() || !s.running; });
        events.swap(s.events);
    }
    for (const SDL_Event& e : events) convert(e);
}

bool displayLost() { return lost; }

void displayForgetLoss() { lost = false; }

void displayWarpMouse(Window& w, int x, int y) {
    if (w.displayId == 0) return;
    Command c(Command::Warp, w.displayId);
    c.x = x;
    c.y = y;
    post(std::move(c));
}

bool displayMousePosition(int& x, int& y) {
    if (!started) return false;
    int gx = 0, gy = 0;
    if (!onPresenter([&] { SDL_GetGlobalMouseState(&gx, &gy); })) return false;
    x = gx;
    y = gy;
    return true;
}

void displayCapture(bool on) {
    if (!started) return;
    Command c(Command::Capture);
    c.x = on ? 1 : 0;
    post(std::move(c));
}

// ---- OpenGL ----

namespace {
// The context SDL made current on this thread (SDL keeps it per thread too).
thread_local void* currentGl = nullptr;
}  // namespace

bool displayMakeGl(Window& w) {
    if (w.gl) return true;
    if (!started || w.displayId == 0) return false;
    const uint32_t id = w.displayId;
    const Uint32 shown = w.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    const int f = GetSystemMetrics(SM_CXFRAME), c = GetSystemMetrics(SM_CYCAPTION);
    const int x = w.x + f, y = w.y + f + c, width = std::max(1, w.clientWidth), height = std::max(1, w.clientHeight);
    const std::string title = w.title;
    bool made = false;
    onPresenter([&] {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_Window* s = SDL_CreateWindow(title.c_str(), x, y, width, height,
                                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | shown);
        if (s == nullptr) return;
        Presenter& p = presenter();
        p.drop(id);
        p.add(id, s);
        made = true;
    });
    if (made) w.gl = true;
    return made;
}

void* displayGlContext(Window& w) {
    if (!w.gl || w.displayId == 0) return nullptr;
    void* context = nullptr;
    whileHeld([&] {
        SDL_Window* s = presenter().find(w.displayId);
        if (s != nullptr) context = SDL_GL_CreateContext(s);
    });
    if (context != nullptr) currentGl = context;
    return context;
}

bool displayGlMakeCurrent(Window* w, void* context) {
    if (!started) return false;
    // Without a window or a context: none is current any more.
    if (w == nullptr) context = nullptr;
    const uint32_t id = context != nullptr ? w->displayId : 0;
    int status = -1;
    whileHeld([&] {
        SDL_Window* s = id != 0 ? presenter().find(id) : nullptr;
        if (context == nullptr || s != nullptr) status = SDL_GL_MakeCurrent(s, static_cast<SDL_GLContext>(context));
    });
    if (status == 0) currentGl = context;
    return status == 0;
}

void displayGlDelete(void* context) {
    if (context == nullptr) return;
    whileHeld([&] { SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context)); });
    if (currentGl == context) currentGl = nullptr;
}

void displayGlSwap(Window& w) {
    if (!w.gl || w.displayId == 0) return;
    whileHeld([&] {
        if (SDL_Window* s = presenter().find(w.displayId)) SDL_GL_SwapWindow(s);
    });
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
    if (headless() || hdc == nullptr || currentGl == nullptr) return FALSE;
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
