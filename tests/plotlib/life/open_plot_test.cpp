// Opening a plot: grvini's steps, the plot file's name and existing-file
// rule, the page scale of every device and erase.
#include "plotlib/life/open_plot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "plotlib/core/file_versions.h"
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/driver_state.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/support/file_contents.h"

namespace open_plot_test {

namespace {

using coretest::PlotSession;
using coretest::StdoutCapture;
using testsupport::text_lines;

class OpenPlot : public PlotSession {
protected:
    // The plot file name after the existing-file rule, or the warning number.
    std::string versioned(const char* name, int mode, int* result = nullptr) {
        // Room for 256 characters plus the terminator; snprintf cuts a longer name, and qqfilver
        // rewrites the buffer in place.
        char buffer[257];
        std::snprintf(buffer, sizeof buffer, "%s", name);
        // mode uses filmod's numbering: 0 is COUNT and 3 is VERSION.
        state().fileExistsMode = static_cast<uint8_t>(mode);
        const int r = plotlib::qqfilver(state(), buffer);
        if (result != nullptr) *result = r;
        return buffer;
    }
    void make_versions(const std::string& stem, const std::string& ext, int last) {
        // Writes stem.ext and stem_1 to stem_last, each holding "old".
        write(stem + "." + ext, "old");
        for (int j = 1; j <= last; ++j) write(stem + "_" + std::to_string(j) + "." + ext, "old");
    }
};

TEST_F(OpenPlot, DefaultPlotIsAGrametFileOnA4Landscape) {
    StdoutCapture out;
    // With nothing set, grvini picks device 201, format GRMT, file gravex.met and the 2969 by 2099
    // page. The axis defaults are copied into the first axis system, with the third axis length
    // taking the second's 1400, and deviceScale 1/2969 maps the page width to 1.
    plotlib::grvini();
    plotlib::LibraryState& s = state();
    EXPECT_EQ(out.text(), "");
    ASSERT_EQ(s.level, 1);
    EXPECT_EQ(s.deviceCode, 201);
    EXPECT_STREQ(s.fileFormat, "GRMT");
    EXPECT_STREQ(s.plotFileName, "gravex.met");
    EXPECT_EQ(s.pageWidthDev, 2969);
    EXPECT_EQ(s.pageHeightDev, 2099);
    EXPECT_EQ(s.axis.defaultAxisLength[0], 1980);
    EXPECT_EQ(s.axis.defaultAxisLength[1], 1400);
    EXPECT_EQ(s.axis.defaultOriginX, 494);
    EXPECT_EQ(s.axis.defaultOriginY, 1799);
    // The axis system of the first graf takes them.
    EXPECT_EQ(s.axis.axisLength[0], 1980);
    EXPECT_EQ(s.axis.axisLength[1], 1400);
    EXPECT_EQ(s.axis.axisLength[2], 1400);
    EXPECT_EQ(s.axis.axisOriginX, 494);
    EXPECT_EQ(s.axis.axisOriginY, 1799);
    EXPECT_EQ(s.axisDefaultsSet, 1);
    EXPECT_DOUBLE_EQ(s.deviceScale, 1.0 / 2969);
    EXPECT_EQ(s.colourDepth, 8);
    EXPECT_EQ(s.windowWidth, 853);
    EXPECT_EQ(s.windowHeight, 603);
    EXPECT_EQ(s.recordLength, 80);
    EXPECT_NE(s.recordBuffer, nullptr);
    EXPECT_EQ(s.swapBytes, 1);
    EXPECT_EQ(s.fontSystem, 1);
    EXPECT_EQ(s.backgroundMode, 0);
    EXPECT_EQ(s.firstBackground, 0);
    plotlib::grvfin();
    const std::string file = read("gravex.met");
    // The Gramet header starts with the page size, landscape width first.
    EXPECT_EQ(file.substr(0, 21), "      29.7      21.0\n");
}

TEST_F(OpenPlot, DevicesWithoutTheirWriterAreRefusedWithWarning40) {
    // Every keyword of metafl now has its writer; codes between the device
    // ranges have none.
    const int refused[] = {100, 150, 300, 505, 600, 700, 800, 900};
    for (const int code : refused) {
        SCOPED_TRACE(code);
        // The code is written straight into the state, bypassing metafl. grvini then fails before
        // any file is made: warning 40, level 0, no plotFile, and dir_ stays empty.
        state().deviceCode = code;
        StdoutCapture out;
        plotlib::grvini();
        const std::string text = out.text();
        EXPECT_EQ(text, " <<<< Warning 40: File format and output device are incompatible in grvini!\n");
        EXPECT_EQ(state().level, 0);
        EXPECT_EQ(state().plotFile, nullptr);
        EXPECT_TRUE(std::filesystem::is_empty(dir_));
    }
}

TEST_F(OpenPlot, BackgroundModeByDevice) {
    struct Case {
        const char* keyword;
        int mode;
    } cases[] = {{"EMF", 2}, {"EPS", 2}, {"PS", 2},   {"PDF", 2},  {"SVG", 2},  {"IPE", 2},
                 {"XWIN", 0}, {"VIRT", 0}, {"GRMT", 0}, {"CGM", 0}, {"WMF", 0}, {"HPGL", 0},
                 {"POST", 0}, {"PSCL", 0}, {"JAVA", 0}, {"PNG", 0}};
    StdoutCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        plotlib::metafl(c.keyword);
        plotlib::grvini();
        EXPECT_EQ(state().backgroundMode, c.mode);
        // grvfin only follows a plot that opened, because at level 0 it would print its level
        // warning; the next metafl then runs at level 0 again.
        if (state().level != 0) plotlib::grvfin();
    }
}

TEST_F(OpenPlot, GrviniTwiceWarnsAndChangesNothing) {
    StdoutCapture out;
    plotlib::grvini();
    plotlib::LibraryState& s = state();
    // vectorCount is changed so that a second grvini that reset anything would show.
    s.vectorCount = 12;
    std::FILE* file = s.plotFile;
    const std::string before = out.text();
    plotlib::grvini();
    EXPECT_EQ(out.text().substr(before.size()), " <<<< Warning 3: Incorrect level in grvini!   (1)\n");
    EXPECT_EQ(s.level, 1);
    EXPECT_EQ(s.vectorCount, 12);
    EXPECT_EQ(s.plotFile, file);
}

TEST_F(OpenPlot, WindowSizeOfThePlot) {
    struct Case {
        const char* page;
        int x, y, w, h;  // window() arguments, w 0: none
        int placement;   // forced after window()
        int wx, wy, ww, wh;
    } cases[] = {
        {"DA4L", 0, 0, 0, 0, 0, 0, 0, 853, 603},
        {"DA4P", 0, 0, 0, 0, 0, 0, 0, 603, 853},
        {"DA4L", 15, 25, 640, 480, 1, 15, 25, 640, 480},
        {"DA4L", 15, 25, 640, 480, 2, 0, 0, 640, 480},
    };
    StdoutCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        fresh_state();
        plotlib::setpag(c.page);
        plotlib::metafl("JAVA");
        if (c.w != 0) plotlib::window(c.x, c.y, c.w, c.h);
        // windowPlacement is overwritten after window(): 1 keeps its position and size, and 2
        // keeps the size but opens at 0, 0. Without window(), the size is 853 by 603, swapped to
        // 603 by 853 on DA4P.
        state().windowPlacement = c.placement;
        plotlib::grvini();
        ASSERT_EQ(state().level, 1);
        EXPECT_EQ(state().windowX, c.wx);
        EXPECT_EQ(state().windowY, c.wy);
        EXPECT_EQ(state().windowWidth, c.ww);
        EXPECT_EQ(state().windowHeight, c.wh);
        plotlib::grvfin();
    }
}

// Each expected scale matches the smaller of plotter long side over page long side and plotter
// short side over page short side, held at most 4. HPA4, with the 10870 by 7600 sides used in the
// next test, gives min(3.661, 3.621) = 7600/2099.
TEST_F(OpenPlot, HpglScaleOfEveryPlotterSizeOnTheDefaultPage) {
    struct Case {
        const char* keyword;
        double scale;
    } cases[] = {
        {"HPGL", 4.0},
        {"HPA4", 7600.0 / 2099},
        {"HPA3", 4.0},  // min(15970/2969, 10870/2099) = 5.18 is cut to 4
        {"HPA2", 4.0},
        {"HPA1", 4.0},
    };
    StdoutCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        plotlib::metafl(c.keyword);
        // DELETE lets each case overwrite the same gravex.hpg.
        plotlib::filmod("DELETE");
        plotlib::grvini();
        ASSERT_EQ(state().level, 1);
        EXPECT_DOUBLE_EQ(state().deviceScale, c.scale);
        EXPECT_EQ(state().colourDepth, 8);
        EXPECT_STREQ(state().plotFileName, "gravex.hpg");
        plotlib::grvfin();
        EXPECT_EQ(read("gravex.hpg").substr(0, 6), " SP1;\n");
    }
}

TEST_F(OpenPlot, HpglScaleOnPortraitAndLargerPages) {
    struct Case {
        const char* page;
        const char* keyword;
        double scale;
    } cases[] = {
        {"DA4P", "HPA4", 7600.0 / 2099},
        {"DA3L", "HPA4", std::min(10870.0 / 4199, 7600.0 / 2969)},
        {"DA0L", "HPA1", std::min(30280.0 / 11889, 21360.0 / 8409)},
        {"USEL", "HPGL", 4.0},
    };
    // Portrait DA4P gives the same 7600/2099 as landscape, since long sides are paired. On DA3L,
    // HPA4 gives min(2.589, 2.560), and on DA0L, HPA1 gives min(2.547, 2.540), while HPGL on USEL
    // is held at 4.
    StdoutCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        plotlib::setpag(c.page);
        plotlib::metafl(c.keyword);
        plotlib::filmod("DELETE");
        plotlib::grvini();
        ASSERT_EQ(state().level, 1);
        EXPECT_DOUBLE_EQ(state().deviceScale, c.scale);
        plotlib::grvfin();
    }
}

// The scale fits the page into the window less one pixel each way: 852/2969 = 0.2870 and 602/2099
// = 0.2868, so the height ratio wins on DA4L. A 2000 by 400 window gives 399/2099 = 0.190.
TEST_F(OpenPlot, JavaScaleFitsTheWindow) {
    struct Case {
        const char* page;
        int w, h;  // window size, 0: default
        double scale;
    } cases[] = {
        {"DA4L", 0, 0, std::min(852.0 / 2969, 602.0 / 2099)},
        {"DA4P", 0, 0, std::min(602.0 / 2099, 852.0 / 2969)},
        // A page smaller than A4 is never drawn larger than A4 would be.
        {"HP4L", 0, 0, 852.0 / 2969},
        {"DA4L", 2000, 400, 399.0 / 2099},
    };
    StdoutCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        fresh_state();
        plotlib::setpag(c.page);
        plotlib::metafl("JAVA");
        plotlib::filmod("DELETE");
        if (c.w != 0) plotlib::window(0, 0, c.w, c.h);
        plotlib::grvini();
        ASSERT_EQ(state().level, 1);
        EXPECT_DOUBLE_EQ(state().deviceScale, c.scale);
        // JAVA plots get colourDepth 24, where the Gramet and HPGL plots above get 8.
        EXPECT_EQ(state().colourDepth, 24);
        plotlib::grvfin();
    }
}

TEST_F(OpenPlot, VirtualPageOpensInMemoryWithoutAFile) {
    StdoutCapture quiet;
    plotlib::metafl("VIRT");
    plotlib::grvini();
    ASSERT_EQ(state().level, 1);
    EXPECT_EQ(state().plotFile, nullptr);
    EXPECT_EQ(state().recordBuffer, nullptr);
    // VIRT keeps the page in memory: there is no plot file and no record buffer, and pageBits is
    // sized to the 853 by 603 window and freed at grvfin. ds is read again after grvfin, when
    // pageBits is null.
    plotlib::DriverState* ds = plotlib::driverStateOf(state());
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->pixelWidth, 853);
    EXPECT_EQ(ds->pixelHeight, 603);
    EXPECT_FALSE(ds->alphaRgba);
    EXPECT_NE(ds->pageBits, nullptr);
    EXPECT_DOUBLE_EQ(state().deviceScale, std::min(852.0 / 2969, 602.0 / 2099));
    EXPECT_EQ(state().colourDepth, 8);
    plotlib::grvfin();
    EXPECT_EQ(ds->pageBits, nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(OpenPlot, VirtualPageTakesTheWindowSize) {
    StdoutCapture quiet;
    plotlib::metafl("VIRT");
    plotlib::window(0, 0, 320, 200);
    plotlib::grvini();
    ASSERT_EQ(state().level, 1);
    EXPECT_EQ(plotlib::driverStateOf(state())->pixelWidth, 320);
    EXPECT_EQ(plotlib::driverStateOf(state())->pixelHeight, 200);
    // 319/2969 = 0.107 and 199/2099 = 0.095, so the height ratio sets the scale.
    EXPECT_DOUBLE_EQ(state().deviceScale, std::min(319.0 / 2969, 199.0 / 2099));
    plotlib::grvfin();
}

TEST_F(OpenPlot, HugeVirtualPageGivesWarning53AndLevel0) {
    plotlib::metafl("VIRT");
    plotlib::window(0, 0, INT_MAX, INT_MAX);
    StdoutCapture out;
    // The INT_MAX square page gets warning 53 and level 0; window() then still works at level 0,
    // and a 100 by 100 page opens.
    plotlib::grvini();
    EXPECT_EQ(out.text(), " <<<< Warning 53: Not enough memory in grvini!\n");
    EXPECT_EQ(state().level, 0);
    // The program goes on: a sensible size opens.
    plotlib::window(0, 0, 100, 100);
    plotlib::grvini();
    EXPECT_EQ(state().level, 1);
    plotlib::grvfin();
}

TEST_F(OpenPlot, ExistingFileRules) {
    struct Case {
        const char* mode;
        const char* expected;  // name written, null: refused
        const char* line;      // warning of grvini
    } cases[] = {
        {"COUNT", "gravex_1.met", ""},
        {"VERSION", "gravex_1.met", ""},
        {"DELETE", "gravex.met", ""},
        {"BREAK", nullptr, " <<<< Warning 169: Plotfile does exist in grvini!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each case starts with only the old gravex.met present. COUNT and VERSION write
        // gravex_1.met beside it, DELETE replaces it, and BREAK refuses with warning 169 and
        // writes nothing.
        std::filesystem::remove_all("gravex_1.met");
        write("gravex.met", "old plot");
        StdoutCapture out;
        plotlib::filmod(c.mode);
        plotlib::grvini();
        const std::string opened = out.text();
        if (c.expected == nullptr) {
            EXPECT_EQ(opened, c.line);
            EXPECT_EQ(state().level, 0);
            EXPECT_EQ(read("gravex.met"), "old plot");
            EXPECT_FALSE(exists("gravex_1.met"));
            continue;
        }
        EXPECT_EQ(opened, c.line);
        ASSERT_EQ(state().level, 1);
        EXPECT_STREQ(state().plotFileName, c.expected);
        plotlib::grvfin();
        EXPECT_EQ(read(c.expected).substr(0, 10), "      29.7");
        // Unless the plot replaced it, the old file keeps its text.
        if (std::strcmp(c.expected, "gravex.met") != 0) {
            EXPECT_EQ(read("gravex.met"), "old plot");
        }
    }
}

TEST_F(OpenPlot, TenthVersionCutsTheBaseInCountModeOnly) {
    // With gravex.met and versions 1 to 9 present, COUNT (the default) holds name plus suffix at 8
    // characters, so gravex_9 is followed by grave_10, while VERS keeps the full stem and gives
    // gravex_10.
    make_versions("gravex", "met", 9);
    StdoutCapture quiet;
    plotlib::grvini();
    EXPECT_STREQ(state().plotFileName, "grave_10.met");
    plotlib::grvfin();
    EXPECT_TRUE(exists("grave_10.met"));

    plotlib::filmod("VERS");
    plotlib::grvini();
    EXPECT_STREQ(state().plotFileName, "gravex_10.met");
    plotlib::grvfin();
    EXPECT_TRUE(exists("gravex_10.met"));
    EXPECT_EQ(read("gravex_9.met"), "old");
}

TEST_F(OpenPlot, VersionNames) {
    struct Case {
        const char* name;
        int mode;
        uint8_t zeroFill;
        const char* expected;
        const char* present[3];
    } cases[] = {
        {"pic.met", 0, 0, "pic_1.met", {"pic.met"}},
        {"sub/plot.met", 3, 0, "sub/plot_1.met", {"sub/plot.met"}},
        {"sub.d/plot", 3, 0, "sub.d/plot_1", {"sub.d/plot"}},
        {"a.b.met", 3, 0, "a.b_1.met", {"a.b.met"}},
        {"plot", 0, 0, "plot_2", {"plot", "plot_1"}},
        {"longbasename.met", 0, 0, "longba_1.met", {"longbasename.met"}},
        {"gravex.met", 3, 1, "gravex_0001.met", {"gravex.met"}},
        {"gravex.met", 0, 1, "gra_0001.met", {"gravex.met"}},
        {"fresh.met", 0, 0, "fresh.met", {}},
    };
    // The suffix goes before the last dot of the last path component: the dot in sub.d is skipped,
    // and a.b.met becomes a.b_1.met. In COUNT mode, stem plus suffix is held at 8 characters
    // (longba_1, or gra_0001 with zero fill), and a name not present is returned unchanged.
    std::filesystem::create_directory("sub");
    std::filesystem::create_directory("sub.d");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Up to three files are made per case; entries left out of a case's list are null and
        // skipped.
        for (const char* p : c.present)
            if (p != nullptr) write(p, "x");
        state().versionZeroFill = c.zeroFill;
        int result = -1;
        EXPECT_EQ(versioned(c.name, c.mode, &result), c.expected);
        EXPECT_EQ(result, 0);
        for (const char* p : c.present)
            if (p != nullptr) std::filesystem::remove(p);
    }
}

TEST_F(OpenPlot, NoFreeVersionGivesWarning170) {
    make_versions("gravex", "met", 9);
    // With one digit allowed and versions 1 to 9 taken, no free name remains: warning 170, level
    // 0.
    state().versionDigits = 1;
    StdoutCapture out;
    plotlib::grvini();
    EXPECT_EQ(out.text(), " <<<< Warning 170: Too many file versions in grvini!\n");
    EXPECT_EQ(state().level, 0);
}

TEST_F(OpenPlot, FileThatCannotBeDeletedGivesWarning168) {
    // A directory of that name can be opened for reading but not removed
    // while it holds a file.
    std::filesystem::create_directory("gravex.met");
    write("gravex.met/keep", "x");
    plotlib::filmod("DELETE");
    StdoutCapture out;
    plotlib::grvini();
    EXPECT_EQ(out.text(), " <<<< Warning 168: Plotfile cannot be deleted in grvini!\n");
    EXPECT_EQ(state().level, 0);
    EXPECT_TRUE(exists("gravex.met/keep"));
}

TEST_F(OpenPlot, VersionedNameIsCutTo256BeforeItIsTested) {
    // d/ + 250 characters + .met: 256 characters; its versions are longer.
    std::filesystem::create_directory("d");
    // base is 252 characters, so base plus _1.met is 258 and is cut to 256, dropping the last two
    // letters of the extension.
    const std::string base = "d/" + std::string(250, 'b');
    const std::string name = base + ".met";
    ASSERT_EQ(name.size(), 256u);
    write(name, "x");
    EXPECT_EQ(versioned(name.c_str(), 3), (base + "_1.met").substr(0, 256));

    // The cut name exists already: it is not overwritten, the next version
    // is taken.
    const std::string cutFirst = (base + "_1.met").substr(0, 256);
    write(cutFirst, "keep me");
    // The cut name of version 1 now exists, so VERSION mode moves on to version 2, cut to 256 the
    // same way.
    const std::string next = versioned(name.c_str(), 3);
    EXPECT_EQ(next, (base + "_2.met").substr(0, 256));
    EXPECT_EQ(next.size(), 256u);

    StdoutCapture quiet;
    plotlib::setfil(name.c_str());
    plotlib::filmod("VERS");
    // The same names apply through grvini: cutFirst keeps its text and the plot goes to next.
    plotlib::grvini();
    ASSERT_EQ(state().level, 1);
    plotlib::grvfin();
    EXPECT_EQ(read(cutFirst), "keep me");
    EXPECT_EQ(read(next).substr(0, 10), "      29.7");
}

TEST_F(OpenPlot, SetfilNameServesEveryLaterPlot) {
    StdoutCapture quiet;
    plotlib::setfil("pic.met");
    plotlib::grvini();
    EXPECT_STREQ(state().plotFileName, "pic.met");
    plotlib::grvfin();
    plotlib::grvini();
    // The setfil name stays for the next plot; with pic.met present, COUNT mode writes pic_1.met
    // and plotFileNameSet becomes 2.
    EXPECT_STREQ(state().plotFileName, "pic_1.met");
    EXPECT_EQ(state().plotFileNameSet, 2);
    plotlib::grvfin();
    EXPECT_TRUE(exists("pic.met"));
    EXPECT_TRUE(exists("pic_1.met"));
}

TEST_F(OpenPlot, UnwritablePlotFileGivesWarning36AndTheProgramGoesOn) {
    plotlib::setfil("missing/dir/plot.met");
    StdoutCapture out;
    plotlib::grvini();
    // A failed open leaves no file and no record buffer, and the same name opens once the
    // directory exists.
    EXPECT_EQ(out.text(), " <<<< Warning 36: File error in grvini!\n");
    EXPECT_EQ(state().level, 0);
    EXPECT_EQ(state().plotFile, nullptr);
    EXPECT_EQ(state().recordBuffer, nullptr);

    std::filesystem::create_directories("missing/dir");
    plotlib::grvini();
    EXPECT_EQ(state().level, 1);
    plotlib::grvfin();
    EXPECT_TRUE(exists("missing/dir/plot.met"));
}

TEST_F(OpenPlot, JavaHeaderAndEraseOnTheDefaultPage) {
    StdoutCapture quiet;
    plotlib::metafl("JAVA");
    plotlib::grvini();
    ASSERT_EQ(state().level, 1);
    EXPECT_STREQ(state().plotFileName, "gravex.java");
    plotlib::erase();
    plotlib::grvfin();
    const std::vector<std::string> lines = text_lines(read("gravex.java"));
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[0], "// GRAVEX Java Metafile");
    EXPECT_EQ(lines[1], "// Creator: GRAVEX 11.5");
    EXPECT_EQ(lines[2], "// Date   : 11.12.2026, 10:20:30");
    // The Size line and the clearRect call written by erase both use the 853 by 603 window.
    EXPECT_EQ(lines[3], "// Size   : 853 603");
    EXPECT_EQ(lines[8], "public class gravex extends Applet {");
    EXPECT_EQ(lines[9], "public void paint(Graphics g) {");
    // grvini's colour: the default table's foreground, entry 0 (black).
    EXPECT_EQ(lines[10], "  g.setColor (new Color (0,0,0));");
    EXPECT_EQ(lines[11], "  g.clearRect (0,0,853,603);");
    EXPECT_EQ(lines[lines.size() - 2], "  }");
    EXPECT_EQ(lines.back(), "}");
}

TEST_F(OpenPlot, EraseOnTheVirtualPageClearsItsPixels) {
    StdoutCapture quiet;
    plotlib::metafl("VIRT");
    plotlib::grvini();
    ASSERT_EQ(state().level, 1);
    plotlib::DriverState* ds = plotlib::driverStateOf(state());
    ds->pageBits[0] = 7;
    // 853 * 603 - 1 is the last pixel of the default window page; erase must zero both ends.
    ds->pageBits[853 * 603 - 1] = 9;
    plotlib::erase();
    EXPECT_EQ(ds->pageBits[0], 0);
    EXPECT_EQ(ds->pageBits[853 * 603 - 1], 0);
    plotlib::grvfin();
}

TEST_F(OpenPlot, ScreenPageScaleAndWindowRecord) {
    // A window placed and sized by window() keeps that client area (it fits
    // the screen), so the scale is that of an 853 x 603 window.
    struct Case {
        int code;
        int window;
    } cases[] = {{72, 1}, {75, 4}, {79, 8}, {80, 1}, {81, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        plotlib::LibraryState& s = state();
        s.deviceCode = c.code;
        s.pageWidth = 2969;
        s.pageHeight = 2099;
        // qqpagpix and qqpagini run here without grvini. Codes 72 to 79 pick windows 1 to 8, and
        // 80 and 81 pick window 1. The record at windowNumber - 1 keeps the scale, position, size
        // and page size.
        plotlib::qqpagpix(s);
        s.windowWidth = 853;
        s.windowHeight = 603;
        s.windowX = 7;
        s.windowY = 9;
        s.windowPlacement = 1;
        plotlib::qqpagini(s);
        // The first ratio appears twice; the result is min(0.2870, 0.2868) = 602/2099.
        const double scale = std::min({852.0 / 2969, 602.0 / 2099, 852.0 / 2969});
        EXPECT_EQ(s.windowNumber, c.window);
        EXPECT_DOUBLE_EQ(s.deviceScale, scale);
        const plotlib::LibraryState::WindowPage& page = s.windowPages[c.window - 1];
        EXPECT_DOUBLE_EQ(page.deviceScale, scale);
        EXPECT_EQ(page.x, 7);
        EXPECT_EQ(page.y, 9);
        EXPECT_EQ(page.width, 853);
        EXPECT_EQ(page.height, 603);
        EXPECT_EQ(page.pageWidthDev, 2969);
        EXPECT_EQ(page.pageHeightDev, 2099);
    }
}

TEST_F(OpenPlot, LevelChecksOfEraseAndQqlang) {
    struct Case {
        void (*call)();
        const char* line;
    } cases[] = {
        {[] { plotlib::erase(); }, " <<<< Warning 3: Incorrect level in erase!   (0)\n"},
        {[] { plotlib::qqlang(0); }, " <<<< Warning 3: Incorrect level in qqlang!   (0)\n"},
    };
    for (const Case& c : cases) {
        StdoutCapture out;
        // erase and qqlang both check the level, so outside a plot each prints warning 3 with (0).
        c.call();
        EXPECT_EQ(out.text(), c.line);
    }
}

}  // namespace

}  // namespace open_plot_test
