// A space-profile file built in a test, in the byte layout the simulator
// writes, and runs of the profile branch (or of its stages) on it with a
// scripted console.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_stop.h"
#include "platform/units.h"
#include "postproc/kavrop.h"
#include "postproc/postproc_state.h"
#include "postproc/profile_branch.h"
#include "tests/support/temp_drive.h"
#include "tests/support/file_contents.h"

namespace postproc_test {

using testsupport::text_lines;

inline constexpr std::string_view PROFILE_FILE = "C:\\Kavro_win\\Kavro_dat\\Datpx.dat";
inline constexpr std::string_view SURFACE_DIR = "C:\\Kavro_win\\Kavro_plot\\";

// The profile file of a made-up run. Unless a record is given explicitly,
// value i of record r is r * 1.0E6 + i, so that every value tells its record
// and its index; the main mesh is i * 1.0E-4 and the intermediate mesh
// (i - 1) * 1.0E-4 + 0.5E-4 (cm).
struct ProfileFile {
    std::int32_t NX = 21;
    static constexpr std::int32_t COUNT_PICTURES = INT32_MIN;
    std::int32_t NT = COUNT_PICTURES;  // header count; COUNT_PICTURES: the number of pictures
    std::vector<double> times = {0.0, 1.0E-6};
    double DXMETL = 2.0E-4;
    double DXMETR = 3.0E-4;
    double TEMP0 = 300.0;
    std::string comment1 = "Profile test, first line  date=12.12.2026 t=10:30";
    std::string comment2 = "second line, with, commas";
    std::map<int, std::vector<double>> records;  // record number -> values from index 1
    // Value i of record +k of picture p when the picture's record is not given.
    std::function<double(int p, int k, int i)> picture_value;
    std::size_t cut = 0;  // when not 0, the file is cut to this many bytes

    static int record_of(int p, int k) { return 21 * (p - 1) + k; }
    void set_picture(int p, int k, std::vector<double> v) { records[record_of(p, k)] = std::move(v); }

    double value(int rec, int i) const {
        if (rec == 2) return i * 1.0E-4;
        if (rec == 3) return (i - 1) * 1.0E-4 + 0.5E-4;
        if (rec >= 8 && picture_value) {
            const int p = (rec - 8) / 21 + 1;
            const int k = rec - 21 * (p - 1);
            return picture_value(p, k, i);
        }
        return rec * 1.0E6 + i;
    }

    std::string bytes() const {
        const std::size_t recl = 8 * (static_cast<std::size_t>(NX) + 1);
        const int pictures = static_cast<int>(times.size());
        const int last = pictures == 0 ? 1 : record_of(pictures, 28);
        std::string out(recl * static_cast<std::size_t>(last), '\0');
        const std::int32_t nt = NT != COUNT_PICTURES ? NT : pictures;
        std::memcpy(&out[0], &nt, 4);
        std::memcpy(&out[4], &NX, 4);
        std::memcpy(&out[8], &DXMETL, 8);
        std::memcpy(&out[16], &DXMETR, 8);
        std::memcpy(&out[24], &TEMP0, 8);
        put(out, 32, comment1);
        put(out, 104, comment2);
        for (int rec = 2; rec <= last; ++rec) {
            double* at = reinterpret_cast<double*>(&out[recl * static_cast<std::size_t>(rec - 1)]);
            const bool time = rec >= 8 && (rec - 8) % 21 == 0;
            if (time) {
                at[0] = times[static_cast<std::size_t>((rec - 8) / 21)];
                continue;
            }
            const auto given = records.find(rec);
            for (int i = 1; i <= NX + 1; ++i) {
                if (given != records.end()) {
                    at[i - 1] = i <= static_cast<int>(given->second.size()) ? given->second[static_cast<std::size_t>(i - 1)] : 0.0;
                } else {
                    at[i - 1] = value(rec, i);
                }
            }
        }
        if (cut != 0) out.resize(cut);
        return out;
    }

    static void put(std::string& out, std::size_t at, std::string_view text) {
        std::string field(text.substr(0, 72));
        field.resize(72, ' ');
        out.replace(at, 72, field);
    }
    static void put_comment(std::array<char, 72>& buffer, std::string_view text) {
        std::string field(text.substr(0, 72));
        field.resize(72, ' ');
        std::memcpy(buffer.data(), field.data(), 72);
    }
};

inline std::string surface_name(std::string_view nn) {
    return std::string(SURFACE_DIR) + "SURVIX" + std::string(nn) + ".PLT";
}

// Splits lines of 14-column numbers (plain layout) into values.
inline std::vector<double> plain_values(const std::vector<std::string>& lines, std::size_t from, std::size_t count) {
    std::vector<double> v;
    for (std::size_t l = from; l < from + count; ++l)
        for (std::size_t c = 0; c + 14 <= lines[l].size(); c += 14) v.push_back(std::stod(lines[l].substr(c, 14)));
    return v;
}

class ProfileTest : public ::testing::Test {
protected:
    testsupport::TempDrive drive;
    ProfileFile file;
    bool stopped = false;

    void SetUp() override {
        postproc::reset_state();
        postproc::LANG = 2;
    }
    void TearDown() override { postproc::LANG = 2; }

    // The state the time-series branch leaves: its comments and time window.
    void series_read(double tanf, double tend) {
        ProfileFile::put_comment(postproc::KTM172, file.comment1);
        ProfileFile::put_comment(postproc::KMT272, file.comment2);
        postproc::TANF = tanf;
        postproc::TEND = tend;
    }

    void write_file() { drive.write_file(PROFILE_FILE, file.bytes()); }

    // Writes the file and runs the whole branch with the console answers.
    std::string run(std::string_view input, char delim = 'N', double tanf = 0.0, double tend = 1.0) {
        write_file();
        series_read(tanf, tend);
        postproc::DELIM = delim;
        testsupport::ConsoleCapture console(input);
        stopped = false;
        try {
            postproc::profile_branch();
        } catch (const platform::ProgramStop&) {
            stopped = true;
        }
        platform::close_all_units();
        return console.output();
    }

    // Writes the file and runs the set-up and the picture selection only.
    std::string select(std::string_view input, double tanf = 0.0, double tend = 1.0,
                       postproc::StageEnd* end = nullptr) {
        platform::close_all_units();
        write_file();
        series_read(tanf, tend);
        testsupport::ConsoleCapture console(input);
        stopped = false;
        postproc::StageEnd result = postproc::StageEnd::Branch;
        try {
            result = postproc::profile_setup();
            if (result == postproc::StageEnd::Go) result = postproc::select_profile_pictures();
        } catch (const platform::ProgramStop&) {
            stopped = true;
        }
        if (end != nullptr) *end = result;
        return console.output();
    }

    std::string plot(std::string_view nn) const { return drive.read_file(surface_name(nn)); }
    bool has_plot(std::string_view nn) const { return drive.exists(surface_name(nn)); }
};

}  // namespace postproc_test
