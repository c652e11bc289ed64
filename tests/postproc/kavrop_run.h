// KAVROP run in the test process with a scripted console, in English.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_stop.h"
#include "postproc/kavrop.h"
#include "tests/support/temp_drive.h"

namespace kavroptest {

struct KavropRun {
    int status = -1;       // the stop's exit status (-1: it returned)
    bool stopped = false;  // it ended through a program stop
    std::string screen;
};

inline KavropRun run_kavrop(std::string_view answers) {
    postproc::LANG = 2;
    KavropRun r;
    testsupport::ConsoleCapture console(answers);
    try {
        postproc::KAVROP();
    } catch (const platform::ProgramStop& stop) {
        r.stopped = true;
        r.status = stop.status;
    }
    r.screen = console.output();
    return r;
}

// The names in the plot directory, sorted.
inline std::vector<std::string> plot_files(const testsupport::TempDrive& drive) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(drive.host("C:\\Kavro_win\\Kavro_plot"))) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace kavroptest
