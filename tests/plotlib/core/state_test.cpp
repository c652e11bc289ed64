/*
 * Tests the library's state record: its creation with defaults on the first call of any routine,
 * the refusing level check qqlevel, the warn-but-act check qqlvany, the range check qqrange, where
 * warnings are written, and qqstslot, which either keeps one shared record or gives each thread
 * its own slot. qqstslot takes an operation and an in-out count. As used here, 0 finds or creates
 * the calling thread's record, 1 frees it, 2 enters multi-thread mode with count slots, 3 leaves
 * that mode, and 4 looks up the record of slot number count.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "library_fixture.h"
#include "plotlib/core/state.h"
#include "plotlib/core/warnings.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/driver_state.h"

namespace state_test {

namespace {

using coretest::LibraryTest;
using coretest::StdoutCapture;
using plotlib::LibraryState;

class StateTest : public LibraryTest {};

// Pairs the name the level warning must show with a call of that routine.
struct RefusingCall {
    const char* name;
    std::function<void()> call;
};

// A routine that refuses at level 0 still creates the record with every
// creation default, and names itself in the level warning.
TEST_F(StateTest, FirstCallCreatesRecordWithDefaultsEvenWhenRefused) {
    const std::vector<RefusingCall> calls = {
        {"color", [] { plotlib::color("RED"); }},
        {"line", [] { plotlib::line(0, 0, 10, 10); }},
        {"height", [] { plotlib::height(36); }},
        {"messag", [] { plotlib::messag("x", 0, 0); }},
        {"grvfin", [] { plotlib::grvfin(); }},
        {"erase", [] { plotlib::erase(); }},
    };
    for (const RefusingCall& c : calls) {
        SCOPED_TRACE(c.name);
        // Resets before each call so each routine is the first to run and must create the record
        // itself; without the reset, later calls would find the earlier record with warningCount
        // already raised.
        coretest::reset_library_state();
        ASSERT_EQ(plotlib::qqthrst(), nullptr);
        StdoutCapture out;
        c.call();
        // The refusal is itself a warning, so warningCount below is 1, not 0.
        EXPECT_EQ(out.text(), std::string(" <<<< Warning 3: Incorrect level in ") + c.name + "!   (0)\n");
        LibraryState* s = plotlib::qqthrst();
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->pageFormat, "DA4L");
        EXPECT_EQ(s->pageWidth, 2969.0);
        EXPECT_EQ(s->pageHeight, 2099.0);
        EXPECT_EQ(s->level, 0);
        EXPECT_EQ(s->deviceCode, 0);
        EXPECT_EQ(s->epsilon, 1e-35);
        // degToRad is piValue / 180 worked out from the short pi: 3.1415927 / 180 =
        // 0.0174532927777..., so it differs from a full-precision ratio.
        EXPECT_EQ(s->degToRad, 0.01745329277777778);
        EXPECT_EQ(s->piValue, 3.1415927);
        EXPECT_EQ(s->unitScale, 1.0);
        EXPECT_EQ(s->symbolScale, 1.0);
        EXPECT_EQ(s->imageScale, 1.0);
        EXPECT_EQ(s->warningUnit, 6);
        EXPECT_EQ(s->warningsOn, 1);
        EXPECT_EQ(s->warningCount, 1);
        EXPECT_EQ(s->errorFile, nullptr);
        EXPECT_EQ(s->versionDigits, 4);
        EXPECT_EQ(s->versionSeparator, 0);
        EXPECT_EQ(s->backgroundSetting, 4);
        EXPECT_EQ(s->firstBackground, -1);
        EXPECT_EQ(s->lineWidthDev, 1);
        EXPECT_EQ(s->bmpResolution, 2500);
        EXPECT_EQ(s->tiffResolution, 100);
        EXPECT_EQ(s->tiffResolutionUnit, 2);
        EXPECT_EQ(s->pdfCompression, 1);
        EXPECT_EQ(s->psScale, 1.0);
        EXPECT_EQ(s->cgmVersion, 1);
        // Every driver slot starts empty; a driver's record is attached only later, as
        // ensureDriverState does in a test below.
        for (void* record : s->driverRecords) EXPECT_EQ(record, nullptr);
    }
}

// winkey acts at every level: before grvini it stores the key and reports
// the level.
TEST_F(StateTest, WinkeyBeforeGrviniStoresKeyAndWarns) {
    StdoutCapture out;
    // winkey is not refused at level 0: it stores the key and still prints the level warning.
    plotlib::winkey("ESCAPE");
    EXPECT_EQ(out.text(), " <<<< Warning 3: Incorrect level in winkey!   (0)\n");
    ASSERT_NE(plotlib::qqthrst(), nullptr);
    // The key is kept as a number, not as its name.
    EXPECT_EQ(plotlib::qqthrst()->waitKey, 2);
}

// qqlvany never refuses: it returns the current record and stores the routine name at any level,
// but warns at levels outside 1 to 3.
TEST_F(StateTest, LvanyWarnsOutsideLevelsOneToThreeButAlwaysActs) {
    struct Case {
        int level;
        const char* expected;
    };
    const Case cases[] = {
        {0, " <<<< Warning 3: Incorrect level in winmod!   (0)\n"},
        {1, ""},
        {2, ""},
        {3, ""},
        {4, " <<<< Warning 3: Incorrect level in winmod!   (4)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // The level is set directly in the record; no grvini or grvfin runs.
        state().level = c.level;
        StdoutCapture out;
        LibraryState& s = plotlib::qqlvany("winmod");
        EXPECT_EQ(&s, plotlib::qqthrst());
        EXPECT_STREQ(s.routineName, "winmod");
        EXPECT_EQ(out.text(), c.expected);
    }
}

// qqlevel returns null when the level lies outside min..max; it stores the routine name whether or
// not it refuses and warns only when it does. The name is cut to eight characters, so abcdefghijkl
// is kept as abcdefgh.
TEST_F(StateTest, LevelCheckAllowsOnlyItsRangeAndCutsTheName) {
    struct Case {
        int level, min, max;
        bool allowed;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, 0, true, ""},
        {1, 0, 0, false, " <<<< Warning 3: Incorrect level in abcdefgh!   (1)\n"},
        {0, 1, 3, false, " <<<< Warning 3: Incorrect level in abcdefgh!   (0)\n"},
        {3, 1, 3, true, ""},
        {2, 0, 3, true, ""},
    };
    for (const Case& c : cases) {
        // Packs the three numbers into one trace value: level 0, min 1, max 3 shows as 13.
        SCOPED_TRACE(c.level * 100 + c.min * 10 + c.max);
        state().level = c.level;
        StdoutCapture out;
        LibraryState* s = plotlib::qqlevel(c.min, c.max, "abcdefghijkl");
        EXPECT_EQ(s != nullptr, c.allowed);
        EXPECT_STREQ(plotlib::qqthrst()->routineName, "abcdefgh");
        EXPECT_EQ(out.text(), c.expected);
    }
}

// qqrange returns 0 for a value inside min..max and 1 with warning 2 otherwise. When max lies
// below min, as with 0 and -1, only the lower bound applies, so INT_MAX passes while -1 and
// INT_MIN fail.
TEST_F(StateTest, RangeCheck) {
    struct Case {
        int value, min, max, result;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, -1, 0, ""},
        {INT_MAX, 0, -1, 0, ""},
        {-1, 0, -1, 1, " <<<< Warning 2: Incorrect parameter in test!   (-1)\n"},
        {1, 1, 10000, 0, ""},
        {10000, 1, 10000, 0, ""},
        {10001, 1, 10000, 1, " <<<< Warning 2: Incorrect parameter in test!   (10001)\n"},
        {0, 1, 10000, 1, " <<<< Warning 2: Incorrect parameter in test!   (0)\n"},
        {INT_MIN, 0, -1, 1, " <<<< Warning 2: Incorrect parameter in test!   (-2147483648)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Makes sure a record exists, so each case checks an existing record; the next test covers
        // the call with none.
        state();
        StdoutCapture out;
        EXPECT_EQ(plotlib::qqrange(c.value, c.min, c.max), c.result);
        EXPECT_EQ(out.text(), c.expected);
    }
}

// With no record yet, qqrange creates one with the creation defaults and counts its warning in it.
TEST_F(StateTest, RangeCheckWithoutRecordCreatesOne) {
    StdoutCapture out;
    EXPECT_EQ(plotlib::qqrange(-1, 0, -1), 1);
    ASSERT_NE(plotlib::qqthrst(), nullptr);
    EXPECT_EQ(plotlib::qqthrst()->warningCount, 1);
    EXPECT_STREQ(plotlib::qqthrst()->pageFormat, "DA4L");
}

// At level 0 the warning goes to standard output even when an error file of
// the last plot is still set as the warning unit.
TEST_F(StateTest, LevelWarningAtLevelZeroGoesToStandardOutput) {
    LibraryState& s = state();
    // Stands for an error-file unit left from an earlier plot; the level-0 warning puts the unit
    // back to 6 and writes to standard output.
    s.warningUnit = 17;
    StdoutCapture out;
    plotlib::color("RED");
    EXPECT_EQ(s.warningUnit, 6);
    EXPECT_EQ(out.text(), " <<<< Warning 3: Incorrect level in color!   (0)\n");
}

// Opens a plot, writes one warning to the error file and ends the plot. It then checks that a
// warning after grvfin reaches standard output while the file keeps only the earlier warning.
TEST_F(StateTest, WarningAfterGrvfinGoesToStandardOutputAfterErrorFileUse) {
    std::string before, after;
    int level = -1;
    uint8_t fileOpen = 0;
    {
        StdoutCapture out;
        plotlib::grvini();
        LibraryState& s = *plotlib::qqthrst();
        level = s.level;
        // Window mode sends qqwarn's output to gravex.err, which the errorFileOpen check below
        // shows was opened.
        s.windowMode = 1;
        std::strcpy(s.routineName, "test");
        // qqwarn names the routine from routineName, hence the strcpy before it.
        plotlib::qqwarn(s, 36);
        fileOpen = s.errorFileOpen;
        plotlib::grvfin();
        // In window mode the next warning would open a new error file; what
        // must not happen is a write through the file grvfin closed.
        s.windowMode = 0;
        before = out.text();
        plotlib::color("RED");
        // Only the text after grvfin is compared, so output from grvini and grvfin does not
        // matter.
        after = out.text().substr(before.size());
    }
    ASSERT_EQ(level, 1);
    ASSERT_EQ(fileOpen, 1);
    EXPECT_EQ(plotlib::qqthrst()->level, 0);
    EXPECT_EQ(after, " <<<< Warning 3: Incorrect level in color!   (0)\n");
    // Warning 36 went to the error file only, not to standard output.
    EXPECT_EQ(before.find("Warning 36"), std::string::npos);
    std::FILE* f = std::fopen("gravex.err", "r");
    ASSERT_NE(f, nullptr);
    char buf[2048] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    const std::string file(buf, n);
    EXPECT_NE(file.find(" <<<< Warning 36: File error in test!\n"), std::string::npos);
    // The color warning after grvfin left the closed file unchanged.
    EXPECT_EQ(file.find("color"), std::string::npos);
}

// In single-thread mode qqstslot keeps one record. Operation 0 creates it and sets count to 0, and
// a second operation 0 returns the same record with count 1. Operation 4 reads count as a slot
// number, and only slot 0 exists. Operation 1 frees the record and sets count to 0.
TEST_F(StateTest, SingleThreadSlotOperations) {
    int count = -1;
    LibraryState* a = plotlib::qqstslot(0, count);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(a->level, 0);
    EXPECT_EQ(a->pageWidth, 0.0);  // op 0 alone gives a zeroed record
    LibraryState* b = plotlib::qqstslot(0, count);
    EXPECT_EQ(b, a);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(plotlib::qqthrst(), a);
    count = 0;
    EXPECT_EQ(plotlib::qqstslot(4, count), a);
    EXPECT_EQ(count, 0);
    count = 1;
    // Slot 1 does not exist with a single record, so the lookup gives null with count 1.
    EXPECT_EQ(plotlib::qqstslot(4, count), nullptr);
    EXPECT_EQ(count, 1);
    plotlib::qqstslot(1, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(plotlib::qqthrst(), nullptr);
    // Outside multi-thread mode qqlock takes no lock and returns its argument.
    EXPECT_EQ(plotlib::qqlock(0), 0);  // no lock outside multi-thread mode
    EXPECT_EQ(plotlib::qqlock(1), 1);
}

// Freeing a record frees the driver record and the open error file with it
// (the leak checker of the sanitiser build watches this).
TEST_F(StateTest, FreeingARecordFreesWhatHangsFromIt) {
    LibraryState& s = state();
    // Hangs a driver record, and below an open error file, from the record, so the reset must free
    // both.
    plotlib::ensureDriverState(s);
    ASSERT_NE(s.driverRecords[plotlib::kDriverState], nullptr);
    s.windowMode = 1;
    {
        StdoutCapture out;
        plotlib::qqwarn(s, 2);
    }
    ASSERT_EQ(s.errorFileOpen, 1);
    // The reset frees the record; afterwards the file holds the whole warning line.
    coretest::reset_library_state();
    EXPECT_EQ(plotlib::qqthrst(), nullptr);
    std::FILE* f = std::fopen("gravex.err", "r");
    ASSERT_NE(f, nullptr);
    char buf[128] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf, n), " <<<< Warning 2: Incorrect parameter in test!\n");
}

TEST_F(StateTest, MultiThreadSlotsGiveEachThreadItsOwnRecord) {
    LibraryState& single = state();
    int count = 3;
    // Operation 2 enters multi-thread mode with count slots, here 3, as the slot lookups below
    // show. The single-thread record is set aside, so qqthrst sees none.
    plotlib::qqstslot(2, count);
    ASSERT_EQ(count, 3);  // a single-thread record existed already
    EXPECT_EQ(plotlib::qqthrst(), nullptr);
    count = 2;
    plotlib::qqstslot(2, count);
    EXPECT_EQ(count, 2);  // entering twice is refused

    // In multi-thread mode a thread's first checked call claims a slot and builds a new record
    // with the creation defaults, apart from the single-thread one.
    LibraryState* mine = plotlib::qqlevel(0, 0, "main");
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, &single);
    EXPECT_STREQ(mine->pageFormat, "DA4L");
    // The thread's next entries find its record as it left it.
    std::strcpy(mine->pageFormat, "DA3P");
    EXPECT_EQ(plotlib::qqlevel(0, 0, "main"), mine);
    EXPECT_STREQ(mine->pageFormat, "DA3P");
    count = -1;
    EXPECT_EQ(plotlib::qqstslot(0, count), mine);
    EXPECT_EQ(count, 1);
    LibraryState* theirs = nullptr;
    // A second thread gets a record of its own from the next slot; the thread ends without freeing
    // it, so slot 1 still holds it below.
    std::thread([&] {
        theirs = plotlib::qqlevel(0, 0, "other");
        EXPECT_EQ(plotlib::qqthrst(), theirs);
    }).join();
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);
    EXPECT_STREQ(mine->routineName, "main");
    EXPECT_STREQ(theirs->routineName, "other");
    EXPECT_EQ(plotlib::qqthrst(), mine);

    struct Slot {
        int number;
        LibraryState* record;
        int count;
    };
    // With three slots, 0 and 1 hold the two records, 2 is free and gives null with count 0, and 3
    // and -1 lie outside and give null with count 1.
    const Slot slots[] = {{0, mine, 0}, {1, theirs, 0}, {2, nullptr, 0}, {3, nullptr, 1}, {-1, nullptr, 1}};
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.number);
        count = s.number;
        EXPECT_EQ(plotlib::qqstslot(4, count), s.record);
        EXPECT_EQ(count, s.count);
    }

    // Freeing this thread's record frees its slot for the next claim.
    plotlib::qqstslot(1, count);
    EXPECT_EQ(plotlib::qqthrst(), nullptr);
    // The new record takes slot 0 again, which operation 4 confirms.
    LibraryState* again = plotlib::qqlevel(0, 0, "again");
    count = 0;
    EXPECT_EQ(plotlib::qqstslot(4, count), again);

    // Operation 3 leaves multi-thread mode and the single-thread record becomes current again, so
    // later tests see single-thread mode.
    plotlib::qqstslot(3, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(plotlib::qqthrst(), &single);
}

// In multi-thread mode qqlock(0) takes a lock and qqlock(1) releases it, each returning its
// argument; the second thread must wait for the release.
TEST_F(StateTest, LockSerialisesThreadsInMultiThreadMode) {
    int count = 2;
    plotlib::qqstslot(2, count);
    ASSERT_EQ(count, 0);
    std::atomic<bool> entered{false};
    EXPECT_EQ(plotlib::qqlock(0), 0);
    std::thread other([&] {
        plotlib::qqlock(0);
        entered = true;
        plotlib::qqlock(1);
    });
    // Gives the other thread time to reach its qqlock(0); had it not blocked, entered would be
    // true by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
    EXPECT_EQ(plotlib::qqlock(1), 1);
    other.join();
    EXPECT_TRUE(entered.load());
    // Leaves multi-thread mode so the next test starts in single-thread mode.
    plotlib::qqstslot(3, count);
}

TEST_F(StateTest, TooManyThreadsEndsTheProgram) {
    // Runs in a child process. Standard output is sent to standard error, where EXPECT_EXIT
    // matches the message. With the one slot claimed by this thread, the second thread's operation
    // 0 finds no free slot and the program exits with code 1.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            int n = 1;
            plotlib::qqstslot(2, n);
            plotlib::qqstslot(0, n);
            std::thread([] {
                int m = 0;
                plotlib::qqstslot(0, m);
            }).join();
        },
        ::testing::ExitedWithCode(1), ">>>> Too many threads!");
}

}  // namespace

}  // namespace state_test
