// The set-up of the profile branch and the branch itself.
//
// The space-profile file has no record markers: its record length follows
// from the mesh size NX in the first 8 bytes, so it is opened once with
// 8-byte records to learn NX and then again with the writer's 8 * NX + 8.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/fortran_io.h"
#include "platform/iostat.h"
#include "platform/units.h"
#include "postproc/postproc_state.h"
#include "postproc/profile_branch.h"
#include "postproc/profile_labels.h"

namespace postproc {

ProfileState PX;

namespace {

constexpr std::size_t HEADER_BYTES = 176;

// The choice behind answer 88 of the menu: the quantities a first look needs.
constexpr std::array<int, 11> FIRST_LOOK = {1, 6, 9, 10, 11, 12, 13, 19, 20, 21, 22};

int open_profile_file(std::int64_t recl) {
    platform::OpenSpec spec;
    spec.name = std::string(DATPX_NAME);
    spec.status = platform::FileStatus::Old;
    spec.access = platform::FileAccess::Direct;
    spec.form = platform::FileForm::Unformatted;
    spec.action = platform::FileAction::Read;
    spec.recl = static_cast<int>(recl);
    return platform::open_unit(IUDAT, spec);
}

// The question line under a thinning question: the file name and " ?".
void write_question_line() { write_line(" " + std::string(DATPX_NAME) + " ?"); }

// Opening in two steps; a fault ends the program.
void open_twice() {
    int ios = open_profile_file(8);
    if (ios == 0) {
        std::int32_t first[2] = {0, 0};
        ios = platform::read_direct(IUDAT, 1, first, sizeof first);
        if (ios == 0) {
            PX.NT = first[0];
            PX.NX = first[1];
            platform::close_unit(IUDAT, false);
            // A mesh whose intermediate points do not fit a work profile
            // cannot be handled, and a record length that is not positive
            // cannot be opened: both are refused as a record length.
            const std::int64_t recl = 8 * static_cast<std::int64_t>(PX.NX) + 8;
            if (recl <= 0 || static_cast<std::int64_t>(PX.NX) + 1 > PROFILE_VALUES) {
                ios = platform::iostat::INVALID_RECL;
            } else {
                ios = open_profile_file(recl);
            }
        }
    }
    if (ios != 0) {
        write_file_fault(8, DATPX_NAME, ios);
        program_end();
    }
}

StageEnd read_header() {
    unsigned char rec[HEADER_BYTES];
    const int ios = platform::read_direct(IUDAT, 1, rec, sizeof rec);
    if (ios != 0) {
        write_msg(40);
        write_file_fault(41, DATPX_NAME, ios);
        return StageEnd::Branch;
    }
    std::memcpy(&PX.NT, rec, 4);
    std::memcpy(&PX.NX, rec + 4, 4);
    std::memcpy(&PX.DXMETL, rec + 8, 8);
    std::memcpy(&PX.DXMETR, rec + 16, 8);
    std::memcpy(&PX.TEMP0, rec + 24, 8);
    std::memcpy(KTM172.data(), rec + 32, 72);
    std::memcpy(KMT272.data(), rec + 104, 72);
    if (!std::isfinite(PX.DXMETL) || !std::isfinite(PX.DXMETR) || !std::isfinite(PX.TEMP0)) {
        write_damaged_record(DATPX_NAME, 1);
        return StageEnd::Branch;
    }
    return StageEnd::Go;
}

std::string_view comment(const std::array<char, 72>& buffer) { return {buffer.data(), buffer.size()}; }

void write_menu() {
    write_blank();
    write_msg(14);
    for (int k = 1; k <= PROFILE_QUANTITIES; ++k) {
        platform::write_fmt(platform::SCREEN_UNIT, "(1X, I2, '=', A40)", {k, profile_label(k, LANG)});
    }
    for (int k : {15, 44, 16, 17}) write_msg(k);
    write_blank();
    for (int k : {45, 46, 47, 48, 49, 19}) write_msg(k);
}

// Every how many mesh positions: 0 (ENTER) is 1, a negative answer is
// refused and the next line read without asking again.
void ask_mesh_step() {
    write_msg(50);
    write_question_line();
    write_msg(51);
    write_msg(28);
    int n = read_int_answer(5);
    while (n < 0) {
        write_msg(25);
        n = read_int_answer(5);
    }
    if (n == 0) n = 1;
    // The step grows with the mesh so that it takes at most about 500
    // positions, and it never exceeds the mesh.
    PX.NSTEPX = std::min(std::max(PX.NX, 1), std::max(n, PX.NX / MAX_POSITIONS + 1));
}

// Every how many pictures; a negative answer switches the spacing test off.
void ask_picture_step() {
    int n = 1;
    if (PX.NT != 1) {
        write_msg(26);
        write_question_line();
        write_msg(51);
        write_msg(28);
        write_blank();
        for (int k : {29, 30, 31, 32}) write_msg(k);
        n = read_int_answer(5);
        if (n == 0) n = 1;
    }
    if (n < 0) {
        PX.DTFAC = 0.0;
        PX.NSTEPT = -n;
    } else {
        PX.DTFAC = 1.0E-4;
        PX.NSTEPT = n;
    }
}

}  // namespace

int picture_record(std::int64_t p, int k) {
    const std::int64_t rec = 21 * (p - 1) + k;
    if (rec < 1 || rec > INT32_MAX) return 0;
    return static_cast<int>(rec);
}

StageEnd profile_setup() {
    open_twice();

    // The time series' comments as that branch read them: the lines the
    // profile file's comments must equal.
    COM1.assign(COMMENT_LENGTH, ' ');
    COM2.assign(COMMENT_LENGTH, ' ');
    COM1.replace(0, 72, comment(KTM172));
    COM2.replace(0, 72, comment(KMT272));

    if (read_header() != StageEnd::Go) return StageEnd::Branch;
    // The time-series file could not be read (reported there): there is
    // nothing to check this file against, and nothing more to say.
    if (SERIES_UNREADABLE) return StageEnd::Branch;

    if (comment(KTM172) != std::string_view(COM1).substr(0, 72) ||
        comment(KMT272) != std::string_view(COM2).substr(0, 72)) {
        write_msg(42);
        write_line(comment(KTM172));
        write_line(std::string_view(COM1).substr(0, 72));
        write_line(comment(KMT272));
        write_line(std::string_view(COM2).substr(0, 72));
        write_status_line(0);
        return StageEnd::Branch;
    }

    COM1.assign(COMMENT_LENGTH, ' ');
    COM2.assign(COMMENT_LENGTH, ' ');
    COM1.replace(0, 72, comment(KTM172));
    COM2.replace(0, 72, comment(KMT272));
    std::replace(COM2.begin(), COM2.end(), ',', ';');

    if (PX.NT == 0 || PX.NX == 0) {
        write_msg(43);
        FAILED = true;
        return StageEnd::Branch;
    }
    write_menu();
    if (read_menu_selection(PROFILE_QUANTITIES, "Wrong input", 88, FIRST_LOOK) == 0) program_end();

    ask_mesh_step();
    ask_picture_step();
    return StageEnd::Go;
}

void profile_branch() {
    // Every value is checked before the first plot file is written, so that
    // a damaged file yields no plot file at all.
    if (profile_setup() == StageEnd::Go && select_profile_pictures() == StageEnd::Go &&
        check_profile_values() == StageEnd::Go) {
        bool complete = true;
        for (int i = 1; i <= NLIST; ++i) {
            const int q = LIST[static_cast<std::size_t>(i)];
            if (collect_profile_quantity(q) != StageEnd::Go) {
                complete = false;
                break;
            }
            write_profile_plot(q, i == 1);
        }
        if (complete) write_profile_axes();
    }
    platform::close_unit(IUDAT, false);
}

}  // namespace postproc
