/*
 * Checks that a file opened whole is written out of sight and replaces the file of its final name
 * only when it is closed complete. The unit tests use open_unit, write_record, flush_unit, then
 * close_unit or close_all_units, with a fresh TempDrive for each case. The stream tests call
 * fopen_whole, which returns the temporary path through its out argument. They then call
 * fclose_whole, which takes that path, the final one and a keep flag. After each ending,
 * folder_entries confirms that only the final name is left in its folder.
 */
#include "platform/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/iostat.h"
#include "platform/units.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_drive.h"

namespace whole_file_test {

namespace {

namespace fs = std::filesystem;
namespace io = platform::iostat;

// Each loop pass and test ends this unit before the next one opens it again.
constexpr int UNIT = 21;
constexpr const char* PLOT = "C:\\Kavro_win\\Kavro_plot\\CURVIX01.PLT";

// Every entry of the folder of name, so that a leftover temporary file shows.
std::vector<std::string> folder_entries(const testsupport::TempDrive& drive, const char* name) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(drive.host(name)).parent_path())) {
        names.push_back(e.path().filename().string());
    }
    return names;
}

// Defaults to Replace, under which an existing file of the name may be opened; the rules test
// passes New and Old to show how they fail.
platform::OpenSpec whole_spec(platform::FileStatus status = platform::FileStatus::Replace) {
    platform::OpenSpec spec;
    spec.name = PLOT;
    spec.status = status;
    spec.whole = true;
    return spec;
}

// How a whole file can end: only the first takes the name; every other leaves
// the old file of the name as it was and no temporary file behind.
TEST(WholeFileUnit, TakesItsNameOnlyWhenClosedComplete) {
    enum class End { Keep, Remove, ProgramStop, WriteFails };
    struct Case {
        const char* what;
        End end;
    };
    for (const Case& c : {Case{"closed with keep", End::Keep}, Case{"closed with remove", End::Remove},
                          Case{"left open at program stop", End::ProgramStop},
                          Case{"file-size limit", End::WriteFails}}) {
        // A fresh drive per case, so files left by one ending cannot hide those of the next.
        testsupport::TempDrive drive;
        drive.write_file(PLOT, "old\r\n");
        ASSERT_EQ(platform::open_unit(UNIT, whole_spec()), io::OK) << c.what;
        // Before its close the name still shows the old file.
        ASSERT_EQ(platform::write_record(UNIT, "new"), io::OK) << c.what;
        // The flush pushes "new" out of any buffer, so the next check shows it missed the named
        // file and was not merely still buffered.
        platform::flush_unit(UNIT);
        EXPECT_EQ(drive.read_file(PLOT), "old\r\n") << c.what;
        int status = io::OK;
        switch (c.end) {
            case End::Keep: status = platform::close_unit(UNIT); break;
            case End::Remove: status = platform::close_unit(UNIT, true); break;
            case End::ProgramStop: platform::close_all_units(); break;
            case End::WriteFails: {
                // With a limit of 8 the 100-character record cannot all be written, so the close
                // must report failure and keep the old file.
                testsupport::FileSizeLimit limit(8);
                platform::write_record(UNIT, std::string(100, 'x'));
                status = platform::close_unit(UNIT);
                EXPECT_NE(status, io::OK) << c.what;
                break;
            }
        }
        if (c.end == End::Keep) {
            EXPECT_EQ(status, io::OK);
            EXPECT_EQ(drive.read_file(PLOT), "new\r\n");
            struct stat st {};
            ASSERT_EQ(::stat(drive.host(PLOT).c_str(), &st), 0);
            // umask can only be read by setting it, so it is set to 0 and restored at once; a mask
            // of 022 expects mode 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "a finished file has the usual permissions";
        } else {
            EXPECT_EQ(drive.read_file(PLOT), "old\r\n") << c.what;
        }
        EXPECT_EQ(folder_entries(drive, PLOT), std::vector<std::string>{"CURVIX01.PLT"}) << c.what;
    }
}

TEST(WholeFileUnit, OpenRulesOfTheFinalName) {
    testsupport::TempDrive drive;
    drive.write_file(PLOT, "old\r\n");
    // New fails because the final name already exists; Old is refused as incompatible with a whole
    // file even though the name exists.
    EXPECT_EQ(platform::open_unit(UNIT, whole_spec(platform::FileStatus::New)), io::ALREADY_EXISTS);
    EXPECT_EQ(platform::open_unit(UNIT, whole_spec(platform::FileStatus::Old)), io::INCOMPATIBLE_ACCESS);
    auto in_missing_folder = whole_spec();
    in_missing_folder.name = "C:\\Kavro_win\\nowhere\\CURVIX01.PLT";
    // A missing folder is reported as such, and none of these failed opens leaves a file behind.
    EXPECT_EQ(platform::open_unit(UNIT, in_missing_folder), io::PATH_NOT_FOUND);
    EXPECT_EQ(folder_entries(drive, PLOT), std::vector<std::string>{"CURVIX01.PLT"});
}

TEST(WholeFileStream, RenamedOnlyWhenEverythingReachedTheFile) {
    testsupport::TempDrive drive;
    const std::string path = drive.host(PLOT);
    drive.write_file(PLOT, "old");
    std::string temp;
    {
        std::FILE* f = platform::fopen_whole(path, "wb", temp);
        ASSERT_NE(f, nullptr);
        // The temporary file sits in the final name's folder, so the closing rename does not cross
        // folders.
        EXPECT_EQ(fs::path(temp).parent_path(), fs::path(path).parent_path());
        std::fputs("picture", f);
        EXPECT_EQ(platform::fclose_whole(f, temp, path, true), 0);
        EXPECT_EQ(drive.read_file(PLOT), "picture");
    }
    {
        std::FILE* f = platform::fopen_whole(path, "wb", temp);
        ASSERT_NE(f, nullptr);
        // With a 4-byte limit the 16-character text cannot all be written, so fclose_whole returns
        // nonzero and the earlier "picture" stays.
        testsupport::FileSizeLimit limit(4);
        std::fputs("a longer picture", f);
        EXPECT_NE(platform::fclose_whole(f, temp, path, true), 0);
    }
    {
        std::FILE* f = platform::fopen_whole(path, "wb", temp);
        ASSERT_NE(f, nullptr);
        std::fputs("dropped", f);
        // Closing with false drops the temporary file and still reports success.
        EXPECT_EQ(platform::fclose_whole(f, temp, path, false), 0);
    }
    EXPECT_EQ(drive.read_file(PLOT), "picture");
    EXPECT_EQ(folder_entries(drive, PLOT), std::vector<std::string>{"CURVIX01.PLT"});
}

// A final name as long as a file name may be still gets its temporary file
// beside it (with a name cut to fit) and then its own name.
TEST(WholeFileStream, LongestFileNameIsWrittenWhole) {
    testsupport::TempDrive drive;
    // NAME_MAX - 4 characters plus ".met" make a name of exactly NAME_MAX, leaving no room to
    // lengthen it for the temporary name.
    const std::string path = drive.root() + "/" + std::string(NAME_MAX - 4, 'n') + ".met";
    std::string temp;
    std::FILE* f = platform::fopen_whole(path, "w", temp);
    ASSERT_NE(f, nullptr) << std::strerror(errno);
    EXPECT_EQ(fs::path(temp).parent_path(), fs::path(path).parent_path());
    // Only the first 200 characters are checked, since the temporary name is cut to fit and its
    // tail is not fixed.
    EXPECT_EQ(fs::path(temp).filename().string().substr(0, 200), std::string(200, 'n'));
    std::fputs("plot", f);
    EXPECT_EQ(platform::fclose_whole(f, temp, path, true), 0);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(fs::exists(temp));
}

}  // namespace

}  // namespace whole_file_test
