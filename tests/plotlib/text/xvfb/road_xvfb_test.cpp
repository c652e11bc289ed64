// The programs' road through the upper-case entries on a real (virtual) X
// display: lines and a Windows-font text in an XWIN window, the page ended
// by a queued RETURN; the window's image holds both.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/window/internal.h"
#include "platform/window/window.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/screen/plot_windows.h"
#include "tests/plotlib/text/road.h"

namespace {

class RoadOnDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        const char* d = std::getenv("DISPLAY");
        unsetenv("KAVRO_HEADLESS");
        unsetenv("KAVRO_SCREEN");
        if (d == nullptr || *d == '\0') GTEST_SKIP() << "no display";
        winlayer::reloadScreen();
        if (winlayer::headless()) GTEST_SKIP() << "no display";
        // A new state record, as at the start of a program: nothing the
        // tests before set (a window size) reaches the road.
        plotlib::LibraryState* s = plotlib::qqthrst();
        if (s != nullptr) {
            plotlib::qqwfree(*s);
            plotlib::freeDriverState(plotlib::driverStateOf(*s));
            s->driverRecords[plotlib::kDriverState] = nullptr;
        }
        int count = 0;
        plotlib::qqstslot(1, count);
    }
    void TearDown() override {
        plotlib::LibraryState* s = plotlib::qqthrst();
        if (s != nullptr) {
            if (s->level != 0) {
                plotlib::winmod("NONE");
                plotlib::grvfin();
            }
            plotlib::qqwfree(*s);
        }
    }
};

TEST_F(RoadOnDisplay, LinesAndTextReachTheWindow) {
    const roadtest::Road road = roadtest::runRoad();
    roadtest::checkRoadImage(road);
}

}  // namespace
