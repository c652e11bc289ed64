// Recording metafile contexts: the WMF and EMF records of the calls the
// plot library makes, the object tables, the headers and write errors.
#include "platform/window/metafile_dc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/metafile_records.h"

namespace metafile_dc_test {

namespace {

namespace wl = winlayer;
using testsupport::Metafile;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class MetafileDc : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KAVRO_HEADLESS", "1", 1);
        dir_ = std::filesystem::temp_directory_path() /
               ("kavro-metafile-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    // What the plot library does with a metafile: mapping, a pen per
    // colour, lines, a filled polygon, a filled rectangle and a text.
    static void drawPicture(wl::HDC dc) {
        wl::HBRUSH white = wl::CreateSolidBrush(0xFFFFFF);
        wl::SelectObject(dc, white);
        wl::HPEN red = wl::CreatePen(wl::PS_SOLID, 3, wl::RGB(255, 0, 0));
        wl::SetTextColor(dc, wl::RGB(255, 0, 0));
        wl::SelectObject(dc, red);
        wl::MoveToEx(dc, 10, 20, nullptr);
        wl::LineTo(dc, 300, 20);
        wl::LineTo(dc, 300, 200);
        wl::HPEN blue = wl::CreatePen(wl::PS_SOLID, 1, wl::RGB(0, 0, 255));
        wl::HGDIOBJ old = wl::SelectObject(dc, blue);
        EXPECT_EQ(old, red);
        EXPECT_TRUE(wl::DeleteObject(red));
        const wl::POINT tri[3] = {{400, 50}, {500, 50}, {450, 150}};
        wl::HBRUSH green = wl::CreateSolidBrush(wl::RGB(0, 128, 0));
        wl::HGDIOBJ keep = wl::SelectObject(dc, green);
        wl::Polygon(dc, tri, 3);
        wl::SelectObject(dc, keep);
        wl::DeleteObject(green);
        const wl::RECT box{50, 250, 150, 300};
        wl::HBRUSH yellow = wl::CreateSolidBrush(wl::RGB(255, 255, 0));
        wl::FillRect(dc, &box, yellow);
        wl::DeleteObject(yellow);
        wl::LOGFONTA lf{};
        lf.lfHeight = 40;
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Arial");
        wl::HFONT font = wl::CreateFontIndirectA(&lf);
        ASSERT_NE(font, nullptr);
        wl::SelectObject(dc, font);
        wl::SetBkMode(dc, wl::TRANSPARENT);
        wl::TextOutA(dc, 100, 400, "Hi", 2);
        wl::SelectObject(dc, wl::GetStockObject(wl::SYSTEM_FONT));
        wl::DeleteObject(font);
        wl::SelectObject(dc, wl::GetStockObject(wl::BLACK_PEN));
        wl::DeleteObject(blue);
        wl::SelectObject(dc, wl::GetStockObject(wl::WHITE_BRUSH));
        wl::DeleteObject(white);
    }

    std::filesystem::path dir_;
};

TEST_F(MetafileDc, WmfRecordsHeaderAndSizes) {
    wl::HDC dc = wl::CreateMetaFileA(path("a.wmf").c_str());
    ASSERT_NE(dc, nullptr);
    wl::SetMapMode(dc, wl::MM_ANISOTROPIC);
    wl::SetWindowOrgEx(dc, 0, 0, nullptr);
    wl::SetWindowExtEx(dc, 1000, 700, nullptr);
    drawPicture(dc);
    wl::HMETAFILE mf = wl::CloseMetaFile(dc);
    ASSERT_NE(mf, nullptr);
    EXPECT_TRUE(wl::DeleteMetaFile(mf));

    const std::string bytes = slurp(path("a.wmf"));
    const Metafile m = testsupport::readWmf(bytes);
    ASSERT_TRUE(m.whole);
    EXPECT_FALSE(m.placeable);
    // Type 1, 9 header words, version 0x300, the size in words.
    EXPECT_EQ(testsupport::le(m.header, 0, 2), 1u);
    EXPECT_EQ(testsupport::le(m.header, 2, 2), 9u);
    EXPECT_EQ(testsupport::le(m.header, 4, 2), 0x300u);
    EXPECT_EQ(testsupport::le(m.header, 6, 4), bytes.size() / 2);
    uint32_t largest = 0;
    for (const auto& r : m.records) largest = std::max<uint32_t>(largest, static_cast<uint32_t>(3 + r.params.size() / 2));
    EXPECT_EQ(testsupport::le(m.header, 12, 4), largest);

    ASSERT_GE(m.records.size(), 4u);
    EXPECT_EQ(m.records[0].type, 0x0103u);  // SETMAPMODE
    EXPECT_EQ(m.records[0].word(0), 8);
    EXPECT_EQ(m.records[1].type, 0x020Bu);  // SETWINDOWORG
    EXPECT_EQ(m.records[2].type, 0x020Cu);  // SETWINDOWEXT: y, x
    EXPECT_EQ(m.records[2].word(0), 700);
    EXPECT_EQ(m.records[2].word(1), 1000);

    // Every kind of record, in the order drawn.
    std::vector<uint32_t> kinds;
    for (const auto& r : m.records) kinds.push_back(r.type);
    auto find = [&](uint32_t type, size_t from) {
        for (size_t k = from; k < kinds.size(); ++k)
            if (kinds[k] == type) return k;
        return kinds.size();
    };
    const size_t move = find(0x0214, 0), line = find(0x0213, 0), poly = find(0x0324, 0), rect = find(0x041B, 0),
                 text = find(0x0521, 0);
    ASSERT_LT(move, kinds.size());
    EXPECT_LT(move, line);
    EXPECT_LT(line, poly);
    EXPECT_LT(poly, rect);
    ASSERT_LT(text, kinds.size());
    EXPECT_LT(rect, text);
    // MOVETO and LINETO carry y before x.
    EXPECT_EQ(m.records[move].word(0), 20);
    EXPECT_EQ(m.records[move].word(1), 10);
    EXPECT_EQ(m.records[line].word(0), 20);
    EXPECT_EQ(m.records[line].word(1), 300);
    // The polygon: its count and points.
    EXPECT_EQ(m.records[poly].word(0), 3);
    EXPECT_EQ(m.records[poly].word(5), 450);
    EXPECT_EQ(m.records[poly].word(6), 150);
    // FillRect: the brush and the null pen selected, then a rectangle one
    // unit larger (bottom, right, top, left), then the previous pen again.
    EXPECT_EQ(m.records[rect].word(0), 301);
    EXPECT_EQ(m.records[rect].word(1), 151);
    EXPECT_EQ(m.records[rect].word(2), 250);
    EXPECT_EQ(m.records[rect].word(3), 50);
    EXPECT_EQ(m.records[rect - 1].type, 0x012Du);
    EXPECT_EQ(m.records[rect + 1].type, 0x012Du);
    // TEXTOUT: count, the bytes, y, x.
    EXPECT_EQ(m.records[text].word(0), 2);
    EXPECT_EQ(m.records[text].params.substr(2, 2), "Hi");
    EXPECT_EQ(m.records[text].word(2), 400);
    EXPECT_EQ(m.records[text].word(3), 100);
    // The first font record names the face asked for (the second is the
    // system font selected back: a WMF knows no stock objects).
    const size_t font = find(0x02FB, 0);
    ASSERT_LT(font, text);
    EXPECT_EQ(m.records[font].word(0), 40);
    EXPECT_EQ(m.records[font].params.substr(18, 6), std::string("Arial\0", 6));
    EXPECT_EQ(m.count(0x02FB), 2u);
    EXPECT_EQ(m.records.back().type, 0u);
}

// Each object gets a slot of the file's table when it is first needed; a
// deleted object frees its slot, which the next object takes.
TEST_F(MetafileDc, ObjectTableSlotsAndDeletes) {
    wl::HDC dc = wl::CreateMetaFileA(path("b.wmf").c_str());
    ASSERT_NE(dc, nullptr);
    wl::HPEN a = wl::CreatePen(wl::PS_SOLID, 1, wl::RGB(1, 2, 3));
    wl::HPEN b = wl::CreatePen(wl::PS_SOLID, 2, wl::RGB(4, 5, 6));
    wl::HPEN never = wl::CreatePen(wl::PS_SOLID, 1, 0);
    wl::SelectObject(dc, a);  // slot 0
    wl::SelectObject(dc, b);  // slot 1
    EXPECT_TRUE(wl::DeleteObject(a));
    EXPECT_FALSE(wl::DeleteObject(b));  // still selected: refused, nothing written
    EXPECT_TRUE(wl::DeleteObject(never));  // the file does not know it
    wl::HBRUSH c = wl::CreateSolidBrush(wl::RGB(7, 8, 9));
    wl::SelectObject(dc, c);  // slot 0 again
    wl::HMETAFILE mf = wl::CloseMetaFile(dc);
    ASSERT_NE(mf, nullptr);
    wl::DeleteMetaFile(mf);
    wl::DeleteObject(b);
    wl::DeleteObject(c);

    const Metafile m = testsupport::readWmf(slurp(path("b.wmf")));
    ASSERT_TRUE(m.whole);
    std::vector<std::pair<uint32_t, int>> got;
    for (const auto& r : m.records)
        if (r.type != 0) got.push_back({r.type, r.type == 0x012D || r.type == 0x01F0 ? r.word(0) : -1});
    const std::vector<std::pair<uint32_t, int>> want = {
        {0x02FA, -1}, {0x012D, 0}, {0x02FA, -1}, {0x012D, 1}, {0x01F0, 0}, {0x02FC, -1}, {0x012D, 0}};
    EXPECT_EQ(got, want);
    // Two slots at most were in use.
    EXPECT_EQ(testsupport::le(m.header, 10, 2), 2u);
    // The second pen: solid, width 2, colour 0x00060504.
    EXPECT_EQ(m.records[2].word(0), 0);
    EXPECT_EQ(m.records[2].word(1), 2);
    EXPECT_EQ(m.records[2].word(2), 0);
    EXPECT_EQ(testsupport::le(m.records[2].params, 6, 4), 0x00060504u);
}

TEST_F(MetafileDc, WmfCoordinatesAreClampedToSixteenBits) {
    wl::HDC dc = wl::CreateMetaFileA(path("c.wmf").c_str());
    ASSERT_NE(dc, nullptr);
    wl::MoveToEx(dc, 100000, -100000, nullptr);
    wl::LineTo(dc, INT32_MIN, INT32_MAX);
    wl::HMETAFILE mf = wl::CloseMetaFile(dc);
    ASSERT_NE(mf, nullptr);
    wl::DeleteMetaFile(mf);
    const Metafile m = testsupport::readWmf(slurp(path("c.wmf")));
    ASSERT_TRUE(m.whole);
    ASSERT_EQ(m.records.size(), 3u);
    EXPECT_EQ(m.records[0].word(0), -32768);
    EXPECT_EQ(m.records[0].word(1), 32767);
    EXPECT_EQ(m.records[1].word(0), 32767);
    EXPECT_EQ(m.records[1].word(1), -32768);
}

TEST_F(MetafileDc, EmfHeaderDescriptionBoundsAndRecords) {
    wl::HDC dc = wl::CreateEnhMetaFileA(nullptr, path("d.emf").c_str(), nullptr, "GRAVEX");
    ASSERT_NE(dc, nullptr);
    drawPicture(dc);
    wl::HENHMETAFILE mf = wl::CloseEnhMetaFile(dc);
    ASSERT_NE(mf, nullptr);
    EXPECT_FALSE(wl::DeleteMetaFile(mf));  // not a WMF handle
    EXPECT_TRUE(wl::DeleteEnhMetaFile(mf));

    const std::string bytes = slurp(path("d.emf"));
    const Metafile m = testsupport::readEmf(bytes);
    ASSERT_TRUE(m.whole);
    const auto& h = m.header;
    // Bounds: from x 10 - 1 (half the red pen) to the polygon's 500, from
    // y 20 - 1 to the text's cell bottom 440.
    EXPECT_EQ(static_cast<int32_t>(testsupport::le(h, 0, 4)), 9);
    EXPECT_EQ(static_cast<int32_t>(testsupport::le(h, 4, 4)), 19);
    EXPECT_EQ(static_cast<int32_t>(testsupport::le(h, 8, 4)), 500);
    EXPECT_EQ(static_cast<int32_t>(testsupport::le(h, 12, 4)), 440);
    EXPECT_EQ(testsupport::le(h, 32, 4), 0x464D4520u);  // " EMF"
    EXPECT_EQ(testsupport::le(h, 36, 4), 0x10000u);
    EXPECT_EQ(testsupport::le(h, 40, 4), bytes.size());
    EXPECT_EQ(testsupport::le(h, 44, 4), m.records.size() + 1);
    const uint32_t chars = testsupport::le(h, 52, 4), at = testsupport::le(h, 56, 4);
    ASSERT_EQ(chars, 8u);
    std::string description;
    for (uint32_t k = 0; k < chars; ++k) description += static_cast<char>(testsupport::le(bytes, at + 2 * k, 2));
    EXPECT_EQ(description, std::string("GRAVEX\0\0", 8));

    // FillRect selects the stock null pen without making one.
    bool nullPen = false;
    for (const auto& r : m.records)
        if (r.type == 37 && testsupport::le(r.params, 0, 4) == 0x80000008u) nullPen = true;
    EXPECT_TRUE(nullPen);
    EXPECT_EQ(m.count(27), 1u);  // MOVETOEX
    EXPECT_EQ(m.count(54), 2u);  // LINETO
    EXPECT_EQ(m.count(3), 1u);   // POLYGON
    EXPECT_EQ(m.count(43), 1u);  // RECTANGLE
    EXPECT_EQ(m.count(83), 1u);  // EXTTEXTOUTA
    EXPECT_EQ(m.count(82), 1u);  // EXTCREATEFONTINDIRECTW
    EXPECT_EQ(m.count(24), 1u);  // SETTEXTCOLOR
    for (const auto& r : m.records)
        if (r.type == 83) {
            // Reference point, two characters, the string at offset 76.
            EXPECT_EQ(r.dword(7), 100);
            EXPECT_EQ(r.dword(8), 400);
            EXPECT_EQ(r.dword(9), 2);
            EXPECT_EQ(r.dword(10), 76);
            EXPECT_EQ(r.params.substr(76 - 8, 2), "Hi");
        }
}

TEST_F(MetafileDc, UnwritableNamesGiveNoContext) {
    EXPECT_EQ(wl::CreateMetaFileA((dir_ / "missing" / "x.wmf").string().c_str()), nullptr);
    EXPECT_EQ(wl::CreateEnhMetaFileA(nullptr, "", nullptr, "GRAVEX"), nullptr);
    EXPECT_EQ(wl::CreateMetaFileA(nullptr), nullptr);
    EXPECT_EQ(wl::CloseMetaFile(nullptr), nullptr);
    wl::HDC memory = wl::CreateCompatibleDC(nullptr);
    EXPECT_EQ(wl::CloseEnhMetaFile(memory), nullptr);  // no metafile context
    wl::DeleteDC(memory);
}

// A full disk: the records cannot be written; the close says so.
TEST_F(MetafileDc, WriteErrorsSurfaceAtClose) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (bool enhanced : {false, true}) {
        wl::HDC dc = enhanced ? wl::CreateEnhMetaFileA(nullptr, "/dev/full", nullptr, "GRAVEX")
                              : wl::CreateMetaFileA("/dev/full");
        ASSERT_NE(dc, nullptr);
        for (int i = 0; i < 5000; ++i) wl::LineTo(dc, i, i);
        EXPECT_EQ(enhanced ? wl::CloseEnhMetaFile(dc) : wl::CloseMetaFile(dc), nullptr) << enhanced;
    }
}

}  // namespace

}  // namespace metafile_dc_test
