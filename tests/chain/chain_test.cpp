// The programs one after another on each other's files, driven through their
// consoles as a user drives them: the simulator on the example deck, the
// post-processor in both languages and with several thinnings, then the 2-D
// viewer in both modes and the 3-D viewer on every file it lists, and on the
// electric field with a logarithmic z. Every run must end normally with its
// pictures; a reader that refuses what a writer of the suite writes stops the
// chain here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/display_tools.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/process.h"
#include "tests/support/temp_drive.h"

namespace chain_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* DECK = "C:\\Kavro_win\\Kavro-input.dat";
constexpr const char* PLOT_DIR = "C:\\Kavro_win\\Kavro_plot";

// The example deck, its output cut at 2 us in five pictures: the plasma and
// the start of its extraction, in a second. The 124 positions and the five
// pictures are no multiples of the nine values of a record, so every list of
// the 3-D files ends in a padded record.
std::string example_deck_cut_short() {
    std::ifstream in(std::string(KAVRO_SOURCE_DIR) + "/examples/Kavro-input.dat", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string deck = s.str();
    const std::size_t at = deck.find("\nTI=");
    if (at == std::string::npos) return {};
    deck.replace(at + 1, deck.find('\n', at + 1) - at - 1, "TI=0.0,2.0E-6,5\r");
    return deck;
}

struct Viewers {
    const char* curvix;
    const char* survix;
};

// One post-processor run and the viewers that look at its files.
struct Case {
    const char* name;
    const char* postproc;
    // Layout, time window, time-series quantities and their thinning,
    // profile quantities, thinning in x and in t, the closing ENTER.
    const char* answers;
    Viewers viewers;
    const char* combined_viewer;  // the build that shows the picture sequences
};

const Case CASES[] = {
    // The README's answers: every point and picture, the profile set 88.
    {"EnglishEveryPointProfileSet88", KAVROP77_PATH, "\n\n\n77\n\n88\n\n\n\n", {CURVIX_PATH, SURVIX_PATH},
     SURVIX_PATH},
    // Every quantity, every third point, position and every second picture.
    {"GermanEveryQuantityThinned", KAVROP77_DE_PATH, "\n\n\n77\n3\n77\n3\n2\n\n",
     {CURVIX_DE_PATH, SURVIX_DE_PATH}, SURVIX_DE_PATH},
    // Every quantity, every seventh position, every fourth picture without
    // the test of time spacing (a negative step).
    {"EnglishEveryQuantityThinnedMore", KAVROP77_PATH, "\n\n\n77\n5\n77\n7\n-4\n\n",
     {CURVIX_PATH, SURVIX_PATH}, SURVIX_EARLY_PATH},
};

// 3-D viewer answers: ENTER for the ranges, no change of the z data, z range
// kept, logarithmic z, no interpolation, then either intersection lines in
// black over x, all of them, or a surface (square box, colour 2, standard
// view, hidden lines with colour 3, every line).
std::string section_answers(const std::string& nn) { return nn + "\n\n\n\ny\n\n\n\n\na\n"; }
std::string surface_answers(const std::string& nn) { return nn + "\n\n\n\ny\nn\nn\n\n2\n\ny\n3\n\n\n\n"; }
// Lines on a logarithmic z in red (colour 2), one colour for all.
std::string red_log_section_answers(const std::string& nn) { return nn + "\n\n\n\ny\n\n\n2\n\na\nn\n"; }
// The combined choices ask neither for the z data nor for the kind of picture.
std::string combined_answers(const std::string& nn) { return nn + "\n\n\ny\n\n\na\n"; }

class Chain : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ::setenv("KAVRO_HEADLESS", "1", 1);
        const std::string deck = example_deck_cut_short();
        ASSERT_FALSE(deck.empty());
        drive_.write_file(DECK, deck);
        const auto sim = testsupport::run_program(KAVRO77_PATH, drive_.root(), "\n");
        ASSERT_EQ(sim.status, 0) << sim.output;
    }

    std::string plot_dir() const { return drive_.host(PLOT_DIR); }

    // Removes the pictures and data files of earlier viewer runs.
    void clear_pictures() const {
        for (const auto& e : fs::directory_iterator(plot_dir())) {
            if (e.path().extension() != ".PLT") fs::remove(e.path());
        }
    }

    std::set<std::string> pictures() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(plot_dir())) {
            if (e.path().extension() == ".PNG") names.insert(e.path().filename().string());
        }
        return names;
    }

    // Runs a viewer on the plot files as they are; it must end normally and
    // leave `expected` pictures, each read whole by an independent reader.
    void view(const char* program, const std::string& answers, std::size_t expected, const std::string& what) {
        SCOPED_TRACE(what);
        clear_pictures();
        const auto r = testsupport::run_program(program, drive_.root(), answers);
        EXPECT_EQ(r.status, 0) << r.output;
        const bool normal = r.output.find(" Normal End of ") != std::string::npos ||
                            r.output.find(" Normales Ende von ") != std::string::npos;
        EXPECT_TRUE(normal) << r.output;
        const std::set<std::string> made = pictures();
        EXPECT_EQ(made.size(), expected) << r.output;
        for (const std::string& name : made) {
            EXPECT_TRUE(png_is_whole(plot_dir() + "/" + name)) << name;
        }
        EXPECT_TRUE(testsupport::partial_files(plot_dir()).empty());
    }

    static bool png_is_whole(const std::string& path) {
        if (std::system("command -v pngcheck >/dev/null 2>&1") == 0) {
            return std::system(("pngcheck -q '" + path + "' >/dev/null").c_str()) == 0;
        }
        std::ifstream in(path, std::ios::binary);
        char head[8] = {};
        in.read(head, 8);
        return in && std::string(head, 8) == "\x89PNG\r\n\x1a\n";
    }

    // The coloured pixels (neither black, white nor grey: the curves, not
    // the frame, axes and texts) of the one picture in the plot directory:
    // how many, and the first and last row that holds one.
    struct Coloured {
        int count = 0, top = -1, bottom = -1, height = 0;
    };
    Coloured coloured_pixels() const {
        Coloured found;
        const std::set<std::string> made = pictures();
        if (made.size() != 1) return found;
        const std::string ppm = drive_.root() + "/picture.ppm";
        const std::string cmd = "pngtopnm '" + plot_dir() + "/" + *made.begin() + "' > '" + ppm + "' 2>/dev/null";
        testsupport::Picture p;
        if (std::system(cmd.c_str()) != 0 || !testsupport::readPpm(ppm, p)) return found;
        found.height = p.height;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const std::uint8_t* px = &p.rgb[3 * (static_cast<std::size_t>(y) * p.width + x)];
                if (std::max({px[0], px[1], px[2]}) - std::min({px[0], px[1], px[2]}) < 100) continue;
                ++found.count;
                if (found.top < 0) found.top = y;
                found.bottom = y;
            }
        }
        return found;
    }

    // The counts of the first record of a 3-D file: positions and pictures.
    std::pair<int, int> counts(const std::string& nn) const {
        std::ifstream in(plot_dir() + "/SURVIX" + nn + ".PLT");
        int nx = 0, nt = 0;
        in >> nx >> nt;
        return {nx, nt};
    }

    testsupport::TempDrive drive_;
};

TEST_P(Chain, EveryViewerShowsEveryFileThePostProcessorWrites) {
    const Case& c = GetParam();
    const auto post = testsupport::run_program(c.postproc, drive_.root(), c.answers);
    ASSERT_EQ(post.status, 0) << post.output;

    // The 2-D viewer: curves over time, then the characteristic from 01 and 03.
    view(c.viewers.curvix, "n\n\n\n", 1, "curvix, curves over time");
    view(c.viewers.curvix, "y\n\n\n", 1, "curvix, characteristic");

    // The 3-D viewer's list: ENTER at the end of input shows it and file 09.
    clear_pictures();
    const auto list = testsupport::run_program(c.viewers.survix, drive_.root(), "");
    std::vector<std::string> listed;
    const std::regex line(R"(^ SURVIX(\d\d)\.PLT = )");
    std::istringstream out(list.output);
    for (std::string text; std::getline(out, text);) {
        std::smatch m;
        if (std::regex_search(text, m, line)) listed.push_back(m[1]);
    }
    ASSERT_FALSE(listed.empty()) << list.output;
    const bool choice34 = list.output.find("       34     =") != std::string::npos;
    EXPECT_NE(list.output.find("       33     ="), std::string::npos) << list.output;

    const auto [nx, nt] = counts("09");
    ASSERT_GT(nt, 0);
    if (std::string(c.name) == CASES[0].name) {
        // What makes this the case of the padded lists.
        EXPECT_NE(nx % 9, 0);
        EXPECT_NE(nt % 9, 0);
    }

    for (const std::string& nn : listed) {
        view(c.viewers.survix, section_answers(nn), 1, "survix, intersection lines of " + nn);
    }
    view(c.viewers.survix, surface_answers("09"), 1, "survix, surface of 09");

    // The electric field is negative nearly everywhere: on a logarithmic z
    // its curves must rise and fall over a good part of the picture (the
    // lines' values in the same colour at the right take a few rows only),
    // not lie flat on one bound.
    view(c.viewers.survix, red_log_section_answers("11"), 1, "survix, log lines of 11");
    const Coloured lines = coloured_pixels();
    EXPECT_GT(lines.count, 0);
    EXPECT_GT(lines.bottom - lines.top, lines.height / 4) << lines.top << ".." << lines.bottom;

    // A sequence: one frame per picture time; the standard build shows the
    // first picture of the companion file before it.
    const std::size_t before = c.combined_viewer == std::string(SURVIX_EARLY_PATH) ? 0 : 1;
    view(c.combined_viewer, combined_answers("33"), before + static_cast<std::size_t>(nt), "survix, choice 33");
    if (choice34) {
        view(c.combined_viewer, combined_answers("34"), before + static_cast<std::size_t>(nt), "survix, choice 34");
    }
}

INSTANTIATE_TEST_SUITE_P(PostProcessorRuns, Chain, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace chain_test
