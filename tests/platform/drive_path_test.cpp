#include "platform/drive_path.h"
#include "platform/units.h"
#include "tests/support/temp_drive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace drive_path_test {

namespace {

// Sets or unsets an environment variable for one test and puts it back.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    ~EnvVar() { set(old_ ? old_->c_str() : nullptr); }
    void set(const char* value) {
        if (value != nullptr) {
            ::setenv(name_, value, 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

struct PathCase {
    const char* windows_name;
    const char* expected;
};

TEST(DrivePath, MapsWindowsNamesOntoTheDriveDirectory) {
    EnvVar drive("KAVRO_DRIVE_C", "/srv/drive");
    const PathCase cases[] = {
        {"C:\\Kavro_win\\Kavro_dat\\Datpt.dat", "/srv/drive/Kavro_win/Kavro_dat/Datpt.dat"},
        {"c:\\Kavro_win\\Kavro-output.dat", "/srv/drive/Kavro_win/Kavro-output.dat"},
        {"C:/Kavro_win/mixed\\slashes.dat", "/srv/drive/Kavro_win/mixed/slashes.dat"},
        {"C:Kavro_win\\x.dat", "/srv/drive/Kavro_win/x.dat"},
        {"C:\\", "/srv/drive/"},
        {"C:", "/srv/drive/"},
        // Fixed-length name texts carry blanks at their end.
        {"C:\\Kavro_win\\Datrst.dat      ", "/srv/drive/Kavro_win/Datrst.dat"},
        // The root of the current drive, which is C.
        {"\\Kavro_win\\x.dat", "/srv/drive/Kavro_win/x.dat"},
        // No drive: relative to the working directory.
        {"Kavro_plot\\CURVIX01.PLT", "Kavro_plot/CURVIX01.PLT"},
        {"gravex.err", "gravex.err"},
        {"", ""},
        // Drives other than C do not exist.
        {"D:\\Kavro_win\\x.dat", ""},
        {"a:\\x", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::host_path(c.windows_name), c.expected) << c.windows_name;
    }
}

TEST(DrivePath, RootWithTrailingSlashGivesNoDoubleSlash) {
    EnvVar drive("KAVRO_DRIVE_C", "/srv/drive/");
    EXPECT_EQ(platform::host_path("C:\\a\\b.dat"), "/srv/drive/a/b.dat");
    drive.set("/");
    EXPECT_EQ(platform::host_path("C:\\a\\b.dat"), "/a/b.dat");
}

TEST(DrivePath, DefaultDriveIsTheHomeDirectory) {
    EnvVar drive("KAVRO_DRIVE_C", nullptr);
    EnvVar home("HOME", "/home/tester");
    EXPECT_EQ(platform::host_path("C:\\Kavro_win\\Kavro-input.dat"),
              "/home/tester/Kavro_win/Kavro-input.dat");
    drive.set("");  // empty counts as unset
    EXPECT_EQ(platform::host_path("C:\\x"), "/home/tester/x");
}

TEST(DrivePath, EnvironmentIsReadAtEachCall) {
    EnvVar drive("KAVRO_DRIVE_C", "/first");
    EXPECT_EQ(platform::host_path("C:\\f"), "/first/f");
    drive.set("/second");
    EXPECT_EQ(platform::host_path("C:\\f"), "/second/f");
}

}  // namespace

namespace {

TEST(DrivePathCase, AnExistingFileIsFoundWhateverTheCaseOfItsName) {
    testsupport::TempDrive drive;
    drive.write_file("C:\\Kavro_win\\Kavro_dat\\Datpt.dat", "x");
    const std::string found = platform::host_path("C:\\KAVRO_WIN\\KAVRO_DAT\\DATPT.DAT");
    EXPECT_EQ(found, drive.root() + "/Kavro_win/Kavro_dat/Datpt.dat");
    EXPECT_TRUE(platform::file_exists("C:\\kavro_win\\kavro_dat\\datpt.dat"));
    // a file that does not exist keeps the program's spelling
    EXPECT_EQ(platform::host_path("C:\\Kavro_win\\Kavro_plot\\CURVIX01.PLT"),
              drive.root() + "/Kavro_win/Kavro_plot/CURVIX01.PLT");
}

// Where the directory holds several spellings of one name, each spelling
// opens its own file, not the first of them the directory happens to list.
TEST(DrivePathCase, TheExactSpellingComesFirst) {
    testsupport::TempDrive drive;
    const char* spellings[] = {"data.dat", "Data.dat", "DATA.DAT", "datA.daT", "DaTa.DaT", "data.DAT"};
    // Written under their host names: the drive's own lookup is what is tested.
    for (const char* name : spellings) std::ofstream(drive.root() + "/" + name) << name;
    for (const char* name : spellings) {
        EXPECT_EQ(drive.read_file(std::string("C:\\") + name), name);
    }
}

}  // namespace

}  // namespace drive_path_test
