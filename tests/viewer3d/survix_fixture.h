// 3-D plot files written as the post-processor writes them, and in-process
// runs of the viewer's routines on a temporary drive C without display.
#pragma once

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/edit_format.h"
#include "platform/program_stop.h"
#include "tests/support/temp_drive.h"
#include "viewer3d/survix_main.h"
#include "viewer3d/survix_state.h"

namespace survixtest {

inline const std::string PLOT_DIR = "C:\\Kavro_win\\Kavro_plot\\";

inline std::string plot_name(int nn) {
    std::string s = PLOT_DIR + "SURVIX";
    if (nn < 10) s += "0";
    return s + std::to_string(nn) + ".PLT";
}

// The post-processor's title layout: label in columns 1-40, the profile file
// name in 42-73, the short header ending in column 90.
inline std::string title_line(const std::string& label, const std::string& header) {
    std::string t = label;
    t.resize(41, ' ');
    t += "C:\\Kavro_win\\Kavro_dat\\DATPX.DAT";
    t.resize(90 - header.size(), ' ');
    return t + header;
}

// Comment line 1 with the date and time in columns 55-72.
inline std::string comment_with_date(const std::string& date, const std::string& time) {
    std::string c = " test run";
    c.resize(49, ' ');
    c += "date=" + date + " t=" + time;  // day at 55, minute at 71-72
    return c;
}

struct PlotFile {
    std::vector<double> x, t, z;  // z: (ix - 1) * ny + it
    std::string title = title_line("Electron concentration (cm**-3)", "N (cm**-3)");
    std::string comment1 = comment_with_date("05.07.2024", "09:30");
    std::string comment2 = " second comment";
    std::string eol = "\r\n";
    // The post-processor fills the last record of each list with zeros;
    // other writers may end it early.
    bool zero_padded = true;
};

inline std::string plain_layout(const PlotFile& f, int nx = -1, int ny = -1) {
    if (nx < 0) nx = static_cast<int>(f.x.size());
    if (ny < 0) ny = static_cast<int>(f.t.size());
    std::string out = platform::format_records("(2I4)", {nx, ny}).front() + f.eol;
    auto block = [&](const std::vector<double>& values) {
        std::vector<platform::FmtItem> items(values.begin(), values.end());
        if (items.empty()) return;
        while (f.zero_padded && items.size() % 9 != 0) items.emplace_back(0.0);
        for (const std::string& r : platform::format_records("(9(1PE14.7))", items)) out += r + f.eol;
    };
    block(f.x);
    block(f.t);
    block(f.z);
    out += f.title + f.eol + f.comment1 + f.eol + f.comment2 + f.eol;
    return out;
}

// A grid x = x0 + i*dx, t = t0 + j*dt with z = value(ix, it) (1-based).
inline PlotFile grid(int nx, int ny, const std::function<double(int, int)>& value, double dx = 1.0, double dt = 1.0) {
    PlotFile f;
    for (int i = 0; i < nx; ++i) f.x.push_back(i * dx);
    for (int j = 0; j < ny; ++j) f.t.push_back(j * dt);
    for (int i = 1; i <= nx; ++i)
        for (int j = 1; j <= ny; ++j) f.z.push_back(value(i, j));
    return f;
}

struct RunResult {
    int status = -1;  // -1: the routine returned
    std::string output;
};

class SurvixTest : public ::testing::Test {
public:
    void SetUp() override {
        ::setenv("KAVRO_HEADLESS", "1", 1);
        ::unsetenv("KAVRO_SCREEN");
        ::unsetenv("KAVRO_WINDOW_DUMP");
        survix::LANG = 2;
        survix::EARLY = false;
        survix::reset_state();
    }
    void TearDown() override {
        survix::LANG = 2;
        survix::EARLY = false;
    }

    void put(int nn, const PlotFile& f) { drive.write_file(plot_name(nn), plain_layout(f)); }
    void put_raw(int nn, const std::string& bytes) { drive.write_file(plot_name(nn), bytes); }

    // Runs a routine with the console input; a program stop gives its status.
    RunResult run(const std::function<void()>& routine, const std::string& input) {
        testsupport::ConsoleCapture console(input);
        RunResult r;
        try {
            routine();
        } catch (const platform::ProgramStop& stop) {
            r.status = stop.status;
        }
        r.output = console.output();
        return r;
    }

    // The reader with mode 0 into the global arrays.
    RunResult read(const std::string& input) {
        return run([&] {
            survix::RDPLT3(survix::Z1, survix::Z2, survix::Z3, platform::FText<6>("SURVIX"), platform::FText<4>(".PLT"),
                           survix::Text24(PLOT_DIR), 0, vidcon, vidcur, survix::CB3D.FEXIST);
        }, input);
    }

    // Puts a grid straight into the record and Z1 (as the reader leaves it).
    static void load(const PlotFile& f) {
        survix::CB3D.NX = static_cast<int>(f.x.size());
        survix::CB3D.NY = static_cast<int>(f.t.size());
        for (std::size_t i = 0; i < f.x.size(); ++i) survix::CB3D.X(static_cast<int>(i) + 1) = f.x[i];
        for (std::size_t j = 0; j < f.t.size(); ++j) survix::CB3D.T(static_cast<int>(j) + 1) = f.t[j];
        for (std::size_t k = 0; k < f.z.size(); ++k) survix::Z1[k] = f.z[k];
    }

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

    testsupport::TempDrive drive;
    std::int32_t vidcon = 0, vidcur = 0;
};

}  // namespace survixtest
