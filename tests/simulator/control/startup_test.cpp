/*
 * Checks devsim_startup under a pinned clock: the protocol header it writes, the banner on the
 * console, the start-up values it stores in CB and STARTUP, and the result files it opens. Two
 * tests seed the profile file PX first, to see how the node count in its 8-byte header is read
 * back and how an empty or short file is dropped. The Program tests run the built executable in a
 * scratch directory. With nothing there, it stops after its error prompt. A second copy is refused
 * while a first copy holds the protocol open.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/local_clock.h"
#include "platform/units.h"
#include "simulator/control/devsim.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/startup_state.h"
#include "tests/support/process.h"
#include "tests/support/temp_drive.h"

namespace startup_test {

namespace {

using sim::CB;

const char* PROT = "C:\\Kavro_win\\Kavro-output.dat";
const char* PX = "C:\\Kavro_win\\Kavro_dat\\Datpx.dat";
const char* PT = "C:\\Kavro_win\\Kavro_dat\\Datpt.dat";
const char* RST = "C:\\Kavro_win\\Kavro_dat\\Datrst.dat";

// Packs nt and then nx as 4-byte integers in host byte order, the 8-byte header that start-up
// reads from an existing profile file.
std::string header_of(std::int32_t nt, std::int32_t nx) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &nt, 4);
    std::memcpy(s.data() + 4, &nx, 4);
    return s;
}

class StartUp : public ::testing::Test {
protected:
    testsupport::TempDrive drive;
    // Each reset runs before devsim_startup so no state from an earlier test leaks into the stored
    // values; the pinned clock makes the header time and TSTART fixed.
    void SetUp() override {
        sim::cb_initialize();
        sim::cbtxt_initialize();
        sim::STARTUP = {};
        platform::set_clock_source([] { return platform::LocalDateTime{2026, 3, 3, 9, 5, 7, 250}; });
    }
    // An empty function hands the clock back to its default source.
    void TearDown() override { platform::set_clock_source({}); }
};

TEST_F(StartUp, WritesTheProtocolHeaderAndOpensTheResultFiles) {
    testsupport::ConsoleCapture console;
    sim::devsim_startup();
    const std::string stars(129, '*');
    // The header starts with a form feed and is framed by two lines of 129 stars; the time reads
    // 09.05.07, the 250 ms of the pinned clock dropped. Only this prefix of the protocol is
    // compared.
    const std::string expected_head = "\f\r\n\r\n " + stars + "\r\n\r\n Program KAVRO; output\r\n ---------------------\r\n\r\n"
                                      " date: 03.03.2026   time: 09.05.07\r\n\r\n " + stars + "\r\n\r\n";
    // Without the flush the header may still sit in the unit's buffer and the file read would miss
    // it.
    platform::flush_unit(CB.IUPROT);
    const std::string prot = drive.read_file(PROT);
    EXPECT_EQ(prot.substr(0, expected_head.size()), expected_head);
    EXPECT_NE(console.output().find(" Program KAVRO; Version 8.2"), std::string::npos);
    EXPECT_EQ(CB.LINES, 16);
    EXPECT_NEAR(CB.EGMIN, 0.8306900277, 1e-10);
    EXPECT_NEAR(sim::STARTUP.EG300, 1.1188980900, 1e-10);
    EXPECT_EQ(CB.EG(1), 0.0);
    EXPECT_EQ(CB.TNODE(1), 0.0);
    EXPECT_EQ(CB.MAXFLD, 1e6);
    // The 250 ms of the pinned clock survive here as the 0.25 s fraction, and 9:05:07 adds 32707 s
    // to the day count.
    EXPECT_DOUBLE_EQ(CB.TSTART, 5540.0 * 86400 + 9 * 3600 + 5 * 60 + 7 + 0.25);
    EXPECT_TRUE(drive.exists(PT));
    EXPECT_TRUE(drive.exists(PX));
    EXPECT_TRUE(drive.exists(RST));
    EXPECT_EQ(CB.IUERR, CB.IUSCR);
}

TEST_F(StartUp, ReadsTheNodeCountOfAnEarlierProfileFile) {
    // The header plus 3200 bytes, 8 per node for NX=400, forms one record of 3208 bytes.
    drive.write_file(PX, header_of(7, 400) + std::string(3200, 'x'));
    // A nonzero preset shows that start-up resets PXZ when the file already holds data.
    CB.PXZ = 9;
    testsupport::ConsoleCapture console;
    sim::devsim_startup();
    EXPECT_EQ(sim::STARTUP.NX, 400);
    EXPECT_EQ(CB.PXZ, 0);
    EXPECT_TRUE(sim::STARTUP.EXPX);
    // reopened with records of 8*NX+8 bytes: record 2 starts at byte 3208
    double value = 1.5;
    ASSERT_EQ(platform::write_direct(CB.IUPX, 2, &value, 8), 0);
    // Record 2 ends at 3208 + 3208 = 6416 bytes, which proves the record length of the reopened
    // unit.
    EXPECT_EQ(platform::unit_size(CB.IUPX), 3208 + 3208);
}

TEST_F(StartUp, DropsAnEmptyOrHeaderlessProfileFile) {
    // Once with an empty file and once with 5 bytes, too few for the 8-byte header.
    for (const std::string& content : {std::string(), std::string(5, 'z')}) {
        // The fixture resets STARTUP only once per test, so each pass resets it itself.
        sim::STARTUP = {};
        drive.write_file(PX, content);
        testsupport::ConsoleCapture console;
        sim::devsim_startup();
        EXPECT_EQ(sim::STARTUP.NX, 1);
        // Streaming the size tells which of the two contents failed.
        EXPECT_EQ(platform::unit_size(CB.IUPX), 0) << content.size();
        // Closing the units lets the next pass rewrite PX and lets start-up open every unit again.
        platform::close_all_units();
    }
}

std::string make_empty_dir() {
    // mkdtemp replaces the XXXXXX in place and creates the directory; on failure it returns null
    // and the helper returns an empty string, which the test rejects.
    char templ[] = "/tmp/kavro-empty-XXXXXX";
    const char* d = mkdtemp(templ);
    return d ? d : "";
}

TEST(Program, OnAnEmptyDriveCStopsAfterItsMessage) {
    const std::string empty = make_empty_dir();
    ASSERT_FALSE(empty.empty());
    const auto r = testsupport::run_program(KAVRO77_PATH, empty, "");
    // Removed before the checks, so a failing expectation still leaves no directory behind.
    std::filesystem::remove_all(empty);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find(" Program KAVRO; Version 8.2"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" Error, End of KAVRO; press ENTER"), std::string::npos) << r.output;
}

TEST(Program, ASecondCopyIsRefusedAndLeavesTheFirstCopysProtocol) {
    testsupport::TempDrive drive;
    testsupport::RunningProgram first(KAVRO77_PATH, drive.root());
    // without a deck the first copy stops at its prompt, holding the protocol
    ASSERT_TRUE(first.wait_for_output(" Error, End of KAVRO; press ENTER"));
    // The snapshot lets the test show that the refused copy wrote nothing to the protocol.
    const std::string before = drive.read_file(PROT);

    const auto second = testsupport::run_program(KAVRO77_PATH, drive.root(), "");
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.output.find(" Error during opening of fileC:\\Kavro_win\\Kavro-output.dat\n IOSTAT= 134\n"),
              std::string::npos)
        << second.output;
    EXPECT_NE(second.output.find("File already in use"), std::string::npos);
    EXPECT_NE(second.output.find(" No multiple use of KAVRO77.EXE possible"), std::string::npos);
    EXPECT_NE(second.output.find(" Error, End of KAVRO; press ENTER"), std::string::npos);
    EXPECT_EQ(drive.read_file(PROT), before);

    // The newline answers the first copy's prompt so that it can end.
    const auto r = first.finish("\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(" No input file on harddisk"), std::string::npos);
    // the empty deck it created is gone again, and so are its empty result files
    EXPECT_FALSE(drive.exists("C:\\Kavro_win\\Kavro-input.dat"));
    EXPECT_FALSE(drive.exists(PT));
}

}  // namespace

}  // namespace startup_test
