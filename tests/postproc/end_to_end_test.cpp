// The simulator's example run, then the post-processor on its result files
// with scripted dialogues: the plot files that the two programs make together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/edit_format.h"
#include "tests/support/process.h"
#include "tests/support/temp_drive.h"
#include "tests/support/file_contents.h"

namespace end_to_end_test {

namespace {

namespace fs = std::filesystem;

constexpr const char* DECK = "C:\\Kavro_win\\Kavro-input.dat";
constexpr const char* PT = "C:\\Kavro_win\\Kavro_dat\\Datpt.dat";
constexpr const char* PLOT_DIR = "C:\\Kavro_win\\Kavro_plot";
const std::string END_LINE = " End of KAVROP77, Press ENTER\n";

std::string example_deck() {
    std::ifstream in(std::string(KAVRO_SOURCE_DIR) + "/examples/Kavro-input.dat", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::set<std::string> plot_files(const testsupport::TempDrive& drive) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(drive.host(PLOT_DIR))) names.insert(e.path().filename().string());
    return names;
}

double pt_value(const std::string& pt, int record, int item) {
    double v = 0.0;
    std::memcpy(&v, pt.data() + static_cast<std::size_t>(record - 1) * 72 + static_cast<std::size_t>(item) * 8, 8);
    return v;
}

std::string e14(double v) { return platform::format_records("(1PE14.7)", {v}).at(0); }

class PostprocEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        drive_.write_file(DECK, example_deck());
        const auto sim = testsupport::run_program(KAVRO77_PATH, drive_.root(), "\n");
        ASSERT_EQ(sim.status, 0) << sim.output;
        pt_ = drive_.read_file(PT);
        ASSERT_GE(pt_.size(), 5u * 72);
    }

    testsupport::ProcessResult post(const std::string& dialogue) {
        return testsupport::run_program(KAVROP77_PATH, drive_.root(), dialogue);
    }

    testsupport::TempDrive drive_;
    std::string pt_;
};

TEST_F(PostprocEndToEnd, CommaLayoutThenPlainLayoutLeavesOnlyTheSecondRunsFiles) {
    // Comma layout, the whole window, every time quantity, the profile set 88,
    // every mesh position and every picture.
    const auto comma = post(",\n\n\n77\n\n88\n\n\n\n");
    ASSERT_EQ(comma.status, 0) << comma.output;
    EXPECT_TRUE(comma.output.ends_with(" \n" + END_LINE)) << comma.output;
    const auto first = plot_files(drive_);
    // the example has no gate circuit: the all-zero gate current gets no file
    const std::set<std::string> expected_first = {
        "CURVIX01.PLT", "CURVIX02.PLT", "CURVIX03.PLT", "CURVIX04.PLT", "CURVIX05.PLT", "CURVIX06.PLT",
        "CURVIX08.PLT", "CURVIX9T.PLT", "SURVIX01.PLT", "SURVIX06.PLT", "SURVIX09.PLT", "SURVIX10.PLT",
        "SURVIX11.PLT", "SURVIX12.PLT", "SURVIX13.PLT", "SURVIX19.PLT", "SURVIX20.PLT", "SURVIX21.PLT",
        "SURVIX22.PLT", "SURVIX9T.PLT", "SURVIX9H.PLT", "SURVIX9Z.PLT", "SURVIX9M.PLT"};
    EXPECT_EQ(first, expected_first);

    // The time axis holds every time point of the run from the first to the last.
    std::int32_t nt = 0;
    std::memcpy(&nt, pt_.data(), 4);
    const auto axis = testsupport::text_lines(drive_.read_file("C:\\Kavro_win\\Kavro_plot\\CURVIX9T.PLT"));
    ASSERT_GE(axis.size(), 5u);
    const std::string head = platform::format_records("(I5, ',', 1PE14.7, ',', 1PE14.7)",
                                                      {nt, pt_value(pt_, 4, 0), pt_value(pt_, nt + 3, 0)})
                                 .at(0);
    EXPECT_EQ(axis[0], head);

    // Plain layout, quantities 1 and 3, every second point; profile 1.
    const auto plain = post("\n\n\n1\n3\n0\n-2\n1\n0\n\n\n\n");
    ASSERT_EQ(plain.status, 0) << plain.output;
    EXPECT_TRUE(plain.output.ends_with(" \n" + END_LINE)) << plain.output;
    EXPECT_EQ(plot_files(drive_), (std::set<std::string>{"CURVIX01.PLT", "CURVIX03.PLT", "SURVIX01.PLT"}));

    // CURVIX01: every second time point from the first, with the last point of
    // the window closing the list; values and comments are the simulator's.
    const auto curve = testsupport::text_lines(drive_.read_file("C:\\Kavro_win\\Kavro_plot\\CURVIX01.PLT"));
    const int kept = (nt - 1) / 2 + 1 + ((nt - 1) % 2 != 0 ? 1 : 0);
    const int rows9 = (kept + 8) / 9 * 9;
    ASSERT_EQ(curve.size(), static_cast<std::size_t>(1 + 2 * rows9 / 9 + 3));
    EXPECT_EQ(curve[0], platform::format_records("(I5)", {kept}).at(0));
    EXPECT_EQ(curve[1].substr(0, 28), e14(pt_value(pt_, 4, 0)) + e14(pt_value(pt_, 6, 0)));
    const std::string& first_values = curve[1 + static_cast<std::size_t>(rows9 / 9)];
    EXPECT_EQ(first_values.substr(0, 28), e14(pt_value(pt_, 4, 1)) + e14(pt_value(pt_, 6, 1)));
    const std::size_t last_time_line = static_cast<std::size_t>(1 + (kept - 1) / 9);
    const std::size_t last_time_col = static_cast<std::size_t>((kept - 1) % 9) * 14;
    EXPECT_EQ(curve[last_time_line].substr(last_time_col, 14), e14(pt_value(pt_, nt + 3, 0)));

    std::string com1 = pt_.substr(72, 72);
    std::replace(com1.begin(), com1.end(), ',', ';');
    EXPECT_EQ(curve[curve.size() - 2], com1);
    EXPECT_EQ(curve[curve.size() - 1], pt_.substr(144, 72));
    EXPECT_NE(curve[curve.size() - 3].find("Current diode (A)"), std::string::npos);
}

TEST_F(PostprocEndToEnd, AProgramBreakInTheMenuKeepsTheFilesWrittenSoFar) {
    // The time-series files are written; "B" in the profile menu ends the program.
    const auto r = post("\n\n\n2\n0\n\nB\n\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.output.ends_with(" \n" + END_LINE)) << r.output;
    EXPECT_EQ(plot_files(drive_), (std::set<std::string>{"CURVIX02.PLT"}));
}

}  // namespace

}  // namespace end_to_end_test
