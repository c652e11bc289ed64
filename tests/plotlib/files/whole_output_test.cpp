// The library's output files are whole or absent: plot files of every file
// device and the exported pictures take their names only when complete; a
// file that could not be written (here: beyond the process's file-size
// limit) leaves neither a file of its name nor a temporary file, and its
// reason stays for the programs (qqfilerr).
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "plotlib/core/output_file.h"
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/support/file_size_limit.h"

namespace whole_output_test {

namespace {

using coretest::StdoutCapture;
using testsupport::FileSizeLimit;
using testsupport::partial_files;

// Smaller than every file written here, larger than a warning line.
constexpr rlim_t kLimit = 128;

class WholeOutput : public coretest::PlotSession {
protected:
    static void draw() {
        plotlib::color("RED");
        for (int i = 0; i < 60; ++i) plotlib::line(20 * i, 100 + 7 * i, 2800 - 30 * i, 1900 - 11 * i);
        plotlib::color("BLUE");
        const int xs[4] = {1200, 1800, 1800, 1200}, ys[4] = {700, 700, 1400, 1400};
        plotlib::areaf(xs, ys, 4);
        plotlib::messag("Whole or absent", 300, 300);
    }
};

struct DeviceCase {
    const char* device;
    const char* file;
    const char* ending;  // the last bytes of a finished file ("" to skip)
};

const DeviceCase kDevices[] = {
    {"GRMT", "out.met", ""},         {"CGM", "out.cgm", ""},     {"HPGL", "out.hpg", "PU0,0;\n"},
    {"POST", "out.psc", ""},         {"PDF", "out.pdf", "%%EOF\n"}, {"SVG", "out.svg", "</svg>\n"},
    {"IPE", "out.ipe", "</ipe>\n"},  {"JAVA", "out.java", "}\n"},  {"PNG", "out.png", "IEND\xAE\x42\x60\x82"},
    {"TIFF", "out.tif", ""},         {"GIF", "out.gif", ";"},     {"WMF", "out.wmf", ""},
    {"EMF", "out.emf", ""},
};

// A plot file is written under a temporary name while the plot is open and
// has its own name only after grvfin.
TEST_F(WholeOutput, PlotFileTakesItsNameAtTheEndOfThePlot) {
    for (const DeviceCase& c : kDevices) {
        SCOPED_TRACE(c.device);
        fresh_state();
        StdoutCapture quiet;
        plotlib::metafl(c.device);
        plotlib::setfil(c.file);
        plotlib::window(0, 0, 160, 110);
        plotlib::grvini();
        ASSERT_EQ(state().level, 1);
        draw();
        EXPECT_FALSE(exists(c.file));
        EXPECT_EQ(partial_files(".").size(), 1u);
        plotlib::grvfin();
        const std::string bytes = read(c.file);
        ASSERT_FALSE(bytes.empty());
        const std::string ending = c.ending;
        if (!ending.empty()) {
            ASSERT_GE(bytes.size(), ending.size());
            EXPECT_EQ(bytes.substr(bytes.size() - ending.size()), ending);
        }
        EXPECT_TRUE(partial_files(".").empty());
        EXPECT_EQ(plotlib::qqfilerr(), 0);
    }
}

// A plot file whose bytes do not all reach the disk leaves no file: not
// under its name, not under the temporary one; the library reports it and
// keeps the reason.
TEST_F(WholeOutput, PlotFileThatCannotBeWrittenLeavesNoFile) {
    for (const DeviceCase& c : kDevices) {
        SCOPED_TRACE(c.device);
        fresh_state();
        StdoutCapture quiet;
        plotlib::metafl(c.device);
        plotlib::setfil(c.file);
        plotlib::window(0, 0, 160, 110);
        // Only the warning is printed, well within the limit that the
        // captured output is held to as well.
        plotlib::errmod("PROTOCOL", "OFF");
        plotlib::grvini();
        ASSERT_EQ(state().level, 1);
        draw();
        StdoutCapture out;
        testing::internal::CaptureStderr();
        {
            FileSizeLimit limit(kLimit);
            plotlib::grvfin();
        }
        const std::string err = testing::internal::GetCapturedStderr();
        // The metafile devices report through their message box, the others
        // through warning 36.
        const bool metafile = std::string(c.device) == "WMF" || std::string(c.device) == "EMF";
        if (metafile) {
            EXPECT_NE(err.find("Write error for " + std::string(c.device) + " file"), std::string::npos) << err;
        } else {
            EXPECT_NE(out.text().find("Warning 36: File error in grvfin"), std::string::npos) << out.text();
        }
        EXPECT_FALSE(exists(c.file));
        EXPECT_TRUE(partial_files(".").empty());
        EXPECT_NE(plotlib::qqfilerr(), 0);
        EXPECT_EQ(plotlib::qqfilerr(), 0) << "read once";
    }
}

// A plot that is never finished (the program ends without grvfin) leaves no
// file either.
TEST_F(WholeOutput, PlotLeftOpenAtTheEndLeavesNoFile) {
    StdoutCapture quiet;
    plotlib::metafl("POST");
    plotlib::setfil("open.ps");
    plotlib::grvini();
    ASSERT_EQ(state().level, 1);
    draw();
    ASSERT_EQ(partial_files(".").size(), 1u);
    coretest::reset_library_state();
    EXPECT_FALSE(exists("open.ps"));
    EXPECT_TRUE(partial_files(".").empty());
}

struct ExportCase {
    const char* what;
    std::function<void(const char*)> save;
    const char* file;
};

const ExportCase kExports[] = {
    {"rpng", plotlib::rpng, "pic.png"},
    {"rtiff", plotlib::rtiff, "pic.tif"},
    {"rbmp", plotlib::rbmp, "pic.bmp"},
    {"rgif", plotlib::rgif, "pic.gif"},
    {"rppm", plotlib::rppm, "pic.ppm"},
    {"expimg PDF", [](const char* name) { plotlib::expimg(name, "PDF"); }, "pic.pdf"},
    {"expimg PS", [](const char* name) { plotlib::expimg(name, "PS"); }, "pic.ps"},
    {"rimage", plotlib::rimage, "pic.img"},
};

// Pictures of the raster page: whole under their names, or nothing and
// warning 36 when the disk takes no more.
TEST_F(WholeOutput, ExportedPicturesAreWholeOrAbsent) {
    StdoutCapture quiet;
    plotlib::metafl("VIRT");
    plotlib::window(0, 0, 160, 110);
    plotlib::grvini();
    ASSERT_EQ(state().level, 1);
    draw();
    for (const ExportCase& c : kExports) {
        SCOPED_TRACE(c.what);
        const std::string failed = std::string("failed-") + c.file;
        {
            StdoutCapture out;
            {
                FileSizeLimit limit(kLimit);
                c.save(failed.c_str());
            }
            EXPECT_NE(out.text().find("Warning 36: File error"), std::string::npos) << out.text();
        }
        EXPECT_FALSE(exists(failed));
        EXPECT_TRUE(partial_files(".").empty());
        EXPECT_NE(plotlib::qqfilerr(), 0);

        StdoutCapture out;
        c.save(c.file);
        EXPECT_EQ(out.text(), "");
        EXPECT_GT(read(c.file).size(), kLimit);
        EXPECT_TRUE(partial_files(".").empty());
        EXPECT_EQ(plotlib::qqfilerr(), 0);
    }
    plotlib::grvfin();
}

// An output file that cannot even be created keeps its reason, as does a
// refusal of the existing-file rule.
TEST_F(WholeOutput, OpeningFailuresKeepTheirReason) {
    StdoutCapture out;
    plotlib::metafl("VIRT");
    plotlib::window(0, 0, 40, 30);
    plotlib::grvini();
    ASSERT_EQ(state().level, 1);
    plotlib::rpng("no-such-dir/pic.png");
    EXPECT_EQ(plotlib::qqfilerr(), ENOENT);
    write("kept.png", "old");
    plotlib::filmod("BREAK");
    plotlib::rpng("kept.png");
    EXPECT_NE(out.text().find("Warning 169"), std::string::npos) << out.text();
    EXPECT_EQ(plotlib::qqfilerr(), EEXIST);
    EXPECT_EQ(read("kept.png"), "old");
    plotlib::grvfin();
}

}  // namespace

}  // namespace whole_output_test
