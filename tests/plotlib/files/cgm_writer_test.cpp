// CGM writer: the metafile and picture headers of both profiles, string
// parameters, POLYLINE batches, LINE COLOUR between lines, the end elements
// and the blank-filled last block; files made through the public routines
// walked element by element and shown by LibreOffice.
#include "plotlib/files/cgm_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "plotlib/files/vector_writer.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/support/display_tools.h"
#include "tests/support/plot_device.h"

namespace cgm_writer_test {

namespace {

using coretest::PlotSession;
using coretest::StdoutCapture;
using testsupport::PlotDevice;

// Builds a byte string from integer values, each cut to a char, so the tests can spell out
// expected output byte by byte, for example bytes({0x40, 0x3F}).
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// Reads a big-endian 16-bit word that needs two bytes at `at`; for example, the bytes 0x40 0x3F
// give 0x403F.
int word_at(const std::string& b, size_t at) {
    return (static_cast<uint8_t>(b[at]) << 8) | static_cast<uint8_t>(b[at + 1]);
}

// Reads the same word as a two's-complement value, so 0xFFFE reads as -2 and 0x8000 as -32768.
int16_t signed_word_at(const std::string& b, size_t at) { return static_cast<int16_t>(word_at(b, at)); }

// One parsed element: its class, its id and its parameter bytes, without the pad byte.
struct Element {
    int cls, id;
    std::string params;
};

// Reads the elements as a CGM reader does (binary encoding, big-endian):
// header word, long-form length, parameters, pad byte after an odd length.
// Stops after END METAFILE; `end` is the offset after it, -1 when the walk
// fails.
std::vector<Element> walk(const std::string& file, long& end) {
    std::vector<Element> elements;
    size_t at = 0;
    end = -1;
    while (at + 2 <= file.size()) {
        const int head = word_at(file, at);
        at += 2;
        // The header holds the class in the top 4 bits, the id in the next 7 and the length in the
        // low 5; for example, 0x403F gives class 4, id 1 and length 31.
        Element e{head >> 12, (head >> 5) & 0x7F, {}};
        size_t length = static_cast<size_t>(head & 31);
        // A length of 31 means the real length follows in the next word.
        if (length == 31) {
            if (at + 2 > file.size()) return elements;
            const int word = word_at(file, at);
            at += 2;
            if (word & 0x8000) return elements;  // partitions are not written
            length = static_cast<size_t>(word);
        }
        // A truncated element ends the walk with `end` still at -1.
        if (at + length > file.size()) return elements;
        e.params = file.substr(at, length);
        // After an odd length, skipping the pad byte keeps the next header on an even offset.
        at += length + (length % 2);
        elements.push_back(e);
        // Class 0, id 2 is END METAFILE: `end` is set to the offset just past it, and trailing
        // bytes are left for the caller to check.
        if (e.cls == 0 && e.id == 2) {
            end = static_cast<long>(at);
            return elements;
        }
    }
    return elements;
}

// The text of a string parameter (short form).
std::string string_param(const std::string& params) {
    // Reads only the short form, where the first byte is the count; empty parameters give an empty
    // string.
    if (params.empty()) return {};
    return params.substr(1, static_cast<uint8_t>(params[0]));
}

class CgmDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed clock makes the "Date:20261211" field in the metafile descriptions repeatable.
        platform::set_clock_source([] { return platform::LocalDateTime{2026, 12, 11, 10, 20, 30, 0}; });
        dev_ = std::make_unique<PlotDevice>(211, 2.0, 2969, 2099, 24);
        // The byte strings these tests expect have the high byte first.
        s().swapBytes = 1;
        plotlib::qqcgmop(s(), 0, 0, 0);
    }
    void TearDown() override {
        // Code 999 ends the file and clears cgmPath, as
        // LonePointsWriteNoPolylineAndTheLastPointIsKept checks, so the file is only closed here
        // if a test left it open.
        if (s().cgmPath != nullptr) plotlib::qqcgmop(s(), 0.0, 0.0, 999);
        dev_.reset();
        platform::set_clock_source({});
    }
    plotlib::LibraryState& s() { return dev_->state(); }
    // Joins the bytes already written with those still buffered, so a test sees everything emitted
    // so far.
    std::string out() { return dev_->written() + dev_->waiting(); }
    void move(double x, double y) { plotlib::qqcgmop(s(), x, y, 3); }
    void draw(double x, double y) { plotlib::qqcgmop(s(), x, y, 2); }

    std::unique_ptr<PlotDevice> dev_;
};

// 0x403F is a long-form POLYLINE (class 4, id 1) with length 8, which is two points of two words
// each; 10.4 comes out as 10 (0x0A) and 20.6 as 21 (0x15).
TEST_F(CgmDevice, TwoPointLineIsOnePolylineOfEightBytes) {
    move(10.4, 20.6);
    draw(30, 40);
    plotlib::qqcgmop(s(), 0, 0, 9);
    EXPECT_EQ(out(), bytes({0x40, 0x3F, 0x00, 0x08, 0x00, 0x0A, 0x00, 0x15, 0x00, 0x1E, 0x00, 0x28}));
}

// The 250 points go out in batches of at most 100, each batch starting again at the previous
// batch's last point: 100 + 100 + 52 = 252 points, which is 250 plus two repeats.
TEST_F(CgmDevice, LongPolylinesGoInChainedBatchesOfAHundredPoints) {
    move(0, 0);
    for (int i = 1; i < 250; ++i) draw(i, 2 * i);
    plotlib::qqcgmop(s(), 0, 0, 9);
    const std::string o = out();
    size_t at = 0;
    std::vector<int> counts;
    int expectFirst = 0;
    while (at < o.size()) {
        ASSERT_EQ(word_at(o, at), 0x403F);
        // Each point takes 4 bytes, so the length word divided by 4 gives the point count.
        const int n = word_at(o, at + 2) / 4;
        counts.push_back(n);
        EXPECT_EQ(signed_word_at(o, at + 4), expectFirst);
        // The x of this batch's last point must be the x of the next batch's first point.
        expectFirst = signed_word_at(o, at + 4 + 4 * (n - 1));
        at += 4 + 4 * static_cast<size_t>(n);
    }
    EXPECT_EQ(counts, (std::vector<int>{100, 100, 52}));
    EXPECT_EQ(expectFirst, 249);
}

// The expected bytes hold only two points: (32767, -32768) from the clamped ±1e6, then (-2,
// 32767), where -2.6 comes out as -2 and 32766.6 as 32767. Neither point with a NaN appears.
TEST_F(CgmDevice, CoordinatesAreRoundedAndHeldToSixteenBits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    move(1e6, -1e6);
    draw(nan, 5);
    draw(-2.6, 32766.6);
    draw(5, nan);
    plotlib::qqcgmop(s(), 0, 0, 9);
    EXPECT_EQ(out(), bytes({0x40, 0x3F, 0x00, 0x08, 0x7F, 0xFF, 0x80, 0x00, 0xFF, 0xFE, 0x7F, 0xFF}));
}

// Moves alone write nothing with code 9; the later draw starts from the last move, (7, 8), and
// code 999 flushes that line before closing.
TEST_F(CgmDevice, LonePointsWriteNoPolylineAndTheLastPointIsKept) {
    move(1, 1);
    move(7, 8);
    plotlib::qqcgmop(s(), 0, 0, 9);
    EXPECT_EQ(out(), "");
    draw(9, 9);
    plotlib::qqcgmop(s(), 0, 0, 999);
    EXPECT_EQ(out(), bytes({0x40, 0x3F, 0x00, 0x08, 0x00, 0x07, 0x00, 0x08, 0x00, 0x09, 0x00, 0x09}));
    EXPECT_EQ(s().cgmPath, nullptr);
}

// Each string goes out as a length word, then the count, the text, and a zero pad when the length
// is odd. A text of 255 or more uses 255 and a 16-bit count: 300 'q' gives 1 + 2 + 300 = 303
// (0x012F), which is odd and so padded.
TEST_F(CgmDevice, StringsEndOnAWordBoundary) {
    struct Case {
        std::string text;
        std::string encoded;
    };
    const std::string longText(300, 'q');
    const Case cases[] = {
        {"abc", bytes({0x00, 0x04, 0x03}) + "abc"},
        {"ab", bytes({0x00, 0x03, 0x02}) + "ab" + bytes({0})},
        {"", bytes({0x00, 0x01, 0x00, 0x00})},
        {std::string(254, 'p'), bytes({0x00, 0xFF, 0xFE}) + std::string(254, 'p') + bytes({0})},
        {std::string(255, 'p'), bytes({0x01, 0x02, 0xFF, 0x00, 0xFF}) + std::string(255, 'p')},
        {longText, bytes({0x01, 0x2F, 0xFF, 0x01, 0x2C}) + longText + bytes({0})},
    };
    for (const Case& c : cases) {
        const size_t before = out().size();
        plotlib::qqcgmstr(s(), c.text.c_str());
        EXPECT_EQ(out().substr(before), c.encoded) << c.text.size();
    }
}

TEST_F(CgmDevice, WebProfileScalesMetricallyAndNamesItsPicture) {
    s().cgmVersion = 4;
    s().cgmFlagA = 1;
    s().cgmBackground[0] = 10;
    s().cgmBackground[1] = 20;
    s().cgmBackground[2] = 30;
    s().cgmFlagB = 1;
    std::snprintf(s().cgmPictureName, sizeof s().cgmPictureName, "%s", "Plan");
    std::snprintf(s().plotFileName, sizeof s().plotFileName, "%s", "web.cgm");
    plotlib::qqcgmhdr(s(), 1);
    plotlib::qqcgmhdr(s(), 2);
    // Only the headers are written, so appending END METAFILE (0x0040: class 0, id 2, length 0)
    // lets the walk finish; `end` must then be the whole size.
    const std::string o = out() + bytes({0x00, 0x40});
    long end = 0;
    const std::vector<Element> e = walk(o, end);
    ASSERT_EQ(end, static_cast<long>(o.size()));
    ASSERT_EQ(e.size(), 18u);
    EXPECT_EQ(string_param(e[0].params), "web.cgm");
    // METAFILE VERSION carries cgmVersion, here 4.
    EXPECT_EQ(e[1].params, bytes({0, 4}));
    EXPECT_EQ(string_param(e[2].params),
              "\"ProfileId:WebCGM\",\"ProfileEd:1.0\",\"Source:GRAVEX 11.5\",\"Date:20261211\","
              "\"ColourClass:colour\"");
    EXPECT_EQ(string_param(e[4].params), "Plan");
    EXPECT_EQ(e[5].cls, 2);
    EXPECT_EQ(e[5].id, 1);
    EXPECT_EQ(e[5].params, bytes({0x00, 0x01, 0x3D, 0x4C, 0xCC, 0xC8}));
    EXPECT_EQ(e[8].params, bytes({10, 20, 30, 0}));
    EXPECT_EQ(e[10].cls, 0);
    EXPECT_EQ(e[10].id, 5);  // END PICTURE before the second picture
    EXPECT_EQ(string_param(e[11].params), "Plan");
    // Two header calls make two pictures.
    EXPECT_EQ(s().cgmPictureCount, 2);
}

TEST_F(CgmDevice, WithoutAPictureNameThePicturesAreNumbered) {
    s().cgmFlagA = 0;
    s().cgmBackground[0] = 1;
    plotlib::qqcgmhdr(s(), 1);
    plotlib::qqcgmhdr(s(), 2);
    long end = 0;
    const std::string o = out() + bytes({0x00, 0x40});
    const std::vector<Element> e = walk(o, end);
    ASSERT_EQ(e.size(), 16u);
    // Without a picture name, the name is "Picture" followed by the picture number.
    EXPECT_EQ(string_param(e[4].params), "Picture 1");
    EXPECT_EQ(e[7].params, bytes({255, 255, 255, 0}));
    EXPECT_EQ(string_param(e[10].params), "Picture 2");
}

// ---- through the public routines ----

class CgmPlot : public PlotSession {
protected:
    // Makes gravex.cgm through the public routines and returns its bytes, or an empty string when
    // initialisation did not reach level 1.
    std::string plot(void (*draw)()) {
        StdoutCapture quiet;
        plotlib::metafl("CGM");
        plotlib::errmod("PROT", "OFF");
        plotlib::grvini();
        EXPECT_EQ(state().level, 1);
        if (state().level != 1) return {};
        if (draw != nullptr) draw();
        plotlib::grvfin();
        return read("gravex.cgm");
    }
    // A missing tool makes the caller skip the test, but it counts as a failure when CI is set to
    // "true".
    static bool tool(const char* name) {
        if (testsupport::have(name)) return true;
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true") ADD_FAILURE() << name << " is missing";
        return false;
    }
};

void two_coloured_lines() {
    plotlib::color("RED");
    plotlib::line(100, 100, 1000, 100);
    plotlib::color("BLUE");
    plotlib::line(100, 1000, 1000, 1000);
}

TEST_F(CgmPlot, MetafileWalksFromBeginToEndInWholeBlocks) {
    const std::string file = plot(two_coloured_lines);
    ASSERT_FALSE(file.empty());
    // The file ends on an 80-byte block boundary.
    EXPECT_EQ(file.size() % 80, 0u);
    // BEGIN METAFILE in long form, length 11: the count byte 0x0A and ten characters, with a zero
    // pad after them because 11 is odd.
    EXPECT_EQ(file.substr(0, 5), bytes({0x00, 0x3F, 0x00, 0x0B, 0x0A}));
    EXPECT_EQ(file.substr(5, 11), std::string("gravex.cgm") + bytes({0}));
    long end = 0;
    const std::vector<Element> e = walk(file, end);
    ASSERT_GT(end, 0);
    // The last two elements are END PICTURE (0x00A0) and END METAFILE (0x0040), and every byte
    // after them is a blank.
    EXPECT_EQ(file.substr(static_cast<size_t>(end) - 4, 4), bytes({0x00, 0xA0, 0x00, 0x40}));
    EXPECT_EQ(file.substr(static_cast<size_t>(end)), std::string(file.size() - static_cast<size_t>(end), ' '));

    ASSERT_GE(e.size(), 12u);
    // The element order is BEGIN METAFILE, its descriptors, BEGIN PICTURE, the picture
    // descriptors, then BEGIN PICTURE BODY.
    const std::pair<int, int> head[] = {{0, 1}, {1, 1}, {1, 2}, {1, 11}, {0, 3}, {2, 2}, {2, 6}, {2, 7}, {0, 4}};
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(e[i].cls, head[i].first) << i;
        EXPECT_EQ(e[i].id, head[i].second) << i;
    }
    EXPECT_EQ(e[1].params, bytes({0, 1}));
    EXPECT_EQ(string_param(e[2].params),
              "\"ProfileId:CALS\",\"ProfileEd:1.0\",\"Source:GRAVEX 11.5\",\"Date:20261211\","
              "\"ColourClass:colour\"");
    EXPECT_EQ(e[3].params, bytes({0x00, 0x01, 0xFF, 0xFF, 0x00, 0x01}));
    EXPECT_EQ(string_param(e[4].params), "Picture 1");
    EXPECT_EQ(e[5].params, bytes({0, 1}));
    EXPECT_EQ(e[6].params, bytes({0, 0, 0, 0, 0x17, 0x32, 0x10, 0x66}));  // 5938 x 4198
    EXPECT_EQ(e[7].params, bytes({255, 255, 255, 0}));
    EXPECT_EQ(e[e.size() - 2].cls, 0);
    EXPECT_EQ(e[e.size() - 2].id, 5);

    // Red LINE COLOUR, its line, blue LINE COLOUR, its line.
    std::vector<std::string> drawing;
    for (const Element& el : e) {
        // Class 5, id 4 is LINE COLOUR and class 4, id 1 is POLYLINE; only the last four of these
        // are compared.
        if (el.cls == 5 && el.id == 4) drawing.push_back("colour " + el.params);
        if (el.cls == 4 && el.id == 1) drawing.push_back("line " + el.params);
    }
    const std::string red = "colour " + bytes({255, 0, 0});
    const std::string blue = "colour " + bytes({0, 0, 255});
    // x is doubled and y is flipped against the 4198-high extent: line(100, 100, ...) gives (200,
    // 4198 - 200 = 3998) and (2000, 3998), and y = 1000 gives 2198 (0x0896).
    const std::string redLine = "line " + bytes({0x00, 0xC8, 0x0F, 0x9E, 0x07, 0xD0, 0x0F, 0x9E});
    const std::string blueLine = "line " + bytes({0x00, 0xC8, 0x08, 0x96, 0x07, 0xD0, 0x08, 0x96});
    ASSERT_GE(drawing.size(), 4u);
    EXPECT_EQ((std::vector<std::string>(drawing.end() - 4, drawing.end())),
              (std::vector<std::string>{red, redLine, blue, blueLine}));
}

// Renders 20 red and 20 blue lines, then checks that LibreOffice shows them; the test returns
// early when soffice or pdftoppm is absent.
TEST_F(CgmPlot, LibreOfficeShowsTheLinesInTheirColours) {
    plot([] {
        plotlib::linwid(1);
        plotlib::color("RED");
        for (int y = 300; y < 340; y += 2) plotlib::line(200, y, 2700, y);
        plotlib::color("BLUE");
        for (int y = 900; y < 940; y += 2) plotlib::line(200, y, 2700, y);
    });
    if (!tool("soffice") || !tool("pdftoppm")) return;
    // HOME and a profile under the working directory keep soffice off the user's profile; the PDF
    // is then rasterised at 50 dpi into shown.ppm.
    const int rc = std::system(
        "HOME=$PWD soffice -env:UserInstallation=file://$PWD/lo --headless --convert-to pdf gravex.cgm "
        ">soffice.log 2>&1 && pdftoppm -r 50 -singlefile gravex.pdf shown >>soffice.log 2>&1");
    ASSERT_EQ(rc, 0) << read("soffice.log");
    testsupport::Picture p;
    ASSERT_TRUE(testsupport::readPpm("shown.ppm", p));
    // Count strongly red and strongly blue pixels, and where they lie.
    long redCount = 0, blueCount = 0;
    double redY = 0, blueY = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* px = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
            // A pixel counts as red only when red is above 200 and green and blue are both below
            // 80; blue is tested the same way.
            if (px[0] > 200 && px[1] < 80 && px[2] < 80) {
                ++redCount;
                redY += y;
            }
            if (px[2] > 200 && px[0] < 80 && px[1] < 80) {
                ++blueCount;
                blueY += y;
            }
        }
    // At least 50 pixels of each colour are needed before their mean rows are compared.
    ASSERT_GT(redCount, 50);
    ASSERT_GT(blueCount, 50);
    // The red band lies near the top of the page, the blue one lower down.
    // (The importer sets the page on its default 16:9 slide, which cuts off
    // the lowest part of an A4 landscape page: the bands stay above it.)
    EXPECT_LT(redY / redCount, blueY / blueCount);
}

}  // namespace

}  // namespace cgm_writer_test
