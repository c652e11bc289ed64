/*
 * Tests the result block writer sim::RESOUT by loading the common block CB with a small device
 * whose node profiles are simple multiples of the node index, plus a circuit in a fixed state, and
 * then comparing the records written against exact text. Mode 2 writes to the console, which
 * ConsoleCapture collects. Modes 1 and 3 write to the protocol unit, which is read back from the
 * temporary drive and split at CRLF. SetUp must run initialization, constants and deck defaults
 * before device() and circuit(), so that the test values override what the defaults store. The
 * final test runs the whole program on the example deck with its transient removed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/units.h"
#include "simulator/deck/deck_defaults.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/clock.h"
#include "simulator/ground/constants.h"
#include "simulator/results/result_writers.h"
#include "tests/support/process.h"
#include "tests/support/temp_drive.h"

namespace resout_test {

namespace {

using sim::CB;

// The program uses these paths; the tests write the deck and read the protocol under these names
// through the TempDrive.
constexpr const char* PROT = "C:\\Kavro_win\\Kavro-output.dat";
constexpr const char* DECK = "C:\\Kavro_win\\Kavro-input.dat";

// Cuts at every separator, and a trailing separator adds no empty last piece: "a\r\n\r\nb\r\n"
// gives {"a", "", "b"}, and empty input gives an empty vector, which protocol().empty() relies on.
std::vector<std::string> split(const std::string& bytes, const std::string& end) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t stop = bytes.find(end, pos);
        if (stop == std::string::npos) stop = bytes.size();
        out.push_back(bytes.substr(pos, stop - pos));
        pos = stop + end.size();
    }
    return out;
}

// Counts whole-record matches only; each bool adds 0 or 1.
int count_of(const std::vector<std::string>& recs, const std::string& text) {
    int n = 0;
    for (const auto& r : recs) n += r == text;
    return n;
}

// The 16-character titles of the node tables, in the order written.
std::vector<std::string> titles(const std::vector<std::string>& recs) {
    // Each title matches only a record that is exactly a blank followed by the title padded to 17
    // characters, so value records and header lines never count.
    static const char* const known[] = {
        "N in cm**-3",      "P in cm**-3",     "NDP in cm**-3",   "NAN in cm**-3",  "NRZP in cm**-3",
        "NRZN in cm**-3",   "NPTP in cm**-3",  "NPTN in cm**-3",  "NAZN in cm**-3", "NVZN in cm**-3",
        "NKZP in cm**-3",   "JN in A/cm**2",   "JP in A/cm**2",   "JDI in A/cm**2", "EFELD in V/cm",
        "AEJ in W/cm**3",   "TEMPLI in K",     "TEMP in K",       "TEMPRE in K",    "REKN in cm**-3/s",
        "REKP in cm**-3/s", "TAUN in s.",      "TAUP in s.",      "MUN in cm**2/Vs", "MUP in cm**2/Vs",
        "EC-EFN in V",      "EFP-EV in V",
    };
    std::vector<std::string> out;
    for (const auto& r : recs)
        for (const char* t : known) {
            std::string padded = std::string(" ") + t;
            padded.resize(17, ' ');
            if (r == padded) out.push_back(t);
        }
    return out;
}

// Index of the record equal to text, or -1.
int find(const std::vector<std::string>& recs, const std::string& text, int from = 0) {
    for (int i = from; i < static_cast<int>(recs.size()); ++i)
        if (recs[i] == text) return i;
    return -1;
}

// Builds the same 17-character title record that titles() matches.
std::string table_title(const char* t) {
    std::string s = std::string(" ") + t;
    s.resize(17, ' ');
    return s;
}

// A device of 12 nodes with simple known profiles, its circuit in a known
// state, the protocol open on a fresh drive.
class ResultBlock : public ::testing::Test {
protected:
    // Each test gets a fresh drive, so the protocol starts empty.
    testsupport::TempDrive drive;

    void SetUp() override {
        sim::cb_initialize();
        sim::store_constants_first();
        sim::store_constants_second();
        sim::set_deck_defaults();
        platform::OpenSpec prot;
        prot.name = PROT;
        prot.status = platform::FileStatus::Replace;
        ASSERT_EQ(platform::open_unit(CB.IUPROT, prot), 0);
        // device and circuit run last so their values replace whatever the defaults stored.
        device(12);
        circuit();
    }

    // Fills nodes 1 to nmax+1, one past NMAX, because some tables print NMAX+1 values. The writer
    // scales densities: N(1)=1 appears as 1.00000E+12.
    static void device(int nmax) {
        CB.NMAX = nmax;
        for (int i = 1; i <= nmax + 1; ++i) {
            CB.DX(i) = 1e-4;
            CB.X(i) = i * 1e-4;
            CB.N(i) = i;
            CB.P(i) = 2.0 * i;
            CB.NDP(i) = 3.0 * i;
            CB.NAN_(i) = 4.0 * i;
            CB.NRZP(i) = 5.0;
            CB.NRZN(i) = 6.0;
            CB.NPTP(i) = 7.0;
            CB.NPTN(i) = 8.0;
            CB.NAZN(i) = 9.0;
            CB.NVZN(i) = 10.0;
            CB.NKZP(i) = 11.0;
            CB.EFELD(i) = -1000.0 * i;
            CB.JN(i) = 10.0 * i;
            CB.JP(i) = -5.0 * i;
            CB.JDI(i) = 5.0 * i;
            CB.AEJ(i) = 0.5;
            CB.TEMPLI(i) = 290.0;
            CB.TNODE(i) = 300.0 + 0.25 * i;
            CB.TEMPRE(i) = 310.0;
            CB.REKN(i) = 0.25 * i;
            CB.REKP(i) = -4.0 * i;
            CB.N0(i) = 0.5 * i;
            CB.P0(i) = 0.0;
            CB.MUN(i) = 1400.0;
            CB.MUP(i) = 450.0;
            CB.EFN(i) = 0.125;
            CB.EFP(i) = -0.0625;
            CB.NI2(i) = 0.0;
        }
        // Monitor nodes for the screen table's three middle columns.
        CB.LRES1 = 3;
        CB.LRES2 = 6;
        CB.LRES3 = 10;
        // The emitter and lifetime special cases below address nodes up to 10 and only apply to
        // the 12-node mesh.
        if (nmax < 12) return;
        // Emitter parameters of 0.1 and 0.25 cm**4/s at the outer monitor nodes.
        CB.NI2(3) = 3.0 * 6.0 - 10.0;     // P*N - NI2 = 10
        // Node 3's emitter value takes its current from JN(4), one node further on. With an excess
        // of 10 this gives the 1.0E-01 cm**4/s that HEADER_TAIL expects for HP.
        CB.JN(4) = CB.Q24;
        CB.NI2(10) = 10.0 * 20.0 - 2.0;   // P*N - NI2 = 2
        // Node 10 uses JP at the node itself; an excess of 2 gives HN = 2.5E-01.
        CB.JP(10) = 0.5 * CB.Q24;
        // Nodes without recombination have no life time.
        CB.REKN(5) = 0.0;
        // A rate of 1e-301 also yields a zero lifetime, as the TAUN table below expects for nodes
        // 5 and 7.
        CB.REKN(7) = 1e-301;
    }

    // Worked numbers behind HEADER_TAIL: JDI = IDI/AQUER = 300/1.5 = 200; IRG = UG/RG = 15/1e4 =
    // 1.5e-3; UTR = (I0 - IL)*RTAB = 0.5*2 = 1. U*I = 600.5*300 - 1e-12 + (0.002 - 0.0015)*15 =
    // 180150.0075, shown as 1.8015001E+05. T and DT are shown scaled, so 1.5 appears as 1.5E-06 s.
    static void circuit() {
        CB.PXZ = 7;
        CB.NSTEP = 1234;
        CB.NITER = 98765;
        CB.T = 1.5;
        CB.DT = 0.025;
        CB.UDIO = 600.5;
        CB.UDIF = 0.75;
        CB.UL = -12.5;
        CB.IDI = 300.0;
        CB.AQUER = 1.5;
        CB.IL = 299.5;
        CB.IG = 0.002;
        CB.UG = 15.0;
        CB.RG = 1e4;
        CB.IAN = 1e-9;
        CB.UAN = 1e-3;
        CB.I0 = 300.0;
        CB.UD = 600.0;
        CB.RTAB = 2.0;
        CB.IC = 0.5;
        CB.UC = 598.0;
        CB.PDIO = 180150.0;
        CB.WDIO = 12.25;
        CB.WR = 0.125;
        CB.QRR = -3.5;
        // Started 4321.5 s ago.
        double now = 0.0;
        // The current clock reading minus 4321.5 puts TSTART that far in the past, so the elapsed
        // time RESOUT computes has a known lower bound.
        sim::CLOCK(0.0, now);
        CB.TSTART = now - 4321.5;
    }

    // HE2 stays zero in both settings; only EachSwitchBringsItsOwnTables turns it on by itself.
    static void all_switches(bool on) {
        CB.RZAON = on;
        CB.RZBON = on;
        CB.PTKONZ = on ? 1e13 : 0.0;
        CB.HE1 = on ? 1e11 : 0.0;
        CB.HE2 = 0.0;
        CB.LTEMP = on;
    }

    // Flushing first makes buffered records reach the file before it is read.
    std::vector<std::string> protocol() {
        platform::flush_unit(CB.IUPROT);
        return split(drive.read_file(PROT), "\r\n");
    }

    // Used both to read the mode 2 output and to show that modes 1 and 3 print nothing to the
    // console.
    static std::string screen_block(int mode) {
        testsupport::ConsoleCapture console;
        sim::RESOUT(mode);
        return console.output();
    }
};

// The header records after the counter record, identical on the screen and in the protocol.
const std::vector<std::string> HEADER_TAIL = {
    " T   = 1.5000000E-06 s  DT  = 2.5000000E-08 s   Iter.-steps =   98765",
    "",
    " UDIO= 6.0050000E+02 V  UDIF= 7.5000000E-01 V     UL  =-1.2500000E+01 V",
    " IDI = 3.0000000E+02 A  JDI = 2.0000000E+02 A/cm2 IL  = 2.9950000E+02 A",
    " IG  = 2.0000000E-03 A  UG  = 1.5000000E+01 V     IRG = 1.5000000E-03 A",
    " IAN = 1.0000000E-09 A  UAN = 1.0000000E-03 V     UTR = 1.0000000E+00 V",
    " IC  = 5.0000000E-01 A  UC  = 5.9800000E+02 V     HP  = 1.0000000E-01 cm**4/s",
    " PDIO= 1.8015000E+05 W  U*I = 1.8015001E+05 W     HN  = 2.5000000E-01 cm**4/s",
    " WDIO= 1.2250000E+01 Ws WR  = 1.2500000E-01 Ws    QRR =-3.5000000E+00 uAs",
};

// Record 2 of the header: the counters and the elapsed time just taken.
void expect_counter_record(const std::string& r) {
    // The CPU-time field is the 10 characters from column 33, checked against CB.TELAPS. RESOUT
    // must have set TELAPS from the clock and TSTART: at least 4321.5, with 60 s allowed for the
    // test's own run time.
    ASSERT_EQ(r.size(), 69u) << r;
    EXPECT_EQ(r.substr(0, 33), " Result number=      7  CPU-time=");
    EXPECT_EQ(r.substr(43), " s     time steps=    1234");
    const double shown = std::atof(r.substr(33, 10).c_str());
    EXPECT_NEAR(shown, CB.TELAPS, 0.006);
    EXPECT_GE(CB.TELAPS, 4321.5);
    EXPECT_LT(CB.TELAPS, 4321.5 + 60.0);
}

TEST_F(ResultBlock, ProtocolBlockStartsAPageWithTheHeader) {
    all_switches(false);
    CB.LINES = 90;
    sim::RESOUT(3);
    const auto r = protocol();
    ASSERT_GE(r.size(), 12u);
    // A mode 3 block opens with a form feed, then a blank line, the counter record, nine
    // HEADER_TAIL records, a blank line and the first title at index 13.
    EXPECT_EQ(r[0], "\f");
    EXPECT_EQ(r[1], "");
    expect_counter_record(r[2]);
    for (std::size_t k = 0; k < HEADER_TAIL.size(); ++k) EXPECT_EQ(r[3 + k], HEADER_TAIL[k]) << k;
    EXPECT_EQ(r[12], "");
    EXPECT_EQ(r[13], table_title("N in cm**-3"));
}

TEST_F(ResultBlock, ScreenBlockHasTheHeaderAndTheMonitorTable) {
    const std::string out = screen_block(2);
    const auto r = split(out, "\n");
    // 21 records: blank line, counter record, nine header records, then the ten-record monitor
    // table from index 11.
    ASSERT_EQ(r.size(), 21u) << out;
    EXPECT_EQ(r[0], "");
    expect_counter_record(r[1]);
    for (std::size_t k = 0; k < HEADER_TAIL.size(); ++k) EXPECT_EQ(r[2 + k], HEADER_TAIL[k]) << k;
    // The first column shows node 1. The last column shows N(12) for densities but JN(13) = 130
    // for the current, hence "12 or 13". JP at L=10 shows the JP(10) set in device().
    const std::vector<std::string> table = {
        " " + std::string(76, '='),
        " L=1  or  2  L=   3       L=   6       L=  10       L=  12  or    13",
        "",
        " N    = 1.00000E+12  3.00000E+12  6.00000E+12  1.00000E+13  1.20000E+13",
        " P    = 2.00000E+12  6.00000E+12  1.20000E+13  2.00000E+13  2.40000E+13",
        " EFELD=-2.00000E+03 -3.00000E+03 -6.00000E+03 -1.00000E+04 -1.20000E+04",
        " JN   = 1.00000E+01  3.00000E+01  6.00000E+01  1.00000E+02  1.30000E+02",
        " JP   =-5.00000E+00 -1.50000E+01 -3.00000E+01  8.01095E+04 -6.50000E+01",
        " TEMP = 300.2500000  300.7500000  301.5000000  302.5000000  303.0000000",
        " X/um =     1.00000      3.00000      6.00000     10.00000     12.00000",
    };
    for (std::size_t k = 0; k < table.size(); ++k) EXPECT_EQ(r[11 + k], table[k]) << k;
    // The screen block leaves the protocol and its page counter alone.
    CB.LINES = 77;
    screen_block(2);
    EXPECT_EQ(CB.LINES, 77);
    EXPECT_TRUE(protocol().empty());
}

TEST_F(ResultBlock, ShortOutputShowsOnlyTheHeaderOnTheScreen) {
    all_switches(false);
    // ZKURZ cuts the screen block after the header, leaving 11 records; mode 3 in the protocol
    // still writes all 17 tables that apply with the switches off.
    CB.ZKURZ = true;
    const auto r = split(screen_block(2), "\n");
    ASSERT_EQ(r.size(), 11u);
    EXPECT_EQ(r[10], HEADER_TAIL.back());
    // In the protocol the block is whole regardless of the switch.
    sim::RESOUT(3);
    EXPECT_EQ(titles(protocol()).size(), 17u);
}

TEST_F(ResultBlock, ProtocolBlockWritesNothingOnTheScreen) {
    EXPECT_EQ(screen_block(3), "");
    EXPECT_EQ(screen_block(1), "");
    const auto r = protocol();
    int headers = 0;
    // One header per call confirms that both modes 3 and 1 wrote to the protocol.
    for (const auto& rec : r) headers += rec.rfind(" Result number=", 0) == 0;
    EXPECT_EQ(headers, 2);
    EXPECT_EQ(r.front(), "\f");
}

struct TableCase {
    const char* name;
    int mode;
    bool switches;
    std::vector<std::string> expected;
};

TEST_F(ResultBlock, TablesFollowTheModeAndTheSwitches) {
    // Mode 1, the short block, keeps densities, centres, field and band distances; it drops
    // currents, AEJ, temperatures, rates, lifetimes and mobilities. The switches add the centre
    // tables in both modes and the three temperature tables only in the full block.
    const std::vector<TableCase> cases = {
        {"full block, everything present", 3, true,
         {"N in cm**-3", "P in cm**-3", "NDP in cm**-3", "NAN in cm**-3", "NRZP in cm**-3", "NRZN in cm**-3",
          "NPTP in cm**-3", "NPTN in cm**-3", "NAZN in cm**-3", "NVZN in cm**-3", "NKZP in cm**-3", "JN in A/cm**2",
          "JP in A/cm**2", "JDI in A/cm**2", "EFELD in V/cm", "AEJ in W/cm**3", "TEMPLI in K", "TEMP in K",
          "TEMPRE in K", "REKN in cm**-3/s", "REKP in cm**-3/s", "TAUN in s.", "TAUP in s.", "MUN in cm**2/Vs",
          "MUP in cm**2/Vs", "EC-EFN in V", "EFP-EV in V"}},
        {"full block, no centres, no lattice temperature", 3, false,
         {"N in cm**-3", "P in cm**-3", "NDP in cm**-3", "NAN in cm**-3", "JN in A/cm**2", "JP in A/cm**2",
          "JDI in A/cm**2", "EFELD in V/cm", "AEJ in W/cm**3", "REKN in cm**-3/s", "REKP in cm**-3/s", "TAUN in s.",
          "TAUP in s.", "MUN in cm**2/Vs", "MUP in cm**2/Vs", "EC-EFN in V", "EFP-EV in V"}},
        {"short block, everything present", 1, true,
         {"N in cm**-3", "P in cm**-3", "NDP in cm**-3", "NAN in cm**-3", "NRZP in cm**-3", "NRZN in cm**-3",
          "NPTP in cm**-3", "NPTN in cm**-3", "NAZN in cm**-3", "NVZN in cm**-3", "NKZP in cm**-3", "EFELD in V/cm",
          "EC-EFN in V", "EFP-EV in V"}},
        {"short block, nothing present", 1, false,
         {"N in cm**-3", "P in cm**-3", "NDP in cm**-3", "NAN in cm**-3", "EFELD in V/cm", "EC-EFN in V",
          "EFP-EV in V"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reopening with Replace gives each case a protocol that holds only its own block.
        platform::close_unit(CB.IUPROT, true);
        platform::OpenSpec prot;
        prot.name = PROT;
        prot.status = platform::FileStatus::Replace;
        ASSERT_EQ(platform::open_unit(CB.IUPROT, prot), 0);
        all_switches(c.switches);
        sim::RESOUT(c.mode);
        EXPECT_EQ(titles(protocol()), c.expected);
    }
}

TEST_F(ResultBlock, EachSwitchBringsItsOwnTables) {
    all_switches(false);
    // The three short blocks go into one protocol, so the expected list is three blocks joined in
    // call order.
    CB.RZBON = true;  // the donor level: positive centres only
    sim::RESOUT(1);
    CB.RZBON = false;
    CB.RZAON = true;  // the acceptor level: negative centres only
    sim::RESOUT(1);
    CB.RZAON = false;
    CB.HE2 = 1e10;    // irradiation known by its second concentration alone
    sim::RESOUT(1);
    const auto t = titles(protocol());
    const std::vector<std::string> expected = {
        "N in cm**-3", "P in cm**-3", "NDP in cm**-3", "NAN in cm**-3", "NRZP in cm**-3", "EFELD in V/cm",
        "EC-EFN in V", "EFP-EV in V",
        "N in cm**-3", "P in cm**-3", "NDP in cm**-3", "NAN in cm**-3", "NRZN in cm**-3", "EFELD in V/cm",
        "EC-EFN in V", "EFP-EV in V",
        "N in cm**-3", "P in cm**-3", "NDP in cm**-3", "NAN in cm**-3", "NAZN in cm**-3", "NVZN in cm**-3",
        "NKZP in cm**-3", "EFELD in V/cm", "EC-EFN in V", "EFP-EV in V",
    };
    EXPECT_EQ(t, expected);
}

// Each value takes 13 characters, ten to a record (130 characters), so 12 nodes give a full record
// and one of two values. EFELD has NMAX+1 = 13 values, so its second record holds three.
// Temperatures and band distances use fixed-point format.
TEST_F(ResultBlock, TableLayouts) {
    all_switches(true);
    sim::RESOUT(3);
    const auto r = protocol();
    const struct {
        const char* title;
        std::vector<std::string> values;
    } tables[] = {
        {"N in cm**-3",
         {"  1.00000E+12  2.00000E+12  3.00000E+12  4.00000E+12  5.00000E+12  6.00000E+12  7.00000E+12  8.00000E+12"
          "  9.00000E+12  1.00000E+13",
          "  1.10000E+13  1.20000E+13"}},
        {"EFELD in V/cm",
         {" -1.00000E+03 -2.00000E+03 -3.00000E+03 -4.00000E+03 -5.00000E+03 -6.00000E+03 -7.00000E+03 -8.00000E+03"
          " -9.00000E+03 -1.00000E+04",
          " -1.10000E+04 -1.20000E+04 -1.30000E+04"}},
        {"TEMP in K",
         {"  300.2500000  300.5000000  300.7500000  301.0000000  301.2500000  301.5000000  301.7500000  302.0000000"
          "  302.2500000  302.5000000",
          "  302.7500000  303.0000000"}},
        {"REKP in cm**-3/s",
         {" -4.00000E+18 -8.00000E+18 -1.20000E+19 -1.60000E+19 -2.00000E+19 -2.40000E+19 -2.80000E+19 -3.20000E+19"
          " -3.60000E+19 -4.00000E+19",
          " -4.40000E+19 -4.80000E+19"}},
        // (N - N0) * TSCALE / REKN, zero where the node has no recombination
        {"TAUN in s.",
         {"  2.00000E-06  2.00000E-06  2.00000E-06  2.00000E-06  0.00000E+00  2.00000E-06  0.00000E+00  2.00000E-06"
          "  2.00000E-06  2.00000E-06",
          "  2.00000E-06  2.00000E-06"}},
        {"TAUP in s.",
         {" -5.00000E-07 -5.00000E-07 -5.00000E-07 -5.00000E-07 -5.00000E-07 -5.00000E-07 -5.00000E-07 -5.00000E-07"
          " -5.00000E-07 -5.00000E-07",
          " -5.00000E-07 -5.00000E-07"}},
        {"EFP-EV in V",
         {"   -0.0625000   -0.0625000   -0.0625000   -0.0625000   -0.0625000   -0.0625000   -0.0625000   -0.0625000"
          "   -0.0625000   -0.0625000",
          "   -0.0625000   -0.0625000"}},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.title);
        const int at = find(r, table_title(t.title));
        ASSERT_GT(at, 0);
        // Every table sits between blank records.
        EXPECT_EQ(r[at - 1], "");
        EXPECT_EQ(r[at + 1], "");
        ASSERT_GT(r.size(), at + 1 + t.values.size());
        for (std::size_t k = 0; k < t.values.size(); ++k) EXPECT_EQ(r[at + 2 + k], t.values[k]) << k;
    }
}

struct TransistorCase {
    double t, rt;
    const char* shown;
};

// Worked: at T=0 with RTAB=2 the voltage is UD = 600. With RTAB=0 it is 0. At T=1.5 it is (300 -
// 299.5)*2 = 1. The value sits in screen record 7.
TEST_F(ResultBlock, TransistorVoltage) {
    // UD before the transient with a resistive transistor, (I0 - IL) * RT otherwise.
    const TransistorCase cases[] = {
        {0.0, 2.0, " IAN = 1.0000000E-09 A  UAN = 1.0000000E-03 V     UTR = 6.0000000E+02 V"},
        {0.0, 0.0, " IAN = 1.0000000E-09 A  UAN = 1.0000000E-03 V     UTR = 0.0000000E+00 V"},
        {1.5, 2.0, " IAN = 1.0000000E-09 A  UAN = 1.0000000E-03 V     UTR = 1.0000000E+00 V"},
    };
    for (const auto& c : cases) {
        CB.T = c.t;
        CB.RTAB = c.rt;
        const auto r = split(screen_block(2), "\n");
        ASSERT_GT(r.size(), 7u);
        EXPECT_EQ(r[7], c.shown) << c.t << " " << c.rt;
    }
}

TEST_F(ResultBlock, VanishingExcessProductIsShownInPlaceOfTheEmitterParameter) {
    // 1e-301 * 1 - 0 lies within 1e-300 of zero, so the product itself is printed. Its three-digit
    // exponent has no letter E, as the expected text shows.
    CB.N(3) = 1e-301;  // P*N - NI2 within 1e-300 of zero
    CB.P(3) = 1.0;
    CB.NI2(3) = 0.0;
    // 10*20 - 200 gives an excess of exactly zero, shown as 0.
    CB.NI2(10) = 200.0;              // exactly zero
    const auto r = split(screen_block(2), "\n");
    ASSERT_GT(r.size(), 9u);
    EXPECT_EQ(r[8].substr(55), " 1.0000000-301 cm**4/s");
    EXPECT_EQ(r[9].substr(55), " 0.0000000E+00 cm**4/s");
}

TEST_F(ResultBlock, MonitorNodesOutsideTheMeshAreHeldAtItsEnds) {
    // Node 0 is shown as node 1 and node 50 as NMAX = 12; both the column labels and the values
    // follow these nodes.
    CB.LRES1 = 0;
    CB.LRES3 = 50;
    const auto r = split(screen_block(2), "\n");
    ASSERT_EQ(r.size(), 21u);
    EXPECT_EQ(r[12], " L=1  or  2  L=   1       L=   6       L=  12       L=  12  or    13");
    EXPECT_EQ(r[14], " N    = 1.00000E+12  1.00000E+12  6.00000E+12  1.20000E+13  1.20000E+13");
    // The emitter parameters of the end nodes: JN(2) / (q*P*N) at 1 and JP(12) / (q*P*N) at 12.
    EXPECT_EQ(r[8].substr(55), " 6.2414601E-05 cm**4/s");
    EXPECT_EQ(r[9].substr(55), "-1.3003042E-06 cm**4/s");
    // The record itself keeps the indices it had.
    EXPECT_EQ(CB.LRES1, 0);
    EXPECT_EQ(CB.LRES3, 50);
}

TEST_F(ResultBlock, PageCounterStartsAt16AndCountsTheTables) {
    all_switches(false);
    CB.LINES = 100;
    // LINES restarts at 16 for the header. Seven tables (short block, switches off) of blank,
    // title, blank and two value records add 35, giving 51.
    sim::RESOUT(1);
    // Seven tables of 5 lines each (12 or 13 values: two value records).
    EXPECT_EQ(CB.LINES, 16 + 7 * 5);
    EXPECT_EQ(count_of(protocol(), "\f"), 1);
}

struct PageCase {
    int nmax;
    int form_feeds;
    int lines_after;
};

// With ten values to a record, 850 nodes give 85 value records and a table of 88 lines; 16 + 88 =
// 104 still fits. 851 nodes give 89 lines and tip over, so even the first table starts a new page.
// In both cases the last page's count comes out at its table's length plus 2.
TEST_F(ResultBlock, LongMeshesBreakThePageBeforeTheFirstTable) {
    // 16 + NL1 > 104 from 851 nodes on: the first table already needs a page
    // of its own, and so does every one after it.
    const PageCase cases[] = {{850, 1 + 6, 88 + 2}, {851, 1 + 7, 89 + 2}};
    all_switches(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nmax);
        platform::close_unit(CB.IUPROT, true);
        platform::OpenSpec prot;
        prot.name = PROT;
        prot.status = platform::FileStatus::Replace;
        ASSERT_EQ(platform::open_unit(CB.IUPROT, prot), 0);
        device(c.nmax);
        sim::RESOUT(1);
        const auto r = protocol();
        EXPECT_EQ(count_of(r, "\f"), c.form_feeds);
        EXPECT_EQ(CB.LINES, c.lines_after);
        // The header's eleven records follow the block's own form feed.
        ASSERT_GT(r.size(), 13u);
        // For 851 nodes the record after the header is the first table's form feed instead of its
        // blank line.
        EXPECT_EQ(r[12] == "\f", c.nmax == 851);
    }
}

TEST_F(ResultBlock, ThreeHundredNodes) {
    all_switches(false);
    device(300);
    sim::RESOUT(3);
    const auto r = protocol();
    const int n_at = find(r, table_title("N in cm**-3"));
    const int p_at = find(r, table_title("P in cm**-3"));
    const int jn_at = find(r, table_title("JN in A/cm**2"));
    const int jp_at = find(r, table_title("JP in A/cm**2"));
    ASSERT_GT(n_at, 0);
    ASSERT_GT(jn_at, 0);
    // Title, empty, 30 value records, then the next table's empty record.
    EXPECT_EQ(p_at - n_at, 1 + 1 + 30 + 1);
    EXPECT_EQ(r[n_at + 31].size(), 130u);
    // JN runs to node 301, adding a 31st record with one value. The expected distance allows for a
    // form feed if a page break falls before the JP table.
    EXPECT_EQ(jp_at - jn_at - (r[jp_at - 2] == "\f" ? 1 : 0), 1 + 1 + 31 + 1);
    EXPECT_EQ(r[jn_at + 32], "  3.01000E+03");
}

// The example deck without its transient: the equilibrium in a short block,
// then the stationary state at 300 A in a full one.
TEST(ResultBlockRun, ExampleDeckShowsTheEquilibriumAndTheStationaryState) {
    testsupport::TempDrive drive;
    std::ifstream in(std::string(KAVRO_SOURCE_DIR) + "/examples/Kavro-input.dat", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::stringstream deck;
    deck << in.rdbuf();
    std::string text = deck.str();
    // The run-time line is rewritten to an empty time span, so the run writes only the equilibrium
    // and the stationary block.
    const std::string ti = "TI=0.0,6.0E-6,12";
    const std::size_t at = text.find(ti);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, ti.size(), "TI=0.0,0.0,10");
    drive.write_file(DECK, text);

    // A zero status also requires that both blocks were written without a fault stopping the run.
    const auto run = testsupport::run_program(KAVRO77_PATH, drive.root(), "");
    EXPECT_EQ(run.status, 0) << run.output;
    const auto r = split(drive.read_file(PROT), "\r\n");

    const int first = find(r, table_title("N in cm**-3"));
    ASSERT_GT(first, 13);
    const int second = find(r, table_title("N in cm**-3"), first + 1);
    ASSERT_GT(second, first);
    for (int title : {first, second}) {
        // The title comes 13 records after the block's form feed, as in
        // ProtocolBlockStartsAPageWithTheHeader.
        const int header = title - 13;
        EXPECT_EQ(r[header], "\f");
        EXPECT_EQ(r[header + 1], "");
        EXPECT_EQ(r[header + 2].substr(0, 15), " Result number=");
        EXPECT_EQ(r[header + 2].size(), 69u);
        EXPECT_EQ(r[header + 3].substr(0, 29), " T   = 0.0000000E+00 s  DT  =");
    }
    // The equilibrium carries no current.
    EXPECT_EQ(r[first - 13 + 6].substr(0, 20), " IDI = 0.0000000E+00");

    // Values of the stationary header: three to a record after labels of
    // 6, 9 and 12 characters.
    const int h = second - 13;
    // Values start after labels of 6, 9 and 12 characters, 14 characters each, so the three
    // columns begin at 6, 29 and 55.
    const auto value = [&](int record, int field) {
        static const int column[] = {6, 29, 55};
        return std::atof(r[h + record].substr(column[field], 14).c_str());
    };
    const double udio = value(5, 0), idi = value(6, 0), jdi = value(6, 1);
    const double ig = value(7, 0), ug = value(7, 1), irg = value(7, 2);
    const double ian = value(8, 0), uan = value(8, 1);
    const double pdio = value(10, 0), ui = value(10, 1);
    EXPECT_EQ(idi, 300.0);
    // The example device's area of 1.66 gives JDI = IDI/1.66.
    EXPECT_NEAR(jdi, 300.0 / 1.66, 1e-5);
    EXPECT_GT(udio, 0.5);
    EXPECT_LT(udio, 5.0);
    EXPECT_GT(ug, 0.0);
    EXPECT_NEAR(irg, ug / 1e6, 1e-7 * irg);  // the default gate resistor
    // The same power balance as HEADER_TAIL's U*I: diode power minus the anode term plus the gate
    // power net of its resistor.
    EXPECT_NEAR(ui, udio * idi - ian * uan + (ig - irg) * ug, 1e-6 * ui);
    // The device dissipates what the circuit delivers.
    EXPECT_NEAR(pdio, ui, 1e-4 * ui);

    // The short block has the densities, the field and the band distances;
    // the full block the profiles of the running device too.
    const auto has = [&](int from, int to, const char* t) {
        const int at = find(r, table_title(t), from);
        return at >= 0 && at < to;
    };
    for (const char* t : {"EFELD in V/cm", "EC-EFN in V", "EFP-EV in V"}) {
        EXPECT_TRUE(has(first, second, t)) << t;
        EXPECT_TRUE(has(second, static_cast<int>(r.size()), t)) << t;
    }
    for (const char* t : {"JN in A/cm**2", "JDI in A/cm**2", "AEJ in W/cm**3", "TAUN in s.", "MUP in cm**2/Vs"}) {
        EXPECT_FALSE(has(first, second, t)) << t;
        EXPECT_TRUE(has(second, static_cast<int>(r.size()), t)) << t;
    }
    // 124 nodes: twelve full value records and one of four values.
    EXPECT_EQ(r[second + 2 + 11].size(), 130u);
    EXPECT_EQ(r[second + 2 + 12].size(), 52u);
    EXPECT_EQ(r[second + 2 + 13], "");
}

}  // namespace

}  // namespace resout_test
