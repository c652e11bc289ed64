// Image mode: pixel routines on the raster page and the screen window, their
// refusals, the bitmap file round trip, and the picture that PostScript and
// PDF plots get from their own raster page (checked by ghostscript and qpdf).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/plotlib/screen/headless_screen.h"
#include "tests/support/display_tools.h"

namespace image_mode_test {

namespace {

using coretest::StdoutCapture;

// Runs the call with standard output captured for exactly its duration and returns what it
// printed, so tests can look for a warning number in the text.
template <typename F>
std::string printed(F&& call) {
    StdoutCapture out;
    call();
    return out.text();
}

// A command counts as passed only when std::system returns zero.
bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A missing tool skips the test, except when the CI variable is set, where FAIL reports it instead
// so that a build machine never skips silently.
void needTool(const char* tool) {
    if (!testsupport::have(tool)) {
        if (std::getenv("CI") != nullptr) FAIL() << tool << " is not installed";
        GTEST_SKIP() << tool;
    }
}

class ImageMode : public coretest::PlotSession {
protected:
    // The device, the window size and initialisation must come in this order; the assertion checks
    // that the plot really opened before any image-mode call is made.
    void open(const char* device, int width = 40, int height = 30) {
        plotlib::metafl(device);
        plotlib::window(0, 0, width, height);
        plotlib::grvini();
        ASSERT_EQ(state().level, 1);
    }
};

TEST_F(ImageMode, BeginAndEndAreChecked) {
    open("VIRT");
    // Ending image mode before it has begun prints warning 55; beginning it twice prints warning
    // 54 but leaves the mode on.
    EXPECT_NE(printed([] { plotlib::imgfin(); }).find("Warning 55:"), std::string::npos);
    plotlib::imgini();
    EXPECT_EQ(state().imageModeActive, 1);
    EXPECT_NE(printed([] { plotlib::imgini(); }).find("Warning 54:"), std::string::npos);
    EXPECT_EQ(state().imageModeActive, 1);
    plotlib::imgfin();
    EXPECT_EQ(state().imageModeActive, 0);
    const unsigned char row[2] = {1, 2};
    // Once the mode has ended, pixel writes are refused with the same warning 55.
    EXPECT_NE(printed([&] { plotlib::wpxrow(row, 0, 0, 2); }).find("Warning 55:"), std::string::npos);
    plotlib::grvfin();

    // Image mode is refused on the SVG and HPGL devices with warning 40 and stays off; fresh_state
    // resets everything between the two devices.
    for (const char* device : {"SVG", "HPGL"}) {
        SCOPED_TRACE(device);
        fresh_state();
        open(device);
        EXPECT_NE(printed([] { plotlib::imgini(); }).find("Warning 40:"), std::string::npos);
        EXPECT_EQ(state().imageModeActive, 0);
        plotlib::grvfin();
    }
}

TEST_F(ImageMode, RowsAreClippedOnWritingAndCheckedOnReading) {
    open("VIRT");
    plotlib::imgini();
    // x = -3, width 10: the last 7 pixels of each row at columns 0..6.
    std::vector<unsigned char> block(20);
    for (int i = 0; i < 20; ++i) block[i] = static_cast<unsigned char>(100 + i);
    // The three pixels left of column 0 are dropped from each row, so row 5 holds block[3..9] =
    // 103..109, and columns 7 and 8 read back as the blank page's 0.
    plotlib::wpixls(block.data(), -3, 5, 10, 2);
    std::vector<unsigned char> got(9, 0);
    plotlib::rpxrow(got.data(), 0, 5, 9);
    EXPECT_EQ(got, (std::vector<unsigned char>{103, 104, 105, 106, 107, 108, 109, 0, 0}));
    // Row 6 starts at block[10]; with three pixels skipped, column 0 holds 113 and column 6 holds
    // 119.
    plotlib::rpxrow(got.data(), 0, 6, 7);
    EXPECT_EQ(got[0], 113);
    EXPECT_EQ(got[6], 119);

    // A row whose last column is one past the right edge reads nothing.
    std::vector<unsigned char> untouched(5, 7);
    EXPECT_NE(printed([&] { plotlib::rpxrow(untouched.data(), 36, 0, 5); }).find("Warning 58:"), std::string::npos);
    // The buffer still holds its 7s, so a refused read copies no pixels at all.
    EXPECT_EQ(untouched, std::vector<unsigned char>(5, 7));
    int colour = -1;
    // Reading one pixel past the right edge is refused with the same warning 58, while writing
    // there is not.
    EXPECT_NE(printed([&] { plotlib::rpixel(40, 0, colour); }).find("Warning 58:"), std::string::npos);
    plotlib::wpixel(39, 29, 42);
    plotlib::rpixel(39, 29, colour);
    EXPECT_EQ(colour, 42);
    plotlib::wpixel(40, 0, 42);  // outside: dropped without a word
    plotlib::imgfin();
    plotlib::grvfin();
}

TEST_F(ImageMode, BitmapFileRoundTripOnTheRasterPage) {
    open("VIRT");
    plotlib::imgini();
    std::vector<unsigned char> block(40 * 30);
    // The cast wraps i * 7 modulo 256, so neighbouring pixels all differ.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 7);
    plotlib::wpixls(block.data(), 0, 0, 40, 30);
    plotlib::imgfin();
    // The page is saved to the file after image mode has ended, then erased and loaded back;
    // reading it again must give the original block exactly.
    plotlib::rimage("page.img");
    plotlib::erase();
    plotlib::wimage("page.img");
    plotlib::imgini();
    std::vector<unsigned char> back(block.size());
    plotlib::rpixls(back.data(), 0, 0, 40, 30);
    EXPECT_EQ(back, block);
    plotlib::imgfin();
    // A missing file gives warning 36, and a file that is not a bitmap gives warning 56.
    EXPECT_NE(printed([] { plotlib::wimage("missing.img"); }).find("Warning 36:"), std::string::npos);
    write("text.img", "not a bitmap file at all\n");
    EXPECT_NE(printed([] { plotlib::wimage("text.img"); }).find("Warning 56:"), std::string::npos);
    plotlib::grvfin();
}

// PostScript: a 100 x 50 page becomes one image with its matrix and 600
// hexadecimal digits per row, in lines of at most 80 characters.
TEST_F(ImageMode, PostScriptPageBecomesAnImage) {
    needTool("gs");
    plotlib::setfil("image.eps");
    open("EPS", 100, 50);
    plotlib::imgini();
    std::vector<unsigned char> row(100);
    for (int i = 0; i < 100; ++i) row[i] = static_cast<unsigned char>(i);
    // Every one of the 50 rows holds the same ramp of indices 0..99.
    for (int y = 0; y < 50; ++y) plotlib::wpxrow(row.data(), 0, y, 100);
    plotlib::imgfin();
    plotlib::grvfin();
    const std::string ps = read("image.eps");
    // The negative height and the offset of 50 make the image rows run from the top of the page
    // downward.
    EXPECT_NE(ps.find("/ImageMatrix [100 0 0 -50 0 50]"), std::string::npos);
    EXPECT_NE(ps.find("/Width 100"), std::string::npos);
    const size_t data = ps.find(">> image");
    // The search for the end starts past the eight characters of ">> image".
    const size_t end = ps.find("> grestore", data + 8);
    ASSERT_NE(data, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    size_t digits = 0, longest = 0, line = 0;
    // Counting starts on the line after the marker and collects both the hexadecimal digits and
    // the length of each line.
    for (size_t i = ps.find('\n', data) + 1; i < end; ++i) {
        if (ps[i] == '\n' || ps[i] == '\r') {
            longest = std::max(longest, line);
            line = 0;
        } else {
            ++line;
            digits += std::isxdigit(static_cast<unsigned char>(ps[i])) != 0;
        }
    }
    // 600 digits per row are six digits, three bytes, for each of the 100 pixels; 50 rows give
    // 30000.
    EXPECT_EQ(digits, 600u * 50);
    EXPECT_LE(longest, 80u);
    // Ghostscript renders the file to the nullpage device, so it only has to parse and draw
    // without error.
    EXPECT_TRUE(run("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=nullpage image.eps >/dev/null 2>&1"));
}

TEST_F(ImageMode, PdfPageBecomesAnImage) {
    needTool("qpdf");
    plotlib::setfil("image.pdf");
    open("PDF", 60, 40);
    plotlib::imgini();
    std::vector<unsigned char> row(60, 3);
    for (int y = 0; y < 40; ++y) plotlib::wpxrow(row.data(), 0, y, 60);
    plotlib::imgfin();
    plotlib::grvfin();
    EXPECT_TRUE(run("qpdf --check image.pdf >/dev/null 2>&1"));
    // The QDF form with object streams disabled keeps the page content readable as text, so grep
    // can find the drawing of the image.
    EXPECT_TRUE(run("qpdf --qdf --object-streams=disable image.pdf image-qdf.pdf && grep -q '/Image1 Do' image-qdf.pdf"));
}

class ScreenImageMode : public screentest::HeadlessScreen {};

TEST_F(ScreenImageMode, PixelsOfTheWindow) {
    plotlib::metafl("XWIN");
    plotlib::window(0, 0, 120, 80);
    plotlib::grvini();
    ASSERT_EQ(state().level, 1);
    plotlib::imgini();
    const unsigned char indices[5] = {1, 2, 3, 4, 5};
    // Indices written to the window must come back unchanged from the same place.
    plotlib::wpxrow(indices, 10, 10, 5);
    unsigned char back[5] = {};
    plotlib::rpxrow(back, 10, 10, 5);
    EXPECT_EQ(std::vector<unsigned char>(back, back + 5), std::vector<unsigned char>(indices, indices + 5));
    plotlib::imgfin();
    plotlib::rimage("window.img");
    // The saved window takes more than one byte for each of its 120 by 80 pixels.
    EXPECT_GT(read("window.img").size(), 120u * 80);
    plotlib::grvfin();
}

}  // namespace

}  // namespace image_mode_test
