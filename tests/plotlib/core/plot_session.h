// Fixture for tests that open and close plots: a fresh library state in its
// own working directory, a fixed clock for the protocol and the file headers,
// and the records a plot leaves behind (plot file, raster page) released.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/local_clock.h"
#include "platform/whole_file.h"
#include "plotlib/core/state.h"
#include "plotlib/raster/driver_state.h"
#include "tests/plotlib/core/library_fixture.h"

namespace coretest {

class PlotSession : public LibraryTest {
protected:
    void SetUp() override {
        platform::set_clock_source([] { return platform::LocalDateTime{2026, 12, 11, 10, 20, 30, 0}; });
        LibraryTest::SetUp();
    }
    void TearDown() override {
        release_records();
        LibraryTest::TearDown();
        platform::set_clock_source({});
    }

    // The plot file and the driver record do not belong to the state record
    // itself; a test that ends with a plot open lets go of them here.
    static void release_records() {
        plotlib::LibraryState* s = plotlib::qqthrst();
        if (s == nullptr) return;
        if (s->plotFile != nullptr) platform::fclose_whole(s->plotFile, s->plotFileTemp, s->plotFileHost, false);
        s->plotFile = nullptr;
        s->plotFileTemp.clear();
        s->plotFileHost.clear();
        plotlib::freeDriverState(plotlib::driverStateOf(*s));
        s->driverRecords[plotlib::kDriverState] = nullptr;
    }

    // A new state record within the test, as at the start of a program.
    static void fresh_state() {
        release_records();
        reset_library_state();
    }

    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static bool exists(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return in.good();
    }
    static void write(const std::string& name, const std::string& bytes) {
        std::ofstream out(name, std::ios::binary);
        out << bytes;
    }
};

}  // namespace coretest
