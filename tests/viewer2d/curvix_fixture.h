// Plot files of the 2-D viewer written as the post-processor writes them,
// and in-process runs of the viewer on a temporary drive C without display.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/edit_format.h"
#include "platform/program_stop.h"
#include "tests/support/display_tools.h"
#include "tests/support/temp_drive.h"
#include "viewer2d/curvix_state.h"

namespace curvixtest {

inline const std::string PLOT_DIR = "C:\\Kavro_win\\Kavro_plot\\";

inline std::string plot_name(int nn) { return PLOT_DIR + "CURVIX0" + std::to_string(nn) + ".PLT"; }

// A title line: the label from column 1 and the column header ending in column 90.
inline std::string title_line(const std::string& label, const std::string& header) {
    std::string t = label;
    t.resize(90 - header.size(), ' ');
    return t + header;
}

// Comment line 1 with the simulation's date and time in their columns.
inline std::string comment_with_date(const std::string& date, const std::string& time) {
    std::string c = " test run";
    c.resize(49, ' ');
    c += "date=" + date + " t=" + time;  // day at column 55, minute at 71-72
    return c;
}

struct PlotFile {
    std::vector<double> t, v;
    std::string title = title_line("Current diode (A)", "IDI (A)");
    std::string comment1 = comment_with_date("05.07.2024", "09:30");
    std::string comment2 = " second comment";
};

// The plain layout: count, the two value blocks in nine fields of 1PE14.7
// per record, the title line and the two comment lines, records ended CR LF.
inline constexpr int AS_MANY_AS_VALUES = -1000000;
inline std::string plain_layout(const PlotFile& f, int count = AS_MANY_AS_VALUES) {
    const int n = count != AS_MANY_AS_VALUES ? count : static_cast<int>(f.t.size());
    std::string out = platform::format_records("(I5)", {n}).front() + "\r\n";
    auto block = [&](const std::vector<double>& values) {
        std::vector<platform::FmtItem> items(values.begin(), values.end());
        for (const std::string& r : platform::format_records("(9(1PE14.7))", items)) out += r + "\r\n";
    };
    block(f.t);
    block(f.v);
    out += f.title + "\r\n" + f.comment1 + "\r\n" + f.comment2 + "\r\n";
    return out;
}

// Points k = 0..n-1 at t = k * dt with the value value(k).
inline PlotFile curve(int n, double dt, const std::function<double(int)>& value, const std::string& header,
                      const std::string& label = "Quantity") {
    PlotFile f;
    for (int k = 0; k < n; ++k) {
        f.t.push_back(k * dt);
        f.v.push_back(value(k));
    }
    f.title = title_line(label, header);
    return f;
}

struct RunResult {
    int status = -1;
    std::string output;
};

class CurvixTest : public ::testing::Test {
public:
    void SetUp() override {
        ::setenv("KAVRO_HEADLESS", "1", 1);
        ::unsetenv("KAVRO_SCREEN");
        ::unsetenv("KAVRO_WINDOW_DUMP");
        curvix::LANG = 2;
    }
    void TearDown() override { curvix::LANG = 2; }

    void put(int nn, const PlotFile& f) { drive.write_file(plot_name(nn), plain_layout(f)); }
    void put_raw(int nn, const std::string& bytes) { drive.write_file(plot_name(nn), bytes); }

    RunResult run(const std::string& input, int lang = 2) {
        curvix::LANG = lang;
        testsupport::ConsoleCapture console(input);
        RunResult r;
        try {
            curvix::CURVIX();
        } catch (const platform::ProgramStop& stop) {
            r.status = stop.status;
        }
        r.output = console.output();
        return r;
    }

    // The lines of the console output without their trailing blanks.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
            out.push_back(line);
        }
        return out;
    }

    static int count(const std::string& text, const std::string& piece) {
        int n = 0;
        for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
        return n;
    }

    // The exported PNG read back through netpbm.
    bool read_png(const std::string& windows_name, testsupport::Picture& p) {
        const std::string ppm = drive.root() + "/probe.ppm";
        const std::string cmd = "pngtopnm '" + drive.host(windows_name) + "' > '" + ppm + "' 2>/dev/null";
        return std::system(cmd.c_str()) == 0 && testsupport::readPpm(ppm, p);
    }

    testsupport::TempDrive drive;
};

}  // namespace curvixtest
