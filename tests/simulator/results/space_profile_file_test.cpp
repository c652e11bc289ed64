/*
 * Checks the direct-access profile file that sim::WRDATX fills: a header record, six static
 * records, and then one picture of 21 records per call. Each record is NMAX+1 doubles long. The
 * fixture gives every node and interval array its own values, so a record written in the wrong
 * place shows up. It opens the unit with a chosen record length and access, and reads the file
 * back after a flush. Table-driven checks compare each record with a formula over the CB arrays.
 * Failure cases use short records, narrow access or a full device, and check the message, the
 * count on disk and the exit status.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/iostat.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/prgend.h"
#include "simulator/results/result_writers.h"
#include "tests/support/file_contents.h"
#include "tests/support/sim_state.h"
#include "tests/support/temp_drive.h"

namespace space_profile_file_test {

namespace {

using sim::CB;
using testsupport::double_at;
using testsupport::int_at;
using testsupport::iostat_text;
using testsupport::padded;

constexpr const char* PX = "C:\\Kavro_win\\Kavro_dat\\Datpx.dat";
constexpr int NMAX = 22;
// 8 * 23 = 184 bytes: one double per node plus one, so records holding NMAX+1 interval values fill
// a record exactly.
constexpr std::size_t RECL = 8 * (NMAX + 1);

// Record r is counted from 1: record 1 starts at byte 0 and record 29 at byte 28 * 184.
std::string record(const std::string& file, int r, std::size_t recl = RECL) {
    return file.substr(static_cast<std::size_t>(r - 1) * recl, recl);
}

// Only the first n doubles are read; bytes beyond 8*n in the record stay unchecked.
std::vector<double> values(const std::string& rec, int n) {
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i) v[i] = double_at(rec, 8 * static_cast<std::size_t>(i));
    return v;
}

// A device of 22 nodes whose every profile holds its own values, and the
// profile file open with the record length of a new run.
class SpaceProfileFile : public ::testing::Test {
protected:
    testsupport::TempDrive drive;

    void SetUp() override {
        testsupport::fresh_simulator_state();
        sim::RESULT_FILES_OWNED = {false, false, false};
        CB.DIALOG = true;
        CB.IUERR = CB.IUSCR;
        CB.NMAX = NMAX;
        CB.DXMETL = 2.5e-5;
        CB.DXMETR = 4.0e-5;
        CB.TEMP0 = 398.15;
        CB.TANFS = 0.5;
        CB.T = 0.5;
        CB.PTKON = 0.25;
        sim::NodeArray* node_arrays[] = {&CB.ND,   &CB.NA,   &CB.NRZ,  &CB.NIRR,   &CB.N0,     &CB.P0,   &CB.REKN,
                                         &CB.REKP, &CB.NRZN, &CB.NPTN, &CB.NAZN,   &CB.NVZN,   &CB.NRZP, &CB.NPTP,
                                         &CB.NKZP, &CB.NAN_, &CB.NDP,  &CB.N,      &CB.P,      &CB.TNODE, &CB.AEJ,
                                         &CB.TEMPLI, &CB.TEMPRE, &CB.EFN, &CB.EFP};
        // Array k (from 0) gets 1 + 100*k + 0.125*i, so node 3 of the third array holds 201.375
        // and no two arrays share a value.
        double base = 1.0;
        for (sim::NodeArray* a : node_arrays) {
            for (int i = 1; i <= sim::NODES; ++i) (*a)(i) = base + 0.125 * i;
            base += 100.0;
        }
        // The interval arrays go on from the base the 25 node arrays reached, 2501, and are
        // negative: the first holds -2501.25 at interval 1.
        sim::IntervalArray* link_arrays[] = {&CB.X, &CB.XZ, &CB.EFELD, &CB.JN, &CB.JP, &CB.JDI, &CB.MUN, &CB.MUP};
        for (sim::IntervalArray* a : link_arrays) {
            for (int i = 1; i <= sim::INTERVALS; ++i) (*a)(i) = -base - 0.25 * i;
            base += 100.0;
        }
        std::memset(sim::CBTXT.COMLN1.c, 0, 47);
        std::memcpy(sim::CBTXT.COMLN1.c + 47, "  date=05.03.2024 t=14:07", 25);
        std::memset(sim::CBTXT.COMLN2.c, 0, 72);
    }

    // A shorter recl or a narrower action than the defaults sets up the failure cases.
    void open_file(int recl = static_cast<int>(RECL),
                   platform::FileAction action = platform::FileAction::ReadWrite) {
        platform::OpenSpec spec = platform::direct_access_spec(PX, recl);
        spec.action = action;
        ASSERT_EQ(platform::open_unit(CB.IUPX, spec), 0);
    }

    // The file as it stands once the unit's buffered records are written.
    std::string file() const {
        platform::flush_unit(CB.IUPX);
        return drive.read_file(PX);
    }

    // Returns the flag as WRDATX leaves it: the tests expect 0 after a written picture even when 1
    // went in, and 1 after a failed one.
    int write(int flag = 0) {
        sim::WRDATX(flag);
        return flag;
    }

    // Runs a write that must end the run; returns the exit status.
    int write_to_end(std::string& screen) {
        testsupport::ConsoleCapture console("\n");
        int status = -1;
        // With flag 0 a failure must throw ProgramStop, so reaching the next line means the writer
        // returned.
        try {
            write(0);
            ADD_FAILURE() << "WRDATX returned";
        } catch (const platform::ProgramStop& stop) {
            status = stop.status;
        }
        screen = console.output();
        return status;
    }
};

// One expected record: its place in the layout, how many doubles it holds, and the value at index
// i counted from 1.
struct Expected {
    int record;  // within the picture: +8 .. +28; static records 2 .. 7
    int count;
    std::function<double(int)> value;
};

// Written with the first picture only; record 3 is the one static record with NMAX+1 values.
const std::vector<Expected>& static_records() {
    static const std::vector<Expected> e = {
        {2, NMAX, [](int i) { return CB.X(i); }},
        {3, NMAX + 1, [](int i) { return CB.XZ(i); }},
        {4, NMAX, [](int i) { return (CB.ND(i) - CB.NA(i)) * 1e12; }},
        {5, NMAX, [](int i) { return (0.25 + CB.NRZ(i) + CB.NIRR(i)) * 1e12; }},
        {6, NMAX, [](int i) { return 1e12 * CB.N0(i); }},
        {7, NMAX, [](int i) { return 1e12 * CB.P0(i); }},
    };
    return e;
}

// Numbers are relative to a picture that starts at its record 8, which holds the time.
// Temperatures are stored minus 398.15, concentrations times 1e12 and the REK arrays times 1e18;
// the last six records carry NMAX+1 interval values.
const std::vector<Expected>& picture_records() {
    static const std::vector<Expected> e = {
        {9, NMAX, [](int i) { return 1e18 * CB.REKN(i); }},
        {10, NMAX, [](int i) { return 1e18 * CB.REKP(i); }},
        {11, NMAX, [](int i) { return (CB.NRZN(i) + CB.NPTN(i) + CB.NAZN(i) + CB.NVZN(i)) * 1e12; }},
        {12, NMAX, [](int i) { return (CB.NRZP(i) + CB.NPTP(i) + CB.NKZP(i)) * 1e12; }},
        {13, NMAX, [](int i) { return 1e12 * CB.NAN_(i); }},
        {14, NMAX, [](int i) { return 1e12 * CB.NDP(i); }},
        {15, NMAX, [](int i) { return 1e12 * CB.N(i); }},
        {16, NMAX, [](int i) { return 1e12 * CB.P(i); }},
        {17, NMAX, [](int i) { return CB.TNODE(i) - 398.15; }},
        {18, NMAX, [](int i) { return CB.AEJ(i); }},
        {19, NMAX, [](int i) { return CB.TEMPLI(i) - 398.15; }},
        {20, NMAX, [](int i) { return CB.TEMPRE(i) - 398.15; }},
        {21, NMAX, [](int i) { return CB.EFN(i); }},
        {22, NMAX, [](int i) { return CB.EFP(i); }},
        {23, NMAX + 1, [](int i) { return CB.EFELD(i); }},
        {24, NMAX + 1, [](int i) { return CB.JN(i); }},
        {25, NMAX + 1, [](int i) { return CB.JP(i); }},
        {26, NMAX + 1, [](int i) { return CB.JDI(i); }},
        {27, NMAX + 1, [](int i) { return CB.MUN(i); }},
        {28, NMAX + 1, [](int i) { return CB.MUP(i); }},
    };
    return e;
}

// offset shifts the table onto picture p: 0 for the first picture and 21*(p-1) for later ones, so
// +9 of the third picture is record 51.
void expect_records(const std::string& f, int offset, const std::vector<Expected>& table) {
    for (const Expected& e : table) {
        std::vector<double> want(e.count);
        for (int i = 1; i <= e.count; ++i) want[i - 1] = e.value(i);
        EXPECT_EQ(values(record(f, offset + e.record), e.count), want) << "record +" << e.record;
    }
}

TEST_F(SpaceProfileFile, FirstPictureHoldsHeaderStaticRecordsAndTwentyProfiles) {
    open_file();
    EXPECT_EQ(write(), 0);
    EXPECT_EQ(CB.PXZ, 1);
    const std::string f = file();
    // Header, static records 2..7 and the picture's records 8..28.
    ASSERT_EQ(f.size(), 28 * RECL);

    // The header: 176 bytes of the 184 of a record.
    const std::string h = record(f, 1);
    // Header fields: picture count, NMAX, then DXMETL, DXMETR and TEMP0 as doubles, then the two
    // 72-byte comment lines.
    EXPECT_EQ(int_at(h, 0), 1);
    EXPECT_EQ(int_at(h, 4), NMAX);
    EXPECT_EQ(double_at(h, 8), 2.5e-5);
    EXPECT_EQ(double_at(h, 16), 4.0e-5);
    EXPECT_EQ(double_at(h, 24), 398.15);
    EXPECT_EQ(h.substr(32, 72), std::string(47, '\0') + "  date=05.03.2024 t=14:07");
    EXPECT_EQ(h.substr(104, 72), std::string(72, '\0'));

    expect_records(f, 0, static_records());
    // T equals TANFS (both 0.5), so the stored time is 0.
    EXPECT_EQ(double_at(record(f, 8), 0), 0.0);  // taken at the output start
    expect_records(f, 0, picture_records());
}

TEST_F(SpaceProfileFile, LaterPicturesFollowAndCountInTheHeader) {
    open_file();
    write();
    // Record 2 is kept so the test can show that the second and third calls do not rewrite it.
    const std::string mesh_before = record(file(), 2);
    // A later picture leaves the static records alone.
    CB.X(1) = 99.0;
    CB.T = 2.5;
    for (int i = 1; i <= NMAX; ++i) CB.N(i) = 7.0 * i;
    EXPECT_EQ(write(1), 0);
    CB.T = 3.5;
    write();

    EXPECT_EQ(CB.PXZ, 3);
    const std::string f = file();
    // Each further picture adds 21 records: 7 + 3*21 = 70.
    ASSERT_EQ(f.size(), (21 * 3 + 7) * RECL);
    EXPECT_EQ(int_at(record(f, 1), 0), 3);
    EXPECT_EQ(record(f, 2), mesh_before);
    // Record 29 opens the second picture: T - TANFS = 2.5 - 0.5 = 2.0, stored times 1e-6.
    EXPECT_EQ(double_at(record(f, 29), 0), 2.0e-6);
    // The third picture starts at record 50: 3.5 - 0.5 = 3.0, which gives 3.0e-6.
    EXPECT_DOUBLE_EQ(double_at(record(f, 50), 0), 3.0e-6);
    // Offset 42 = 2*21 places the third picture's +9 record at record 51.
    expect_records(f, 42, picture_records());
    // Record 36 is the second picture's N record (21 + 15): 7*1 and 7*2, scaled by 1e12.
    EXPECT_EQ(values(record(f, 21 + 15), 2), (std::vector<double>{7.0e12, 14.0e12}));
}

TEST_F(SpaceProfileFile, TheStoredHeaderReplacesTheValuesInMemory) {
    open_file();
    write();
    // What a restart run's start-up builds anew: the first run's values win.
    sim::CBTXT.COMLN1 = "restart comment";
    sim::CBTXT.COMLN2 = "restart comment 2";
    CB.DXMETL = 1.0;
    CB.TEMP0 = 300.0;
    // The second call takes COMLN1, COMLN2, DXMETL and TEMP0 from the stored header; only the
    // count moves, to 2.
    write();
    EXPECT_EQ(std::string(sim::CBTXT.COMLN1.c, 47), std::string(47, '\0'));
    EXPECT_EQ(std::string(sim::CBTXT.COMLN2.c, 72), std::string(72, '\0'));
    EXPECT_EQ(CB.DXMETL, 2.5e-5);
    EXPECT_EQ(CB.TEMP0, 398.15);
    const std::string h = record(file(), 1);
    EXPECT_EQ(int_at(h, 0), 2);
    EXPECT_EQ(double_at(h, 8), 2.5e-5);
}

// One failing call: the unit's record length and access, whether a complete picture comes first,
// the expected message and iostat, and the count left on disk.
struct FailureCase {
    const char* name;
    int file_recl;       // record length of the file for the failing picture
    bool first_ok;       // a complete first picture before the failing one
    platform::FileAction action;
    const char* line;    // the message line, before its padding to 100
    int ios;
    int header_count;    // NT on disk afterwards
};

class ProfileFailure : public SpaceProfileFile, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ProfileFailure, ReportsTheStepAndReturnsWithFlagOne) {
    const FailureCase& c = GetParam();
    if (c.first_ok) {
        open_file();
        write();
    }
    // Reopening the unit with the case's record length and access makes the next picture fail part
    // way through.
    open_file(c.file_recl, c.action);
    testsupport::ConsoleCapture console;
    EXPECT_EQ(write(1), 1);
    // PXZ advances before the failure, so it also counts the picture that failed.
    EXPECT_EQ(CB.PXZ, c.first_ok ? 2 : 1);
    // The report is a blank line, the message line padded to 100, then the path padded to 40
    // followed by the iostat text.
    const std::string expected =
        "\n" + padded(c.line, 100) + "\n " + padded(PX, 40) + iostat_text(c.ios) + "\n";
    EXPECT_EQ(console.output().substr(0, expected.size()), expected) << console.output();
    // Closing the unit writes out its buffers, so the header count can be read from disk.
    platform::close_unit(CB.IUPX);
    EXPECT_EQ(int_at(file(), 0), c.header_count);
}

// 176-byte records fit the header and the NMAX-value records but not the ones with NMAX+1 values:
// record 3 in a first picture and record 23 in a later one, which are the numbers the messages
// carry. With write-only access the writes succeed and only the read-back fails.
INSTANTIATE_TEST_SUITE_P(
    WriterSteps, ProfileFailure,
    ::testing::Values(
        // Records too short for the values on the intermediate points.
        // No picture is whole: none counts.
        FailureCase{"MeshRecord", 8 * NMAX, false, platform::FileAction::ReadWrite,
                    " Writing error03 in output file", platform::iostat::RECL_MISMATCH, 0},
        FailureCase{"FieldOfSecondPicture", 8 * NMAX, true, platform::FileAction::ReadWrite,
                    " Writing error23 in output file", platform::iostat::RECL_MISMATCH, 1},
        // The header cannot be read back: the count of the last full picture stays.
        FailureCase{"ReadBack", static_cast<int>(RECL), true, platform::FileAction::Write,
                    " Reading error in output file", platform::iostat::INCOMPATIBLE_ACCESS, 1}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The header needs 176 bytes: a mesh of fewer than 21 nodes has records too
// short for it, and its first picture fails at once.
TEST_F(SpaceProfileFile, TooSmallAMeshFailsAtTheFirstStep) {
    CB.NMAX = 20;
    // 168 bytes give the 20-node mesh one value to spare but fall 8 bytes short of the 176-byte
    // header.
    open_file(8 * 21);
    testsupport::ConsoleCapture console;
    EXPECT_EQ(write(1), 1);
    EXPECT_EQ(CB.PXZ, 1);
    EXPECT_EQ(console.output().substr(0, 102), "\n" + padded(" Writing error01 in output file", 100) + "\n");
    EXPECT_NE(console.output().find(iostat_text(platform::iostat::RECL_MISMATCH)), std::string::npos);
    // Because the header fails, nothing reaches the file.
    EXPECT_EQ(file().size(), 0u);
}

TEST_F(SpaceProfileFile, AFailureWithFlagZeroEndsTheRunWithCode12) {
    // Read-only access fails the header write, and flag 0 turns that into a program stop with
    // status 12.
    open_file(static_cast<int>(RECL), platform::FileAction::Read);
    std::string screen;
    EXPECT_EQ(write_to_end(screen), 12);
    EXPECT_EQ(CB.PXZ, 1);
    EXPECT_NE(screen.find("\n" + padded(" Writing error01 in output file", 100) + "\n"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find(iostat_text(platform::iostat::READ_ONLY) + "\n"), std::string::npos);
    EXPECT_NE(screen.find(" program end, TYP = 12"), std::string::npos) << screen;
}

TEST_F(SpaceProfileFile, AFullDiskFailsTheFirstWrite) {
    // Writes to /dev/full fail with the device full, so the first record, the header, reports
    // error01.
    ASSERT_EQ(platform::open_unit(CB.IUPX, platform::direct_access_spec("/dev/full", static_cast<int>(RECL))), 0);
    testsupport::ConsoleCapture console;
    EXPECT_EQ(write(1), 1);
    const std::string out = console.output();
    EXPECT_NE(out.find(" Writing error01 in output file"), std::string::npos) << out;
    EXPECT_NE(out.find(" " + padded("/dev/full", 40) + iostat_text(platform::iostat::DISK_FULL)),
              std::string::npos)
        << out;
}

}  // namespace

}  // namespace space_profile_file_test
