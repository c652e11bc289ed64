/*
 * Tests the driver's window records. qqwstate builds a DriverState and its WindowTable with set
 * starting values, and the process exits with a message when memory runs out. Palette size and
 * kind follow the display depth, and a second open reuses the pen and palette. Devices 80 and 81
 * open window one, and qqwscrsz answers screen size queries by mode. Callbacks are installed with
 * qqcbwin, qqcbpie and qqcbproj and fired by qqcbwinc, qqcbpiec and qqcbcall, and the file-level
 * Seen record holds what each callback received.
 */
#include "plotlib/screen/window_table.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "plotlib/gravex.h"
#include "tests/plotlib/screen/headless_screen.h"

namespace window_table_test {

namespace {

using namespace winlayer;
using screentest::HeadlessScreen;

using WindowTableTest = HeadlessScreen;

TEST_F(WindowTableTest, RecordsStartWithTheirCreationValues) {
    // Op 1 makes only the DriverState; op 2 adds the table; op 0 further down makes both at once.
    plotlib::DriverState* ds = plotlib::qqwstate(nullptr, 1);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->windowTable, nullptr);
    // op 2 adds the table to the given record and returns that record.
    EXPECT_EQ(plotlib::qqwstate(ds, 2), ds);
    ASSERT_NE(ds->windowTable, nullptr);
    const plotlib::WindowTable& t = *ds->windowTable;
    // These are the starting values a new table must have before any window is opened.
    EXPECT_FALSE(t.initialised);
    EXPECT_EQ(t.pageWaitMode, 10);
    EXPECT_EQ(t.previous, -1);
    EXPECT_EQ(t.inputCursor, 1);
    EXPECT_EQ(t.normalCursor, 2);
    EXPECT_EQ(t.current, 0);
    EXPECT_EQ(t.penStyle, static_cast<int>(PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL));
    EXPECT_NE(t.lineVertices, nullptr);
    for (const plotlib::WindowSlot& slot : t.slots) {
        EXPECT_EQ(slot.title, nullptr);
        EXPECT_FALSE(slot.open);
        EXPECT_FALSE(slot.hidden);
    }
    // A second op 2 keeps the table it has.
    plotlib::WindowTable* before = ds->windowTable;
    plotlib::qqwstate(ds, 2);
    EXPECT_EQ(ds->windowTable, before);
    // These records were made outside the library state, so the test frees them itself.
    plotlib::freeDriverState(ds);

    plotlib::DriverState* both = plotlib::qqwstate(nullptr, 0);
    ASSERT_NE(both, nullptr);
    EXPECT_NE(both->windowTable, nullptr);
    EXPECT_TRUE(both->callbackByReference);
    EXPECT_EQ(both->penWidth, 1);
    plotlib::freeDriverState(both);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Under the address sanitizer the address-space limit cannot be applied, so the death test below
// is skipped.
#define KAVRO_NO_MEMORY_LIMIT 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KAVRO_NO_MEMORY_LIMIT 1
#endif

#ifndef KAVRO_NO_MEMORY_LIMIT
// Uses up the memory of the process under a small address-space limit, so
// that the next allocation fails.
void exhaust_memory() {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    // 512u << 20 is 536870912 bytes, which is 512 MiB.
    limit.rlim_cur = 512u << 20;
    setrlimit(RLIMIT_AS, &limit);
    // Through a volatile pointer: an optimiser may drop an allocation whose
    // result is only compared with null, and then nothing is exhausted.
    void* volatile block = nullptr;
    // Sizes halve from 1 MiB down to 16 bytes, so small blocks fill the gaps that large ones
    // leave; nothing is freed, and afterwards even a small allocation fails.
    for (std::size_t size = 1u << 20; size >= 16; size /= 2)
        for (;;) {
            block = std::malloc(size);
            if (block == nullptr) break;
        }
}
#endif

TEST(WindowTableDeathTest, NoMemoryForTheRecordsEndsWithFailure) {
#ifdef KAVRO_NO_MEMORY_LIMIT
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
    // The threadsafe style runs the statement in a new child process, so the memory limit and the
    // exhausted memory affect only that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must exit with code 1 and print this message to standard error.
    EXPECT_EXIT(
        {
            exhaust_memory();
            plotlib::qqwstate(nullptr, 0);
        },
        testing::ExitedWithCode(1), "Not enough memory for windows output");
#endif
}

TEST_F(WindowTableTest, PaletteFollowsTheDisplayDepth) {
    struct Case {
        const char* screen;
        int depth;
        int paletteSize;
        int paletteKind;
        bool palette;
    };
    // Depth 8 gives 129 entries of kind 1, depth 4 gives 16 of kind 2, and depth 32 gives 256
    // entries of kind 3 with no palette object.
    const Case cases[] = {
        {"1920x1080x8", 8, 129, 1, true},
        {"1920x1080x4", 4, 16, 2, true},
        {"1920x1080x32", 32, 256, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        useScreen(c.screen);
        const Opened o = openScreen(72);
        EXPECT_EQ(o.depth, c.depth);
        EXPECT_EQ(ds().bitsPerPixel, c.depth);
        EXPECT_EQ(table().paletteSize, c.paletteSize);
        EXPECT_EQ(table().paletteKind, c.paletteKind);
        EXPECT_EQ(table().palette != nullptr, c.palette);
        EXPECT_NE(table().pen, nullptr);
        EXPECT_TRUE(table().initialised);
        if (c.palette) {
            PALETTEENTRY entries[256];
            // GetPaletteEntries returns how many entries it copied, which must equal the palette
            // size.
            EXPECT_EQ(static_cast<int>(GetPaletteEntries(table().palette, 0, 256, entries)), c.paletteSize);
            for (int i = 0; i < c.paletteSize; ++i) {
                // Every entry starts black and flagged PC_NOCOLLAPSE.
                EXPECT_EQ(table().paletteEntries[i].peFlags, PC_NOCOLLAPSE) << i;
                EXPECT_EQ(table().paletteEntries[i].peRed + table().paletteEntries[i].peGreen +
                              table().paletteEntries[i].peBlue,
                          0)
                    << i;
            }
        }
    }
}

TEST_F(WindowTableTest, TrueColourEntryZeroIsTheBackground) {
    struct Case {
        int background;
        int grey;
    };
    // Backgrounds 2 and 12 make entry zero white (255) and set whiteBackground; backgrounds 0 and
    // 1 leave it black.
    for (const Case c : {Case{0, 0}, Case{2, 255}, Case{12, 255}, Case{1, 0}}) {
        SCOPED_TRACE(c.background);
        useScreen(nullptr);
        openScreen(72, 2969, 2099, 0, 0, 0, 0, 0, c.background);
        EXPECT_EQ(ds().whiteBackground, c.grey == 255);
        EXPECT_EQ(table().paletteEntries[0].peRed, c.grey);
        EXPECT_EQ(table().paletteEntries[0].peGreen, c.grey);
        EXPECT_EQ(table().paletteEntries[0].peBlue, c.grey);
    }
}

TEST_F(WindowTableTest, SecondOpenMakesNoNewPaletteOrPenAndReadsNoScreen) {
    useScreen("1920x1080x8");
    openScreen(72);
    const HPEN pen = table().pen;
    const HPALETTE palette = table().palette;
    ASSERT_TRUE(table().classRegistered);
    // Only a registration reads the screen: a changed value stays.
    ds().screenWidth = 1234;
    openScreen(72);
    EXPECT_EQ(table().pen, pen);
    EXPECT_EQ(table().palette, palette);
    EXPECT_EQ(ds().screenWidth, 1234);
    EXPECT_TRUE(table().classRegistered);
    EXPECT_EQ(windowCount(), 1);  // the window of the slot was replaced
}

TEST_F(WindowTableTest, LargestAndGlDevicesUseWindowOne) {
    for (int code : {80, 81}) {
        SCOPED_TRACE(code);
        useScreen(nullptr);
        // Standard error is captured because the GL device reports a pixel-format failure there.
        testing::internal::CaptureStderr();
        openScreen(code);
        const std::string err = testing::internal::GetCapturedStderr();
        // Both codes use slot 0, which is window one, whatever was requested.
        EXPECT_EQ(table().requested, 0);
        EXPECT_EQ(table().current, 0);
        EXPECT_TRUE(table().slots[0].open);
        EXPECT_EQ(table().slots[0].windowHandle, table().currentWindow);
        EXPECT_EQ(windowCount(), 1);
        if (code == 81) {
            // No OpenGL without a display: the software back buffer serves.
            EXPECT_NE(err.find("Pixel format for OPENGL not available: 2000"), std::string::npos) << err;
            EXPECT_FALSE(ds().glMode);
            EXPECT_NE(table().slots[0].bitmap, nullptr);
            EXPECT_EQ(titleOf(table().currentWindow), "GRAVEX GL 1 / Working");
        } else {
            EXPECT_EQ(err, "");
            EXPECT_EQ(titleOf(table().currentWindow), "GRAVEX 1 / Working");
        }
    }
}

TEST_F(WindowTableTest, ScreenSizeQueryByMode) {
    int w = -1, h = -1, d = -1;
    // No window yet: modes 1 and 2 give 0 and leave the depth alone.
    for (int mode : {1, 2}) {
        w = h = d = -1;
        plotlib::qqwscrsz(state(), w, h, d, mode);
        EXPECT_EQ(w, 0) << mode;
        EXPECT_EQ(h, 0) << mode;
        EXPECT_EQ(d, -1) << mode;
    }
    // Mode 0 gives the whole screen and its depth even before any window exists.
    plotlib::qqwscrsz(state(), w, h, d, 0);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    EXPECT_EQ(d, 32);

    openScreen(72);
    struct Case {
        int mode, width, height, depth;
    };
    // With a window open, mode 1 gives 1280 by 905 and mode 2 gives 632 by 144, both with depth 0;
    // mode 7 answers like mode 0.
    for (const Case c : {Case{1, 1280, 905, 0}, Case{2, 632, 144, 0}, Case{0, 1920, 1080, 32}, Case{7, 1920, 1080, 32}}) {
        w = h = d = -1;
        plotlib::qqwscrsz(state(), w, h, d, c.mode);
        EXPECT_EQ(w, c.width) << c.mode;
        EXPECT_EQ(h, c.height) << c.mode;
        EXPECT_EQ(d, c.depth) << c.mode;
    }
}

TEST_F(WindowTableTest, GetscrGivesTheScreen) {
    useScreen("800x600x8");
    int w = 0, h = 0;
    plotlib::getscr(w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

TEST_F(WindowTableTest, GrviniForgetsTheCallbacks) {
    plotlib::UserCallback f = [] {};
    plotlib::qqcbwin(state(), f, 1);
    plotlib::qqcbpie(state(), f);
    plotlib::qqcbproj(state(), [](double*, double*) {}, 1);
    ASSERT_NE(ds().windowCallback, nullptr);
    // After metafl and grvini the library is at level 1, and initialisation must have cleared all
    // three callbacks.
    plotlib::metafl("XWIN");
    plotlib::grvini();
    ASSERT_EQ(state().level, 1);
    EXPECT_EQ(ds().windowCallback, nullptr);
    EXPECT_EQ(ds().pieCallback, nullptr);
    EXPECT_EQ(ds().projectionCallback, nullptr);
}

// What the callbacks below were given.
struct Seen {
    int calls = 0;
    int values[10] = {};
    double x = 0, y = 0;
} seen;

void windowByRef(int* n, int* x, int* y, int* w, int* h) {
    ++seen.calls;
    int v[] = {*n, *x, *y, *w, *h};
    for (int i = 0; i < 5; ++i) seen.values[i] = v[i];
}
// The by-value forms add 1000 to each integer, so a test can tell which calling form the driver
// used.
void windowByValue(int n, int x, int y, int w, int h) {
    ++seen.calls;
    int v[] = {n, x, y, w, h};
    for (int i = 0; i < 5; ++i) seen.values[i] = v[i] + 1000;
}
// The integers are stored as n followed by a to g; x and y are kept apart.
void pieByRef(int* n, double* x, double* y, int* a, int* b, int* c, int* d, int* e, int* f, int* g) {
    ++seen.calls;
    int v[] = {*n, *a, *b, *c, *d, *e, *f, *g};
    for (int i = 0; i < 8; ++i) seen.values[i] = v[i];
    seen.x = *x;
    seen.y = *y;
    *x = 99.0;  // by address: the caller's copy, not the driver's
}
void pieByValue(int n, double x, double y, int a, int b, int c, int d, int e, int f, int g) {
    ++seen.calls;
    int v[] = {n, a, b, c, d, e, f, g};
    for (int i = 0; i < 8; ++i) seen.values[i] = v[i] + 1000;
    seen.x = x;
    seen.y = y;
}

TEST_F(WindowTableTest, WindowCallbackGetsTheMovedSlotByReferenceOrValue) {
    struct Case {
        bool byReference;
        plotlib::UserCallback callback;
        int offset;
    };
    // Both are cast to the generic callback type; callbackByReference decides which calling form
    // the driver uses.
    const Case cases[] = {
        {true, reinterpret_cast<plotlib::UserCallback>(windowByRef), 0},
        {false, reinterpret_cast<plotlib::UserCallback>(windowByValue), 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byReference);
        useScreen(nullptr);
        plotlib::DriverState& d = plotlib::ensureWindowTable(state());
        plotlib::qqcbwin(state(), c.callback, 1);
        d.callbackByReference = c.byReference;
        // Window numbers are one-based: slot 2 is window 3, so movedWindow 3 makes the callback
        // read this slot.
        plotlib::WindowSlot& slot = d.windowTable->slots[2];
        slot.screenX = 11;
        slot.screenY = 22;
        slot.liveWidth = 333;
        slot.liveHeight = 444;
        seen = Seen{};
        // Nothing moved: no call.
        plotlib::qqcbwinc(state());
        EXPECT_EQ(seen.calls, 0);
        d.movedWindow = 3;
        plotlib::qqcbwinc(state());
        EXPECT_EQ(seen.calls, 1);
        // The call resets movedWindow to 0.
        EXPECT_EQ(d.movedWindow, 0);
        const int expected[] = {3, 11, 22, 333, 444};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(seen.values[i], expected[i] + c.offset) << i;
        // Cleared by the call: a second page end calls nothing.
        plotlib::qqcbwinc(state());
        EXPECT_EQ(seen.calls, 1);
        // NOSI clears the callback.
        plotlib::qqcbwin(state(), c.callback, 0);
        EXPECT_EQ(d.windowCallback, nullptr);
    }
}

TEST_F(WindowTableTest, PieCallbackArguments) {
    // kPieCallbackInts holds the seven integers that follow the number n.
    const int rest[plotlib::kPieCallbackInts] = {1, 2, 3, 4, 5, 6, 7};
    seen = Seen{};
    plotlib::qqcbpiec(state(), 5, 1.5, 2.5, rest);  // none set: nothing
    EXPECT_EQ(seen.calls, 0);
    plotlib::qqcbpie(state(), reinterpret_cast<plotlib::UserCallback>(pieByRef));
    plotlib::qqcbpiec(state(), 5, 1.5, 2.5, rest);
    EXPECT_EQ(seen.calls, 1);
    // The callback sees n (5) and then the seven values from rest.
    const int byRef[] = {5, 1, 2, 3, 4, 5, 6, 7};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(seen.values[i], byRef[i]) << i;
    EXPECT_EQ(seen.x, 1.5);
    EXPECT_EQ(seen.y, 2.5);
    // In the by-value form each integer arrives plus 1000, while x and y arrive unchanged.
    ds().callbackByReference = false;
    plotlib::qqcbpie(state(), reinterpret_cast<plotlib::UserCallback>(pieByValue));
    plotlib::qqcbpiec(state(), 5, 1.5, 2.5, rest);
    EXPECT_EQ(seen.calls, 2);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(seen.values[i], byRef[i] + 1000) << i;
}

TEST_F(WindowTableTest, ProjectionCallbackSetOnlyBySelectorOne) {
    double x = 1.0, y = 2.0;
    plotlib::qqcbcall(state(), x, y);  // none set
    EXPECT_EQ(x, 1.0);
    plotlib::ProjectionCallback swap = [](double* a, double* b) {
        const double t = *a;
        *a = *b * 10;
        *b = t;
    };
    // Selector 0 does not install the callback.
    plotlib::qqcbproj(state(), swap, 0);
    EXPECT_EQ(ds().projectionCallback, nullptr);
    plotlib::qqcbproj(state(), swap, 1);
    plotlib::qqcbproj(state(), nullptr, 2);  // other selectors keep it
    plotlib::qqcbcall(state(), x, y);
    // The swap gives x = 2.0 * 10 = 20 and y = the old x = 1.
    EXPECT_EQ(x, 20.0);
    EXPECT_EQ(y, 1.0);
}

TEST_F(WindowTableTest, ConstantQueries) {
    // These queries return fixed values: a null instance, 0 and 1.
    EXPECT_EQ(plotlib::qqwinst(), nullptr);
    EXPECT_EQ(plotlib::qqwnull(), 0);
    EXPECT_EQ(plotlib::qqwone(), 1);
}

}  // namespace

}  // namespace window_table_test
