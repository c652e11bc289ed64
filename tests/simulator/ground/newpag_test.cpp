#include "simulator/ground/newpag.h"

#include <gtest/gtest.h>

#include "platform/units.h"
#include "tests/support/temp_drive.h"

namespace newpag_test {

namespace {

struct PageCase {
    int lines, n, lines_after;
    bool form_feed;
};

class PageCounter : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageCounter, StartsANewPageWhenTheBlockDoesNotFit) {
    const PageCase& c = GetParam();
    testsupport::ConsoleCapture console;
    int lines = c.lines;
    sim::NEWPAG(platform::SCREEN_UNIT, lines, c.n);
    EXPECT_EQ(lines, c.lines_after);
    EXPECT_EQ(console.output(), c.form_feed ? "\f\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Blocks, PageCounter,
                         ::testing::Values(PageCase{100, 4, 104, false},   // 104 still fits
                                           PageCase{100, 5, 7, true},      // 105 does not
                                           PageCase{50, 0, 50, false},
                                           PageCase{110, 0, 2, true},      // after a large direct store
                                           PageCase{16, 103, 105, true},   // a block longer than a page
                                           PageCase{16, 3, 19, false}));   // the first block counts from 16

}  // namespace

}  // namespace newpag_test
