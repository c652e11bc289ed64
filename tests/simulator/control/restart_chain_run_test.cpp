// Every way a run can end, followed by each restart a user may start after
// it (to the same end time, to one before the time of the image, shortly
// after it or later) and then by a restart to a later end time. Every image a
// run leaves must be one the next restart takes, each restart must end at its
// end time (or, before it already, at the image's), and the chain must end
// with the result files of a run without the fault; where no image was
// saved, each restart says that there is none and leaves no file behind that
// a later restart would take for one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/prgend.h"
#include "tests/simulator/anf/anf_device.h"
#include "tests/support/file_contents.h"
#include "tests/support/process.h"
#include "tests/support/restart_file.h"
#include "tests/support/temp_drive.h"
#include "tests/support/traced_run.h"

namespace restart_chain_run_test {

namespace {

constexpr const char* DECK = "C:\\Kavro_win\\Kavro-input.dat";
constexpr const char* PROTOCOL = "C:\\Kavro_win\\Kavro-output.dat";
constexpr const char* PT = "C:\\Kavro_win\\Kavro_dat\\Datpt.dat";
constexpr const char* PX = "C:\\Kavro_win\\Kavro_dat\\Datpx.dat";
constexpr const char* RST = "C:\\Kavro_win\\Kavro_dat\\Datrst.dat";
constexpr std::size_t PT_RECL = 72;

// The example deck, while the diode still conducts, with outputs 0.25 us
// apart whatever the end time: a new run to 0.5 us, the run whose end is
// under test on to 1.5 us, the restart after it and the last restart to 2 us.
constexpr const char* FIRST_RUN = "TI=0.0,0.5E-6,3\n";
constexpr const char* TO_1_5US = "TI=0.0,1.5E-6,7\n";
constexpr const char* TO_1_5US_TIME_LIMITED = "TI=0.0,1.5E-6,7,0.001\n";
constexpr const char* TO_1_75US = "TI=0.0,1.75E-6,8\n";
constexpr const char* TO_2US = "TI=0.0,2.0E-6,9\n";
constexpr double END_US = 2.0;
constexpr double OUTPUT_INTERVAL = 0.25e-6;
constexpr const char* RESTART = "LO=T,F,F,F,T,0\n";

// The image of a new run lies in its first copy; a restart writes the second.
// The first copy reaches beyond 1000 KiB, the second beyond 2000 KiB, and the
// result files stay far below either.
constexpr unsigned long long FIRST_COPY_CUT = 1000 * 1024;
constexpr unsigned long long SECOND_COPY_CUT = 2000 * 1024;

enum class End { Normal, TimeLimit, SeriesWriteFails, ProfileWriteFails, FirstSaveFails, LaterSaveFails };
enum class Next { SameEndTime, BeforeTheImage, ShortlyAfterTheImage, LaterEndTime };

std::string end_name(End e) {
    switch (e) {
    case End::Normal: return "NormalEnd";
    case End::TimeLimit: return "TimeLimit";
    case End::SeriesWriteFails: return "SeriesWriteFails";
    case End::ProfileWriteFails: return "ProfileWriteFails";
    case End::FirstSaveFails: return "FirstImageSaveFails";
    case End::LaterSaveFails: return "LaterImageSaveFails";
    }
    return "";
}

std::string next_name(Next n) {
    switch (n) {
    case Next::SameEndTime: return "SameEndTime";
    case Next::BeforeTheImage: return "EndTimeBeforeTheImage";
    case Next::ShortlyAfterTheImage: return "EndTimeShortlyAfterTheImage";
    case Next::LaterEndTime: return "LaterEndTime";
    }
    return "";
}

testsupport::ProcessResult run(const testsupport::TempDrive& drive, const std::string& times, bool restart,
            unsigned long long file_size_limit = 0) {
    drive.write_file(DECK, anftest::example_deck() + times + (restart ? RESTART : ""));
    return testsupport::run_program(KAVRO77_PATH, drive.root(), "\n", "", file_size_limit);
}

// A restart whose every write of one result file fails, as on a drive that
// has run full: strace makes them fail with "no room".
tracedrun::TracedRun run_with_failing_writes(const testsupport::TempDrive& drive, const char* file) {
    drive.write_file(DECK, anftest::example_deck() + TO_1_5US + RESTART);
    return tracedrun::run_traced(
        KAVRO77_PATH, {"-P", drive.host(file), "-e", "trace=pwrite64", "-e", "inject=pwrite64:error=ENOSPC:when=1+"},
        drive.root(), "\n");
}

// The times of the points and of the pictures that the result files count.
struct Results {
    std::vector<double> points;
    std::vector<double> pictures;
};

Results results_on(const testsupport::TempDrive& drive) {
    Results r;
    const std::string pt = drive.read_file(PT), px = drive.read_file(PX);
    const std::int32_t points = testsupport::int_at(pt, 0);
    for (std::int32_t k = 1; k <= points && (k + 3) * PT_RECL <= pt.size(); ++k)
        r.points.push_back(testsupport::double_at(pt, (k + 2) * PT_RECL));
    const std::size_t recl = 8 * (static_cast<std::size_t>(testsupport::int_at(px, 4)) + 1);
    const std::int32_t pictures = testsupport::int_at(px, 0);
    for (std::int32_t p = 1; p <= pictures; ++p) {
        const std::size_t at = (21 * static_cast<std::size_t>(p - 1) + 7) * recl;
        if (at + 8 <= px.size()) r.pictures.push_back(testsupport::double_at(px, at));
    }
    return r;
}

double largest_gap(const std::vector<double>& times) {
    double gap = 0.0;
    for (std::size_t k = 1; k < times.size(); ++k) gap = std::max(gap, times[k] - times[k - 1]);
    return gap;
}

// The largest step of the points within each output interval: a step that
// reaches into an interval counts in it.
std::vector<double> largest_steps_by_interval(const std::vector<double>& times) {
    std::vector<double> largest;
    for (std::size_t k = 1; k < times.size(); ++k) {
        const auto first = static_cast<std::size_t>(times[k - 1] / OUTPUT_INTERVAL);
        const auto last = static_cast<std::size_t>(times[k] / OUTPUT_INTERVAL);
        if (largest.size() <= last) largest.resize(last + 1, 0.0);
        for (std::size_t i = first; i <= last; ++i) largest[i] = std::max(largest[i], times[k] - times[k - 1]);
    }
    return largest;
}

// The result files of the new run to 2 us, once per test program.
const Results& uninterrupted() {
    static const Results results = [] {
        testsupport::TempDrive drive;
        const testsupport::ProcessResult r = run(drive, TO_2US, false);
        EXPECT_EQ(r.status, 0) << r.output;
        return results_on(drive);
    }();
    return results;
}

// The three files of the new run to 0.5 us, once per test program: the state
// every chain but the one whose first save fails starts from.
struct Files {
    std::string pt, px, rst;
};

const Files& after_first_run() {
    static const Files files = [] {
        testsupport::TempDrive drive;
        const testsupport::ProcessResult r = run(drive, FIRST_RUN, false);
        EXPECT_EQ(r.status, 0) << r.output;
        return Files{drive.read_file(PT), drive.read_file(PX), drive.read_file(RST)};
    }();
    return files;
}

// The time of the image that record 1 names, in seconds.
double image_time(const testsupport::TempDrive& drive) {
    const std::string file = drive.read_file(RST);
    return testsupport::double_at(file, testsupport::image_byte(file, offsetof(sim::CBRecord, T))) * 1e-6;
}

std::string times_to(double end_s, int outputs) {
    char text[64];
    std::snprintf(text, sizeof text, "TI=0.0,%.6E,%d\n", end_s, outputs);
    return text;
}

class RestartChain : public ::testing::TestWithParam<std::tuple<End, Next>> {};

TEST_P(RestartChain, EndsWithTheFilesOfARunWithoutTheFaultOrSaysThereIsNoImage) {
    const auto [end, next] = GetParam();
    testsupport::TempDrive drive;

    // The run with the end under test.
    if (end == End::FirstSaveFails) {
        const testsupport::ProcessResult r = run(drive, FIRST_RUN, false, FIRST_COPY_CUT);
        ASSERT_EQ(r.status, 14) << r.output;
        EXPECT_NE(r.output.find(" No restart image saved; the result files are complete"), std::string::npos)
            << r.output;
        // Nothing of the half-written image stays.
        EXPECT_FALSE(drive.exists(RST));
    } else {
        const Files& first = after_first_run();
        drive.write_file(PT, first.pt);
        drive.write_file(PX, first.px);
        drive.write_file(RST, first.rst);
        testsupport::ProcessResult r{};
        int expected_status = 0;
        switch (end) {
        case End::Normal:
            r = run(drive, TO_1_5US, true);
            break;
        case End::TimeLimit:
            r = run(drive, TO_1_5US_TIME_LIMITED, true);
            EXPECT_NE(drive.read_file(PROTOCOL).find(" program end, TYP =  6"), std::string::npos);
            break;
        case End::SeriesWriteFails:
        case End::ProfileWriteFails: {
            const bool series = end == End::SeriesWriteFails;
            const tracedrun::TracedRun f = run_with_failing_writes(drive, series ? PT : PX);
            if (!f.ran) GTEST_SKIP() << "strace cannot trace here";
            r = {f.status, f.output};
            expected_status = series ? 13 : 12;
            break;
        }
        case End::LaterSaveFails:
            r = run(drive, TO_1_5US, true, SECOND_COPY_CUT);
            expected_status = 14;
            EXPECT_EQ(testsupport::restart_slot(drive.read_file(RST)), 1);
            break;
        case End::FirstSaveFails:
            break;
        }
        ASSERT_EQ(r.status, expected_status) << r.output;
    }

    // The restart after it, then the one to a later end time.
    const double t_image = end == End::FirstSaveFails ? 0.5e-6 : image_time(drive);
    std::vector<std::string> restarts;
    switch (next) {
    case Next::SameEndTime:
        restarts = {end == End::FirstSaveFails ? FIRST_RUN : TO_1_5US};
        break;
    case Next::BeforeTheImage:
        // One more output at the image's time, no step. Tried twice, since a
        // first such restart from a break or a failed write goes through the
        // stages that run had left, and only the second schedules anew.
        restarts = {times_to(0.5 * t_image, 3), times_to(0.5 * t_image, 3)};
        break;
    case Next::ShortlyAfterTheImage:
        // Before the next output time that an interrupted run had scheduled.
        restarts = {times_to(t_image + 0.1e-6, 3)};
        break;
    case Next::LaterEndTime:
        restarts = {TO_1_75US};
        break;
    }
    restarts.push_back(TO_2US);
    const std::string pt_before = drive.read_file(PT), px_before = drive.read_file(PX);
    // Whether a restart made an output off the schedule of the run without
    // the fault: the later outputs move with it.
    bool off_schedule = false;
    for (const std::string& t : restarts) {
        SCOPED_TRACE(t);
        const double t_start = end == End::FirstSaveFails ? 0.0 : image_time(drive);
        const testsupport::ProcessResult r = run(drive, t, true);
        if (end == End::FirstSaveFails) {
            EXPECT_EQ(r.status, sim::EARLY_STOP_STATUS) << r.output;
            EXPECT_NE(r.output.find(std::string(sim::MSG(6))), std::string::npos) << r.output;
            EXPECT_FALSE(drive.exists(RST));
            EXPECT_EQ(drive.read_file(PT), pt_before);
            EXPECT_EQ(drive.read_file(PX), px_before);
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.output << drive.read_file(PROTOCOL).substr(0, 4000);
        // The last point lies at the end time, or at the image's time where
        // the end time lay before it.
        const double end_time = std::stod(t.substr(t.find(',') + 1));
        const Results now = results_on(drive);
        ASSERT_FALSE(now.points.empty());
        const double ended_at = std::max(end_time, t_start);
        EXPECT_NEAR(now.points.back(), ended_at, 1e-12 * end_time);
        const double outputs = ended_at / OUTPUT_INTERVAL;
        if (std::fabs(outputs - std::round(outputs)) > 1e-6) off_schedule = true;
    }
    if (end == End::FirstSaveFails) return;
    EXPECT_NE(drive.read_file(PROTOCOL).find(" End TFIN = 2.000D-06 s. is reached."), std::string::npos);

    // The points of the run without the fault, the repeated ones aside: a
    // restart that takes no step repeats the last point, a resumed profile
    // failure or break its own, so each run of the chain repeats one point
    // at most.
    const Results& expected = uninterrupted();
    const Results got = results_on(drive);
    ASSERT_FALSE(got.points.empty());
    EXPECT_TRUE(std::is_sorted(got.points.begin(), got.points.end()));
    EXPECT_NEAR(got.points.back(), END_US * 1e-6, 1e-15);
    std::vector<double> distinct = got.points;
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_LE(got.points.size() - distinct.size(), restarts.size() + 1);
    if (!off_schedule) {
        ASSERT_EQ(distinct.size(), expected.points.size());
        for (std::size_t k = 0; k < distinct.size(); ++k)
            ASSERT_NEAR(distinct[k], expected.points[k], 1e-12 * expected.points[k]) << "point " << k + 1;
    } else {
        // Each output cuts a step where it lies, so the steps after an output
        // off the schedule differ from those of the run without the fault;
        // but nowhere does the chain step further than one doubling of that
        // run's longest step within the same output interval (no stretch of
        // points is missing), and the count stays within 5 per cent.
        EXPECT_NEAR(static_cast<double>(distinct.size()), static_cast<double>(expected.points.size()),
                    0.05 * expected.points.size());
        const std::vector<double> largest = largest_steps_by_interval(expected.points);
        for (std::size_t k = 1; k < distinct.size(); ++k) {
            const double a = distinct[k - 1], b = distinct[k];
            double there = 0.0;
            for (auto i = static_cast<std::size_t>(a / OUTPUT_INTERVAL);
                 i <= static_cast<std::size_t>(b / OUTPUT_INTERVAL) && i < largest.size(); ++i)
                there = std::max(there, largest[i]);
            if (b - a > 2.0 * there * (1.0 + 1e-9)) {
                ADD_FAILURE() << "a step of " << b - a << " s from " << a
                              << " s, where the run without the fault steps " << there << " s at most";
                break;
            }
        }
    }
    // Every picture up to the end, none skipped: those of the run without
    // the fault, and a repeated one where a restart took no step.
    ASSERT_FALSE(got.pictures.empty());
    EXPECT_TRUE(std::is_sorted(got.pictures.begin(), got.pictures.end()));
    EXPECT_NEAR(got.pictures.back(), END_US * 1e-6, 1e-15);
    EXPECT_LE(largest_gap(got.pictures), OUTPUT_INTERVAL * (1.0 + 1e-9));
    std::vector<double> pictures = got.pictures;
    pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
    if (!off_schedule) {
        EXPECT_EQ(pictures, expected.pictures);
    } else {
        EXPECT_GE(pictures.size(), expected.pictures.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryEnd, RestartChain,
    ::testing::Combine(::testing::Values(End::Normal, End::TimeLimit, End::SeriesWriteFails, End::ProfileWriteFails,
                                         End::FirstSaveFails, End::LaterSaveFails),
                       ::testing::Values(Next::SameEndTime, Next::BeforeTheImage, Next::ShortlyAfterTheImage,
                                         Next::LaterEndTime)),
    [](const ::testing::TestParamInfo<std::tuple<End, Next>>& info) {
        return end_name(std::get<0>(info.param)) + "Then" + next_name(std::get<1>(info.param));
    });

}  // namespace

}  // namespace restart_chain_run_test
