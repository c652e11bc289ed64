// The 2-D viewer's exports when the disk takes no more (here: a file-size
// limit): the picture and the data file are whole or absent, the fault is
// reported as the viewer's file faults are, and the program ends with
// status 1.
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <string>

#include "tests/support/file_size_limit.h"
#include "tests/support/process.h"
#include "tests/viewer2d/curvix_fixture.h"

namespace curvixtest {
namespace curvix_whole_exports_test {
namespace {

const std::string PNG = PLOT_DIR + "CURVIX-2024.07.05-09.30-YT.PNG";
const std::string DATA = PLOT_DIR + "DATA2D-2024.07.05-09.30.DAT";

// More than ten points' data file, less than the window's picture.
constexpr rlim_t kLimit = 2048;

PlotFile wave(int n) {
    return curve(n, 1e-7, [](int k) { return 100.0 * std::sin(0.3 * k); }, "IDI (A)");
}

class CurvixWholeExports : public CurvixTest {
protected:
    RunResult run_limited(const std::string& input) {
        testsupport::FileSizeLimit limit(kLimit);
        return run(input);
    }
    bool no_partial_files() const { return testsupport::partial_files(drive.host(PLOT_DIR)).empty(); }
};

// The picture fails: the data file is still written whole, then the
// picture's fault stops the program.
TEST_F(CurvixWholeExports, PictureThatCannotBeWrittenStopsAfterTheDataFile) {
    put(1, wave(10));
    const RunResult r = run_limited("\n\n\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(" " + DATA + "\n " + PNG + "\n IOSTAT= 192 File size limit exceeded\n Error, End of KAVROP77;"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("Normal End"), std::string::npos);
    EXPECT_FALSE(drive.exists(PNG));
    EXPECT_EQ(lines(drive.read_file(DATA)).size(), 10u);
    EXPECT_TRUE(no_partial_files());
}

// Both fail: the data file's fault is reported, and neither file is left.
TEST_F(CurvixWholeExports, DataFileThatCannotBeWrittenLeavesNoFile) {
    put(1, wave(400));
    const RunResult r = run_limited("\n\n\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(" " + DATA + "\n IOSTAT= 192 File size limit exceeded\n Error, End of KAVROP77;"), std::string::npos)
        << r.output;
    EXPECT_FALSE(drive.exists(PNG));
    EXPECT_FALSE(drive.exists(DATA));
    EXPECT_TRUE(no_partial_files());
}

#if defined(CURVIX_PATH)

// The program under a file-size limit of 8 KiB, as "ulimit -f 8" sets it:
// the limit's signal does not end it, the writes fail, exit status 1, no cut
// file.
TEST_F(CurvixWholeExports, ProgramUnderAFileSizeLimitEndsWithStatusOne) {
    put(1, wave(400));
    const testsupport::ProcessResult r = testsupport::run_program(CURVIX_PATH, drive.root(), "\n\n\n\n", "", 8192);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(" IOSTAT= 192 File size limit exceeded"), std::string::npos) << r.output;
    EXPECT_FALSE(drive.exists(PNG));
    EXPECT_FALSE(drive.exists(DATA));
    EXPECT_TRUE(no_partial_files());
}

#endif

}  // namespace
}  // namespace curvix_whole_exports_test
}  // namespace curvixtest
