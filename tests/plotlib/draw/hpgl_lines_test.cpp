// Lines through the public routines onto an HPGL file, read back as text and
// by an independent HPGL reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/gravex.h"
#include "tests/support/temp_drive.h"

namespace hpgl_lines_test {

namespace {

class HpglLines : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        int count = 0;
        plotlib::qqstslot(1, count);
    }
    testsupport::TempDrive drive;
};

struct Command {
    bool down;
    int x, y;
};

std::vector<Command> commands(const std::string& text) {
    std::vector<Command> out;
    std::regex item("P([UD])(-?[0-9]+),(-?[0-9]+);");
    for (std::sregex_iterator it(text.begin(), text.end(), item), end; it != end; ++it)
        out.push_back({(*it)[1] == "D", std::stoi((*it)[2]), std::stoi((*it)[3])});
    return out;
}

// Width 8 on a plotter: the centre line and rings at 1.5, 3 and 4 page units,
// each a closed outline starting with a pen-up move; a line wholly left of
// the page draws nothing.
TEST_F(HpglLines, WideLineIsDrawnAsThreeRings) {
    plotlib::metafl("HPGL");
    plotlib::setfil("c:\\wide.hpg");
    plotlib::grvini();
    plotlib::errmod("PROT", "OFF");
    plotlib::LibraryState& s = *plotlib::qqthrst();
    const double scale = s.deviceScale;
    const int h = s.pageHeightDev;
    plotlib::linwid(8);
    plotlib::line(1000, 1000, 1400, 1000);
    plotlib::line(-500, 200, -100, 300);
    plotlib::grvfin();
    std::vector<Command> cmds = commands(drive.read_file("c:\\wide.hpg"));
    ASSERT_FALSE(cmds.empty());
    cmds.pop_back();  // the end record PU0,0
    std::vector<size_t> ups;
    for (size_t i = 0; i < cmds.size(); ++i)
        if (!cmds[i].down) ups.push_back(i);
    ASSERT_EQ(ups.size(), 4u);
    const double distances[3] = {1.5, 3, 4};
    for (int j = 0; j < 3; ++j) {
        const Command& start = cmds[ups[j + 1]];
        const double d = distances[j];
        // First corner: d before the start (projecting cap), d above the line.
        EXPECT_NEAR(start.x, (1000 - d) * scale, 1.0) << j;
        EXPECT_NEAR(start.y, (h - 1000 + d) * scale, 1.0) << j;
        const size_t end = j + 2 < 4 ? ups[j + 2] : cmds.size();
        EXPECT_EQ(end - ups[j + 1], 5u);
        EXPECT_EQ(cmds[end - 1].x, start.x);
        EXPECT_EQ(cmds[end - 1].y, start.y);
    }
}

}  // namespace

}  // namespace hpgl_lines_test
