// Whole runs through the transient loop: the example deck to its end time,
// a restart run that extends it, Ctrl+Break in screen mode and its
// resumption, the elapsed-time limit and a run without outputs.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "simulator/ground/cb.h"
#include "simulator/ground/clock.h"
#include "simulator/ground/msgtab.h"
#include "tests/simulator/anf/anf_device.h"
#include "tests/support/file_contents.h"
#include "tests/support/process.h"
#include "tests/support/restart_file.h"
#include "tests/support/temp_drive.h"

namespace transient_run_test {

namespace {

using anftest::example_deck;
using anftest::lines;
using anftest::PROTOCOL;
using sim::CB;
using testsupport::image_byte;

constexpr const char* DECK = "C:\\Kavro_win\\Kavro-input.dat";
constexpr const char* RESTART_FILE = "C:\\Kavro_win\\Kavro_dat\\Datrst.dat";
constexpr const char* SERIES_FILE = "C:\\Kavro_win\\Kavro_dat\\Datpt.dat";
constexpr const char* PROFILE_FILE = "C:\\Kavro_win\\Kavro_dat\\Datpx.dat";

int count_containing(const std::vector<std::string>& ls, const std::string& part) {
    int n = 0;
    for (const auto& l : ls) n += (l.find(part) != std::string::npos);
    return n;
}

int index_of(const std::vector<std::string>& ls, const std::string& text) {
    for (std::size_t i = 0; i < ls.size(); ++i)
        if (ls[i] == text) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> trace_lines(const std::vector<std::string>& ls) {
    std::vector<std::string> out;
    for (const auto& l : ls)
        if (l.rfind(" T=", 0) == 0 && l.find("CONVGD=") != std::string::npos) out.push_back(l);
    return out;
}

std::string msg(int k) { return std::string(sim::MSG(k)); }

// The example's device and circuit up to 2 us, while the diode still conducts:
// what these runs look at (end time, trace, restart) needs no turn-off.
std::string example_to_2us() { return example_deck() + "TI=0.0,2.0E-6,10\n"; }

// The protocol of a run that stepped to its end time and ended there
// normally; us is the end time in microseconds with one decimal ("3.0").
void expect_stepped_to_end(const std::vector<std::string>& prot, const std::string& us) {
    EXPECT_EQ(count_containing(prot, " End TFIN = " + us + "00D-06 s. is reached."), 1);
    const auto trace = trace_lines(prot);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back().substr(0, 21), " T= " + us + "000000D-06 s. ");
}

// The time series after a restart that took no step: the points before as
// they were, and one more point of the same state.
void expect_last_point_repeated(const std::string& before, const std::string& after) {
    ASSERT_EQ(after.size(), before.size() + 72);
    EXPECT_EQ(testsupport::int_at(after, 0), testsupport::int_at(before, 0) + 1);
    EXPECT_EQ(after.substr(72, before.size() - 72), before.substr(72));
    EXPECT_EQ(after.substr(before.size()), before.substr(before.size() - 72));
}

testsupport::ProcessResult run(const testsupport::TempDrive& drive, const std::string& deck) {
    drive.write_file(DECK, deck);
    return testsupport::run_program(KAVRO77_PATH, drive.root(), "\n");
}

TEST(TransientRun, ExampleDeckReachesTheEndTimeAndARestartExtendsIt) {
    testsupport::TempDrive drive;
    const auto r = run(drive, example_to_2us());
    ASSERT_EQ(r.status, 0) << r.output;
    const auto prot = lines(drive.read_file(PROTOCOL));
    EXPECT_EQ(count_containing(prot, " End TFIN = 2.000D-06 s. is reached."), 1);
    EXPECT_EQ(count_containing(prot, "No converging"), 0);
    // the stationary state and nine outputs at k * 2/9 us
    EXPECT_EQ(count_containing(prot, " Result number="), 10);
    EXPECT_EQ(count_containing(prot, " Result number=     10"), 1);

    const auto trace = trace_lines(prot);
    ASSERT_GT(trace.size(), 10u);
    const std::regex form(
        R"( T= \d\.\d{7}D[+-]\d\d s\. H= \d\.\d{3}D[+-]\d\d s\. DELTA= \d\.\d{3}D[+-]\d\d  CONVGD=[TF]  KONV=[TF]{3} [TF]{3})");
    for (const auto& l : trace) EXPECT_TRUE(std::regex_match(l, form)) << l;
    // The first step has no error estimate; the last one ends exactly at TFIN.
    EXPECT_NE(trace.front().find("DELTA= 0.000D+00  CONVGD=T"), std::string::npos) << trace.front();
    EXPECT_EQ(trace.back().substr(0, 21), " T= 2.0000000D-06 s. ");
    EXPECT_NE(trace.back().find("CONVGD=T"), std::string::npos);
    // A rejected attempt is retried with half the step from the same time.
    for (std::size_t i = 0; i + 1 < trace.size(); ++i) {
        if (trace[i].find("CONVGD=F") == std::string::npos) continue;
        const double t = std::stod(trace[i].substr(4, 13).replace(9, 1, "E"));
        const double h = std::stod(trace[i].substr(24, 9).replace(5, 1, "E"));
        const double t2 = std::stod(trace[i + 1].substr(4, 13).replace(9, 1, "E"));
        const double h2 = std::stod(trace[i + 1].substr(24, 9).replace(5, 1, "E"));
        EXPECT_NEAR(h2, 0.5 * h, 1e-3 * h) << trace[i + 1];
        EXPECT_NEAR(t2, t - h + h2, 1e-6 * t) << trace[i + 1];
    }

    // The image of the normal end resumes at the scheduling of the next step.
    const auto r2 = run(drive, example_deck() + "TI=0.0,3.0E-6,4\nLO=T,F,F,F,T,0\n");
    ASSERT_EQ(r2.status, 0) << r2.output;
    const auto prot2 = lines(drive.read_file(PROTOCOL));
    EXPECT_EQ(count_containing(prot2, " Starting point of the RESTART run is: 2.00000E-06 s."), 1);
    EXPECT_EQ(count_containing(prot2, " End TFIN = 3.000D-06 s. is reached."), 1);
    const auto trace2 = trace_lines(prot2);
    ASSERT_FALSE(trace2.empty());
    EXPECT_GT(trace2.front().substr(4, 14), std::string("2.0000000D-06"));
    EXPECT_EQ(trace2.back().substr(0, 21), " T= 3.0000000D-06 s. ");
}

TEST(TransientRun, CtrlBreakInScreenModeSavesAndResumes) {
    testsupport::TempDrive drive;
    sim::BRKFLG = 1;  // as if the key had been pressed before the first step
    const auto r = anftest::simulate(drive, example_to_2us() + "LO=F,T,F,F,T,0\n");
    sim::BRKFLG = 0;
    // end code 6 exits with status 0
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_NE(r.screen.find("TYP =  6"), std::string::npos);
    EXPECT_EQ(CB.NSTEP, 1);  // polled after the first accepted step
    EXPECT_EQ(CB.ENTMOD, 6);
    EXPECT_TRUE(drive.exists(RESTART_FILE));
    const std::string name(platform::FText<40>(RESTART_FILE).view());
    const std::string block = "\n" + msg(124) + "\n" + msg(125) + "\n \n\n" + name + "\n";
    EXPECT_NE(r.screen.find(block), std::string::npos) << r.screen;

    // Resumed in protocol mode: the heading with a blank, then the loop goes on
    // at the output test; the picture of the break is replaced by the next one.
    const auto r2 = run(drive, example_to_2us() + "LO=T,F,F,F,T,0\n");
    ASSERT_EQ(r2.status, 0) << r2.output;
    const auto prot = lines(drive.read_file(PROTOCOL));
    const int at = index_of(prot, msg(123));
    ASSERT_GT(at, 0);
    EXPECT_EQ(prot[at - 1], " ");
    EXPECT_EQ(prot[at + 1], "");
    EXPECT_EQ(count_containing(prot, " Result number=      2"), 1);
    EXPECT_EQ(count_containing(prot, " Result number=     10"), 1);
    EXPECT_EQ(count_containing(prot, " Result number=     11"), 0);
    EXPECT_EQ(count_containing(prot, " End TFIN = 2.000D-06 s. is reached."), 1);
}

// A restart from the image of a normal end whose end time leaves no step to
// take makes one more output at the image's time, a picture, a result block
// and a time point that repeats the last, and ends again with a normal end.
// The files keep everything they held.
TEST(TransientRun, ARestartAtTheImagesEndTimeMakesOneMoreOutputThere) {
    testsupport::TempDrive drive;
    ASSERT_EQ(run(drive, example_to_2us()).status, 0);
    const std::string series = drive.read_file(SERIES_FILE), profiles = drive.read_file(PROFILE_FILE);
    const std::string image = drive.read_file(RESTART_FILE);
    const std::int32_t points = testsupport::int_at(series, 0), pictures = testsupport::int_at(profiles, 0);
    const std::size_t px_recl = 8 * (static_cast<std::size_t>(testsupport::int_at(profiles, 4)) + 1);
    ASSERT_GT(points, 1);
    ASSERT_GT(pictures, 1);
    struct Case {
        const char* name;
        const char* times;
        const char* end;
    };
    const Case cases[] = {
        {"the same end time", "TI=0.0,2.0E-6,10\n", " End TFIN = 2.000D-06 s. is reached."},
        {"an end time before the image's", "TI=0.0,1.0E-6,10\n", " End TFIN = 1.000D-06 s. is reached."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drive.write_file(SERIES_FILE, series);
        drive.write_file(PROFILE_FILE, profiles);
        drive.write_file(RESTART_FILE, image);
        const auto r = run(drive, example_deck() + c.times + "LO=T,F,F,F,T,0\n");
        EXPECT_EQ(r.status, 0) << r.output;
        const auto prot = lines(drive.read_file(PROTOCOL));
        EXPECT_EQ(count_containing(prot, " Starting point of the RESTART run is: 2.00000E-06 s."), 1);
        EXPECT_EQ(count_containing(prot, c.end), 1);
        EXPECT_EQ(count_containing(prot, " Result number="), 1);
        EXPECT_TRUE(trace_lines(prot).empty());

        expect_last_point_repeated(series, drive.read_file(SERIES_FILE));

        const std::string p2 = drive.read_file(PROFILE_FILE);
        ASSERT_EQ(p2.size(), profiles.size() + 21 * px_recl);
        EXPECT_EQ(testsupport::int_at(p2, 0), pictures + 1);
        EXPECT_EQ(p2.substr(px_recl, profiles.size() - px_recl), profiles.substr(px_recl));
        EXPECT_EQ(p2.substr(profiles.size()), profiles.substr(profiles.size() - 21 * px_recl));
    }
}

// Without outputs the same restart has nothing left to do: it ends at once
// and the files stay as the saving run left them.
TEST(TransientRun, ARestartWithoutOutputsAndNoStepToTakeAppendsNothing) {
    testsupport::TempDrive drive;
    ASSERT_EQ(run(drive, example_to_2us()).status, 0);
    const std::string series = drive.read_file(SERIES_FILE), profiles = drive.read_file(PROFILE_FILE);
    const auto r = run(drive, example_deck() + "TI=0.0,2.0E-6,0\nLO=T,F,F,F,T,0\n");
    EXPECT_EQ(r.status, 0) << r.output;
    const auto prot = lines(drive.read_file(PROTOCOL));
    EXPECT_EQ(count_containing(prot, " Starting point of the RESTART run is: 2.00000E-06 s."), 1);
    EXPECT_EQ(count_containing(prot, " s. is reached."), 1);
    EXPECT_TRUE(trace_lines(prot).empty());
    EXPECT_EQ(drive.read_file(SERIES_FILE), series);
    EXPECT_EQ(drive.read_file(PROFILE_FILE), profiles);
}

// The image that such a restart saves is one more normal end at the same
// time: the same restart again takes it, and so does one to a later end
// time, which then runs on to its end.
TEST(TransientRun, TheImageOfARestartAtItsEndTimeTakesEveryLaterRestart) {
    testsupport::TempDrive drive;
    ASSERT_EQ(run(drive, example_to_2us()).status, 0);
    const std::int32_t points = testsupport::int_at(drive.read_file(SERIES_FILE), 0);
    for (int again = 1; again <= 2; ++again) {
        SCOPED_TRACE("the same end time, time " + std::to_string(again));
        const auto r = run(drive, example_to_2us() + "LO=T,F,F,F,T,0\n");
        ASSERT_EQ(r.status, 0) << r.output;
        const auto prot = lines(drive.read_file(PROTOCOL));
        EXPECT_EQ(count_containing(prot, " End TFIN = 2.000D-06 s. is reached."), 1);
        EXPECT_EQ(testsupport::int_at(drive.read_file(SERIES_FILE), 0), points + again);
    }
    const auto r = run(drive, example_deck() + "TI=0.0,3.0E-6,10\nLO=T,F,F,F,T,0\n");
    ASSERT_EQ(r.status, 0) << r.output;
    const auto prot = lines(drive.read_file(PROTOCOL));
    EXPECT_EQ(count_containing(prot, "not valid"), 0);
    expect_stepped_to_end(prot, "3.0");
    const std::string series = drive.read_file(SERIES_FILE);
    EXPECT_NEAR(testsupport::double_at(series, 63), 3.0e-6, 1e-15);
}

// A restart from the image of a break at or beyond the new end time takes no
// step but goes through the stages its run had left: the picture of the break
// again under its number, a time point that repeats the last, and a normal
// end, whose image a later restart goes on from.
TEST(TransientRun, ARestartAtTheTimeOfABreakRepeatsItsOutputAndEndsNormally) {
    testsupport::TempDrive drive;
    sim::BRKFLG = 1;
    const auto r = anftest::simulate(drive, example_deck() + "LO=F,T,F,F,T,0\n");
    sim::BRKFLG = 0;
    ASSERT_EQ(r.status, 0) << r.screen;
    ASSERT_EQ(CB.ENTMOD, 6);
    const double t_break = CB.T * CB.TSCALE;
    const std::string series = drive.read_file(SERIES_FILE), profiles = drive.read_file(PROFILE_FILE);
    const std::string image = drive.read_file(RESTART_FILE);
    const std::int32_t points = testsupport::int_at(series, 0), pictures = testsupport::int_at(profiles, 0);
    ASSERT_GT(points, 1);
    ASSERT_GT(pictures, 0);
    const std::size_t px_recl = 8 * (static_cast<std::size_t>(testsupport::int_at(profiles, 4)) + 1);
    for (const double end : {t_break, 0.5 * t_break}) {
        SCOPED_TRACE("end time " + std::to_string(end / t_break) + " of the break's");
        drive.write_file(SERIES_FILE, series);
        drive.write_file(PROFILE_FILE, profiles);
        drive.write_file(RESTART_FILE, image);
        char times[96];
        std::snprintf(times, sizeof times, "TI=0.0,%.17E,10\n", end);
        const auto r2 = run(drive, example_deck() + times + "LO=T,F,F,F,T,0\n");
        EXPECT_EQ(r2.status, 0) << r2.output;
        const auto prot = lines(drive.read_file(PROTOCOL));
        EXPECT_TRUE(trace_lines(prot).empty());
        EXPECT_EQ(count_containing(prot, " s. is reached."), 1);
        EXPECT_EQ(count_containing(prot, "TYP ="), 0);

        expect_last_point_repeated(series, drive.read_file(SERIES_FILE));

        // The picture of the break is written again in its place.
        const std::string p2 = drive.read_file(PROFILE_FILE);
        EXPECT_EQ(testsupport::int_at(p2, 0), pictures);
        EXPECT_EQ(p2.substr(px_recl), profiles.substr(px_recl));
    }

    // On from the image of that normal end.
    const auto r3 = run(drive, example_to_2us() + "LO=T,F,F,F,T,0\n");
    ASSERT_EQ(r3.status, 0) << r3.output;
    const auto prot = lines(drive.read_file(PROTOCOL));
    EXPECT_EQ(count_containing(prot, " End TFIN = 2.000D-06 s. is reached."), 1);
    // The pictures go on behind the break's, the last at the new end time.
    const std::string p3 = drive.read_file(PROFILE_FILE);
    const std::int32_t n3 = testsupport::int_at(p3, 0);
    ASSERT_GT(n3, pictures);
    EXPECT_EQ(p3.size(), (21 * static_cast<std::size_t>(n3) + 7) * px_recl);
    EXPECT_NEAR(testsupport::double_at(p3, (21 * static_cast<std::size_t>(n3 - 1) + 7) * px_recl), 2.0e-6, 1e-15);
}

TEST(TransientRun, ElapsedTimeLimitEndsTheRun) {
    testsupport::TempDrive drive;
    // Steps of at most 0.1 ns make the transient last far longer than one
    // tick of the clock, so the limit of 1 ms is passed on the way.
    const auto r = run(drive, example_deck() + "TI=0.0,2.0E-6,10,0.001,2.5E-8,1.0E-10\n");
    ASSERT_EQ(r.status, 0) << r.output;  // end code 6 exits with status 0
    const auto prot = lines(drive.read_file(PROTOCOL));
    EXPECT_EQ(count_containing(prot, "TYP =  6"), 1);
    const std::string record = msg(127) + "     0.001" + msg(128);
    const int at = index_of(prot, record);
    ASSERT_GT(at, 0);
    EXPECT_EQ(prot[at - 1], "");
    EXPECT_EQ(count_containing(prot, " End TFIN"), 0);
    EXPECT_TRUE(drive.exists(RESTART_FILE));
}

TEST(TransientRun, StepRaisedToTheFloorSkipsTheErrorControlForThatStepOnly) {
    testsupport::TempDrive drive;
    // DTMINI = 30 ns lies above the halved step of the first rejection (about 20 ns).
    const auto r = run(drive, example_deck() + "TI=0.0,2.0E-6,10,32000,2.5E-8,1.0E-3,3.0E-8\n");
    ASSERT_EQ(r.status, 0) << r.output;
    const auto prot = lines(drive.read_file(PROTOCOL));
    EXPECT_EQ(count_containing(prot, " End TFIN = 2.000D-06 s. is reached."), 1);
    const auto trace = trace_lines(prot);
    std::size_t first = 0;
    while (first < trace.size() && trace[first].find("CONVGD=F") == std::string::npos) ++first;
    ASSERT_LT(first + 1, trace.size()) << "the deck no longer rejects a step";
    EXPECT_EQ(trace[first + 1].substr(21, 14), "H= 3.000D-08 s");
    // An attempt whose error estimate fails (KONV(6) false) is accepted only
    // when it is the retry raised to the floor right after a rejection; every
    // other such attempt is rejected again.
    int raised_over_bound = 0, rejected_over_bound = 0;
    for (std::size_t i = first + 1; i < trace.size(); ++i) {
        if (trace[i].find(" TTF") == std::string::npos) continue;
        if (trace[i].find("CONVGD=T") != std::string::npos) {
            EXPECT_NE(trace[i - 1].find("CONVGD=F"), std::string::npos) << trace[i];
            EXPECT_EQ(trace[i].substr(21, 14), "H= 3.000D-08 s") << trace[i];
            ++raised_over_bound;
        } else {
            ++rejected_over_bound;
        }
    }
    EXPECT_GT(raised_over_bound, 0);
    EXPECT_GT(rejected_over_bound, 0);  // after a raised step the estimate counts again
}

TEST(TransientRun, WithoutOutputsTheRunStillReachesTheEndTime) {
    testsupport::TempDrive drive;
    const auto r = run(drive, example_deck() + "TI=0.0,2.0E-6,0\n");
    ASSERT_EQ(r.status, 0) << r.output;
    const auto prot = lines(drive.read_file(PROTOCOL));
    expect_stepped_to_end(prot, "2.0");
    // no result block in the loop: only the one of the stationary state
    EXPECT_EQ(count_containing(prot, " Result number="), 1);
}

TEST(TransientRun, DamagedRestartImagesEndTheRunWithoutHarm) {
    testsupport::TempDrive drive;
    ASSERT_EQ(run(drive, example_to_2us()).status, 0);
    const std::string image = drive.read_file(RESTART_FILE);
    const char* files[] = {RESTART_FILE, "C:\\Kavro_win\\Kavro_dat\\Datpt.dat", "C:\\Kavro_win\\Kavro_dat\\Datpx.dat"};
    const std::string restart_deck = example_deck() + "TI=0.0,3.0E-6,4\nLO=T,F,F,F,T,0\n";

    // A node index far beyond the mesh: the image is refused before use.
    {
        std::string bad = image;
        const std::int32_t node = 100000;
        std::memcpy(bad.data() + image_byte(bad, offsetof(sim::CBRecord, IANOD)), &node, 4);
        testsupport::reseal_copy(bad, 1);  // a faulty writer's image: its seal holds
        drive.write_file(RESTART_FILE, bad);
        std::vector<std::string> before;
        for (const char* f : files) before.push_back(drive.read_file(f));
        const auto r = run(drive, restart_deck);
        EXPECT_EQ(r.status, 5) << r.output;
        const auto prot = lines(drive.read_file(PROTOCOL));
        const std::string name(platform::FText<40>(RESTART_FILE).view());
        const int at = index_of(prot, std::string(sim::MSGT(159)) + " " + name);
        ASSERT_GT(at, 0);
        EXPECT_EQ(prot[at + 1].rfind(" restart image not valid: IANOD=100000", 0), 0u) << prot[at + 1];
        EXPECT_EQ(count_containing(prot, "TYP =  5"), 1);
        for (std::size_t k = 0; k < before.size(); ++k) EXPECT_EQ(drive.read_file(files[k]), before[k]) << files[k];
    }

    // A regular step that no longer moves the time: the loop ends as a
    // numerical failure instead of stepping on the spot.
    {
        std::string bad = image;
        const double tiny = 1e-300;
        std::memcpy(bad.data() + image_byte(bad, offsetof(sim::CBRecord, DT)), &tiny, 8);
        testsupport::reseal_copy(bad, 1);
        drive.write_file(RESTART_FILE, bad);
        const auto r = run(drive, restart_deck);
        EXPECT_EQ(r.status, 4) << r.output;
        const auto prot = lines(drive.read_file(PROTOCOL));
        EXPECT_EQ(count_containing(prot, msg(126)), 1);
        EXPECT_LT(drive.read_file(PROTOCOL).size(), 2000000u);
    }
}

}  // namespace

}  // namespace transient_run_test
