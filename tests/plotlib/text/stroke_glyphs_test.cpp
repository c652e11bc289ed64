#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "plotlib/text/stroke_glyphs.h"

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
    std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
    std::filesystem::path script = root / "scripts" / "gen_stroke_glyphs.py";
    std::filesystem::path committed = root / "plotlib" / "text" / "stroke_glyphs.cpp";
    ASSERT_TRUE(std::filesystem::exists(script)) << script;
    ASSERT_TRUE(std::filesystem::exists("/usr/share/hershey-fonts/rowmans.jhf"))
        << "hershey-fonts-data is missing (scripts/install-deps.sh)";
    std::filesystem::path out = std::filesystem::temp_directory_path() / "kavro-stroke-glyphs.cpp";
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
