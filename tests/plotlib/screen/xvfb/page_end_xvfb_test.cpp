// Page-end waits on a real (virtual) X display: RETURN, the right button and
// the window's Close box end a wait that really blocks; DELAY shows its
// title, waits its time and closes every window. The user's side runs in a
// child process (xdotool, or a close request sent the way a window manager
// sends it) while the library waits.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/window/internal.h"
#include "platform/window/window.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/screen/page_end.h"
#include "plotlib/screen/plot_windows.h"
#include "plotlib/screen/window_table.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/support/display_tools.h"

namespace {

using namespace winlayer;

// The Xlib types the child needs, declared here: the Xlib header's macros
// would clash with the window layer's names.
using XDisplay = void;
using XId = unsigned long;
struct XClientMessage {
    int type;
    unsigned long serial;
    int sendEvent;
    XDisplay* display;
    XId window;
    XId messageType;
    int format;
    long data[5];
};
union XAnyEvent {
    XClientMessage client;
    long pad[24];
};
constexpr int kClientMessage = 33;

// The few Xlib calls of the child, loaded at run time (the library itself
// reaches X only through SDL).
struct Xlib {
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    template <typename F>
    F get(const char* name) {
        return lib != nullptr ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
    }
};

// Searches the top-level windows for one named `title`; 0 when none.
XId findWindow(Xlib& x, XDisplay* d, const char* title) {
    auto root = x.get<XId (*)(XDisplay*)>("XDefaultRootWindow");
    auto query = x.get<int (*)(XDisplay*, XId, XId*, XId*, XId**, unsigned*)>("XQueryTree");
    auto fetch = x.get<int (*)(XDisplay*, XId, char**)>("XFetchName");
    auto release = x.get<int (*)(void*)>("XFree");
    if (root == nullptr || query == nullptr || fetch == nullptr || release == nullptr) return 0;
    XId r = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    XId found = 0;
    if (query(d, root(d), &r, &parent, &children, &n) == 0) return 0;
    for (unsigned i = 0; i < n && found == 0; ++i) {
        char* name = nullptr;
        if (fetch(d, children[i], &name) != 0 && name != nullptr) {
            if (std::strcmp(name, title) == 0) found = children[i];
            release(name);
        }
    }
    if (children != nullptr) release(children);
    return found;
}

// In a child process from `delayMs` on: exit status 0 when a window named
// `title` is found (and, with `close`, was asked to close as a window manager
// asks), 1 when it was not found, 2 without X.
pid_t childOnWindow(const char* title, bool close, int delayMs) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    usleep(static_cast<useconds_t>(delayMs) * 1000);
    // The window is looked for again and again for up to 20 s: on a loaded
    // machine the plot may reach its wait later than the delay.
    Xlib x;
    auto open = x.get<XDisplay* (*)(const char*)>("XOpenDisplay");
    auto atom = x.get<XId (*)(XDisplay*, const char*, int)>("XInternAtom");
    auto send = x.get<int (*)(XDisplay*, XId, int, long, XAnyEvent*)>("XSendEvent");
    auto flush = x.get<int (*)(XDisplay*)>("XFlush");
    auto shut = x.get<int (*)(XDisplay*)>("XCloseDisplay");
    if (open == nullptr || atom == nullptr || send == nullptr || flush == nullptr || shut == nullptr) _exit(2);
    XDisplay* d = open(nullptr);
    if (d == nullptr) _exit(2);
    XId w = findWindow(x, d, title);
    for (int tries = 0; w == 0 && tries < 400; ++tries) {
        usleep(50 * 1000);
        w = findWindow(x, d, title);
    }
    if (w != 0 && close) {
        XAnyEvent e{};
        e.client.type = kClientMessage;
        e.client.window = w;
        e.client.messageType = atom(d, "WM_PROTOCOLS", 0);
        e.client.format = 32;
        e.client.data[0] = static_cast<long>(atom(d, "WM_DELETE_WINDOW", 0));
        e.client.data[1] = 0;  // the current time
        send(d, w, 0, 0, &e);
        flush(d);
    }
    shut(d);
    _exit(w != 0 ? 0 : 1);
}

int childStatus(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

using testsupport::have;

class PageEndOnDisplay : public coretest::PlotSession {
protected:
    void SetUp() override {
        coretest::PlotSession::SetUp();
        ::unsetenv("KAVRO_HEADLESS");
        ::unsetenv("KAVRO_SCREEN");
        reloadScreen();
        const char* d = std::getenv("DISPLAY");
        if (d == nullptr || *d == '\0' || headless()) GTEST_SKIP() << "no display";
        // A wait that never ends stops the program here instead of hanging
        // the test run.
        alarm(60);
    }
    void TearDown() override {
        alarm(0);
        coretest::PlotSession::TearDown();
    }

    // Window 1 of the default page on the 1920 x 1080 screen: its client
    // area starts at (636, 171).
    void startPlot(const char* mode, const char* key) {
        plotlib::metafl("XWIN");
        plotlib::setpag("DA4L");
        plotlib::grvini();
        ASSERT_EQ(state().level, 1);
        plotlib::errmod("PROTOCOL", "OFF");
        plotlib::winmod(mode);
        plotlib::winkey(key);
        plotlib::line(100, 100, 2000, 1500);
        plotlib::sendbf();
        window_ = plotlib::driverStateOf(state())->windowTable->currentWindow;
    }
    // The user's input once the wait has begun: when a visible window's title
    // asks to continue (a loaded machine may take seconds to get there).
    static void later(const std::string& command) {
        const std::string wait = "timeout 40 xdotool search --sync --onlyvisible --name 'to continue' >/dev/null; sleep 0.5; ";
        ASSERT_EQ(std::system(("(" + wait + command + ") >/dev/null 2>&1 &").c_str()), 0);
    }
    static double seconds(std::chrono::steady_clock::time_point since) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    }
    HWND window_ = nullptr;
};

TEST_F(PageEndOnDisplay, ReturnEndsTheWaitAndAnotherKeyDoesNot) {
    if (!have("xdotool")) GTEST_SKIP() << "xdotool missing";
    startPlot("NOERASE", "RETURN");
    later("xdotool mousemove 1200 600 key a sleep 1 key Return");
    plotlib::grvfin();
    EXPECT_EQ(plotlib::lastWaitEnd(), plotlib::WaitEnd::Quit);
    // 'a' came first and did not end the wait: RETURN did, and its character
    // was the last key the window saw.
    EXPECT_EQ(plotlib::driverStateOf(state())->windowTable->lastKey, '\r');
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_TRUE(IsWindowVisible(window_));
}

TEST_F(PageEndOnDisplay, RightClickEndsTheWait) {
    if (!have("xdotool")) GTEST_SKIP() << "xdotool missing";
    struct Case {
        const char* mode;
        bool kept;
    };
    for (const Case c : {Case{"NOERASE", true}, Case{"FULL", false}}) {
        SCOPED_TRACE(c.mode);
        startPlot(c.mode, "NONE");
        later("xdotool mousemove 1200 600 click 3");
        plotlib::grvfin();
        EXPECT_EQ(plotlib::lastWaitEnd(), plotlib::WaitEnd::Quit);
        EXPECT_EQ(IsWindow(window_) != FALSE, c.kept);
    }
    plotlib::qqwclsal(*plotlib::driverStateOf(state()));
    EXPECT_EQ(windowCount(), 0);
}

TEST_F(PageEndOnDisplay, ClosingTheDeviceWindowEndsTheWait) {
    startPlot("NOERASE", "RETURN");
    const pid_t child = childOnWindow("GRAVEX 1 / Click MB2 or RETURN to continue ...", true, 1000);
    plotlib::grvfin();
    EXPECT_EQ(childStatus(child), 0);
    EXPECT_EQ(plotlib::lastWaitEnd(), plotlib::WaitEnd::Quit);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(windowCount(), 0);
}

TEST_F(PageEndOnDisplay, DelayWaitsItsTimeAndCloses) {
    startPlot("DELAY", "RETURN");
    plotlib::winopt(3, "DELA");
    const pid_t child = childOnWindow("GRAVEX 1 / Delay time 3 seconds", false, 1000);
    const auto start = std::chrono::steady_clock::now();
    plotlib::grvfin();
    const double took = seconds(start);
    EXPECT_EQ(childStatus(child), 0) << "the title was not on the window during the delay";
    EXPECT_GE(took, 3.0);
    EXPECT_LT(took, 30.0);
    EXPECT_EQ(windowCount(), 0);
}

}  // namespace
