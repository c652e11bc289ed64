/*
 * Tests of the shared record CB and its text block CBTXT. They check that the double, integer,
 * logical and character parts lie back to back with the sizes that the restart image expects, and
 * that paired names address one word. They also check that cb_initialize writes every start value
 * over a scrambled record and that cbtxt_initialize blanks every byte. CB is one global, so each
 * test that writes to it first resets it.
 */
#include "simulator/ground/cb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace cb_test {

namespace {

using sim::CB;

// Signed byte count from from to to, taken through char pointers so the pointee type does not
// scale it; it is negative when to lies before from.
std::ptrdiff_t byte_distance(const void* from, const void* to) {
    return static_cast<const char*>(to) - static_cast<const char*>(from);
}

// Worked sizes: the reals take 211401 * 8 = 1691208 bytes, the integers 57 * 4 = 228, the logicals
// 29 * 4 = 116; the character fields then follow with no padding, AUSTYP taking 3 bytes and METL
// 2.
TEST(CBLayout, PartsAreContiguousAndOfTheirSizes) {
    EXPECT_EQ(static_cast<void*>(sim::cb_reals(CB)), static_cast<void*>(&CB));
    EXPECT_EQ(byte_distance(sim::cb_reals(CB), sim::cb_ints(CB)), 211401 * 8);
    EXPECT_EQ(byte_distance(sim::cb_ints(CB), sim::cb_logicals(CB)), 57 * 4);
    EXPECT_EQ(byte_distance(sim::cb_logicals(CB), CB.AUSTYP.c), 29 * 4);
    EXPECT_EQ(byte_distance(CB.AUSTYP.c, CB.METL.c), 3);
    EXPECT_EQ(byte_distance(CB.METL.c, CB.METR.c), 2);
    // The last double word, the last integer and the last logical are where
    // the restart image expects them.
    EXPECT_EQ(byte_distance(sim::cb_reals(CB), &CB.HEP4), (211401 - 1) * 8);
    EXPECT_EQ(byte_distance(sim::cb_ints(CB), &CB.PROFP4), (57 - 1) * 4);
    EXPECT_EQ(byte_distance(sim::cb_logicals(CB), &CB.LOGMUE), (29 - 1) * 4);
}

// Each pair is written through one name and read through the other, so the check passes only if
// both overlay the same storage, not merely hold equal values.
TEST(CBLayout, TwoNamesOfOneWordShareStorage) {
    // Resets the global record so that values left by other tests do not matter.
    sim::cb_initialize();
    CB.TINY = 1.0e-300;
    EXPECT_EQ(CB.R1DM300, 1.0e-300);
    CB.HSTMIN = 1.0e30;
    EXPECT_EQ(CB.DTMINO, 1.0e30);
    EXPECT_EQ(&sim::DNANN, &CB.BN);
    EXPECT_EQ(&sim::KTDX, &CB.NRZX);
    // The temperature system covers the four Newton band matrices exactly.
    EXPECT_EQ(&sim::TMAT(1, 1), &CB.DFNDN(1, 1));
    // TMAT's corner element falls on DFPDN's last element, and TRHS runs from DFPDP's first
    // element to its last.
    EXPECT_EQ(&sim::TMAT(3000, 3), &CB.DFPDN(1000, 3));
    EXPECT_EQ(&sim::TRHS(1), &CB.DFPDP(1, 1));
    EXPECT_EQ(&sim::TRHS(3000), &CB.DFPDP(1000, 3));
}

TEST(CBInitialize, ZeroesTheRecordAndStoresTheStartValues) {
    // A non-zero byte pattern across the whole record: any field that cb_initialize leaves unset
    // shows up as non-zero in the checks below.
    std::memset(static_cast<void*>(&CB), 0x5A, sizeof(CB));
    sim::cb_initialize();

    struct IntCase { const char* name; std::int32_t value; std::int32_t expected; };
    const IntCase ints[] = {
        {"IUKEY", CB.IUKEY, 5},   {"IUSCR", CB.IUSCR, 6},     {"IUPROT", CB.IUPROT, 26},
        {"IUDECK", CB.IUDECK, 60}, {"IUPT", CB.IUPT, 70},     {"IUPX", CB.IUPX, 80},
        {"IURST", CB.IURST, 90},  {"IUERR", CB.IUERR, 6},     {"LREC", CB.LREC, 4000},
        {"LINES", CB.LINES, 16},  {"DTOUT", CB.DTOUT, 2},     {"OUTMAX", CB.OUTMAX, 10000},
        {"MUTYP", CB.MUTYP, 1},   {"EHEMODE", CB.EHEMODE, 1}, {"PROFN1", CB.PROFN1, 3},
        {"PROFN4", CB.PROFN4, 3}, {"PROFP1", CB.PROFP1, 3},   {"PROFP4", CB.PROFP4, 3},
        {"NMAX", CB.NMAX, 0},     {"SIMTYP", CB.SIMTYP, 0},   {"PTZ", CB.PTZ, 0},
        {"PXZ", CB.PXZ, 0},       {"WRFLAG", CB.WRFLAG, 0},   {"ENTMOD", CB.ENTMOD, 0},
    };
    // Each case carries its field name so that a failing expectation says which field it was.
    for (const auto& c : ints) EXPECT_EQ(c.value, c.expected) << c.name;

    struct LogCase { const char* name; bool value; bool expected; };
    const LogCase logs[] = {
        {"DIALOG", CB.DIALOG, true},  {"LTEMP", CB.LTEMP, true},   {"BGNNC", CB.BGNNC, true},
        {"BGNNV", CB.BGNNV, true},    {"TKRZD", CB.TKRZD, true},   {"TKRZA", CB.TKRZA, true},
        {"LOGAUG", CB.LOGAUG, true},  {"AVA", CB.AVA, true},       {"LOGMUE", CB.LOGMUE, true},
        {"TABINI", CB.TABINI, true},  {"KONV(1)", CB.KONV(1), true}, {"KONV(6)", CB.KONV(6), true},
        {"DISOUT", CB.DISOUT, false}, {"RSTART", CB.RSTART, false}, {"WINFLG", CB.WINFLG, false},
        {"ZKURZ", CB.ZKURZ, false},   {"CONVGD", CB.CONVGD, false}, {"LOGEPS", CB.LOGEPS, false},
    };
    for (const auto& c : logs) EXPECT_EQ(c.value, c.expected) << c.name;
    // Logical words hold exactly 0 or 1.
    for (std::size_t k = 0; k < sim::CB_LOGICALS; ++k)
        EXPECT_TRUE(sim::cb_logicals(CB)[k].v == 0 || sim::cb_logicals(CB)[k].v == 1) << k;

    // Character fields compare with their padding, so AUSTYP's third byte must be a blank.
    EXPECT_EQ(CB.AUSTYP.str(), "UL ");
    EXPECT_EQ(CB.METL.str(), "MO");
    EXPECT_EQ(CB.METR.str(), "CU");

    // Every double word starts at 0.0, constants and deck defaults included.
    const double* r = sim::cb_reals(CB);
    // Counting first and checking once gives a single failure, not one for each of the 211401
    // words.
    std::size_t nonzero = 0;
    for (std::size_t k = 0; k < sim::CB_REALS; ++k)
        if (r[k] != 0.0) ++nonzero;
    EXPECT_EQ(nonzero, 0u);
}

TEST(CBText, StartsBlank) {
    // Zero bytes first, so any byte that cbtxt_initialize skips fails the blank check.
    std::memset(static_cast<void*>(&sim::CBTXT), 0, sizeof(sim::CBTXT));
    sim::cbtxt_initialize();
    EXPECT_EQ(sim::CBTXT.DCKCM1.str(), std::string(48, ' '));
    EXPECT_EQ(sim::CBTXT.COMLN1.str(), std::string(72, ' '));
    EXPECT_EQ(sim::CBTXT.COMLN2.str(), std::string(72, ' '));
    EXPECT_EQ(sim::CBTXT.DCKCM2.str(), std::string(73, ' '));
    const char* p = reinterpret_cast<const char*>(&sim::CBTXT);
    for (std::size_t k = 0; k < sizeof(sim::CBTXT); ++k) EXPECT_EQ(p[k], ' ') << k;
    // 48+72+72+73+13+10+15+16+9+9+10 = 347 bytes; equality means the fields carry no padding, so
    // the byte loop above sees only text.
    EXPECT_EQ(sizeof(sim::CBText), 48u + 72 + 72 + 73 + 13 + 10 + 15 + 16 + 9 + 9 + 10);
}

}  // namespace

}  // namespace cb_test
