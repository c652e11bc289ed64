// Pictures and plot files brought in: ldimg into arrays, incfil of pictures,
// GRAMET and CGM files onto the page, wtiff of the library's own TIFF files,
// and the file kind test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/dispatch/dispatch_seam.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/files/image_buffer.h"
#include "plotlib/gravex.h"
#include "plotlib/pictures/metafile_import.h"
#include "plotlib/raster/raster_fills.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/plotlib/files/png_bytes.h"
#include "tests/support/display_tools.h"

namespace picture_loading_test {

namespace {

using coretest::StdoutCapture;

// Runs the call while standard output is captured and returns everything it printed, so tests can
// search the text for a warning number.
template <typename F>
std::string printed(F&& call) {
    StdoutCapture out;
    call();
    return out.text();
}

// Collects every record the dispatch seam hands to sink, in order; colours() lists the index of
// each colour record and points() counts the remaining, non-colour records.
struct Recorded {
    std::vector<plotlib::DispatchRecord> records;
    // Plain function pointer for qqdspsnk; the context must be the Recorded passed alongside it,
    // because it is cast back without a check.
    static void sink(void* context, const plotlib::DispatchRecord& r) {
        static_cast<Recorded*>(context)->records.push_back(r);
    }
    std::vector<int> colours() const {
        std::vector<int> out;
        for (const auto& r : records)
            if (r.colour) out.push_back(r.index);
        return out;
    }
    size_t points() const {
        size_t n = 0;
        for (const auto& r : records) n += !r.colour;
        return n;
    }
};

// Fixture on top of PlotSession that opens pages on a chosen device and writes small test PNGs
// through the library's own raster path.
class PictureLoading : public coretest::PlotSession {
protected:
    // Picks the device with metafl, sets the window size and starts the library; the ASSERT leaves
    // only this helper, not the calling test, when the level is not 1.
    void open(const char* device, int width = 60, int height = 40) {
        plotlib::metafl(device);
        plotlib::window(0, 0, width, height);
        plotlib::grvini();
        ASSERT_EQ(state().level, 1);
    }
    // A small PNG written by the library itself from a true-colour page:
    // w x h pixels of a ramp.
    void writePng(const char* name, int w, int h) {
        // Starts from a clean state, so any page already open in the test is discarded.
        fresh_state();
        open("PPM", w, h);
        plotlib::imgini();
        // Pixel format 1 makes wpxrow take three bytes per pixel; it is set back to 0 before
        // imgfin.
        state().pixelFormat = 1;
        std::vector<unsigned char> row(3 * w);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Ramp: red is 10*x, green 20*y and blue always 7, so pixel (5, 3) reads back as
                // 50, 60, 7.
                row[3 * x] = static_cast<unsigned char>(10 * x);
                row[3 * x + 1] = static_cast<unsigned char>(20 * y);
                row[3 * x + 2] = 7;
            }
            plotlib::wpxrow(row.data(), 0, y, w);
        }
        state().pixelFormat = 0;
        plotlib::imgfin();
        // Raster colour mode 1 makes rpng keep the three planes that the later ldimg checks read
        // back.
        state().rasterColourMode = 1;
        plotlib::rpng(name);
        plotlib::grvfin();
        // Clears the state again so the test that called this starts on a fresh library.
        fresh_state();
    }
};

// A BMP stored top-down (negative height in its header): 2 x 2 pixels, the
// first row red and green, the second blue and white.
TEST_F(PictureLoading, TopDownBmpLoadsRowsInOrder) {
    // Appends the low n bytes of v, least significant first, as BMP headers store them.
    auto le = [](std::string& s, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::string b = "BM";
    // File size: the 54 header bytes plus 16 pixel bytes.
    le(b, 54 + 16, 4);
    le(b, 0, 4);
    // Pixel data starts right after the 14-byte file header and the 40-byte info header.
    le(b, 54, 4);
    le(b, 40, 4);
    le(b, 2, 4);
    // Height -2: a negative BMP height means the first stored row is the top one.
    le(b, static_cast<uint32_t>(-2), 4);
    le(b, 1, 2);
    le(b, 24, 2);
    // The six remaining info-header fields (compression, image size, resolutions, palette counts)
    // are left zero.
    for (int i = 0; i < 6; ++i) le(b, 0, 4);
    // Each row holds 2 pixels of 3 bytes plus 2 bytes of padding to reach a multiple of 4, giving
    // 8 bytes per row and 16 in all.
    const unsigned char rows[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};  // blue-green-red
    b.append(reinterpret_cast<const char*>(rows), sizeof rows);
    {
        std::ofstream out("top.bmp", std::ios::binary);
        out << b;
    }
    std::vector<short> red(4, -1);
    // Plane 1 asks for red only: red 255, green 0, blue 0 and white 255, top row first.
    ASSERT_EQ(plotlib::ldimg("top.bmp", red.data(), 4, 1), 4);
    EXPECT_EQ(red, (std::vector<short>{255, 0, 0, 255}));
}

TEST_F(PictureLoading, ArraySizesAndPlanes) {
    writePng("p.png", 10, 4);
    // With nmax 0 ldimg only reports the size the array would need, so one short is enough.
    short none[1] = {0};
    // 10 x 4 pixels: three planes need 120 shorts, packed bytes 120 / 2 = 60 shorts, and one plane
    // 40.
    EXPECT_EQ(plotlib::ldimg("p.png", none, 0, 0), 120);
    EXPECT_EQ(plotlib::ldimg("p.png", none, 0, -1), 60);
    EXPECT_EQ(plotlib::ldimg("p.png", none, 0, 2), 40);
    // One short less than the 120 required.
    std::vector<short> small(119);
    EXPECT_NE(printed([&] { plotlib::ldimg("p.png", small.data(), 119, 0); }).find("Not enough space in array"),
              std::string::npos);

    writePng("q.png", 2, 2);
    std::vector<short> planes(12, -1);
    ASSERT_EQ(plotlib::ldimg("q.png", planes.data(), 12, 0), 12);
    // Planes follow each other: reds 0,10,0,10, then greens 0,0,20,20, then blues all 7.
    EXPECT_EQ(planes, (std::vector<short>{0, 10, 0, 10, 0, 0, 20, 20, 7, 7, 7, 7}));
    std::vector<short> green(4);
    ASSERT_EQ(plotlib::ldimg("q.png", green.data(), 4, 2), 4);
    EXPECT_EQ(green, (std::vector<short>{0, 0, 20, 20}));
    std::vector<short> packed(6);
    ASSERT_EQ(plotlib::ldimg("q.png", packed.data(), 6, -1), 6);
    // Mode -1 packs R, G, B bytes pixel after pixel into the shorts, so the first six bytes are
    // pixels (0,0) and (1,0).
    const auto* bytes = reinterpret_cast<const unsigned char*>(packed.data());
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 6), (std::vector<unsigned char>{0, 0, 7, 10, 0, 7}));
    // Plane 4 is outside the accepted modes and gives warning 2.
    EXPECT_NE(printed([&] { plotlib::ldimg("q.png", green.data(), 4, 4); }).find("Warning 2:"), std::string::npos);
    // A missing file gives warning 36.
    EXPECT_NE(printed([&] { plotlib::ldimg("none.png", green.data(), 4, 1); }).find("Warning 36:"), std::string::npos);
}

int warnings(const std::string& text) {
    int n = 0;
    // Counts each "Warning" in the text; the search restarts one character past the last hit.
    for (std::size_t at = text.find("Warning"); at != std::string::npos; at = text.find("Warning", at + 1)) ++n;
    return n;
}

// A header may claim any size: a picture beyond what the readers accept gets
// their warning at once, before its size is multiplied or a row allocated.
TEST_F(PictureLoading, PicturesBeyondTheReadersCapAreRefusedAtOnce) {
    struct Size {
        uint32_t w, h;
    };
    // Every size here has more pixels than the 8192 x 8192 accepted below, from the largest 31-bit
    // values down to one pixel past 2^26.
    const Size beyond[] = {{2147483647u, 2147483647u}, {8193, 8192}, {1u << 26, 2}, {1, (1u << 26) + 1}};
    short none[1] = {0};
    std::vector<short> array(16, -1);
    for (const Size& size : beyond) {
        SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
        // Only four data bytes follow a header that claims a huge picture, so the refusal has to
        // come from the header alone.
        write("big.png", filestest::makePng(size.w, size.h, 8, 2, std::string(4, '\0')));
        for (int mode : {-1, 0, 2}) {
            SCOPED_TRACE(mode);
            for (int nmax : {0, 16}) {
                int result = -1;
                const std::string text = printed([&] { result = plotlib::ldimg("big.png", array.data(), nmax, mode); });
                // A refused picture reports size 0, both for a size query and for a real load.
                EXPECT_EQ(result, 0);
                EXPECT_EQ(warnings(text), 1) << text;
                EXPECT_NE(text.find("Warning 53:"), std::string::npos) << text;
                EXPECT_NE(text.find("ldimg"), std::string::npos) << text;
            }
        }
    }
    // No load wrote into the array.
    EXPECT_EQ(array, std::vector<short>(16, -1));
    // At the cap the sizes are given.
    write("cap.png", filestest::makePng(8192, 8192, 8, 2, std::string(4, '\0')));
    // 8192 x 8192 is 2^26 pixels: one plane needs 1<<26 shorts, three planes 3<<26, and packed
    // bytes 3*2^26/2 = 3<<25.
    EXPECT_EQ(plotlib::ldimg("cap.png", none, 0, 2), 1 << 26);
    EXPECT_EQ(plotlib::ldimg("cap.png", none, 0, 0), 3 << 26);
    EXPECT_EQ(plotlib::ldimg("cap.png", none, 0, -1), 3 << 25);
}

// The same huge header passed to incfil on three devices must give a single warning before any
// image mode is entered.
TEST_F(PictureLoading, IncludedPictureBeyondTheCapIsRefusedBeforeImageMode) {
    write("big.png", filestest::makePng(2147483647u, 2147483647u, 8, 2, std::string(4, '\0')));
    for (const char* device : {"POST", "PDF", "PPM"}) {
        SCOPED_TRACE(device);
        fresh_state();
        open(device);
        const std::string text = printed([] { plotlib::incfil("big.png"); });
        EXPECT_EQ(warnings(text), 1) << text;
        EXPECT_NE(text.find("Warning 53:"), std::string::npos) << text;
        EXPECT_NE(text.find("incfil"), std::string::npos) << text;
        // Image mode and pixel format still at 0 show the refusal came before the picture was set
        // up.
        EXPECT_EQ(state().imageModeActive, 0);
        EXPECT_EQ(state().pixelFormat, 0);
        plotlib::grvfin();
    }
}

TEST_F(PictureLoading, IncludedPictureAndItsFrame) {
    // A 6 x 4 ramp picture placed on a 60 x 40 page.
    writePng("p.png", 6, 4);
    open("PPM", 60, 40);
    plotlib::incfil("p.png");
    // Flushes pending drawing so qqvrrow reads finished pixels.
    plotlib::qqflush(state());
    uint8_t px[3];
    plotlib::qqvrrow(state(), px, 5, 3, 1, 1, 1);  // picture pixel (5, 3) at the page's corner
    // Red 10*5 = 50, green 20*3 = 60, blue 7.
    EXPECT_EQ(std::vector<uint8_t>(px, px + 3), (std::vector<uint8_t>{50, 60, 7}));
    // The frame of thickness 1 around the whole page: its left edge.
    plotlib::qqvrrow(state(), px, 0, 20, 1, 1, 1);
    // Some channel is non-zero where the frame runs along the left edge.
    EXPECT_NE(px[0] | px[1] | px[2], 0);
    // incfil leaves pixel format and image mode as they were before the picture.
    EXPECT_EQ(state().pixelFormat, 0);
    EXPECT_EQ(state().imageModeActive, 0);
    plotlib::grvfin();
}

TEST_F(PictureLoading, RefusedKindsAndDevices) {
    write("a.pdf", "%PDF-1.3\nrest\n");
    write("a.ps", "%!PS-Adobe-2.0\nrest\n");
    write("a.plt", " SP1;PU0,0;\n");
    // PDF, PostScript and HPGL files cannot be included on a VIRT page and each gives warning 56.
    open("VIRT");
    for (const char* f : {"a.pdf", "a.ps", "a.plt"}) {
        SCOPED_TRACE(f);
        EXPECT_NE(printed([&] { plotlib::incfil(f); }).find("Warning 56:"), std::string::npos);
    }
    plotlib::grvfin();
    // writePng clears the state, so a new page is opened for SVG afterwards.
    writePng("p.png", 3, 3);
    open("SVG");
    // SVG output does not take an included PNG and gives warning 40.
    EXPECT_NE(printed([] { plotlib::incfil("p.png"); }).find("Warning 40:"), std::string::npos);
    plotlib::grvfin();
}

TEST_F(PictureLoading, FileKinds) {
    struct Case {
        const char* what;
        std::string bytes;
        int kind, width, height;
    } cases[] = {
        {"GIF", std::string("GIF87a\x0a\x00\x04\x00", 10) + std::string(10, '\0'), 4, 10, 4},
        {"GI and text", "GIraffe\nsecond\n", 1, 0, 0},
        {"big-endian TIFF, width as LONG",
         std::string("MM\0\x2a\0\0\0\x08\0\x02\x01\x00\0\x04\0\0\0\x01\0\x01\x23\x45\x01\x01\0\x03\0\0\0\x01\0\x07\0\0", 34) +
             std::string(4, '\0'),
         9, 0x12345, 7},
        // One entry; the next directory's offset and what follows it look
        // like a height entry but lie past the count.
        {"big-endian TIFF, bytes after the directory",
         std::string("MM\0\x2a\0\0\0\x08\0\x01\x01\x00\0\x03\0\0\0\x01\0\x05\0\0", 22) +
             std::string("\x01\x01\0\x03\0\0\0\x01\0\x09\0\0", 12),
         9, 5, 0},
        {"Windows metafile", std::string("\x01\x00\x09\x00\x00\x03", 6) + std::string(20, '\0'), 5, 0, 0},
        {"placeable metafile", std::string("\xd7\xcd\xc6\x9a", 4) + std::string(20, '\0'), 13, 0, 0},
        {"CGM", std::string("\x00\x22\x00\x00", 4), 2, 0, 0},
        {"HPGL", " SP1;PU;\n", 6, 0, 0},
        {"PDF", "%PDF-1.4\n", 12, 0, 0},
        {"BMP signature alone", "BM", 3, 0, 0},
        {"empty", "", 0, 0, 0},
    };
    // qqfiltyp returns a kind code, or -1 when the file cannot be opened, and fills in width and
    // height when the header gives them.
    plotlib::LibraryState& s = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("k.bin", c.bytes);
        // The -1 starting values show that qqfiltyp itself writes 0 when the kind has no size.
        int w = -1, h = -1;
        int kind = -9;
        const std::string out = printed([&] { kind = plotlib::qqfiltyp(s, "k.bin", w, h); });
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        // An empty file is read as a CGM and reports its unexpected end.
        if (c.bytes.empty()) {
            EXPECT_NE(out.find("Warning 194: Unexpected end of CGM file"), std::string::npos);
        }
    }
    int w, h;
    EXPECT_EQ(plotlib::qqfiltyp(s, "missing.bin", w, h), -1);
}

// GRAMET colour fields: 20 sets 11, a prefix and 20 set 100, two prefixes
// and 87 set 0; a file without its end field keeps what it drew.
TEST_F(PictureLoading, GrametFieldsAndEnd) {
    // Header line with the page size in two 10-character fields.
    const std::string head = "      29.7      21.0\n";
    auto field = [](const char* text) {
        std::string f(text);
        // Pads each field to the 10 columns that the reader expects.
        f.resize(10, ' ');
        return f;
    };
    // Each point is followed by its operation; it is drawn when the next
    // field that needs it (a coordinate, a colour, the end) comes.
    const std::string body = field(" 0.1000000") + field(" 0.1000000") + field(" 3.0") + field(" 0.2000000") +
                             field(" 0.2000000") + field(" 2.0") + field("20.0") + field("99.0") + "\n" +
                             field("20.0") + field("99.0") + field("99.0") + field("87.0") + field(" 9.0") + "\n";
    write("g.met", head + body);
    write("cut.met", head + field(" 0.1000000") + field(" 0.1000000") + field(" 3.0") + field(" 0.2000000") +
                         field(" 0.2000000") + field(" 2.0") + field(" 0.3000000") + "\n");
    open("HPGL");
    Recorded rec;
    // From here on, every colour and point from qqrdmeta goes to rec until the sink is removed on
    // 290.
    plotlib::qqdspsnk(Recorded::sink, &rec);
    // A complete file returns 0.
    EXPECT_EQ(plotlib::qqrdmeta(state(), "g.met", 0, 0, 2970, 2100), 0);
    plotlib::qqdspsnk(nullptr, nullptr);
    EXPECT_EQ(rec.colours(), (std::vector<int>{11, 100, 0}));
    ASSERT_EQ(rec.points(), 2u);
    std::vector<plotlib::DispatchRecord> points;
    for (const auto& r : rec.records)
        if (!r.colour) points.push_back(r);
    // Points keep their operations in file order: 3 for the first point, 2 for the second.
    EXPECT_EQ(points[0].op, 3);
    EXPECT_EQ(points[1].op, 2);

    Recorded cut;
    plotlib::qqdspsnk(Recorded::sink, &cut);
    // A file that ends without its end field returns -2 and keeps the two points already drawn.
    EXPECT_EQ(plotlib::qqrdmeta(state(), "cut.met", 0, 0, 2970, 2100), -2);
    plotlib::qqdspsnk(nullptr, nullptr);
    EXPECT_EQ(cut.points(), 2u);  // the pending last coordinate is not drawn
    // Through incfil the same short file prints warning 122.
    EXPECT_NE(printed([] { plotlib::incfil("cut.met"); }).find("Warning 122: The GRAMET file is not complete!"),
              std::string::npos);
    plotlib::grvfin();
}

// The library's own metafiles come back with their lines and colours; a CGM
// file cut short warns and the program goes on.
TEST_F(PictureLoading, OwnMetafilesRedrawn) {
    for (const char* device : {"GRMT", "CGM"}) {
        SCOPED_TRACE(device);
        fresh_state();
        // setfil names the output file so the GRMT and CGM runs write different files.
        plotlib::setfil(std::string(device) == "CGM" ? "own.cgm" : "own.met");
        open(device);
        plotlib::color("RED");
        plotlib::line(100, 100, 2000, 1500);
        plotlib::color("BLUE");
        plotlib::line(100, 1500, 2000, 100);
        plotlib::grvfin();
    }
    const std::string cgm = read("own.cgm");
    // Only the first half of the CGM is kept, so its reader runs out of data partway.
    write("cut.cgm", cgm.substr(0, cgm.size() / 2));
    fresh_state();
    open("PPM", 297, 210);
    // Frame thickness 0 keeps the frame from adding to the colour counts.
    state().frameThickness = 0;
    // Flushes the page, reads all 297 x 210 pixels and counts those that match the RGB value
    // exactly.
    auto count = [&](uint8_t r, uint8_t g, uint8_t b) {
        plotlib::qqflush(state());
        std::vector<uint8_t> page(297 * 210 * 3);
        plotlib::qqvrrow(state(), page.data(), 0, 0, 297, 210, 1);
        int n = 0;
        for (size_t k = 0; k < page.size(); k += 3) n += page[k] == r && page[k + 1] == g && page[k + 2] == b;
        return n;
    };
    for (const char* file : {"own.met", "own.cgm"}) {
        SCOPED_TRACE(file);
        // Each file is counted on its own cleared page.
        plotlib::erase();
        // Both of the library's own files come back without any output.
        EXPECT_EQ(printed([&] { plotlib::incfil(file); }), "");
        EXPECT_GT(count(255, 0, 0), 100);
        EXPECT_GT(count(0, 0, 255), 100);
    }
    // The half file warns once and reading stops; level 1 afterwards shows the page stays open.
    EXPECT_NE(printed([] { plotlib::incfil("cut.cgm"); }).find("Warning 194: Unexpected end of CGM file"),
              std::string::npos);
    EXPECT_EQ(state().level, 1);
    plotlib::grvfin();
}

// wtiff draws what rtiff wrote: a palette picture with its colour table and
// an RGB picture; a big-endian file is not one of the library's.
TEST_F(PictureLoading, OwnTiffFilesDrawnBack) {
    // Modes 0 and 1 give rtiff's palette and RGB pictures.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        fresh_state();
        open("PPM", 30, 20);
        plotlib::color("RED");
        plotlib::linwid(5);
        // A thick red diagonal across the whole page gives pixels that differ from the background.
        plotlib::line(0, 0, 2969, 2099);
        plotlib::qqflush(state());
        std::vector<uint8_t> before(30 * 20 * 3);
        plotlib::qqvrrow(state(), before.data(), 0, 0, 30, 20, 1);
        state().rasterColourMode = mode;
        // rtiff writes the page as it is, then erase clears it so that only wtiff can bring the
        // line back.
        plotlib::rtiff("own.tif");
        plotlib::erase();
        EXPECT_EQ(printed([] { plotlib::wtiff("own.tif"); }), "");
        std::vector<uint8_t> after(before.size());
        plotlib::qqvrrow(state(), after.data(), 0, 0, 30, 20, 1);
        // The redrawn page must match the saved one byte for byte.
        EXPECT_EQ(after, before);
        plotlib::grvfin();
        std::remove("own.tif");
    }
    // A big-endian TIFF header followed by zeros is refused with warning 56.
    write("mm.tif", std::string("MM\0\x2a\0\0\0\x08\0\x0d", 10) + std::string(200, '\0'));
    open("VIRT");
    EXPECT_NE(printed([] { plotlib::wtiff("mm.tif"); }).find("Warning 56:"), std::string::npos);
    // A TIFF that rtiff writes in mode 2 is refused by wtiff as well.
    state().rasterColourMode = 2;
    plotlib::rtiff("bw.tif");
    EXPECT_NE(printed([] { plotlib::wtiff("bw.tif"); }).find("Warning 56:"), std::string::npos);
    plotlib::grvfin();
}

}  // namespace

}  // namespace picture_loading_test
