/*
 * Checks sim::WRDATT, which keeps one 72-byte record per time point after a header record and two
 * comment records. Each point holds nine doubles: time since the output start in seconds, IDI,
 * PDIO, UDIO, IL, UC, a quantity chosen by AUSTYP, IG and UG. The header holds the point count,
 * NMAX, the chosen quantity's label and column title, and the latest time; it is rewritten with
 * every point, while the comment records stay as first written. Calls that do not fail also update
 * the run's extreme values, whether or not a point is due. Failure cases check the exit status,
 * the single report and where it goes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/iostat.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/prgend.h"
#include "simulator/results/result_writers.h"
#include "tests/support/file_contents.h"
#include "tests/support/sim_state.h"
#include "tests/support/temp_drive.h"

namespace time_series_file_test {

namespace {

using sim::CB;
using testsupport::double_at;
using testsupport::int_at;
using testsupport::iostat_text;
using testsupport::padded;

constexpr const char* PT = "C:\\Kavro_win\\Kavro_dat\\Datpt.dat";
constexpr const char* PROT = "C:\\Kavro_win\\Kavro-output.dat";

// Record r (1-based) of the 72-byte records.
std::string record(const std::string& file, int r) { return file.substr(static_cast<std::size_t>(r - 1) * 72, 72); }

// Point k sits in record k+3, after the header and the two comment records, and fills all 72
// bytes.
std::vector<double> point(const std::string& file, int k) {
    const std::string rec = record(file, k + 3);
    std::vector<double> v(9);
    for (int i = 0; i < 9; ++i) v[i] = double_at(rec, 8 * i);
    return v;
}

// A circuit in a known state on a mesh of six nodes, screen mode, the
// time-series file open as the start-up opens it.
class TimeSeriesFile : public ::testing::Test {
protected:
    testsupport::TempDrive drive;

    void SetUp() override {
        testsupport::fresh_simulator_state();
        sim::RESULT_FILES_OWNED = {false, false, false};
        CB.DIALOG = true;
        CB.IUERR = CB.IUSCR;
        CB.NMAX = 6;
        CB.TANFS = 0.0;
        CB.TFINS = 2.0;
        CB.T = 0.0;
        CB.IDI = 300.0;
        CB.PDIO = 450.0;
        CB.UDIO = 1.5;
        CB.IL = 300.0;
        CB.UC = 12.0;
        CB.IG = 0.25;
        CB.UG = 3.0;
        CB.UL = -7.5;
        CB.IAN = 0.125;
        CB.UAN = 0.0625;
        CB.RG = 1.0e6;
        CB.UD = 600.0;
        CB.I0 = 310.0;
        CB.RTAB = 2.0;
        CB.AUSTYP = "UL ";
        // Comment line 1 as a deck without comment lines leaves it: zero bytes
        // up to the date label.
        std::memset(sim::CBTXT.COMLN1.c, 0, 47);
        std::memcpy(sim::CBTXT.COMLN1.c + 47, "  date=05.03.2024 t=14:07", 25);
        sim::CBTXT.COMLN2 = "second comment line";
    }

    void open_file() { ASSERT_EQ(platform::open_unit(CB.IUPT, platform::direct_access_spec(PT, 72)), 0); }

    // The file as it stands once the unit's buffered records are written.
    std::string file() const {
        platform::flush_unit(CB.IUPT);
        return drive.read_file(PT);
    }

    // Returns the flag as WRDATT leaves it: 0 after a call that wrote a point or had none due, and
    // 1 after a failed write.
    int write(int flag = 0) {
        sim::WRDATT(flag);
        return flag;
    }
};

TEST_F(TimeSeriesFile, FirstPointWritesHeaderCommentsAndTheValues) {
    open_file();
    CB.LINES = 10;
    EXPECT_EQ(write(), 0);
    EXPECT_EQ(CB.PTZ, 1);
    const std::string f = file();
    ASSERT_EQ(f.size(), 4u * 72u);

    const std::string h = record(f, 1);
    // Header fields: count at byte 0, NMAX at 4, label in 8..47, column title in 48..62, and the
    // latest time as a double at byte 63, ending at byte 71.
    EXPECT_EQ(int_at(h, 0), 1);
    EXPECT_EQ(int_at(h, 4), 6);
    EXPECT_EQ(h.substr(8, 40), padded("Voltage inductivity (V)", 40));
    EXPECT_EQ(h.substr(48, 15), padded("UL (V)", 15));
    EXPECT_EQ(double_at(h, 63), 0.0);

    EXPECT_EQ(record(f, 2), std::string(sim::CBTXT.COMLN1.c, 72));
    EXPECT_EQ(record(f, 2).substr(0, 47), std::string(47, '\0'));
    EXPECT_EQ(record(f, 3), padded("second comment line", 72));

    // Position 7 holds UL because AUSTYP is "UL ", and the time is 0 because T equals TANFS.
    EXPECT_EQ(point(f, 1), (std::vector<double>{0.0, 300.0, 450.0, 1.5, 300.0, 12.0, -7.5, 0.25, 3.0}));
    EXPECT_EQ(CB.LINES, 10);  // nothing reported
}

TEST_F(TimeSeriesFile, LaterPointsAppendAndRewriteOnlyTheHeader) {
    open_file();
    write();
    // The first comment record is kept so the test can show that the later change to COMLN1 never
    // reaches the file.
    const std::string comment1(sim::CBTXT.COMLN1.c, 72);
    sim::CBTXT.COMLN1 = "a restart run's own comment";
    CB.T = 0.5;
    CB.IDI = 250.0;
    write();
    CB.T = 0.5;  // the end-of-run call at the time of the last step
    CB.IDI = 240.0;
    write();

    EXPECT_EQ(CB.PTZ, 3);
    const std::string f = file();
    ASSERT_EQ(f.size(), 6u * 72u);
    const std::string h = record(f, 1);
    // Three points; the time field holds the last one, 0.5 - 0.0 scaled by 1e-6.
    EXPECT_EQ(int_at(h, 0), 3);
    EXPECT_EQ(double_at(h, 63), 0.5e-6);
    EXPECT_EQ(record(f, 2), comment1);
    // A repeated time still adds a point, and each point keeps its own IDI.
    EXPECT_EQ(point(f, 2)[0], 0.5e-6);
    EXPECT_EQ(point(f, 3)[0], 0.5e-6);
    EXPECT_EQ(point(f, 2)[1], 250.0);
    EXPECT_EQ(point(f, 3)[1], 240.0);
}

// One AUSTYP code, the state that decides its value, the expected value, and the header's label
// and column title.
struct FreeCase {
    const char* code;
    double t;      // internal time
    double rtab;   // transistor resistance
    double value;  // position 7
    const char* label;
    const char* column;
};

class FreeQuantity : public TimeSeriesFile, public ::testing::WithParamInterface<FreeCase> {};

TEST_P(FreeQuantity, ChosenByAustyp) {
    const FreeCase& c = GetParam();
    open_file();
    CB.AUSTYP = c.code;
    CB.T = c.t;
    CB.RTAB = c.rtab;
    write();
    const std::string f = file();
    EXPECT_EQ(point(f, 1)[6], c.value);
    const std::string h = record(f, 1);
    EXPECT_EQ(h.substr(8, 40), padded(c.label, 40));
    EXPECT_EQ(h.substr(48, 15), padded(c.column, 15));
}

// IRG gives 3.0e-6, that is UG/RG = 3/1e6. UTR gives 600 at T=0 with RTAB 2, 0 when RTAB is 0, and
// 20 at T=1. An unknown code stores 0 with a blank label and title.
INSTANTIATE_TEST_SUITE_P(
    AustypCodes, FreeQuantity,
    ::testing::Values(FreeCase{"UL ", 0.0, 2.0, -7.5, "Voltage inductivity (V)", "UL (V)"},
                      FreeCase{"IAN", 0.0, 2.0, 0.125, "Current anode short (A)", "IAN(A)"},
                      FreeCase{"UAN", 0.0, 2.0, 0.0625, "Voltage anode short (V)", "UAN(V)"},
                      FreeCase{"IRG", 0.0, 2.0, 3.0e-6, "Current gate resistor (A)", "IRG(A)"},
                      // before the transient a blocking transistor holds the battery voltage
                      FreeCase{"UTR", 0.0, 2.0, 600.0, "Voltage switching transistor (V)", "UTR(V)"},
                      FreeCase{"UTR", 0.0, 0.0, 0.0, "Voltage switching transistor (V)", "UTR(V)"},
                      FreeCase{"UTR", 1.0, 2.0, 20.0, "Voltage switching transistor (V)", "UTR(V)"},
                      FreeCase{"XX ", 0.0, 2.0, 0.0, "", ""}));

TEST_F(TimeSeriesFile, PointsAreKeptFromTheOutputStartOnAndOnlyWithATransient) {
    open_file();
    CB.TANFS = 5.0;
    // A point is due from 1e-12 of TANFS below it on: with TANFS 5 the bound is 5 - 5e-12.
    const double bound = (1.0 - 1.0e-12) * 5.0;

    // Just below the bound no point is due: flag 1 comes back 0 and the file stays empty.
    CB.T = bound - 1.0e-9;
    EXPECT_EQ(write(1), 0);  // nothing written is no failure
    EXPECT_EQ(CB.PTZ, 0);
    EXPECT_EQ(file().size(), 0u);

    CB.T = bound;
    write();
    EXPECT_EQ(CB.PTZ, 1);
    CB.T = 7.0;
    write();
    EXPECT_EQ(CB.PTZ, 2);
    // (7 - 5) * 1e-6.
    EXPECT_DOUBLE_EQ(point(file(), 2)[0], 2.0e-6);  // counted from the output start

    // A run without a transient keeps no point at all.
    CB.TFINS = 1.0e-301;
    CB.T = 9.0;
    write();
    EXPECT_EQ(CB.PTZ, 2);
    // The file still holds the 3 fixed records and 2 points.
    EXPECT_EQ(file().size(), 5u * 72u);
}

TEST_F(TimeSeriesFile, ExtremesFollowEveryCallWrittenOrNot) {
    open_file();
    // TANFS 100 keeps every call before the output start, so only the extremes change.
    CB.TANFS = 100.0;  // no point is due
    CB.IDIMIN = 10.0;
    CB.ILMIN = 20.0;
    CB.PDIMAX = 1.0;
    CB.UDIMAX = 1.0;
    CB.EFMAX = 5.0;
    CB.TMPMAX = 398.0;
    CB.IDI = -40.0;
    CB.IL = 30.0;
    CB.PDIO = -600.0;
    CB.UDIO = -800.0;
    for (int i = 1; i <= 7; ++i) CB.EFELD(i) = 0.0;
    CB.EFELD(3) = -7.0e4;
    CB.EFELD(7) = -9.0e9;  // the link beyond the last node is not looked at
    for (int i = 1; i <= 6; ++i) CB.TNODE(i) = 398.0 + i;
    CB.TNODE(7) = 1.0e6;  // nor a node beyond the mesh
    write();
    EXPECT_EQ(CB.PTZ, 0);
    // IDIMIN and ILMIN keep the smaller signed value: -40 replaces 10, and 30 leaves 20. PDIMAX
    // and UDIMAX take magnitudes: 600 and 800.
    EXPECT_EQ(CB.IDIMIN, -40.0);
    EXPECT_EQ(CB.ILMIN, 20.0);
    EXPECT_EQ(CB.PDIMAX, 600.0);
    EXPECT_EQ(CB.UDIMAX, 800.0);
    // EFMAX and TMPMAX only scan up to NMAX = 6, which gives |-7e4| and 398 + 6 = 404.
    EXPECT_EQ(CB.EFMAX, 7.0e4);
    EXPECT_EQ(CB.TMPMAX, 404.0);

    // Smaller magnitudes leave them.
    CB.IDI = 5.0;
    CB.PDIO = 1.0;
    CB.UDIO = 2.0;
    CB.EFELD(3) = 1.0;
    write();
    EXPECT_EQ(CB.IDIMIN, -40.0);
    EXPECT_EQ(CB.PDIMAX, 600.0);
    EXPECT_EQ(CB.UDIMAX, 800.0);
    EXPECT_EQ(CB.EFMAX, 7.0e4);
}

TEST_F(TimeSeriesFile, AWriteFailureWithFlagZeroEndsTheRunWithCode13) {
    platform::OpenSpec spec = platform::direct_access_spec(PT, 72);
    spec.action = platform::FileAction::Read;
    ASSERT_EQ(platform::open_unit(CB.IUPT, spec), 0);
    testsupport::ConsoleCapture console("\n");
    int status = -1;
    try {
        write(0);
        ADD_FAILURE() << "WRDATT returned";
    } catch (const platform::ProgramStop& stop) {
        status = stop.status;
    }
    // Read-only access fails the first write, and flag 0 makes that a program stop with status 13.
    EXPECT_EQ(status, 13);
    EXPECT_EQ(CB.PTZ, 1);  // advanced before the write failed
    const std::string out = console.output();
    const std::string report =
        "\n Writing error in output file\n " + padded(PT, 40) + iostat_text(platform::iostat::READ_ONLY) + "\n";
    EXPECT_NE(out.find(report), std::string::npos) << out;
    EXPECT_NE(out.find(" program end, TYP = 13"), std::string::npos) << out;
}

TEST_F(TimeSeriesFile, AWriteFailureWithFlagOneReportsOnceAndReturns) {
    // The report goes to the protocol this time, announced to the page counter.
    platform::OpenSpec prot;
    prot.name = PROT;
    prot.status = platform::FileStatus::Replace;
    ASSERT_EQ(platform::open_unit(CB.IUPROT, prot), 0);
    CB.DIALOG = false;
    // With DIALOG off and IUERR on the protocol unit, the report goes to the protocol file.
    CB.IUERR = CB.IUPROT;
    CB.LINES = 20;
    ASSERT_EQ(platform::open_unit(CB.IUPT, platform::direct_access_spec("/dev/full", 72)), 0);
    CB.IDIMIN = 1.0;
    CB.IDI = -50.0;

    EXPECT_EQ(write(1), 1);
    EXPECT_EQ(CB.PTZ, 1);
    EXPECT_EQ(CB.IDIMIN, 1.0);  // extremes are not updated after a failure
    // The report's three lines raise LINES from 20 to 23.
    EXPECT_EQ(CB.LINES, 23);
    platform::close_unit(CB.IUPT);
    platform::close_unit(CB.IUPROT);

    const std::string p = drive.read_file(PROT);
    // The protocol ends its lines with "\r\n"; the report opens with an empty line.
    const std::string head = "\r\n Writing error in output file\r\n " + padded("/dev/full", 40) +
                             iostat_text(platform::iostat::DISK_FULL) + "\r\n";
    EXPECT_EQ(p.substr(0, head.size()), head) << p;
    EXPECT_EQ(p.find("Writing error", head.size()), std::string::npos);
    EXPECT_NE(p.find("Disk full"), std::string::npos) << p;
}

// Outside screen mode the report goes to the protocol; when the protocol
// cannot take it, the screen shows it as well, and only then.
TEST_F(TimeSeriesFile, AFailureTheProtocolCannotTakeIsShownOnTheScreen) {
    struct Case {
        const char* what;
        const char* protocol;
        bool on_screen;
    };
    // Only when the protocol sits on /dev/full, and so cannot take the report, does the report
    // reach the screen.
    const Case cases[] = {
        {"the protocol takes the report", PROT, false},
        {"the protocol is out of room", "/dev/full", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::OpenSpec prot;
        prot.name = c.protocol;
        prot.status = platform::FileStatus::Replace;
        ASSERT_EQ(platform::open_unit(CB.IUPROT, prot), 0);
        CB.DIALOG = false;
        CB.IUERR = CB.IUPROT;
        platform::OpenSpec spec = platform::direct_access_spec(PT, 72);
        spec.action = platform::FileAction::Read;
        ASSERT_EQ(platform::open_unit(CB.IUPT, spec), 0);
        std::string screen;
        {
            testsupport::ConsoleCapture console;
            EXPECT_EQ(write(1), 1);
            screen = console.output();
        }
        const std::string report =
            "\n Writing error in output file\n " + padded(PT, 40) + iostat_text(platform::iostat::READ_ONLY) + "\n";
        EXPECT_EQ(screen.find(report) != std::string::npos, c.on_screen) << screen;
        // Both units are closed so the next case can reopen them fresh.
        platform::close_unit(CB.IUPT);
        platform::close_unit(CB.IUPROT);
    }
}

}  // namespace

}  // namespace time_series_file_test
