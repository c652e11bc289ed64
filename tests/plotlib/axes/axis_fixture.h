// Fixture of the 2-D axis-system tests: a plot opened through the public
// routines on an A4 landscape page, the warning numbers written meanwhile,
// and the PPM picture of a raster page.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plotlib/gravex.h"
#include "tests/plotlib/core/library_fixture.h"
#include "tests/support/display_tools.h"

namespace axestest {

// Numbers of the " <<<< Warning N" lines of a captured output, in order.
inline std::vector<int> warnings(const std::string& text) {
    std::vector<int> out;
    const std::string key = "<<<< Warning";
    for (std::size_t p = text.find(key); p != std::string::npos; p = text.find(key, p + 1))
        out.push_back(std::atoi(text.c_str() + p + key.size()));
    return out;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A tool the test needs: a failure when CI=true and it is missing, else a
// skip.
inline bool needed(const char* tool) {
    if (testsupport::have(tool)) return true;
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") ADD_FAILURE() << tool << " is missing";
    return false;
}

class AxisPlotTest : public coretest::LibraryTest {
protected:
    // Opens a DA4L plot on the device of `format` (level 1), quietly.
    void openPlot(const char* format = "PPM") {
        coretest::StdoutCapture quiet;
        plotlib::metafl(format);
        plotlib::filmod("DELETE");
        plotlib::setpag("DA4L");
        plotlib::grvini();
        plotlib::errmod("PROT", "OFF");
    }
    void closePlot() {
        coretest::StdoutCapture quiet;
        plotlib::grvfin();
    }
};

}  // namespace axestest
