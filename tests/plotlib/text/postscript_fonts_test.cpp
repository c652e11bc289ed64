// PostScript fonts: the width tables against the AFM files they come from,
// selection by name on the devices that have them, the selection and
// character records of the PostScript file, the widths the text core
// measures with, and the hand-off to the other writers.
#include "plotlib/text/postscript_fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/core/text_formats.h"
#include "plotlib/gravex.h"
#include "plotlib/text/text_core.h"
#include "tests/plotlib/core/library_fixture.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/support/display_tools.h"

namespace postscript_fonts_test {

namespace {

using plotlib::LibraryState;

const char* const kAfmDir = "/usr/share/fonts/type1/urw-base35/";

// A file or tool of a Debian package that a test needs: missing fails the
// test on CI, elsewhere it is skipped.
bool needed(bool present, const std::string& what) {
    if (present) return true;
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") ADD_FAILURE() << what << " is missing";
    return false;
}

// Whitespace runs become one blank: records are broken into lines anywhere.
std::string words(const std::string& text) {
    std::istringstream in(text);
    std::string w, out;
    while (in >> w) out += (out.empty() ? "" : " ") + w;
    return out;
}

class PsFontTest : public coretest::PlotSession {
protected:
    LibraryState& st() { return *plotlib::qqthrst(); }
    void open(const char* device, const char* page = nullptr) {
        plotlib::metafl(device);
        if (page != nullptr) plotlib::setpag(page);
        plotlib::grvini();
        ASSERT_EQ(st().level, 1) << device;
    }
    // The plot file so far, as words.
    std::string written() {
        plotlib::qqtxtbuf(st(), nullptr, -1);
        std::fflush(st().plotFile);
        // The open plot file has its temporary name until grvfin.
        return words(read(st().plotFileTemp));
    }
    // Advance width of a code in the selected PostScript font at height h.
    double ps_width(int code, int h) {
        return (1000.0 / st().psCapHeight) * h * 0.28346458 * (st().charWidths[code - 32] / 40.0);
    }
};

// Width of each internal code 32..133 of one font, recomputed from its AFM
// file as the tables were made: the font's own codes for 32..126, glyph
// names for the German letters (own codes in Symbol and Dingbats), the
// blank's width for what the font lacks, W = round(width x 9 / 64).
std::vector<int> afm_widths(const std::string& font, bool ownCodes) {
    std::ifstream in(kAfmDir + font + ".afm");
    std::map<int, int> byCode;
    std::map<std::string, int> byName;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("C ", 0) != 0) continue;
        int code = 0, width = 0;
        char name[64] = "";
        std::sscanf(line.c_str(), "C %d ; WX %d ; N %63s", &code, &width, name);
        byCode[code] = width;
        byName[name] = width;
    }
    std::vector<int> out;
    int blank = byCode.at(32);
    for (int c = 32; c <= 126; ++c) out.push_back(byCode.count(c) ? byCode[c] : blank);
    const char* german[] = {"Adieresis", "Odieresis", "Udieresis", "adieresis", "odieresis", "udieresis", "germandbls"};
    for (int k = 0; k < 7; ++k) {
        int w = ownCodes ? (byCode.count(127 + k) ? byCode[127 + k] : blank) : (byName.count(german[k]) ? byName[german[k]] : blank);
        out.push_back(w);
    }
    for (int& w : out) w = static_cast<int>(std::floor(w * 9.0 / 64.0 + 0.5));
    return out;
}

TEST(PsWidthTables, MatchTheAfmFiles) {
    if (!needed(std::ifstream(std::string(kAfmDir) + "NimbusRoman-Regular.afm").good(), "fonts-urw-base35"))
        GTEST_SKIP();
    const char* fonts[25] = {
        "NimbusRoman-Regular", "NimbusRoman-Bold", "NimbusRoman-Italic", "NimbusRoman-BoldItalic",
        "NimbusSans-Regular", "NimbusSans-Bold", "NimbusSansNarrow-Regular", "NimbusSansNarrow-Bold",
        "C059-Roman", "C059-Italic", "C059-Bold", "C059-BdIta", "Z003-MediumItalic", "D050000L",
        "URWGothic-Book", "URWGothic-Demi", "P052-Roman", "P052-Italic", "P052-Bold", "P052-BoldItalic",
        "StandardSymbolsPS", "URWBookman-Light", "URWBookman-LightItalic", "URWBookman-Demi",
        "URWBookman-DemiItalic"};
    for (int t = 1; t <= 25; ++t) {
        std::string font = fonts[t - 1];
        std::vector<int> want = afm_widths(font, font == "StandardSymbolsPS" || font == "D050000L");
        ASSERT_EQ(want.size(), 102u);
        for (int k = 0; k < 102; ++k) EXPECT_EQ(plotlib::qqpswbyt(t, k), want[static_cast<size_t>(k)]) << font << " code " << 32 + k;
    }
}

TEST(PsWidthTables, TellingValuesOfTimesRoman) {
    struct Case {
        int code, width;
    };
    for (Case c : {Case{' ', 35}, Case{'!', 47}, Case{'A', 102}, Case{'W', 133}, Case{'m', 109}, Case{127, 102},
                   Case{133, 70}})
        EXPECT_EQ(plotlib::qqpswbyt(1, c.code - 32), c.width) << c.code;
}

TEST_F(PsFontTest, SelectsByNameWhateverTheCaseAndWritesTheSelection) {
    open("EPS");
    plotlib::height(36);
    plotlib::psfont("helvetica-bold");
    EXPECT_EQ(st().psFontNumber, 5);
    EXPECT_EQ(st().psCapHeight, 718);
    EXPECT_EQ(st().fontMode, 1);
    EXPECT_STREQ(st().fontName, "Helvetica-Bold-German");
    char size[32];
    std::snprintf(size, sizeof size, "%.1f",
                  static_cast<double>(static_cast<float>(36 * st().deviceScale * 0.2834645669 * (1000.0 / 718) * 0.5)));
    EXPECT_NE(written().find(std::string("(Helvetica-Bold) (Helvetica-Bold-German) GermanVec ReEncodeSmall "
                                         "(Helvetica-Bold-German) ") + size + " font"),
              std::string::npos)
        << written();
    // Height changes select the re-encoded font again at the new size.
    plotlib::height(72);
    std::snprintf(size, sizeof size, "%.1f",
                  static_cast<double>(static_cast<float>(72 * st().deviceScale * 0.2834645669 * (1000.0 / 718) * 0.5)));
    EXPECT_NE(written().find(std::string("(Helvetica-Bold-German) ") + size + " font"), std::string::npos) << written();
}

TEST_F(PsFontTest, SelectionSizes) {
    open("EPS");
    struct Case {
        int height;
        double widthFactor;
        const char* text;
    };
    // 36 x 0.2834645669 x 1000 / 683 x 0.5 = 7.47; a narrower font gets both sizes.
    for (Case c : {Case{36, 1.0, "(Times-Roman-German) 7.5 font"}, Case{72, 1.0, "(Times-Roman-German) 14.9 font"},
                   Case{36, 0.5, "(Times-Roman-German) 7.5 3.7 font2"}}) {
        st().deviceScale = 1.0;
        st().widthFactor = c.widthFactor;
        plotlib::height(c.height);
        plotlib::psfont("Times-Roman");
        EXPECT_NE(written().find(c.text), std::string::npos) << c.text << "\n" << written();
    }
}

TEST_F(PsFontTest, WidthsOfTheFont) {
    open("EPS");
    plotlib::psfont("Courier");
    for (int k = 0; k <= 155; ++k) ASSERT_EQ(st().charWidths[k], 84) << k;
    plotlib::psfont("Helvetica");
    auto w = [&](int code) { return static_cast<int>(st().charWidths[code - 32]); };
    EXPECT_EQ(w('A'), 94);  // 667 x 9 / 64
    EXPECT_EQ(w(134), w('A'));                  // Å
    EXPECT_EQ(w(140), w('N'));                  // Ñ
    EXPECT_EQ(w(182), w('Y'));                  // Ý
    EXPECT_EQ(w(186), w('?'));                  // ¿
    EXPECT_EQ(w(136), w('A') / 2 + w('E'));     // Æ
    EXPECT_EQ(w(139), 2 * w('a') / 3 + w('e'));  // æ
    EXPECT_EQ(w(187), 5 * w('C') / 4);          // ©
    // The text core measures with these widths and a gap of 0.1 h.
    plotlib::height(40);
    double a = ps_width('A', 40), b = ps_width('B', 40);
    EXPECT_EQ(plotlib::nlmess("AB"), static_cast<int>(std::lround(a + 4.0 + b)));
}

TEST_F(PsFontTest, RefusalsAndUnknownNames) {
    open("GRMT");
    {
        coretest::StdoutCapture out;
        plotlib::psfont("Times-Roman");
        EXPECT_NE(out.text().find("Warning 49: Fileformat is not PostScript"), std::string::npos) << out.text();
        EXPECT_EQ(st().fontMode, 0);
    }
    // IPE sets the Times fonts only.
    st().deviceCode = 802;
    plotlib::psfont("Times-BoldItalic");
    EXPECT_EQ(st().fontMode, 1);
    EXPECT_EQ(st().psFontNumber, 3);
    EXPECT_STREQ(st().fontName, "Times-BoldItalic");
    {
        coretest::StdoutCapture out;
        plotlib::psfont("Helvetica");
        EXPECT_NE(out.text().find("Warning 49"), std::string::npos);
        EXPECT_EQ(st().psFontNumber, 3);
    }
    {
        coretest::StdoutCapture out;
        plotlib::psfont("Frutiger-Light");
        EXPECT_NE(out.text().find("Warning 192: Not a standard PostScript font"), std::string::npos) << out.text();
        EXPECT_NE(out.text().find("Frutiger-Light"), std::string::npos);
        EXPECT_EQ(st().psFontNumber, 0);
        EXPECT_STREQ(st().fontName, "Times-Roman");
    }
    // Only 30 characters count; a longer name never matches.
    plotlib::psfont("Helvetica-Narrow-BoldObliqueXYZ");
    EXPECT_EQ(st().psFontNumber, 0);
    st().deviceCode = 201;
    plotlib::grvfin();
}

TEST_F(PsFontTest, CharacterRecordsOnPortraitAndLandscapePages) {
    struct Case {
        const char* page;
        bool landscape;
    };
    for (Case c : {Case{"DA4P", false}, Case{"DA4L", true}}) {
        fresh_state();
        open("EPS", c.page);
        plotlib::psfont("Times-Roman");
        plotlib::height(40);
        plotlib::messag("A", 300, 400);
        double w = ps_width('A', 40);
        // The middle of the character on its baseline, y turned over.
        double x = 300 + st().originX + w * 0.5, y = 400 + st().originY + 39;
        int angle = 0;
        if (!c.landscape) {
            y = st().pageHeightDev - y;
        } else {
            std::swap(x, y);
            angle = 90;
        }
        double s = st().deviceScale;
        char record[64];
        std::snprintf(record, sizeof record, "65 %d %d %d c", static_cast<int>(x * s + 0.5),
                      static_cast<int>(y * s + 0.5), angle);
        EXPECT_NE(written().find(record), std::string::npos) << c.page << ": " << record << "\n" << written();
        plotlib::grvfin();
    }
}

TEST_F(PsFontTest, CodesWithoutAWidthAndOtherAlphabets) {
    open("EPS", "DA4P");
    plotlib::psfont("Helvetica");
    plotlib::height(40);
    st().penX = 100;
    st().penY = 500;
    plotlib::qqdchar(st(), 200);  // no PostScript character: a blank
    double blank = ps_width(' ', 40);
    EXPECT_NEAR(st().penX, 100 + blank + 4.0, 1e-9);
    char record[64];
    std::snprintf(record, sizeof record, "32 %d %d 0 c", static_cast<int>((100 + blank * 0.5) * st().deviceScale + 0.5),
                  static_cast<int>((st().pageHeightDev - 500) * st().deviceScale + 0.5));
    EXPECT_NE(written().find(record), std::string::npos) << record << "\n" << written();
    // A Greek letter is a stroke glyph: lines, no character record.
    std::string before = written();
    st().curAlphabet = 2;
    plotlib::qqdchar(st(), 'A');
    st().curAlphabet = 1;
    std::string after = written();
    EXPECT_GT(after.size(), before.size());
    EXPECT_EQ(after.find(" c ", before.size()), std::string::npos);
}

TEST_F(PsFontTest, GhostscriptRendersTheText) {
    if (!needed(testsupport::have("gs"), "gs")) GTEST_SKIP();
    open("EPS", "DA4P");
    plotlib::psfont("Helvetica-Bold");
    plotlib::height(120);
    plotlib::messag("Gravex \x7f\x80\x85", 200, 300);
    plotlib::psfont("Times-Italic");
    plotlib::angle(30);
    plotlib::messag("Text", 400, 900);
    plotlib::grvfin();
    std::string cmd = "gs -q -dSAFER -dNOPAUSE -dBATCH -dEPSCrop -sDEVICE=pnggray -r40 -sOutputFile=page.png " +
                      std::string(st().plotFileName) + " > gs.log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << read("gs.log");
    EXPECT_EQ(read("gs.log"), "");
    EXPECT_TRUE(exists("page.png"));
}

// The other writers get one character at a time; each file is read back
// by a reader of its own.
TEST_F(PsFontTest, PdfSvgAndIpeTextReadBack) {
    struct Case {
        const char* device;
        const char* tool;
        const char* check;  // command on the file; its output must hold the text
    };
    const Case cases[] = {
        {"PDF", "pdftotext", "pdftotext -q FILE - 2>&1"},
        {"SVG", "xmllint", "xmllint --noout --nonet FILE 2>&1 && grep -c '<text' FILE"},
        {"IPE", "xmllint", "xmllint --noout --nonet FILE 2>&1 && grep -c 'type=\"label\"' FILE"},
    };
    for (const Case& c : cases) {
        if (!needed(testsupport::have(c.tool), c.tool)) continue;
        fresh_state();
        open(c.device, "DA4P");
        plotlib::psfont("Times-Roman");
        EXPECT_EQ(st().fontMode, 1) << c.device;
        plotlib::height(60);
        plotlib::messag("Gravex", 200, 300);
        plotlib::grvfin();
        std::string cmd = c.check;
        for (size_t at; (at = cmd.find("FILE")) != std::string::npos;) cmd.replace(at, 4, st().plotFileName);
        std::string out;
        if (std::FILE* p = popen(cmd.c_str(), "r")) {
            char buf[256];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
            pclose(p);
        }
        if (std::string(c.device) == "PDF") {
            EXPECT_NE(out.find("Gravex"), std::string::npos) << out;
        } else {
            EXPECT_EQ(words(out), "6") << c.device << ": " << out;
        }
    }
}

}  // namespace

}  // namespace postscript_fonts_test
