// PDF writer: the document's objects, cross-reference table and trailer, the
// content operators of lines, dots, rectangles, colours, clips and text,
// several content streams on one page, fonts, images, forms, bookmarks, the
// memory document and the failures; files checked by qpdf and drawn by
// pdftoppm.
#include "plotlib/files/pdf_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plotlib/draw/fills.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/support/display_tools.h"
#include "tests/support/file_size_limit.h"

namespace pdf_writer_test {

namespace {

using coretest::PlotSession;
using coretest::StdoutCapture;

// ---- reading a PDF the way a reader finds its objects ----

struct Xref {
    // Includes the free entry 0, so a file with five objects has a count of 6.
    int count = 0;
    std::vector<long long> offsets;  // index = object number; [0] unused
    long long start = -1;            // the startxref value
};

// Follows the file's last startxref to the table and reads its 20-byte entries. When the keyword
// or the table is missing it returns with count 0, which the tests' count checks then catch.
Xref read_xref(const std::string& pdf) {
    Xref x;
    const size_t sx = pdf.rfind("startxref\n");
    if (sx == std::string::npos) return x;
    // 10 skips "startxref\n" to the offset's digits.
    x.start = std::atoll(pdf.c_str() + sx + 10);
    if (x.start < 0 || static_cast<size_t>(x.start) >= pdf.size()) return x;
    if (pdf.compare(static_cast<size_t>(x.start), 7, "xref\n0 ") != 0) return x;
    // 7 skips "xref\n0 " to the entry count.
    size_t at = static_cast<size_t>(x.start) + 7;
    x.count = std::atoi(pdf.c_str() + at);
    at = pdf.find('\n', at) + 1;
    x.offsets.assign(static_cast<size_t>(x.count), -1);
    // Stops early if the file ends before an entry would.
    for (int i = 0; i < x.count && at + 20 <= pdf.size(); ++i, at += 20) {
        const std::string line = pdf.substr(at, 20);
        if (i == 0) {
            EXPECT_EQ(line, "0000000000 65535 f \n");
            continue;
        }
        // Every entry but the first must be in use, with generation 0.
        EXPECT_EQ(line.substr(10), " 00000 n \n") << "xref line of object " << i;
        x.offsets[static_cast<size_t>(i)] = std::atoll(line.substr(0, 10).c_str());
    }
    return x;
}

// Object numbers in the order their offsets stand in the file; every offset
// must point at "n 0 obj".
std::vector<int> object_order(const std::string& pdf, const Xref& x) {
    // The map orders the objects by offset, so iterating it gives their order in the file.
    std::map<long long, int> byOffset;
    for (int i = 1; i < x.count; ++i) {
        const long long off = x.offsets[static_cast<size_t>(i)];
        const std::string head = std::to_string(i) + " 0 obj\n";
        EXPECT_TRUE(off >= 0 && pdf.compare(static_cast<size_t>(off), head.size(), head) == 0)
            << "object " << i << " not at its offset " << off;
        byOffset[off] = i;
    }
    std::vector<int> order;
    for (const auto& [off, n] : byOffset) order.push_back(n);
    return order;
}

// The object's text from its header up to and including "endobj\n"; an object number out of range
// gives an empty string.
std::string object_text(const std::string& pdf, const Xref& x, int n) {
    if (n <= 0 || n >= x.count) return {};
    const size_t at = static_cast<size_t>(x.offsets[static_cast<size_t>(n)]);
    const size_t end = pdf.find("endobj\n", at);
    return end == std::string::npos ? std::string() : pdf.substr(at, end + 7 - at);
}

// Inflates into 64 KiB chunks until inflate stops returning Z_OK; a complete zlib stream must then
// end with Z_STREAM_END, so truncated or bad data fails the expectation.
std::string inflate_bytes(const std::string& in) {
    z_stream zs{};
    EXPECT_EQ(inflateInit(&zs), Z_OK);
    std::string out;
    char buf[65536];
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    int rc;
    do {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(buf, sizeof buf - zs.avail_out);
    } while (rc == Z_OK);
    EXPECT_EQ(rc, Z_STREAM_END);
    inflateEnd(&zs);
    return out;
}

// The data of a stream object, inflated when it says so. The length is the
// dictionary's own (direct, or an object reference).
std::string stream_data(const std::string& pdf, const Xref& x, int n) {
    const size_t at = static_cast<size_t>(x.offsets[static_cast<size_t>(n)]);
    const size_t dict = pdf.find("/Length", at);
    const size_t data = pdf.find("stream\n", at);
    if (dict == std::string::npos || data == std::string::npos) return {};
    // The 40 characters after "/Length" hold either a direct number or a reference such as "4 0
    // R".
    std::istringstream in(pdf.substr(dict + 7, 40));
    long long length = 0;
    std::string second, third;
    in >> length >> second >> third;
    if (second == "0" && third == "R") {
        // A reference is followed to its object, whose text reads "4 0 obj", then the number; the
        // first three words are skipped.
        std::istringstream len(object_text(pdf, x, static_cast<int>(length)));
        std::string num, gen, obj;
        len >> num >> gen >> obj >> length;
    }
    std::string bytes = pdf.substr(data + 7, static_cast<size_t>(length));
    // "endstream\n" must follow exactly length bytes after "stream\n", so a wrong /Length fails
    // here.
    EXPECT_EQ(pdf.compare(data + 7 + static_cast<size_t>(length), 10, "endstream\n"), 0) << "stream of object " << n;
    // Only the dictionary before "stream" is searched, so the stream's own bytes cannot fake the
    // filter.
    const bool flate = pdf.substr(at, data - at).find("/FlateDecode") != std::string::npos;
    return flate ? inflate_bytes(bytes) : bytes;
}

// The concatenated content streams of every page, in page order.
std::string page_contents(const std::string& pdf) {
    const Xref x = read_xref(pdf);
    std::string all;
    for (int n : object_order(pdf, x)) {
        const std::string body = object_text(pdf, x, n);
        // The newline after "/Type /Page" keeps the /Pages object out.
        if (body.find("/Type /Page\n") == std::string::npos) continue;
        const size_t c = body.find("/Contents");
        std::istringstream in(body.substr(c + 9));
        std::string word;
        std::vector<int> streams;
        in >> word;
        // /Contents holds either one reference or a bracketed list of references; each list item
        // is read as its number, then its "0" and "R" are skipped.
        if (word == "[") {
            while (in >> word && word != "]") {
                streams.push_back(std::atoi(word.c_str()));
                in >> word >> word;
            }
        } else {
            streams.push_back(std::atoi(word.c_str()));
        }
        for (int s : streams) all += stream_data(pdf, x, s);
    }
    return all;
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Resumes one character after each match, so overlapping matches count, unlike the IPE tests'
    // count_of.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// ---- validators ----

bool tool_ready(const char* tool) {
    if (testsupport::have(tool)) return true;
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") ADD_FAILURE() << tool << " is missing";
    return false;
}

std::string run(const std::string& command, int& status) {
    std::string out;
    // Standard error is merged into the text read back; pclose gives the raw wait status, which is
    // 0 only for a zero exit.
    std::FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) {
        status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    status = pclose(p);
    return out;
}

// qpdf --check: exit 0 and no warning.
void expect_qpdf_clean(const std::string& path) {
    if (!tool_ready("qpdf")) return;
    int status = 0;
    // The path is quoted for the shell; the names these tests use contain no quote.
    const std::string out = run("qpdf --check '" + path + "'", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;
}

// The first page drawn by pdftoppm at `dpi`.
bool render(const std::string& path, int dpi, testsupport::Picture& picture, int page = 1) {
    if (!tool_ready("pdftoppm")) return false;
    int status = 0;
    const std::string n = std::to_string(page);
    // -f and -l pick the single page `page`, and -singlefile names the output path-page.ppm
    // without a page number.
    const std::string out = run("pdftoppm -r " + std::to_string(dpi) + " -f " + n + " -l " + n + " -singlefile '" +
                                    path + "' '" + path + "-page'",
                                status);
    EXPECT_EQ(status, 0) << out;
    // Any output from pdftoppm, even a warning, fails the test.
    EXPECT_EQ(out, "") << "pdftoppm complained";
    return testsupport::readPpm(path + "-page.ppm", picture);
}

std::array<int, 3> pixel(const testsupport::Picture& p, int x, int y) {
    // Rows of width x 3 bytes, top row first.
    const size_t at = (static_cast<size_t>(y) * p.width + x) * 3;
    return {p.rgb[at], p.rgb[at + 1], p.rgb[at + 2]};
}

void write_file(const std::string& name, const std::string& bytes) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// ---- fixtures ----

class PdfPlot : public PlotSession {
protected:
    void TearDown() override {
        // Frees any PDF document still held, for example by a test that stopped before finishing,
        // before the session's own teardown.
        if (plotlib::LibraryState* s = plotlib::qqthrst()) plotlib::qqpdffre(*s);
        PlotSession::TearDown();
    }
    // A PDF plot through the public routines; `draw` runs between grvini
    // and grvfin. Returns the file.
    std::string plot(void (*draw)(), const char* page = nullptr) {
        StdoutCapture quiet;
        plotlib::metafl("PDF");
        // The page format must be set before grvini opens the document.
        if (page != nullptr) plotlib::setpag(page);
        plotlib::errmod("PROT", "OFF");
        plotlib::grvini();
        EXPECT_EQ(state().level, 1);
        if (draw != nullptr) draw();
        plotlib::grvfin();
        // The default output name when no file name was set.
        return read("gravex.pdf");
    }
};

// A document kept in memory (uncompressed unless asked), driven through the
// writer's own routines on a 600 x 800 point portrait page.
class PdfMemory : public PlotSession {
protected:
    void TearDown() override {
        if (plotlib::LibraryState* s = plotlib::qqthrst()) plotlib::qqpdffre(*s);
        PlotSession::TearDown();
    }
    // A null file name keeps the document in memory. Mode 2 writes uncompressed streams and mode 3
    // compressed ones, as the compression test compares. Status starts at 1, so a call that never
    // sets it fails the check.
    plotlib::LibraryState& open(int mode = 2, int rotate = 0) {
        plotlib::LibraryState& s = state();
        int status = 1;
        plotlib::qqpdfopn(s, nullptr, 600, 800, mode, rotate, status);
        EXPECT_EQ(status, 0);
        return s;
    }
    // Finishes the document and copies it out of memory.
    std::string finish() {
        plotlib::LibraryState& s = state();
        // Operation 1 ends the document: the last page, cross-references and trailer.
        plotlib::qqpdfop(s, 0.0, 0.0, 1);
        int64_t size = -9;
        // A null buffer of size 0 asks only for the document's size; -9 shows the value was never
        // set.
        plotlib::qqpdfcpy(s, nullptr, 0, size);
        EXPECT_GT(size, 0);
        std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
        int64_t status = -9;
        // Copying the document frees it, so finish() can be called once per open().
        plotlib::qqpdfcpy(s, bytes.data(), size, status);
        EXPECT_EQ(status, 0);
        return bytes;
    }
    // The operators a document's page writes after the opening set-up.
    static std::string body(const std::string& pdf) {
        const std::string all = page_contents(pdf);
        // Every page's content opens with the 0.709-point pen, cap 2 and join 2; stripping them
        // leaves the case's own operators.
        const std::string head = "0.709 w\n2 J\n2 j\n";
        EXPECT_EQ(all.compare(0, head.size(), head), 0) << all;
        return all.substr(head.size());
    }
};

// ---- the document ----

TEST_F(PdfPlot, OneLineGivesFiveObjectsInOrderWithExactCrossReferences) {
    const std::string pdf = plot([] { plotlib::line(100, 200, 1100, 200); });
    ASSERT_EQ(pdf.compare(0, 9, "%PDF-1.3\n"), 0);
    const Xref x = read_xref(pdf);
    ASSERT_EQ(x.count, 6);
    // In file order: the content stream 3, the page 4, the page tree 2, the catalog 1 and the
    // information 5.
    EXPECT_EQ(object_order(pdf, x), (std::vector<int>{3, 4, 2, 1, 5}));
    EXPECT_EQ(pdf.compare(static_cast<size_t>(x.start), 5, "xref\n"), 0);
    EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");

    const std::string content = object_text(pdf, x, 3);
    EXPECT_NE(content.find("/Filter /FlateDecode\n>>\nstream\n"), std::string::npos) << content;
    const std::string ops = stream_data(pdf, x, 3);
    EXPECT_EQ(ops.compare(0, 16, "0.709 w\n2 J\n2 j\n"), 0) << ops;
    // Default page: A4 landscape lies turned on the portrait paper, so the
    // page's (x, y) becomes (s*y, s*x).
    const double s = state().deviceScale;
    char expected[96];
    // With s the device scale, the page point (100, 200) is written as (s x 200, s x 100).
    std::snprintf(expected, sizeof expected, "%.2f %.2f m\n%.2f %.2f l\nS\n", s * 200, s * 100, s * 200, s * 1100);
    EXPECT_NE(ops.find(expected), std::string::npos) << ops;

    const std::string page = object_text(pdf, x, 4);
    // The 553 x 782 portrait paper carries /Rotate 90 to show the landscape page.
    EXPECT_NE(page.find("/MediaBox [0 0 553 782]\n/Parent 2 0 R\n/Rotate 90\n"), std::string::npos) << page;
    EXPECT_NE(page.find("/Resources << /ProcSet [/PDF]\n>>\n/Contents 3 0 R\n>>\n"), std::string::npos) << page;
    EXPECT_EQ(object_text(pdf, x, 2), "2 0 obj\n<< /Type /Pages /Kids [\n4 0 R\n] /Count 1\n>>\nendobj\n");
    EXPECT_EQ(object_text(pdf, x, 1), "1 0 obj\n<< /Type /Catalog /Pages 2 0 R\n>>\nendobj\n");
    EXPECT_EQ(object_text(pdf, x, 5),
              "5 0 obj\n<< /CreationDate (D:20261211102030)\n/Producer (GRAVEX 10.5)\n>>\nendobj\n");
    EXPECT_NE(pdf.find("trailer\n<< /Size 6 /Root 1 0 R /Info 5 0 R\n>>\nstartxref\n" + std::to_string(x.start) +
                       "\n%%EOF\n"),
              std::string::npos);
    write_file("line.pdf", pdf);
    expect_qpdf_clean("line.pdf");
}

TEST_F(PdfPlot, UncompressedStreamIsFollowedByItsLengthObject) {
    // Without compression the stream's length is written as its own object 4, right after the
    // stream, so the page becomes 5 and the information object 6.
    state().pdfCompression = 0;
    const std::string pdf = plot([] { plotlib::line(100, 200, 1100, 200); }, "DA4P");
    const Xref x = read_xref(pdf);
    ASSERT_EQ(x.count, 7);
    EXPECT_EQ(object_order(pdf, x), (std::vector<int>{3, 4, 5, 2, 1, 6}));
    const std::string content = object_text(pdf, x, 3);
    // The 29 characters end with the first letter of "stream", so the dictionary holds nothing but
    // the length reference.
    EXPECT_EQ(content.compare(0, 29, "3 0 obj\n<< /Length 4 0 R >>\ns"), 0) << content;
    const size_t data = pdf.find("stream\n", static_cast<size_t>(x.offsets[3])) + 7;
    const size_t end = pdf.find("endstream\n", data);
    // The length object holds the byte count between "stream\n" and "endstream\n".
    EXPECT_EQ(object_text(pdf, x, 4), "4 0 obj\n" + std::to_string(end - data) + "\nendobj\n");
    // Portrait page: y measured from the bottom, no rotation.
    EXPECT_EQ(object_text(pdf, x, 5).find("/Rotate"), std::string::npos);
    write_file("plain.pdf", pdf);
    expect_qpdf_clean("plain.pdf");
}

TEST_F(PdfPlot, SecondPlotStartsAFreshDocument) {
    // The first document gets a font and a bookmark; the second, made with the same state, must
    // carry neither.
    plotlib::LibraryState& s = state();
    {
        StdoutCapture quiet;
        plotlib::metafl("PDF");
        plotlib::errmod("PROT", "OFF");
        plotlib::grvini();
        const double unit[4] = {1, 0, 0, 1};
        // Font index 7 is the eighth font, the one whose name the first file is checked for.
        plotlib::qqpdftxt(s, 'A', unit, 10, 10, 1.0, 0, 7, 100);
        int status = 1;
        plotlib::qqpdfbmk(s, "First", 0, status);
        EXPECT_EQ(status, 0);
        plotlib::grvfin();
    }
    {
        StdoutCapture quiet;
        // No metafl before this grvini: the PDF format stays set from the first plot.
        plotlib::grvini();
        plotlib::line(100, 200, 1100, 200);
        plotlib::grvfin();
    }
    EXPECT_NE(read("gravex.pdf").find("/BaseFont /Helvetica-BoldOblique"), std::string::npos);
    // The default rule counts versions: the second plot is gravex_1.pdf.
    const std::string pdf = read("gravex_1.pdf");
    const Xref x = read_xref(pdf);
    EXPECT_EQ(object_order(pdf, x), (std::vector<int>{3, 4, 2, 1, 5}));
    EXPECT_EQ(pdf.find("/Font"), std::string::npos);
    EXPECT_EQ(pdf.find("/Outlines"), std::string::npos);
}

TEST_F(PdfPlot, FileThatCannotBeCreatedGivesWarning36AndNoPlot) {
    StdoutCapture out;
    plotlib::metafl("PDF");
    plotlib::setfil("no-such-dir/sub/plot.pdf");
    plotlib::grvini();
    // grvini gives up, so the level stays 0 and nothing more is drawn.
    EXPECT_EQ(state().level, 0);
    EXPECT_NE(out.text().find("Warning 36: File error in grvini"), std::string::npos) << out.text();
}

// ---- content operators ----

struct PathCase {
    const char* name;
    // Each call is x, y and the operation code passed to qqpdfop.
    std::vector<std::array<double, 3>> calls;  // x, y, operation
    const char* expected;
};

TEST_F(PdfMemory, PathOperationsDrawLinesDotsAndNothingForRepeats) {
    const std::vector<PathCase> cases = {
        {"move then draw is not shifted", {{10, 20, 3}, {30, 40, 2}}, "10.00 20.00 m\n30.00 40.00 l\nS\n"},
        {"lone dot becomes a 0.708 line", {{10, 20, 3}, {10, 20, 2}}, "9.65 20.00 m\n10.35 20.00 l\nS\n"},
        {"repeated point draws nothing", {{10, 20, 3}, {30, 40, 2}, {30, 40, 2}}, "10.00 20.00 m\n30.00 40.00 l\nS\n"},
        {"a stroke in between goes on from the last point",
         {{10, 20, 3}, {30, 40, 2}, {1.5, 0, 6}, {50, 60, 2}},
         "10.00 20.00 m\n30.00 40.00 l\nS\n1.500 w\n30.00 40.00 m\n50.00 60.00 l\nS\n"},
        {"polygon closes and fills even-odd", {{0, 0, 3}, {10, 0, 2}, {10, 10, 2}, {0, 0, 5}},
         "0.00 0.00 m\n10.00 0.00 l\n10.00 10.00 l\nh\nf*\n"},
        {"join, cap and miter limit", {{0.6, 0, 7}, {2.4, 0, 8}, {4.25, 0, 9}}, "1 j\n2 J\n4.250 M\n"},
        {"NaN point is dropped", {{10, 20, 3}, {std::nan(""), 5, 2}, {30, 40, 2}}, "10.00 20.00 m\n30.00 40.00 l\nS\n"},
        {"far point is held at the reader's limit", {{0, 0, 3}, {1e30, -1e30, 2}}, "0.00 0.00 m\n32767.00 -32767.00 l\nS\n"},
        {"negative zero loses its sign", {{-0.001, 5, 3}, {7, 5, 2}}, "0.00 5.00 m\n7.00 5.00 l\nS\n"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        plotlib::LibraryState& s = open();
        // Each case opens its own document, and finish() frees it with the copy, so no case sees
        // another's state.
        for (const auto& call : c.calls) plotlib::qqpdfop(s, call[0], call[1], static_cast<int>(call[2]));
        EXPECT_EQ(body(finish()), c.expected);
    }
}

TEST_F(PdfMemory, RectanglesWithoutWidthOrHeightBecomeHairlines) {
    struct Case {
        double x, y, w, h;
        const char* expected;
    };
    // A side of zero, or near zero, gets a width of 0.71 centred on the given line: 10 - 0.355
    // gives 9.65.
    const Case cases[] = {
        {10, 20, 30, 40, "10.00 20.00 30.00 40.00 re\nf\n"},
        {10, 20, 0, 40, "9.65 20.00 0.71 40.00 re\nf\n"},
        {10, 20, 30, 0.001, "10.00 19.65 30.00 0.71 re\nf\n"},
    };
    for (const Case& c : cases) {
        plotlib::LibraryState& s = open();
        plotlib::qqpdfrct(s, c.x, c.y, c.w, c.h);
        EXPECT_EQ(body(finish()), c.expected);
    }
}

TEST_F(PdfMemory, ColourComponentsAsFractionsOfFullIntensity) {
    plotlib::LibraryState& s = open();
    plotlib::qqpdfop(s, 1, 1, 3);
    plotlib::qqpdfop(s, 5, 5, 2);
    // The last argument picks stroke (0, RG) or fill (1, rg). The path is stroked before the
    // colour is written, and 300 is held at full intensity, giving 1.
    plotlib::qqpdfclr(s, 255, 0, 128, 0);
    plotlib::qqpdfclr(s, 1, 254, 300, 1);
    EXPECT_EQ(body(finish()), "1.00 1.00 m\n5.00 5.00 l\nS\n1 0 0.502 RG\n0.004 0.996 1 rg\n");
}

TEST_F(PdfMemory, TextInOneFontAroundALineIsClosedAndOpenedAgain) {
    plotlib::LibraryState& s = open();
    const double unit[4] = {1, 0, 0, 1};
    // The arguments after the position are the horizontal scale, the angle, the font index and the
    // size in tenths: font 4 at 120 gives "/F5 12.0 Tf", and scale 1.0 gives "100 Tz".
    plotlib::qqpdftxt(s, 'A', unit, 10, 20, 1.0, 0, 4, 120);
    plotlib::qqpdftxt(s, 'B', unit, 18, 20, 1.0, 0, 4, 120);
    plotlib::qqpdfop(s, 0, 0, 3);
    plotlib::qqpdfop(s, 5, 5, 2);
    // Characters in one font and scale share a BT ... ET block; drawing a path ends it, and so
    // does a new scale ('D' at 0.5, 50 Tz). 'E' then changes only the font, so its block repeats
    // 50 Tz under font F1 at 10.0.
    plotlib::qqpdftxt(s, 'C', unit, 30, 20, 1.0, 0, 4, 120);
    plotlib::qqpdftxt(s, 'D', unit, 40, 20, 0.5, 0, 4, 120);
    plotlib::qqpdftxt(s, 'E', unit, 50, 20, 0.5, 0, 0, 100);
    const std::string pdf = finish();
    EXPECT_EQ(body(pdf),
              "BT\n/F5 12.0 Tf\n100 Tz\n1 0 0 1 10.00 20.00 Tm\n(A) Tj\n1 0 0 1 18.00 20.00 Tm\n(B) Tj\nET\n"
              "0.00 0.00 m\n5.00 5.00 l\n"
              "S\nBT\n/F5 12.0 Tf\n100 Tz\n1 0 0 1 30.00 20.00 Tm\n(C) Tj\n"
              "ET\nBT\n/F5 12.0 Tf\n50 Tz\n1 0 0 1 40.00 20.00 Tm\n(D) Tj\n"
              "ET\nBT\n/F1 10.0 Tf\n50 Tz\n1 0 0 1 50.00 20.00 Tm\n(E) Tj\nET\n");
    const Xref x = read_xref(pdf);
    // Two fonts, named /F1 and /F5 without a blank before the number.
    EXPECT_NE(pdf.find("/ProcSet [/PDF /Text]\n/Font <<\n/F1 "), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("/F5 "), std::string::npos);
    EXPECT_EQ(pdf.find("/F 5"), std::string::npos);
    // Each font used gets one font object, however many characters use it.
    EXPECT_EQ(count_of(pdf, "/Type /Font\n"), 2u);
    (void)x;
}

TEST_F(PdfMemory, CharactersAreWrittenAsTheirLatin1Bytes) {
    struct Case {
        int code;
        const char* shown;
    };
    const Case cases[] = {
        {'A', "(A)"},       {'(', "(\\50)"},    {')', "(\\51)"},   {'\\', "(\\134)"}, {127, "(\\304)"},
        {130, "(\\344)"},   {133, "(\\337)"},   {185, "(\\241)"},  {186, "(\\277)"},  {187, "(\\251)"},
        {188, "( )"},       {300, "( )"},       {9, "(\\11)"},
    };
    for (const Case& c : cases) {
        plotlib::LibraryState& s = open();
        const double unit[4] = {1, 0, 0, 1};
        plotlib::qqpdftxt(s, c.code, unit, 0, 0, 1.0, 0, 0, 100);
        const std::string ops = body(finish());
        EXPECT_NE(ops.find(std::string("Tm\n") + c.shown + " Tj\nET\n"), std::string::npos) << c.code << ": " << ops;
    }
}

TEST_F(PdfMemory, EveryCodeGivesADocumentTheReadersTake) {
    plotlib::LibraryState& s = open(3);
    const double unit[4] = {1, 0, 0, 1};
    for (int code = -5; code < 300; ++code)
        plotlib::qqpdftxt(s, code, unit, 20 + (code + 5) % 20 * 25, 780 - (code + 5) / 20 * 40, 1.0, 0, (code + 5) % 35, 120);
    write_file("codes.pdf", finish());
    expect_qpdf_clean("codes.pdf");
    testsupport::Picture p;
    render("codes.pdf", 36, p);
}

TEST_F(PdfMemory, TextMatrixFollowsTheAngle) {
    plotlib::LibraryState& s = open();
    const double turned[4] = {0.8660254, 0.5, -0.5, 0.8660254};
    plotlib::qqpdftxt(s, 'A', turned, 1, 2, 1.0, 0, 0, 100);
    plotlib::qqpdftxt(s, 'B', turned, 3, 4, 1.0, 90, 0, 100);
    plotlib::qqpdftxt(s, 'C', turned, 5, 6, 1.0, 30, 0, 100);
    const std::string ops = body(finish());
    // The matrix is only used when the angle is non-zero. At 90 degrees exact integers are written
    // instead of the given matrix, and other angles write the given matrix with four decimals.
    EXPECT_NE(ops.find("1 0 0 1 1.00 2.00 Tm\n"), std::string::npos) << ops;
    EXPECT_NE(ops.find("0 1 -1 0 3.00 4.00 Tm\n"), std::string::npos) << ops;
    EXPECT_NE(ops.find("0.8660 0.5000 -0.5000 0.8660 5.00 6.00 Tm\n"), std::string::npos) << ops;
}

TEST_F(PdfMemory, ClipEndsWithWidthAndColoursSetAgain) {
    plotlib::LibraryState& s = open();
    plotlib::qqpdfclr(s, 255, 0, 0, 0);
    plotlib::qqpdfclr(s, 0, 0, 255, 1);
    // Operations 16 and 17 set the clip's corners; operation 18 with x 0 starts the clip, and with
    // x 1 removes it.
    plotlib::qqpdfop(s, 10, 20, 16);
    plotlib::qqpdfop(s, 110, 220, 17);
    plotlib::qqpdfop(s, 0, 0, 18);
    plotlib::qqpdfop(s, 2.0, 0, 6);
    plotlib::qqpdfclr(s, 0, 255, 0, 1);
    plotlib::qqpdfop(s, 0, 0, 18);  // a second clip replaces the first
    plotlib::qqpdfop(s, 1, 1, 18);  // and is removed
    plotlib::qqpdfop(s, 1, 1, 18);  // nothing to remove
    plotlib::qqpdfop(s, 0, 0, 18);  // active at the end: "Q" before the stream ends
    const std::string clip = "q\n10.00 20.00 m\n110.00 20.00 l\n110.00 220.00 l\n10.00 220.00 l\nh W n\n";
    // "Q" restores the state saved before the clip, so the width and both colours set since then
    // are written again.
    const std::string again = "Q\n2.000 w\n1 0 0 RG\n0 1 0 rg\n";
    EXPECT_EQ(body(finish()), "1 0 0 RG\n0 0 1 rg\n" + clip + "2.000 w\n0 1 0 rg\n" + again + clip + again + clip + "Q\n");
}

TEST_F(PdfMemory, NothingIsWrittenWithoutAnOpenDocument) {
    plotlib::LibraryState& s = state();
    // Without qqpdfopn these calls write nothing and create no PDF state, and the copy reports -2.
    plotlib::qqpdfop(s, 1, 1, 2);
    plotlib::qqpdfclr(s, 1, 2, 3, 0);
    EXPECT_EQ(plotlib::pdfStateOf(s), nullptr);
    int64_t status = 0;
    plotlib::qqpdfcpy(s, nullptr, 0, status);
    EXPECT_EQ(status, -2);
}

// ---- streams, pages, fonts, images, forms, bookmarks ----

TEST_F(PdfPlot, LargePageIsSplitIntoSeveralContentStreams) {
    const std::string pdf = plot([] {
        // 30000 short lines write enough operators for the page to be split across several content
        // streams.
        for (int i = 0; i < 30000; ++i) plotlib::line(100 + i % 2000, 100 + i / 20, 110 + i % 2000, 100 + i / 20);
    });
    const Xref x = read_xref(pdf);
    std::string page;
    for (int n : object_order(pdf, x))
        if (object_text(pdf, x, n).find("/Type /Page\n") != std::string::npos) page = object_text(pdf, x, n);
    ASSERT_NE(page.find("/Contents [\n"), std::string::npos) << page;
    // Counts the references after "/Contents [" on the page.
    const size_t streams = count_of(page.substr(page.find("/Contents [")), " 0 R\n");
    EXPECT_GE(streams, 2u);
    // Every stream but the last is filled to the buffer's size; the page's
    // operators are whole: one move and one draw per line, in order.
    const std::string ops = page_contents(pdf);
    EXPECT_EQ(count_of(ops, " l\n"), 30000u);
    EXPECT_EQ(count_of(ops, " m\n"), 30000u);
    EXPECT_GT(ops.size(), 300000u);
    write_file("split.pdf", pdf);
    expect_qpdf_clean("split.pdf");
}

// The object table starts with room for 100 objects and grows as they come.
// A page whose content stream is ended and the next begun after each of 110
// bars, as a full buffer does (without filling 300 kB into each), has the
// streams 3 to 113: every one is in the cross-reference table and on the
// page, and the reader draws every bar.
TEST_F(PdfMemory, PageOfMoreThanAHundredObjectsKeepsEveryStream) {
    plotlib::LibraryState& s = open(3);
    plotlib::PdfState& pdf = *plotlib::pdfStateOf(s);
    constexpr int kBars = 110;
    for (int k = 0; k < kBars; ++k) {
        plotlib::qqpdfrct(s, 50, 790 - 7 * k, 500, 3);
        // Section 2 ends the page's current content stream and section 1 begins the next, giving
        // streams 3 to 113.
        plotlib::qqpdfsec(pdf, 2, 0);
        plotlib::qqpdfsec(pdf, 1, 0);
    }
    const std::string doc = finish();
    const Xref x = read_xref(doc);
    ASSERT_GT(x.count, 113);
    // Called only for its own checks that every offset points at its object.
    object_order(doc, x);  // every offset at its object
    EXPECT_EQ(count_of(page_contents(doc), " re\nf\n"), static_cast<size_t>(kBars));
    write_file("streams.pdf", doc);
    expect_qpdf_clean("streams.pdf");
    testsupport::Picture p;
    if (!render("streams.pdf", 72, p)) return;
    ASSERT_EQ(p.height, 800);
    for (int k = 0; k < kBars; ++k) {
        // Bar k covers the points 790 - 7k to 793 - 7k from the bottom.
        EXPECT_EQ(pixel(p, 300, 800 - 792 + 7 * k), (std::array<int, 3>{0, 0, 0})) << "bar " << k;
    }
}

// A long polyline (the kind of page that is mostly compression time): the
// compressed document holds the very operators of the uncompressed one, and
// each of its content streams is no larger than zlib's default level makes
// of the same bytes.
TEST_F(PdfMemory, CompressedLongPolylineKeepsItsOperatorsAndIsNoLargerThanZlibsDefault) {
    std::string docs[2];
    for (int mode : {2, 3}) {
        plotlib::LibraryState& s = open(mode);
        plotlib::qqpdfop(s, 50, 400, 3);
        // 60000 draws from a single move, so one path spreads over several streams.
        for (int i = 1; i <= 60000; ++i)
            plotlib::qqpdfop(s, 50 + 500.0 * i / 60000, 400 + 300 * std::sin(0.001 * i) * std::cos(0.0173 * i), 2);
        docs[mode - 2] = finish();
    }
    const std::string& plain = docs[0];
    const std::string& packed = docs[1];
    const std::string ops = page_contents(plain);
    EXPECT_EQ(count_of(ops, " l\n"), 60000u);
    // Once inflated, the compressed document's operators match the plain one's byte for byte.
    EXPECT_EQ(page_contents(packed), ops);

    const Xref x = read_xref(packed);
    int streams = 0;
    for (int n = 1; n < x.count; ++n) {
        // The first 80 characters hold the stream's dictionary.
        const std::string head = object_text(packed, x, n).substr(0, 80);
        if (head.find("/Filter /FlateDecode") == std::string::npos) continue;
        ++streams;
        std::istringstream in(head.substr(head.find("/Length") + 7));
        long long length = 0;
        in >> length;
        const std::string raw = stream_data(packed, x, n);
        // compressBound gives a buffer big enough for compress2 at zlib's default level.
        uLongf zlibLength = compressBound(static_cast<uLong>(raw.size()));
        std::vector<Bytef> z(zlibLength);
        ASSERT_EQ(compress2(z.data(), &zlibLength, reinterpret_cast<const Bytef*>(raw.data()),
                            static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION),
                  Z_OK);
        EXPECT_LE(length, static_cast<long long>(zlibLength)) << "stream " << n;
    }
    EXPECT_GE(streams, 3);
    // Compression has to bring the document under a third of its plain size.
    EXPECT_LT(packed.size() * 3, plain.size());
    write_file("long.pdf", packed);
    expect_qpdf_clean("long.pdf");
    testsupport::Picture p;
    if (render("long.pdf", 36, p)) {
        // The curve starts at (50, 400) points: dark there, white far off it.
        EXPECT_LT(pixel(p, 25, 200)[0] + pixel(p, 26, 200)[0] + pixel(p, 25, 199)[0] + pixel(p, 25, 201)[0], 4 * 255);
        // Pixel (200, 380) is the point (400, 40 from the bottom), below the curve's lowest y of
        // 400 - 300 = 100.
        EXPECT_EQ(pixel(p, 200, 380), (std::array<int, 3>{255, 255, 255}));
    }
}

TEST_F(PdfMemory, NewPageCarriesWidthColoursAndClipOver) {
    plotlib::LibraryState& s = open(3);
    plotlib::qqpdfclr(s, 255, 0, 0, 0);
    plotlib::qqpdfclr(s, 255, 0, 0, 1);
    plotlib::qqpdfop(s, 1.5, 0, 6);
    plotlib::qqpdfop(s, 0, 0, 16);
    plotlib::qqpdfop(s, 300, 400, 17);
    plotlib::qqpdfop(s, 0, 0, 18);
    // Operation 4 ends the page and starts the next, which must carry the width, colours and
    // active clip over.
    plotlib::qqpdfop(s, 0, 0, 4);
    plotlib::qqpdfop(s, 10, 10, 3);
    plotlib::qqpdfop(s, 500, 700, 2);
    const std::string pdf = finish();
    const Xref x = read_xref(pdf);
    EXPECT_NE(object_text(pdf, x, 2).find("] /Count 2\n"), std::string::npos);
    const std::string ops = page_contents(pdf);
    // The first "Q" ends the clip on page 1; the second page's content follows.
    const std::string second = ops.substr(ops.find("Q\n") + 2);
    const std::string carried = "1.500 w\n2 J\n2 j\n1 0 0 RG\n1 0 0 rg\nq\n";
    EXPECT_EQ(second.compare(0, carried.size(), carried), 0) << second;
    write_file("pages.pdf", pdf);
    expect_qpdf_clean("pages.pdf");
    testsupport::Picture p;
    if (render("pages.pdf", 72, p, 2)) {
        ASSERT_EQ(p.width, 600);
        // The line from (10, 10) to (500, 700) is red inside the clip
        // (x <= 300, y <= 400) and gone beyond it.
        auto red_near = [&](int x, int y) {
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    const auto c = pixel(p, x + dx, y + dy);
                    if (c[0] > 200 && c[1] < 120) return true;
                }
            return false;
        };
        // On the line from (10, 10) to (500, 700), x 157 gives y 10 + 147 x 690 / 490 = 217,
        // inside the clip; x 402 gives y 562, beyond it.
        EXPECT_TRUE(red_near(157, 800 - 217));
        EXPECT_FALSE(red_near(402, 800 - 562));
    }
}

TEST_F(PdfMemory, AllThirtyFiveFontsAreNamedAndListed) {
    plotlib::LibraryState& s = open(3);
    const double unit[4] = {1, 0, 0, 1};
    // One character in each of the kPdfFontCount fonts, font index j becoming /F(j+1).
    for (int j = 0; j < plotlib::kPdfFontCount; ++j) plotlib::qqpdftxt(s, 'a' + j % 26, unit, 20, 20 + 20 * j, 1.0, 0, j, 100);
    const std::string pdf = finish();
    const Xref x = read_xref(pdf);
    int page = 0;
    for (int n = 1; n < x.count; ++n) {
        const std::string obj = object_text(pdf, x, n);
        if (obj.find("/Type /Page\n") != std::string::npos) page = n;
        const size_t font = obj.find("/BaseFont /");
        if (font == std::string::npos) continue;
        const std::string name = obj.substr(font + 11, obj.find('\n', font) - font - 11);
        // Only Symbol and ZapfDingbats are written without WinAnsiEncoding.
        const bool symbolic = name == "Symbol" || name == "ZapfDingbats";
        EXPECT_EQ(obj.find("/Encoding /WinAnsiEncoding\n") == std::string::npos, symbolic) << name;
    }
    EXPECT_EQ(count_of(pdf, "/Subtype /Type1\n"), 35u);
    const std::string pageText = object_text(pdf, x, page);
    for (int j = 0; j < plotlib::kPdfFontCount; ++j) {
        const std::string entry = "\n/F" + std::to_string(j + 1) + " ";
        EXPECT_NE(pageText.find(entry), std::string::npos) << entry;
    }
    EXPECT_NE(pdf.find("/BaseFont /Helvetica-Narrow-BoldOblique\n"), std::string::npos);
    EXPECT_NE(pdf.find("/BaseFont /ZapfChancery-MediumItalic\n"), std::string::npos);
    write_file("fonts.pdf", pdf);
    expect_qpdf_clean("fonts.pdf");
}

TEST_F(PdfMemory, ImageIsAnXObjectPlacedOnThePage) {
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        plotlib::LibraryState& s = open(mode);
        // Operation 10 sets the image to 2 x 1 pixels, qqpdfput gives its bytes, operation 11 ends
        // it, operation 12 places its lower left corner and operation 14 sets its size in points.
        plotlib::qqpdfop(s, 2, 1, 10);
        const char row[6] = {'\xff', 0, 0, 0, 0, '\xff'};  // red, blue
        plotlib::qqpdfput(s, row, 6);
        plotlib::qqpdfop(s, 0, 0, 11);
        plotlib::qqpdfop(s, 100, 500, 12);
        plotlib::qqpdfop(s, 200, 100, 14);
        // A second image given half its bytes: the rest is white.
        plotlib::qqpdfop(s, 1, 0, 15);
        // The 2 x 2 second image needs 12 bytes but gets only 6, one row.
        plotlib::qqpdfop(s, 2, 2, 10);
        plotlib::qqpdfput(s, row, 6);
        plotlib::qqpdfop(s, 0, 0, 11);
        plotlib::qqpdfop(s, 100, 100, 12);
        plotlib::qqpdfop(s, 200, 200, 14);
        const std::string pdf = finish();
        EXPECT_NE(pdf.find("/ProcSet [/PDF /ImageC]\n/XObject <<\n/Image1 "), std::string::npos) << pdf;
        EXPECT_NE(pdf.find("\n/Image2 "), std::string::npos);
        EXPECT_NE(pdf.find("   /Mask [255 255 255 255 255 255]\n"), std::string::npos);
        const std::string ops = page_contents(pdf);
        EXPECT_NE(ops.find("q\n1 0 0 1 100.00 500.00 cm\n200.00 0 0 100.00 0 0 cm\n/Image1 Do\nQ\n"), std::string::npos)
            << ops;
        const std::string file = "image" + std::to_string(mode) + ".pdf";
        write_file(file, pdf);
        expect_qpdf_clean(file);
        testsupport::Picture p;
        if (render(file, 72, p)) {
            ASSERT_EQ(p.height, 800);
            // The first image covers points 100 to 300 across and 500 to 600 up, pixel rows 200 to
            // 300: its left pixel is red and its right one blue.
            EXPECT_EQ(pixel(p, 150, 250), (std::array<int, 3>{255, 0, 0}));
            EXPECT_EQ(pixel(p, 250, 250), (std::array<int, 3>{0, 0, 255}));
            EXPECT_EQ(pixel(p, 250, 550), (std::array<int, 3>{0, 0, 255}));  // first row of the second image
            // The second image covers pixel rows 500 to 700; its given row is on top and its
            // missing one white.
            EXPECT_EQ(pixel(p, 150, 650), (std::array<int, 3>{255, 255, 255}));
        }
    }
}

TEST_F(PdfMemory, FormXObjectIsWrappedAndPlaced) {
    plotlib::LibraryState& s = open(3);
    const std::string fragment = "0 0 1 rg\n0 0 10 10 re\nf\n";
    const int box[4] = {0, 0, 10, 10};
    // Placed at (100, 200) and scaled by 5, the 10-point box covers 100 to 150 across and 200 to
    // 250 up.
    const double place[3] = {100, 200, 5};
    int status = 1;
    plotlib::qqpdfxob(s, fragment.data(), static_cast<int>(fragment.size()), box, place, 1, 0, status);
    EXPECT_EQ(status, 0);
    const std::string pdf = finish();
    EXPECT_NE(pdf.find("<< /Type /XObject /Subtype /Form\n   /FormType 1\n   /BBox [0 0 10 10]\n"
                       "   /Matrix [1 0 0 1 0 0]\n   /Resources << /ProcSet [/PDF] >>\n   /Length "),
              std::string::npos);
    EXPECT_NE(pdf.find("/XObject <<\n/Form1 "), std::string::npos);
    EXPECT_NE(page_contents(pdf).find("q\n1 0 0 1 100.00 200.00 cm\n1 0 0 1 0 0 cm\n5.00 0 0 5.00 0 0 cm\n/Form1 Do\nQ\n"),
              std::string::npos);
    write_file("form.pdf", pdf);
    expect_qpdf_clean("form.pdf");
    testsupport::Picture p;
    if (render("form.pdf", 72, p)) {
        // 800 - 225 turns the point's height into a picture row; 125 is inside the form and 160 is
        // outside it.
        EXPECT_EQ(pixel(p, 125, 800 - 225), (std::array<int, 3>{0, 0, 255}));
        EXPECT_EQ(pixel(p, 160, 800 - 225), (std::array<int, 3>{255, 255, 255}));
    }
}

TEST_F(PdfMemory, BookmarksFormAnOutlineTreeWithEscapedTitles) {
    plotlib::LibraryState& s = open();
    int status = -1;
    // Status 2 means a sub-level before any level 0; status 1 answers a level that is too deep or
    // negative.
    plotlib::qqpdfbmk(s, "Sub first", 1, status);
    EXPECT_EQ(status, 2) << "no level 0 yet";
    plotlib::qqpdfbmk(s, "Deep", 5, status);
    EXPECT_EQ(status, 1);
    plotlib::qqpdfbmk(s, "Deep", -1, status);
    EXPECT_EQ(status, 1);
    // Parentheses and the backslash in titles are escaped with a backslash.
    plotlib::qqpdfbmk(s, "Intro (a) \\", 0, status);
    EXPECT_EQ(status, 0);
    plotlib::qqpdfbmk(s, "Sub", 1, status);
    plotlib::qqpdfbmk(s, "Subsub", 2, status);
    plotlib::qqpdfbmk(s, "Sub2", 1, status);
    // The new page makes "End" point at page 8, while the earlier items point at page 5.
    plotlib::qqpdfop(s, 0, 0, 4);
    plotlib::qqpdfbmk(s, "End", 0, status);
    EXPECT_EQ(status, 0);
    const std::string pdf = finish();
    const Xref x = read_xref(pdf);
    // Pages 5 and 8 (each after its content stream and length object),
    // outline root 9 and the items 10..14.
    EXPECT_NE(object_text(pdf, x, 1).find("   /Outlines 9 0 R\n   /PageMode /UseOutlines\n"), std::string::npos);
    EXPECT_EQ(object_text(pdf, x, 9),
              "9 0 obj\n<< /Type /Outlines\n   /First 10 0 R\n   /Last 14 0 R\n   /Count 5\n>>\nendobj\n");
    // /Count 3 counts every descendant below Intro (Sub, Subsub and Sub2), and the root counts all
    // five items.
    EXPECT_EQ(object_text(pdf, x, 10),
              "10 0 obj\n<< /Title (Intro \\(a\\) \\\\)\n   /Parent 9 0 R\n   /Next 14 0 R\n   /First 11 0 R\n"
              "   /Last 13 0 R\n   /Count 3\n   /Dest [5 0 R /XYZ 0 800 0]\n>>\nendobj\n");
    EXPECT_EQ(object_text(pdf, x, 11),
              "11 0 obj\n<< /Title (Sub)\n   /Parent 10 0 R\n   /Next 13 0 R\n   /First 12 0 R\n   /Last 12 0 R\n"
              "   /Count 1\n   /Dest [5 0 R /XYZ 0 800 0]\n>>\nendobj\n");
    EXPECT_EQ(object_text(pdf, x, 13),
              "13 0 obj\n<< /Title (Sub2)\n   /Parent 10 0 R\n   /Prev 11 0 R\n   /Dest [5 0 R /XYZ 0 800 0]\n>>\nendobj\n");
    EXPECT_EQ(object_text(pdf, x, 14),
              "14 0 obj\n<< /Title (End)\n   /Parent 9 0 R\n   /Prev 10 0 R\n   /Dest [8 0 R /XYZ 0 800 0]\n>>\nendobj\n");
    write_file("outline.pdf", pdf);
    expect_qpdf_clean("outline.pdf");
    if (tool_ready("qpdf")) {
        int rc = 0;
        const std::string json = run("qpdf --json --json-key=outlines outline.pdf", rc);
        EXPECT_EQ(rc, 0);
        // qpdf's outline view has to reach the third-level item through the tree.
        EXPECT_NE(json.find("\"title\": \"Subsub\""), std::string::npos) << json;
    }
}

TEST_F(PdfMemory, OnePagePictureOnACallersFileFromTheSections) {
    std::FILE* file = std::fopen("picture.pdf", "wb");
    ASSERT_NE(file, nullptr);
    plotlib::PdfState pdf{};
    // The writer works on the caller's open file, on a 553 x 794 page.
    ASSERT_EQ(plotlib::qqpdfini(pdf, file, 553, 794, 1, 1), 0);
    // A count of -1 writes the string up to its terminator; the image bytes below contain zeros
    // and need their count.
    plotlib::qqpdfwrt(pdf, "%PDF-1.3\n", -1);
    plotlib::qqpdfsec(pdf, 1, 0);
    plotlib::qqpdfwrt(pdf, "0.709 w\n2 J\n2 j\n", -1);
    plotlib::qqpdfsec(pdf, 2, 0);
    pdf.imageWidth = 2;
    pdf.imageHeight = 1;
    // Section 6 with 0 begins the image stream at the width and height set above, and with 1 ends
    // it.
    plotlib::qqpdfsec(pdf, 6, 0);
    plotlib::qqpdfwrt(pdf, "\xff\x00\x00\x00\xff\x00", 6);
    plotlib::qqpdfsec(pdf, 6, 1);
    plotlib::qqpdfsec(pdf, 1, 0);
    // Moves to the right edge, turns by 90 degrees and scales the image to 700 x 500 points.
    plotlib::qqpdfwrt(pdf, "q\n1 0 0 1 552.76 0.00 cm\n0 1 -1 0 0 0 cm\n700.00 0 0 500.00 0 0 cm\n/Image1 Do\nQ\n", -1);
    plotlib::qqpdfsec(pdf, 2, 0);
    plotlib::qqpdfsec(pdf, 4, 0);
    plotlib::qqpdfsec(pdf, 5, 0);
    // qqpdfrel releases the writer's state but leaves the file open; fclose returning 0 shows it
    // still was.
    plotlib::qqpdfrel(pdf);
    EXPECT_EQ(std::fclose(file), 0) << "the caller's file stays open for the caller";
    const std::string bytes = read("picture.pdf");
    EXPECT_EQ(count_of(bytes, "/Image1 "), 1u);
    EXPECT_NE(bytes.find("/Rotate 90\n"), std::string::npos);
    expect_qpdf_clean("picture.pdf");
    testsupport::Picture p;
    if (render("picture.pdf", 72, p)) {
        // Turned by 90 degrees on a page shown turned back: the red first
        // column on the left, the green one on the right.
        ASSERT_EQ(p.width, 794);
        EXPECT_EQ(pixel(p, 100, 300), (std::array<int, 3>{255, 0, 0}));
        EXPECT_EQ(pixel(p, 500, 300), (std::array<int, 3>{0, 255, 0}));
        EXPECT_EQ(pixel(p, 750, 300), (std::array<int, 3>{255, 255, 255}));
    }
}

// ---- memory document and failures ----

TEST_F(PdfMemory, MemoryDocumentIsCopiedOnceWhole) {
    plotlib::LibraryState& s = open(3);
    plotlib::qqpdfop(s, 1, 1, 3);
    plotlib::qqpdfop(s, 9, 9, 2);
    int64_t status = 0;
    plotlib::qqpdfcpy(s, nullptr, 0, status);
    // A document still being written cannot be copied: -1.
    EXPECT_EQ(status, -1) << "still being written";
    plotlib::qqpdfop(s, 0, 0, 1);
    int64_t size = 0;
    plotlib::qqpdfcpy(s, nullptr, 0, size);
    ASSERT_GT(size, 0);
    std::string small(static_cast<size_t>(size - 1), '\0');
    plotlib::qqpdfcpy(s, small.data(), size - 1, status);
    // A buffer one byte short is refused with -3, and the document is kept.
    EXPECT_EQ(status, -3);
    std::string bytes(static_cast<size_t>(size), '\0');
    plotlib::qqpdfcpy(s, bytes.data(), size, status);
    EXPECT_EQ(status, 0);
    plotlib::qqpdfcpy(s, bytes.data(), size, status);
    // The successful copy freed the document, so a second copy finds none.
    EXPECT_EQ(status, -2) << "the copy frees it";
    EXPECT_EQ(bytes.compare(0, 9, "%PDF-1.3\n"), 0);
    EXPECT_EQ(bytes.substr(bytes.size() - 6), "%%EOF\n");
    const Xref x = read_xref(bytes);
    EXPECT_EQ(object_order(bytes, x), (std::vector<int>{3, 4, 2, 1, 5}));
}

TEST_F(PdfMemory, WriteErrorSurfacesAtTheFinish) {
    plotlib::LibraryState& s = state();
    int status = 1;
    // Mode 1 writes the document to the named file.
    plotlib::qqpdfopn(s, "full.pdf", 600, 800, 1, 0, status);
    ASSERT_EQ(status, 0);
    plotlib::PdfState* pdf = plotlib::pdfStateOf(s);
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full";
    // The writer's real file is closed and swapped for /dev/full, where every write fails.
    std::fclose(pdf->file);
    pdf->file = full;
    plotlib::qqpdfop(s, 1, 1, 3);
    plotlib::qqpdfop(s, 9, 9, 2);
    StdoutCapture out;
    // The failure shows when the document is ended and its buffered bytes are written.
    plotlib::qqpdfop(s, 0, 0, 1);
    EXPECT_NE(out.text().find("Warning 36: File error"), std::string::npos) << out.text();
    EXPECT_EQ(pdf->file, nullptr);
    // The document is not left behind, under its name or another.
    EXPECT_FALSE(exists("full.pdf"));
    // Neither the named file nor any partial file is left in the directory.
    EXPECT_TRUE(testsupport::partial_files(".").empty());
}

// ---- through the public routines, drawn by a reader ----

TEST_F(PdfPlot, PictureOfLinesFillsAndTextIsDrawnWhereThePageSaysIt) {
    const std::string pdf = plot(
        [] {
            plotlib::linwid(12);
            plotlib::color("RED");
            plotlib::line(200, 300, 1800, 300);
            plotlib::LibraryState& st = *plotlib::qqthrst();
            plotlib::qqselpat(st, 16);
            plotlib::setrgb(0.0, 0.0, 1.0);
            // A rectangle in its own colour leaves the plot's colour to the
            // polygon after it.
            plotlib::qqfilrct(st, 1000, 1100, 1800, 1300, 0x0100FFFF);
            const int nx[4] = {300, 900, 900, 300};
            const int ny[4] = {600, 600, 1000, 1000};
            plotlib::areaf(nx, ny, 4);
            plotlib::color("GREEN");
            const int tx[3] = {1200, 1800, 1500};
            const int ty[3] = {1400, 1400, 1800};
            plotlib::areaf(tx, ty, 3);
            plotlib::setrgb(0.0, 0.0, 0.0);
            plotlib::height(60);
            plotlib::messag("PDF (1)", 300, 1700);
        },
        "DA4P");
    write_file("picture.pdf", pdf);
    expect_qpdf_clean("picture.pdf");
    testsupport::Picture p;
    if (!render("picture.pdf", 72, p)) return;
    // Portrait A4: the page point (x, y) is at (s*x, s*y) from the top left.
    const double s = state().deviceScale;
    // Page points scale to 72-dpi pixels with the device scale, from the top left on the portrait
    // page.
    auto at = [&](int x, int y) { return pixel(p, static_cast<int>(s * x), static_cast<int>(s * y)); };
    EXPECT_EQ(at(1000, 300), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(at(600, 800), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(at(1500, 1600), (std::array<int, 3>{0, 255, 0}));
    // Inside the rectangle drawn in its own colour.
    EXPECT_EQ(at(1400, 1200), (std::array<int, 3>{255, 255, 0}));
    // Points outside every shape stay white.
    EXPECT_EQ(at(1000, 800), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(at(1000, 500), (std::array<int, 3>{255, 255, 255}));
    int dark = 0;
    // The text's height of 60 reaches above its baseline at 1700, so this box holds its letters.
    for (int y = 1640; y <= 1700; y += 2)
        for (int x = 300; x < 700; x += 2) dark += at(x, y)[0] < 100 ? 1 : 0;
    EXPECT_GT(dark, 20) << "the text is drawn";
}

}  // namespace

}  // namespace pdf_writer_test
