/*
 * Exercises qqwopt, the screen driver's single entry for numbered options. It sets an option when
 * its last argument is 1 and otherwise queries it. Each test starts from HeadlessScreen's fresh
 * library state and opens screen windows with openScreen when an option acts on a live device. It
 * then reads the effect back from the driver state through ds() and from its window table through
 * table(). Some codes only store a value until a window exists, while others change the pen, the
 * clip region, the class cursor or the external-window mode at once. Codes with no handler return
 * -1 and leave both records unchanged byte for byte.
 */
#include "plotlib/screen/driver_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "plotlib/raster/colour_helpers.h"
#include "tests/plotlib/screen/headless_screen.h"

namespace driver_options_test {

namespace {

using namespace winlayer;
using screentest::HeadlessScreen;

using DriverOptionsTest = HeadlessScreen;

// Passing 1 as the last argument makes qqwopt store the value; query passes 0 for both value and
// flag, and the tests take its result as the option's value, or -1 when the code has nothing to
// report.
intptr_t set(plotlib::LibraryState& s, int code, intptr_t value) { return plotlib::qqwopt(s, code, value, 1); }
intptr_t query(plotlib::LibraryState& s, int code) { return plotlib::qqwopt(s, code, 0, 0); }

// The driver's current pen as the layer holds it.
const GdiObject& currentPen(plotlib::WindowTable& t) {
    // A mismatch is recorded with EXPECT rather than ASSERT, so the calling test still gets the
    // table's pen to inspect; the pen pointer is dereferenced, so the table must already hold one.
    EXPECT_EQ(t.drawContext->pen, t.pen);
    return *t.pen;
}

// Code 3 on an empty state creates the driver state but not its window table, and leaves lighting
// on. Every other listed code, each tried on a fresh state from useScreen, also creates the table.
// So does a query of code 3, which still returns -1.
TEST_F(DriverOptionsTest, RecordsAreMadeAsTheCodeNeeds) {
    set(state(), 3, 1);
    ASSERT_NE(plotlib::driverStateOf(state()), nullptr);
    EXPECT_EQ(ds().windowTable, nullptr);
    EXPECT_TRUE(ds().lightingOn);
    for (int code : {0, 2, 5, 20, 26, 27, 28, 29, 30, 33}) {
        useScreen(nullptr);
        set(state(), code, 0);
        EXPECT_NE(ds().windowTable, nullptr) << code;
    }
    useScreen(nullptr);
    EXPECT_EQ(query(state(), 3), -1);
    EXPECT_NE(ds().windowTable, nullptr);
}

// With no window open, code 0 queries 0. After openScreen(72), codes 0 and 2 return the current
// window and its back-buffer bitmap as integers, and every other code, including negative and
// far-out ones, queries -1.
TEST_F(DriverOptionsTest, QueriesGiveTheWindowAndTheBackBuffer) {
    EXPECT_EQ(query(state(), 0), 0);
    openScreen(72);
    EXPECT_EQ(query(state(), 0), reinterpret_cast<intptr_t>(table().currentWindow));
    EXPECT_EQ(query(state(), 2), reinterpret_cast<intptr_t>(table().currentBitmap));
    EXPECT_NE(query(state(), 2), 0);
    for (int code : {1, 3, 11, 26, 32, 99, -4, 1000}) EXPECT_EQ(query(state(), code), -1) << code;
    // Any set value other than 1 is a query.
    EXPECT_EQ(plotlib::qqwopt(state(), 0, 0, 7), reinterpret_cast<intptr_t>(table().currentWindow));
}

// Two windows are open so that both slots' memory contexts can be checked to hold the new pen
// after each change. Width 1 gives a non-geometric pen whose cap and join are not checked; widths
// 3 and 6 give a geometric pen with the default cap and join, both code 2.
TEST_F(DriverOptionsTest, LineWidthMakesThePen) {
    openScreen(72);
    openScreen(73);
    struct Case {
        int width;
        bool geometric;
        int cap, join;  // the layer's codes: 0 flat/mitre, 1 round, 2 square/bevel
    };
    for (const Case c : {Case{3, true, 2, 2}, Case{1, false, 1, 1}, Case{6, true, 2, 2}}) {
        set(state(), 26, c.width);
        EXPECT_EQ(ds().penWidth, c.width);
        const GdiObject& pen = currentPen(table());
        EXPECT_EQ(pen.penWidth, c.width);
        EXPECT_EQ(pen.geometric, c.geometric);
        if (c.geometric) {
            EXPECT_EQ(pen.lineCap, c.cap);
            EXPECT_EQ(pen.lineJoin, c.join);
        }
        // Every window holds the driver's pen, so the one replaced is free.
        EXPECT_EQ(table().slots[0].memoryContext->pen, table().pen);
        EXPECT_EQ(table().slots[1].memoryContext->pen, table().pen);
    }
}

// Code 26 before any window records the width in the driver state; the table it creates has no pen
// yet, so no pen is made.
TEST_F(DriverOptionsTest, LineWidthWithoutScreenOnlyStoresIt) {
    set(state(), 26, 4);
    EXPECT_EQ(ds().penWidth, 4);
    EXPECT_EQ(table().pen, nullptr);
}

// Cap (code 27) and join (code 28) are stored exactly as given, but reach the pen only through the
// next width change. Out-of-range values are clamped there: cap 5 becomes 2 and join 7 becomes 0.
// The attribute not set keeps its default 2, as in {28, 1, 2, 1}.
TEST_F(DriverOptionsTest, CapsAndJoinsShapeTheNextPen) {
    struct Case {
        int code, value;
        int cap, join;  // of the next pen, in the layer's codes
    };
    const Case cases[] = {
        {27, 0, 0, 2}, {27, 1, 1, 2}, {27, 2, 2, 2}, {27, 5, 2, 2},
        {28, 2, 2, 2}, {28, 1, 2, 1}, {28, 0, 2, 0}, {28, 7, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.value));
        // A fresh state and window for each case, so the previous case's cap or join cannot carry
        // over into the expected pen.
        useScreen(nullptr);
        openScreen(72);
        set(state(), c.code, c.value);
        EXPECT_EQ(c.code == 27 ? ds().lineCap : ds().lineJoin, c.value);
        set(state(), 26, 3);
        const GdiObject& pen = currentPen(table());
        EXPECT_EQ(pen.lineCap, c.cap);
        EXPECT_EQ(pen.lineJoin, c.join);
    }
    // Without the screen the value is kept but the pen style is not touched.
    useScreen(nullptr);
    set(state(), 27, 0);
    EXPECT_EQ(ds().lineCap, 0);
    // penStyle still holds the default geometric square-cap bevel-join style, although lineCap is
    // now 0.
    EXPECT_EQ(table().penStyle, static_cast<int>(PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL));
    // The defaults bring the style back.
    openScreen(72);
    set(state(), 27, 0);
    set(state(), 99, 0);
    // Code 99 resets the driver's options: the cap set to 0 just before returns to 2, and the
    // style stays at the default.
    EXPECT_EQ(table().penStyle, static_cast<int>(PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL));
    EXPECT_EQ(ds().lineCap, 2);
}

// Codes 11 to 14 set the clip edges x1, y1, x2, y2 in that order, and with a window open they also
// go into slot 0's clip array. Code 33 then applies them to the drawing context with right and
// bottom one past the stored edges, so 30 and 40 become 31 and 41.
TEST_F(DriverOptionsTest, ClipRectangleOnTheScreen) {
    openScreen(72);
    const int edges[] = {10, 20, 30, 40};
    for (int k = 0; k < 4; ++k) set(state(), 11 + k, edges[k]);
    EXPECT_EQ(ds().clipX1, 10);
    EXPECT_EQ(ds().clipY1, 20);
    EXPECT_EQ(ds().clipX2, 30);
    EXPECT_EQ(ds().clipY2, 40);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(table().slots[0].clip[k], edges[k]);
    struct Case {
        int value;
        bool saved;
    };
    // The region is applied whatever the value; only clipSaved follows it.
    for (const Case c : {Case{0, true}, Case{1, false}, Case{5, true}}) {
        // Clearing the clip first makes clipOn in each pass the result of that pass's code 33
        // alone.
        SelectClipRgn(table().drawContext, nullptr);
        set(state(), 33, c.value);
        EXPECT_EQ(ds().clipSaved, c.saved) << c.value;
        EXPECT_TRUE(table().drawContext->clipOn) << c.value;
        const RECT r = table().drawContext->clip;
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.top, 20);
        EXPECT_EQ(r.right, 31);
        EXPECT_EQ(r.bottom, 41);
    }
}

// With only the table made by code 20 and no window, edge 13 reaches the driver state but slot 0
// keeps its zero clip. Code 33 still sets clipSaved.
TEST_F(DriverOptionsTest, ClipEdgesWithoutScreenStayOutOfTheSlots) {
    set(state(), 20, 1);  // makes the table
    set(state(), 13, 77);
    EXPECT_EQ(ds().clipX2, 77);
    EXPECT_EQ(table().slots[0].clip[2], 0);
    set(state(), 33, 0);
    EXPECT_TRUE(ds().clipSaved);
}

// Code 32 sets the transparent colour and its RGB copy. A grey ramp in the colour table makes
// index i equal to (i, i, i), and entry 44's red is changed so the table lookup shows. Indices
// wrap modulo 256: 300 gives 44 with RGB (200, 44, 44), and -3 gives 253. The explicit case is
// checked against qqwnear rather than a fixed index, and -1 clears the colour.
TEST_F(DriverOptionsTest, TransparentColour) {
    plotlib::DriverState& d = plotlib::ensureWindowTable(state());
    d.driverTableKind = 255;
    for (int i = 0; i < 256; ++i) d.red[i] = d.green[i] = d.blue[i] = static_cast<uint8_t>(i);
    d.red[44] = 200;
    struct Case {
        intptr_t value;
        int index;
        int red, green, blue;
    };
    const Case cases[] = {
        {0x01620066, 100, 0x66, 0, 0x62},  // explicit: nearest grey to (102, 0, 98) by the table
        {300, 44, 200, 44, 44},            // index mod 256, RGB from the table
        {-3, 253, 253, 253, 253},
        {7, 7, 7, 7, 7},
    };
    for (const Case& c : cases) {
        set(state(), 32, c.value);
        if (c.value == 0x01620066) {
            EXPECT_EQ(d.transparentColour, plotlib::qqwnear(d, 0x66, 0, 0x62));
        } else {
            EXPECT_EQ(d.transparentColour, c.index);
        }
        EXPECT_EQ(d.transparentRed, c.red) << c.value;
        EXPECT_EQ(d.transparentGreen, c.green) << c.value;
        EXPECT_EQ(d.transparentBlue, c.blue) << c.value;
    }
    set(state(), 32, -1);
    EXPECT_EQ(d.transparentColour, -1);
}

// Each case sets one code and checks a predicate on the driver state or table, in order on one
// state. Several codes invert their value: 21 with 1 gives alphaRule 0 and with 0 gives 1, 31 with
// 1 clears callbackByReference, and 34 with 1 clears smoothLines while 2 sets it. Codes 17 and 18
// ignore the value and pick a depth tolerance of 0.00001 or 0.001.
TEST_F(DriverOptionsTest, SimpleSettings) {
    openScreen(72);
    struct Case {
        int code, value;
        bool (*holds)(const plotlib::DriverState&, const plotlib::WindowTable&);
    };
    const Case cases[] = {
        {3, 1, [](const plotlib::DriverState& d, const plotlib::WindowTable&) { return d.lightingOn; }},
        {3, 0, [](const plotlib::DriverState& d, const plotlib::WindowTable&) { return !d.lightingOn; }},
        {5, 1, [](const plotlib::DriverState&, const plotlib::WindowTable& t) { return t.scrollable; }},
        {17, 0, [](const plotlib::DriverState& d, const plotlib::WindowTable&) { return d.depthTolerance == 0.00001f; }},
        {18, 0, [](const plotlib::DriverState& d, const plotlib::WindowTable&) { return d.depthTolerance == 0.001f; }},
        {19, 128, [](const plotlib::DriverState& d, const plotlib::WindowTable&) { return d.alphaValue == 128; }},
        {20, 3, [](const plotlib::DriverState&, const plotlib::WindowTable& t) { return t.inputCursor == 3; }},
        {21, 1, [](const plotlib::DriverState& d, const plotlib::WindowTable&) { return d.alphaRule == 0; }},
        {21, 0, [](const plotlib::DriverState& d, const plotlib::WindowTable&) { return d.alphaRule == 1; }},
        {31, 1, [](const plotlib::DriverState& d, const plotlib::WindowTable&) { return !d.callbackByReference; }},
        {31, 0, [](const plotlib::DriverState& d, const plotlib::WindowTable&) { return d.callbackByReference; }},
        {34, 1, [](const plotlib::DriverState& d, const plotlib::WindowTable&) { return !d.smoothLines; }},
        {34, 2, [](const plotlib::DriverState& d, const plotlib::WindowTable&) { return d.smoothLines; }},
    };
    for (const Case& c : cases) {
        set(state(), c.code, c.value);
        EXPECT_TRUE(c.holds(ds(), table())) << c.code << " " << c.value;
    }
}

// Code 99 with any value restores the defaults checked below, whichever were changed first. Width
// 5 goes back to 1, alpha 3 to 255, transparent 9 to -1 and the tolerance to 0.001, while lighting
// and the window callback are cleared.
TEST_F(DriverOptionsTest, DefaultsRestoreTheDriverSettings) {
    set(state(), 26, 5);
    set(state(), 19, 3);
    set(state(), 21, 1);
    set(state(), 32, 9);
    set(state(), 17, 0);
    set(state(), 3, 1);
    // A non-null callback, so that its clearing by code 99 can be seen.
    ds().windowCallback = [] {};
    set(state(), 99, 99);
    EXPECT_EQ(ds().penWidth, 1);
    EXPECT_EQ(ds().alphaValue, 255);
    EXPECT_EQ(ds().alphaRule, 1);
    EXPECT_EQ(ds().transparentColour, -1);
    EXPECT_EQ(ds().depthTolerance, 0.001f);
    EXPECT_FALSE(ds().lightingOn);
    EXPECT_EQ(ds().windowCallback, nullptr);
}

// Code 30 stores the value as normalCursor and replaces the window class's cursor: 1 gives the
// cross, 3 the up arrow, and 2 and 4 the plain arrow. The final 0 follows a 1 and still expects
// the cross.
TEST_F(DriverOptionsTest, NormalCursorSetsTheClassCursor) {
    openScreen(72);
    struct Case {
        int value;
        uintptr_t shape;
    };
    for (const Case c : {Case{1, IDC_CROSS}, Case{3, IDC_UPARROW}, Case{2, IDC_ARROW}, Case{4, IDC_ARROW},
                         Case{1, IDC_CROSS}, Case{0, IDC_CROSS}}) {
        set(state(), 30, c.value);
        EXPECT_EQ(table().normalCursor, c.value);
        const auto cursor = reinterpret_cast<HCURSOR>(GetClassLongA(table().currentWindow, GCL_HCURSOR));
        EXPECT_EQ(cursorShape(cursor), c.shape) << c.value;
    }
}

// Code 1 switches to external mode only when its value is a live window handle. Zero, a stack
// address and a made-up number leave the mode off with no window stored, and code 0 with value 0
// turns the mode off again.
TEST_F(DriverOptionsTest, ExternalWindowOnlyForALiveWindow) {
    openScreen(72);
    HWND live = table().currentWindow;
    int notAWindow = 0;
    for (intptr_t bogus : {intptr_t{0}, reinterpret_cast<intptr_t>(&notAWindow), intptr_t{12345}}) {
        set(state(), 1, bogus);
        EXPECT_FALSE(table().externalMode) << bogus;
        EXPECT_EQ(table().externalWindow, nullptr);
    }
    set(state(), 1, reinterpret_cast<intptr_t>(live));
    EXPECT_TRUE(table().externalMode);
    EXPECT_EQ(table().externalWindow, live);
    set(state(), 0, 0);
    EXPECT_FALSE(table().externalMode);
}

// Every listed code returns -1 from a set and changes no byte of the driver state or the window
// table. Code 2, which answers a query above, is among them, so a code that can be queried need
// not be settable.
TEST_F(DriverOptionsTest, OtherCodesChangeNothing) {
    openScreen(72);
    // Comparing raw bytes catches a change to any field, pointers included, without naming the
    // fields one by one.
    std::vector<unsigned char> driverBefore(sizeof(plotlib::DriverState));
    std::vector<unsigned char> tableBefore(sizeof(plotlib::WindowTable));
    std::memcpy(driverBefore.data(), &ds(), driverBefore.size());
    std::memcpy(tableBefore.data(), &table(), tableBefore.size());
    for (int code : {-1, 2, 4, 6, 10, 15, 16, 22, 25, 29, 35, 98, 100, 1 << 20}) {
        EXPECT_EQ(set(state(), code, 1), -1) << code;
        EXPECT_EQ(std::memcmp(driverBefore.data(), &ds(), driverBefore.size()), 0) << code;
        EXPECT_EQ(std::memcmp(tableBefore.data(), &table(), tableBefore.size()), 0) << code;
    }
}

}  // namespace

}  // namespace driver_options_test
