/*
 * Checks how qqlibdir fills a buffer with the data directory, taken from the GRAVEX variable, then
 * the registry path read by qqregpth, then a built-in default, and how it cuts the result to the
 * given size. Also checks how qqmapfil opens map files below that directory or the user's map
 * file, and covers a few small device routines. DataDirectoryTest clears the registry and both
 * variables in SetUp. Its two EnvGuard members, built before SetUp and destroyed after TearDown,
 * put the variables back as they were.
 */
#include "plotlib/core/data_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "library_fixture.h"
#include "platform/registry.h"

namespace data_directory_test {

namespace {

using coretest::LibraryTest;
using coretest::StdoutCapture;

// Keeps an environment variable as it was around a test.
class EnvGuard {
public:
    // An unset variable leaves old_ empty, which the destructor turns back into unsetenv.
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvGuard() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // The name is not copied, so it must outlive the guard, as the string literals given by the
    // fixture do.
    const char* name_;
    std::optional<std::string> old_;
};

class DataDirectoryTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        platform::registry_clear();
        unsetenv("GRAVEX");
        unsetenv("KAVRO_TEST_LIBDIR");
    }
    void TearDown() override {
        platform::registry_clear();
        LibraryTest::TearDown();
    }
    EnvGuard gravex_{"GRAVEX"};
    EnvGuard other_{"KAVRO_TEST_LIBDIR"};
};

TEST_F(DataDirectoryTest, LookupOrder) {
    const std::string longRegistry(131, 'r');
    struct Case {
        const char* name;
        const char* key;
        const char* env;        // GRAVEX, or null for unset
        const char* otherEnv;   // KAVRO_TEST_LIBDIR
        const char* registry;   // "Path" under "SOFTWARE\Gravex", or null
        int size;
        std::string expected;   // buffer afterwards ("preset" when unchanged)
        int result;
    };
    // With 131 characters accepted and 132 not, a registry value one longer than the largest is
    // ignored and the default is used.
    const std::string tooLong(132, 'r');
    const Case cases[] = {
        {"variable wins", "GRAVEX", "/opt/grv", nullptr, "d:\\reg", 256, "/opt/grv", 8},
        {"registry", "GRAVEX", nullptr, nullptr, "d:\\reg", 256, "d:\\reg", 6},
        {"default", "GRAVEX", nullptr, nullptr, nullptr, 256, "c:\\gravex", 9},
        {"longest registry value", "GRAVEX", nullptr, nullptr, longRegistry.c_str(), 256, longRegistry, 131},
        {"registry value too long", "GRAVEX", nullptr, nullptr, tooLong.c_str(), 256, "c:\\gravex", 9},
        {"variable cut", "GRAVEX", "/a/very/long/dir", nullptr, nullptr, 6, "/a/ver", 6},
        {"default cut", "GRAVEX", nullptr, nullptr, nullptr, 4, "c:\\g", 4},
        {"registry cut", "GRAVEX", nullptr, nullptr, "d:\\registry", 5, "d:\\re", 5},
        {"variable only", "GRVENV", "/opt/grv", nullptr, "d:\\reg", 256, "/opt/grv", 8},
        {"variable only, unset", "GRVENV", nullptr, nullptr, "d:\\reg", 256, "preset", 0},
        {"own variable", "KAVRO_TEST_LIBDIR", "/opt/grv", "/own", "d:\\reg", 256, "/own", 4},
        {"own variable, unset", "KAVRO_TEST_LIBDIR", "/opt/grv", nullptr, "d:\\reg", 256, "preset", 1},
    };
    // The result is the length written: "/opt/grv" gives 8 and "c:\gravex" gives 9, and a size of
    // 6 cuts "/a/very/long/dir" to "/a/ver" with result 6.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::registry_clear();
        if (c.env) setenv("GRAVEX", c.env, 1); else unsetenv("GRAVEX");
        if (c.otherEnv) setenv("KAVRO_TEST_LIBDIR", c.otherEnv, 1); else unsetenv("KAVRO_TEST_LIBDIR");
        // The key and value names differ in case from those RegistryReader uses, so the registry
        // lookup must match them without regard to case.
        if (c.registry) platform::registry_set_value("Software\\GRAVEX", "path", c.registry);
        std::string buf(300, '#');
        std::strcpy(buf.data(), "preset");
        const int r = plotlib::qqlibdir(c.key, buf.data(), c.size);
        EXPECT_EQ(std::string(buf.c_str()), c.expected);
        // Only the unset own variable has this pair of expectations; its exact return value is
        // left open.
        if (c.result == 1 && c.expected == "preset") {
            EXPECT_NE(r, 0);  // an unset variable of its own: nonzero
        } else {
            EXPECT_EQ(r, c.result);
        }
        // Everything after "preset" and its terminator starts as '#'. For size 6, index 7 must
        // still hold '#', so the write stops at the terminator in buf[size].
        if (c.size + 1 >= 7) {
            EXPECT_EQ(buf[static_cast<std::size_t>(c.size) + 1], '#');
        }
    }
}

TEST_F(DataDirectoryTest, RegistryReader) {
    char buf[64] = "preset";
    // Without the key, and later without the Path value, the reader returns 1 and leaves the
    // buffer untouched.
    EXPECT_EQ(plotlib::qqregpth(buf, 63), 1);  // no key
    EXPECT_STREQ(buf, "preset");
    platform::registry_set_value("SOFTWARE\\Gravex", "Other", "x");
    EXPECT_EQ(plotlib::qqregpth(buf, 63), 1);  // key without the value
    EXPECT_STREQ(buf, "preset");
    platform::registry_set_value("SOFTWARE\\Gravex", "Path", "e:\\lib");
    EXPECT_EQ(plotlib::qqregpth(buf, 63), 0);
    EXPECT_STREQ(buf, "e:\\lib");
}

TEST_F(DataDirectoryTest, MapFiles) {
    const std::filesystem::path lib = dir_ / "lib";
    std::filesystem::create_directories(lib / "map");
    // Each file holds its own name, so the bytes read back show which file qqmapfil opened.
    for (const char* name : {"map3.dat", "gshhs_l.b", "gshhs_f.b", "wdb_rivers_i.b"})
        std::ofstream(lib / "map" / name) << name;
    // The user map lies in the working directory, not under lib/map.
    std::ofstream(dir_ / "user.map") << "user.map";
    setenv("GRAVEX", lib.c_str(), 1);
    const std::string d = lib.string();
    struct Case {
        int kind, mapKind, userMode;
        const char* contents;   // null: refused
        std::string parameter;  // of warning 36
    };
    const Case cases[] = {
        {3, 0, 0, "map3.dat", ""},
        {21, 0, 0, "gshhs_l.b", ""},
        {24, 0, 0, "gshhs_f.b", ""},
        {22, 4, 0, "wdb_rivers_i.b", ""},
        {25, 0, 2, "user.map", ""},
        {25, 0, 1, "user.map", ""},
        {19, 0, 0, nullptr, d},
        {26, 0, 0, nullptr, d},
        {25, 0, 0, nullptr, d},
        {5, 0, 0, nullptr, d + "\\map\\map5.dat"},
        {22, 0, 0, nullptr, d + "\\map\\gshhs_i.b"},
    };
    // Kind 22 opens the rivers file only with mapKind 4, and otherwise the missing gshhs_i.b. Kind
    // 25 needs a nonzero userMapMode, and kinds 19 and 26 are refused with a warning naming only
    // the directory.
    for (const Case& c : cases) {
        // The trace value is kind * 10 + userMode, for example 251 for kind 25 with mode 1.
        SCOPED_TRACE(c.kind * 10 + c.userMode);
        plotlib::LibraryState& s = state();
        s.mapKind = c.mapKind;
        s.userMapMode = static_cast<uint8_t>(c.userMode);
        std::strcpy(s.userMapFile, "user.map");
        std::string out;
        std::FILE* f = nullptr;
        {
            StdoutCapture capture;
            f = plotlib::qqmapfil(s, c.kind);
            out = capture.text();
        }
        if (c.contents != nullptr) {
            ASSERT_NE(f, nullptr);
            char text[32] = {};
            const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
            std::fclose(f);
            EXPECT_EQ(std::string(text, n), c.contents);
            EXPECT_EQ(out, "");
        } else {
            EXPECT_EQ(f, nullptr);
            // The routine named is "test", the name state() passes to qqlevel, and the missing
            // path joins the directory with backslashes.
            EXPECT_EQ(out, " <<<< Warning 36: File error in test!   (" + c.parameter + ")\n");
        }
    }
}

TEST(SmallDeviceRoutinesTest, Stubs) {
    char text[9] = {};
    EXPECT_EQ(plotlib::qqsysdir(text), 0);
    // The name fills all eight characters, so the nine-byte buffer leaves room only for the
    // terminator.
    EXPECT_STREQ(text, "SYS$GRV1");
    EXPECT_STREQ(plotlib::qqnulop(), "");
    int result = 0;
    plotlib::qqval2(result);
    EXPECT_EQ(result, 2);

    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const int32_t words[3] = {1, -2, 3};
    std::fwrite(words, 4, 3, f);
    std::rewind(f);
    int32_t read[3] = {};
    // Reads two 4-byte words and returns 0 when both were read.
    EXPECT_EQ(plotlib::qqfrd4(99, read, 2, f), 0);
    EXPECT_EQ(read[0], 1);
    EXPECT_EQ(read[1], -2);
    EXPECT_EQ(plotlib::qqfrd4(0, read, 2, f), 1);  // only one item left
    EXPECT_EQ(read[0], 3);
    std::fclose(f);
}

}  // namespace

}  // namespace data_directory_test
