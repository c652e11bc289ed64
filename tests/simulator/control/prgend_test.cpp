/*
 * Tests of PRGEND, which ends a run with an end code by leaving through a thrown ProgramStop that
 * carries the exit status. It writes the end line, summary and CPU time to the protocol, and
 * closes the time-series, profile and restart files as the code directs, deleting owned files that
 * hold no results. It may also save a restart image with the code as entry mode. The EndOfRun
 * fixture resets the simulator, opens the four units on a temporary drive and captures the console
 * around the call. The ExitStatus tests check the mapping from end code to exit status without
 * running PRGEND.
 */
#include "simulator/ground/prgend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/clock.h"
#include "tests/support/sim_state.h"
#include "tests/support/temp_drive.h"

namespace prgend_test {

namespace {

using sim::CB;

// The tests open the units on these names and check the same names through drive for existence and
// content.
const char* PROT = "C:\\Kavro_win\\Kavro-output.dat";
const char* PT = "C:\\Kavro_win\\Kavro_dat\\Datpt.dat";
const char* PX = "C:\\Kavro_win\\Kavro_dat\\Datpx.dat";
const char* RST = "C:\\Kavro_win\\Kavro_dat\\Datrst.dat";
const char* DECK = "C:\\Kavro_win\\Kavro-input.dat";

// Unset OpenSpec fields, such as status, keep their defaults.
platform::OpenSpec direct(const char* name, int recl) {
    platform::OpenSpec s;
    s.name = name;
    s.access = platform::FileAccess::Direct;
    s.form = platform::FileForm::Unformatted;
    s.recl = recl;
    return s;
}

class EndOfRun : public ::testing::Test {
protected:
    testsupport::TempDrive drive;
    std::string screen;

    // The restart-save test also calls this once per case; it resets the simulator but not drive,
    // so files from an earlier case stay on it.
    void SetUp() override {
        testsupport::fresh_simulator_state();
        // Marks all three result files as owned by this run, which lets PRGEND delete them; one
        // test clears this to show that files it does not own are kept.
        sim::RESULT_FILES_OWNED = {true, true, true};
        CB.DIALOG = false;
        // Sends fault reports to the protocol unit; tests that want them on the screen switch this
        // to IUSCR.
        CB.IUERR = CB.IUPROT;
        CB.NMAX = 100;
        CB.DTOUT = 0;  // the final picture has tests of its own
        sim::CLOCK(0.0, CB.TSTART);
    }

    // ASSERT_* in a void helper returns only from the helper, and the calling test goes on. The
    // profile file gets 16-byte records, which the failed-picture test relies on.
    void open_files() {
        platform::OpenSpec prot;
        prot.name = PROT;
        prot.status = platform::FileStatus::Replace;
        ASSERT_EQ(platform::open_unit(CB.IUPROT, prot), 0);
        ASSERT_EQ(platform::open_unit(CB.IUPT, direct(PT, 72)), 0);
        ASSERT_EQ(platform::open_unit(CB.IUPX, direct(PX, 16)), 0);
        ASSERT_EQ(platform::open_unit(CB.IURST, direct(RST, 32000)), 0);
    }

    // status stays -1 if PRGEND returns instead of throwing, and -1 matches no expected status.
    // The default input answers the Press ENTER prompt.
    int end_run(int code, const std::string& input = "\n") {
        testsupport::ConsoleCapture console(input);
        int status = -1;
        try {
            sim::PRGEND(code);
        } catch (const platform::ProgramStop& stop) {
            status = stop.status;
        }
        screen = console.output();
        return status;
    }

    std::string protocol() const { return drive.read_file(PROT); }
};

// pt, px and rst say whether each file still exists after the end; summary says whether the Max-
// and Min-output block was written.
struct CodeCase {
    int code;
    int status;
    bool pt, px, rst;     // still there afterwards (counters 0, nothing saved)
    bool summary;
};

class EndCodes : public EndOfRun, public ::testing::WithParamInterface<CodeCase> {};

// The deck is opened so that the test can see whether the code closes it.
TEST_P(EndCodes, ClosesTheResultFilesAsTheCodeAsks) {
    const CodeCase& c = GetParam();
    open_files();
    platform::OpenSpec deck;
    deck.name = DECK;
    ASSERT_EQ(platform::open_unit(CB.IUDECK, deck), 0);
    EXPECT_EQ(end_run(c.code), c.status);
    EXPECT_EQ(drive.exists(PT), c.pt);
    EXPECT_EQ(drive.exists(PX), c.px);
    EXPECT_EQ(drive.exists(RST), c.rst);
    const std::string prot = protocol();
    EXPECT_EQ(prot.find(" Max- and Min-output:") != std::string::npos, c.summary);
    EXPECT_EQ(prot.find(" Number of time points in T-PLOT PTZ =       0") != std::string::npos, c.summary);
    // The code is right-aligned in three columns: code 5 gives "TYP =  5", code 12 gives "TYP =
    // 12".
    const std::string end_line = " program end, TYP =" + std::string(c.code < 10 ? "  " : " ") + std::to_string(c.code);
    // Only code 1 writes no end line.
    EXPECT_EQ(prot.find(end_line) != std::string::npos, c.code != 1) << prot;
    EXPECT_NE(prot.find(" total CPU-time="), std::string::npos);
    EXPECT_NE(screen.find(" Normal End of KAVRO, Press ENTER"), std::string::npos);
    // the deck is closed (kept) only for code 15
    EXPECT_EQ(platform::unit_connected(CB.IUDECK), c.code != 15);
    EXPECT_TRUE(drive.exists(DECK));
}

// Counters at 0 and no restart image: every closed result file is deleted;
// a file the code does not close stays.
INSTANTIATE_TEST_SUITE_P(AllCodes, EndCodes,
                         ::testing::Values(CodeCase{1, 0, false, false, false, true},
                                           CodeCase{2, 0, false, false, false, true},
                                           CodeCase{3, 3, false, false, false, false},
                                           CodeCase{4, 4, false, false, false, true},
                                           CodeCase{5, 5, false, false, false, false},
                                           CodeCase{6, 0, false, false, false, true},
                                           CodeCase{7, 7, false, false, false, false},
                                           CodeCase{8, 8, true, true, true, false},
                                           CodeCase{9, 9, false, true, true, false},
                                           CodeCase{10, 10, false, false, true, false},
                                           CodeCase{11, 11, false, false, false, false},
                                           CodeCase{12, 12, false, false, false, true},
                                           CodeCase{13, 13, false, false, false, true},
                                           CodeCase{14, 14, false, false, false, true},
                                           CodeCase{15, 15, false, false, false, false}));

// With non-zero point and picture counters, every file is kept. T and TFINS are held in
// microseconds: 10.0 prints as 1.000D-05 s.
TEST_F(EndOfRun, KeepsFilesThatHoldResults) {
    open_files();
    CB.PTZ = 5;
    CB.PXZ = 2;
    CB.T = 10.0;
    CB.TFINS = 10.0;
    CB.IUERR = CB.IUSCR;
    EXPECT_EQ(end_run(1), 0);
    EXPECT_TRUE(drive.exists(PT));
    EXPECT_TRUE(drive.exists(PX));
    EXPECT_TRUE(drive.exists(RST));
    EXPECT_NE(screen.find("\n End TFIN = 1.000D-05 s. is reached.\n"), std::string::npos) << screen;
    // the restart image was saved with the end code as entry mode
    const std::string image = drive.read_file(RST);
    // The integer part of the image starts after 54 records of 32000 bytes, at byte 1728000; the
    // flag is the image's first word.
    ASSERT_GE(image.size(), 54u * 32000u + 351u);
    std::int32_t flag = 0, entmod = 0;
    std::memcpy(&flag, image.data(), 4);
    const std::size_t ints = 54u * 32000u;
    // ENTMOD's position is taken from the live record layout, as its byte offset from IUKEY added
    // to that base.
    std::memcpy(&entmod, image.data() + ints + (reinterpret_cast<char*>(&CB.ENTMOD) - reinterpret_cast<char*>(&CB.IUKEY)), 4);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(entmod, 1);
}

// Code 4 deletes the restart file even with WRFLAG set, while PTZ = 1 keeps the time-series file.
TEST_F(EndOfRun, NumericalFailureDropsTheRestartImage) {
    open_files();
    CB.WRFLAG = 1;
    CB.T = 3.0;
    CB.PTZ = 1;
    EXPECT_EQ(end_run(4), 4);
    EXPECT_TRUE(drive.exists(PT));
    EXPECT_FALSE(drive.exists(RST));
}

// With DTOUT set, the final picture is written, the 16-byte profile records cannot hold it, and
// code 4 becomes 12, both as exit status and in the protocol.
TEST_F(EndOfRun, AFailedFinalPictureTurnsTheCodeInto12) {
    open_files();  // the profile file's records are far too short for 100 nodes
    CB.DTOUT = 2;
    CB.T = 3.0;
    CB.TFINS = 10.0;
    EXPECT_EQ(end_run(4), 12);
    const std::string prot = protocol();
    EXPECT_NE(prot.find(" program end, TYP = 12"), std::string::npos) << prot;
    // code 12 saves a restart image with its own code as entry mode
    const std::string image = drive.read_file(RST);
    ASSERT_GE(image.size(), 54u * 32000u + 351u);
    std::int32_t entmod = 0;
    std::memcpy(&entmod, image.data() + 54u * 32000u + (reinterpret_cast<char*>(&CB.ENTMOD) - reinterpret_cast<char*>(&CB.IUKEY)), 4);
    EXPECT_EQ(entmod, 12);
}

// A final restart save that fails leaves nothing to go on from: the screen
// says so whatever unit the faults go to, with whether the result files are
// complete, and a run that would have ended well exits non-zero.
TEST_F(EndOfRun, AFailedFinalRestartSaveIsReportedAndEndsNonZero) {
    struct Case {
        const char* name;
        int code;
        bool screen_mode;
        int status;
        const char* note;
    };
    const char* complete = " No restart image saved; the result files are complete";
    const char* incomplete = " No restart image saved; the result files are incomplete";
    const Case cases[] = {
        {"normal end, protocol mode", 1, false, 14, complete},
        {"normal end, screen mode", 1, true, 14, complete},
        {"stop by the user", 2, false, 14, complete},
        {"break", 6, false, 14, complete},
        {"time-series write error keeps its own status", 13, false, 13, incomplete},
        {"profile write error", 12, false, 12, incomplete},
    };
    // SetUp resets the simulator for each case, while the files from the previous case stay on the
    // drive.
    for (const Case& c : cases) {
        const std::string lost = c.note;
        SCOPED_TRACE(c.name);
        SetUp();
        open_files();
        // Records far shorter than the image's: every write of the save fails.
        platform::close_unit(CB.IURST, true);
        ASSERT_EQ(platform::open_unit(CB.IURST, direct(RST, 16)), 0);
        CB.DIALOG = c.screen_mode;
        CB.IUERR = c.screen_mode ? CB.IUSCR : CB.IUPROT;
        CB.PTZ = 5;
        CB.PXZ = 2;
        CB.T = 10.0;
        CB.TFINS = 10.0;
        EXPECT_EQ(end_run(c.code), c.status);
        EXPECT_TRUE(drive.exists(PT));
        EXPECT_TRUE(drive.exists(PX));
        // The fault once on the screen, with the name of the file, and in
        // protocol mode in the protocol as well.
        const std::string name = std::string(RST) + std::string(40 - std::string(RST).size(), ' ');
        const std::string report = "\n Writing error in output file\n " + name + "\n IOSTAT=";
        EXPECT_NE(screen.find(report), std::string::npos) << screen;
        // find equal to rfind means the report appears exactly once.
        EXPECT_EQ(screen.find(report), screen.rfind(report)) << screen;
        EXPECT_NE(screen.find(lost + "\n"), std::string::npos) << screen;
        EXPECT_EQ(screen.find(lost), screen.rfind(lost)) << screen;
        const std::string prot = protocol();
        // The protocol carries the fault and the note only in protocol mode, not in screen mode.
        EXPECT_EQ(prot.find(lost) != std::string::npos, !c.screen_mode) << prot;
        EXPECT_EQ(prot.find(" Writing error in output file") != std::string::npos, !c.screen_mode) << prot;
    }
}

// Code 3 deletes all three files when it owns them (see the table above); with ownership cleared,
// the pre-written contents must come out byte for byte.
TEST_F(EndOfRun, EarlierResultsSurviveARunThatNeverReplacedThem) {
    drive.write_file(PT, std::string(72 * 4, 'a'));
    drive.write_file(PX, std::string(64, 'b'));
    drive.write_file(RST, std::string(100, 'c'));
    open_files();
    sim::RESULT_FILES_OWNED = {false, false, false};
    EXPECT_EQ(end_run(3), 3);
    EXPECT_EQ(drive.read_file(PT), std::string(72 * 4, 'a'));
    EXPECT_EQ(drive.read_file(PX), std::string(64, 'b'));
    EXPECT_EQ(drive.read_file(RST), std::string(100, 'c'));
}

// 410.65 - 398.15 = 12.5 K prints as 1.2500000D+01. Protocol lines end in CR LF, and the block
// closes with a form feed.
TEST_F(EndOfRun, SummaryLayoutAndTemperatureRise) {
    open_files();
    CB.TEMP0 = 398.15;
    CB.TMPMAX = 410.65;
    CB.DTMINO = 1e30;  // no step yet: printed as zero
    CB.PTZ = 251;
    EXPECT_EQ(end_run(2), 0);
    const std::string prot = protocol();
    EXPECT_NE(prot.find("\r\n Max- and Min-output:\r\n --------------------\r\n\r\n"), std::string::npos) << prot;
    EXPECT_NE(prot.find(" DMAX1(TEMP-TEMP0)   = 1.2500000D+01 K\r\n"), std::string::npos) << prot;
    EXPECT_NE(prot.find(" DMIN1(DT)= DTMINO   = 0.0000000D+00 s.\r\n"), std::string::npos);
    EXPECT_NE(prot.find(" Number of time points in T-PLOT PTZ =     251\r\n"), std::string::npos);
    EXPECT_NE(prot.find(" Number of X-points in X-PLOT   NMAX =     100\r\n"), std::string::npos);
    // the elapsed-time underline is 16 + 13 characters
    EXPECT_NE(prot.find(" s\r\n ----------------------------\r\n\f\r\n"), std::string::npos);
    // the largest temperature itself stays for a restart image
    EXPECT_EQ(CB.TMPMAX, 410.65);
}

// An empty input stream at the ENTER prompt still lets the end finish with code 3.
TEST_F(EndOfRun, EndOfInputCountsAsEnter) {
    open_files();
    EXPECT_EQ(end_run(3, ""), 3);
}

// After a failed final save, codes whose status would be 0 (1, 2 and 6) become 14, and the others
// keep their code.
TEST(ExitStatus, AFailedFinalRestartSaveTurnsSuccessIntoCode14) {
    for (int code = 1; code <= 15; ++code) {
        EXPECT_EQ(sim::exit_status_after_end(code, false), sim::exit_status_for_end_code(code));
        const int s = sim::exit_status_after_end(code, true);
        EXPECT_EQ(s, sim::exit_status_for_end_code(code) == 0 ? 14 : code);
    }
}

// Only codes 1, 2 and 6 exit with 0; every other code exits with its own value.
TEST(ExitStatus, FailuresAreNonZero) {
    for (int code = 1; code <= 15; ++code) {
        const int s = sim::exit_status_for_end_code(code);
        if (code == 1 || code == 2 || code == 6)
            EXPECT_EQ(s, 0);
        else
            EXPECT_EQ(s, code);
    }
}

}  // namespace

}  // namespace prgend_test
