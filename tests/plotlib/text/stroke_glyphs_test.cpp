#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "plotlib/text/stroke_glyphs.h"

namespace stroke_glyphs_test {

namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The committed glyph tables are what the generator makes from the Hershey
// files: nobody edited them by hand and the generator still matches them.
TEST(StrokeGlyphs, GeneratorRewritesTheCommittedTables) {
    // The source tree as the build names it: with ccache's base directory
    // __FILE__ is relative to the build and no longer leads there.
    const std::filesystem::path root = KAVRO_SOURCE_DIR;
    std::filesystem::path script = root / "scripts" / "gen_stroke_glyphs.py";
    std::filesystem::path committed = root / "plotlib" / "text" / "stroke_glyphs.cpp";
    ASSERT_TRUE(std::filesystem::exists(script)) << script;
    ASSERT_TRUE(std::filesystem::exists("/usr/share/hershey-fonts/rowmans.jhf"))
        << "hershey-fonts-data is missing (scripts/install-deps.sh)";
    // A name of this process's own: other checkouts may run this test at the
    // same time.
    std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("kavro-stroke-glyphs-" + std::to_string(::getpid()) + ".cpp");
    std::string cmd = "python3 '" + script.string() + "' > '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string fresh = slurp(out);
    std::filesystem::remove(out);
    EXPECT_FALSE(fresh.empty());
    EXPECT_TRUE(fresh == slurp(committed)) << "regenerate plotlib/text/stroke_glyphs.cpp";
}

TEST(StrokeGlyphs, CharacterCountsOfTheAlphabets) {
    struct Case {
        const plotlib::StrokeTable* t;
        int chars;
    } cases[] = {{&plotlib::kD1, 132}, {&plotlib::kD2, 95}, {&plotlib::kS1, 132}, {&plotlib::kS2, 95},
                 {&plotlib::kC1, 233}, {&plotlib::kC2, 116}, {&plotlib::kC4, 102}, {&plotlib::kT3, 131},
                 {&plotlib::kT5, 102}, {&plotlib::kT6, 95}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.t->charCount, c.chars);
        // One block per index 2..count, each inside the table, every
        // polyline's points inside the coordinate table.
        int pos = 0;
        for (int k = 2; k <= c.chars; ++k) {
            ASSERT_LT(pos, c.t->indexWords) << c.chars << " " << k;
            int len = c.t->index[pos];
            ASSERT_GE(len, 1);
            int q = pos + 1;
            while (q < pos + len) {
                int n = static_cast<int16_t>(c.t->index[q]);
                int first = c.t->index[q + 1];
                q += n < 0 ? 3 : 2;
                EXPECT_LE(first - 1 + (n < 0 ? -n : n), c.t->coordWords);
            }
            EXPECT_EQ(q, pos + len);
            pos += len;
        }
        EXPECT_EQ(pos, c.t->indexWords);
    }
}

}  // namespace

namespace {

using Segment = std::pair<std::pair<double, double>, std::pair<double, double>>;

// Undirected segments of a glyph, each with its smaller end first, so that
// the way polylines are split or joined does not matter.
void add_segment(std::set<Segment>& out, std::pair<double, double> a, std::pair<double, double> b) {
    if (a == b) return;
    if (b < a) std::swap(a, b);
    out.insert({a, b});
}

// The glyph of one code of the symbol alphabet, read from the table the way
// the text core maps codes of alphabet 3 to its glyph blocks.
std::set<Segment> symbol_segments(int code) {
    const int index = code - 31;
    const int slot = index >= 34 && index <= 59 ? index - 32 : index >= 66 && index <= 91 ? index - 38 : index - 42;
    const plotlib::StrokeTable& t = plotlib::kT3;
    int pos = 0;
    for (int k = 2; k < slot; ++k) pos += t.index[pos];
    std::set<Segment> out;
    const int len = t.index[pos];
    int q = pos + 1;
    auto s8 = [](int v) { return static_cast<double>(static_cast<int8_t>(v & 0xFF)); };
    while (q < pos + len) {
        const int n = static_cast<int16_t>(t.index[q]);
        const int first = t.index[q + 1];
        double ox = 0, oy = 0;
        if (n < 0) {
            ox = 0.5 * s8(t.index[q + 2]);
            oy = 0.5 * s8(t.index[q + 2] >> 8);
        }
        q += n < 0 ? 3 : 2;
        std::pair<double, double> prev{};
        for (int i = 0; i < (n < 0 ? -n : n); ++i) {
            const uint16_t w = t.coords[first - 1 + i];
            const std::pair<double, double> p{s8(w) + ox, s8(w >> 8) + oy};
            if (i > 0) add_segment(out, prev, p);
            prev = p;
        }
    }
    return out;
}

// A glyph of a Hershey .jhf file (line k is code 32 + k), with its
// smallest x moved to 0 and turned upright (y' = 9 - y).
std::set<Segment> hershey_segments(const std::string& file, int code) {
    std::ifstream in("/usr/share/hershey-fonts/" + file);
    std::string line, data;
    int current = 31;
    int count = 0;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        count = std::stoi(line.substr(5, 3));
        data = line.substr(8);
        while (static_cast<int>(data.size()) < 2 * count && std::getline(in, line)) data += line;
        if (++current == code) break;
    }
    std::set<Segment> out;
    if (current != code) return out;
    std::vector<std::vector<std::pair<double, double>>> strokes(1);
    double xmin = 1e9;
    for (int k = 1; k < count; ++k) {
        const std::string pair = data.substr(2 * k, 2);
        if (pair == " R") {
            strokes.emplace_back();
            continue;
        }
        const double x = pair[0] - 'R';
        strokes.back().push_back({x, 9.0 - (pair[1] - 'R')});
        xmin = std::min(xmin, x);
    }
    for (const auto& s : strokes)
        for (size_t i = 1; i < s.size(); ++i)
            add_segment(out, {s[i - 1].first - xmin, s[i - 1].second}, {s[i].first - xmin, s[i].second});
    return out;
}

// The symbols that the Hershey mathematical set has stand, as they are, at
// the codes by which formulas name them.
TEST(StrokeGlyphs, SymbolAlphabetTakesTheHersheyMathematicalGlyphs) {
    ASSERT_TRUE(std::filesystem::exists("/usr/share/hershey-fonts/mathlow.jhf"))
        << "hershey-fonts-data is missing (scripts/install-deps.sh)";
    struct Case {
        int code;      // code in the symbol alphabet
        int hershey;   // code in mathlow.jhf
        const char* what;
    } cases[] = {{66, 64, "equiv"},   {68, 35, "times"},     {69, 120, "div"},        {70, 33, "pm"},
                 {71, 34, "mp"},      {72, 38, "le"},        {73, 63, "neq"},         {74, 39, "ge"},
                 {75, 122, "perp"},   {76, 103, "cap"},      {77, 101, "cup"},        {78, 100, "subset"},
                 {79, 102, "supset"}, {84, 121, "parallel"}, {85, 118, "exists"},     {87, 104, "in"},
                 {97, 105, "to"},     {98, 106, "uparrow"},  {99, 107, "leftarrow"},  {100, 108, "downarrow"},
                 {108, 95, "infty"},  {109, 109, "partial"}, {110, 110, "nabla"},     {114, 59, "sum"},
                 {115, 58, "prod"},   {118, 112, "int"},     {120, 98, "surd"},       {158, 94, "propto"},
                 {159, 124, "angle"}};
    for (const Case& c : cases) {
        const std::set<Segment> hershey = hershey_segments("mathlow.jhf", c.hershey);
        ASSERT_FALSE(hershey.empty()) << c.what;
        EXPECT_EQ(symbol_segments(c.code), hershey) << c.what << " (code " << c.code << ")";
    }
}

// Symbols composed of Hershey strokes: the Hershey glyph they start from is
// part of them, and they add strokes of their own.
TEST(StrokeGlyphs, ComposedSymbolsContainTheirHersheyBase) {
    struct Case {
        int code;
        int hershey;  // mathlow.jhf
        const char* what;
    } cases[] = {{88, 104, "notin"}, {133, 38, "nleq"}, {134, 39, "ngeq"}, {131, 60, "nless"},
                 {132, 62, "ngtr"},  {119, 112, "oint"}, {156, 61, "doteq"}};
    for (const Case& c : cases) {
        const std::set<Segment> mine = symbol_segments(c.code);
        const std::set<Segment> base = hershey_segments("mathlow.jhf", c.hershey);
        ASSERT_FALSE(base.empty()) << c.what;
        for (const Segment& s : base) EXPECT_EQ(mine.count(s), 1u) << c.what;
        EXPECT_GT(mine.size(), base.size()) << c.what;
    }
    // forall is the capital A of the set turned upside down: its bar lies
    // high, its point at the bottom.
    const std::set<Segment> forall = symbol_segments(107);
    EXPECT_EQ(forall.count({{0, 21}, {8, 0}}), 1u);
    EXPECT_EQ(forall.count({{8, 0}, {16, 21}}), 1u);
    EXPECT_EQ(forall.count({{3, 14}, {13, 14}}), 1u);
}

}  // namespace

}  // namespace stroke_glyphs_test
