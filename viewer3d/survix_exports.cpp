// The files of the 3-D viewer's pictures: names from the simulation's date
// and time, the data file of a single intersection line, the end of the
// intersection-line window and the picture sequences.
#include <cstdint>
#include <string>

#include "platform/edit_format.h"
#include "platform/units.h"
#include "plotlib/life/entries.h"
#include "viewer3d/survix_plots.h"
#include "viewer_common/picture_files.h"

namespace survix {

namespace {

constexpr int DATA_UNIT = 100;

// Columns from..to of TXT1 as a piece of a file name: a character other than
// a digit or a blank becomes '_', so that whatever the plot file holds there
// the name stays a plain name in the plot directory.
std::string name_piece(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        if (ch != ' ' && (ch < '0' || ch > '9')) ch = '_';
    }
    return out;
}

std::string columns(int from, int to) {
    return name_piece(CB3D.TXT1.view().substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1)));
}

// "yyyy.mm.dd-hh.mm-nn"
std::string date_time_file() {
    return columns(61, 64) + "." + columns(58, 59) + "." + columns(55, 56) + "-" + columns(68, 69) + "." +
           columns(71, 72) + "-" + name_piece(CB3D.FILNUM.view());
}

void write_data_file(const SectionChoice& choice, const Text24& PLTDIR, const double* Z1A) {
    const CB3DRecord& s = CB3D;
    const std::string name = data_name(PLTDIR);
    platform::OpenSpec spec;
    spec.name = name;
    spec.status = platform::FileStatus::Unknown;
    // An older file of the name goes first; the new one is written under a
    // temporary name and takes its own when it is complete.
    int ios = platform::open_unit(DATA_UNIT, spec);
    if (ios == 0) ios = platform::close_unit(DATA_UNIT, true);
    spec.whole = true;
    if (ios == 0) ios = platform::open_unit(DATA_UNIT, spec);
    if (ios != 0) file_fault_stop(name, ios);
    const int j = choice.list(1);
    const bool over_x = choice.direction == 'x';
    const int count = over_x ? s.NX : s.NY;
    for (int i = 1; i <= count; ++i) {
        const double a = over_x ? s.X(i) : s.T(i);
        const double z = over_x ? Z1A[zidx(i, j, s.NY)] : Z1A[zidx(j, i, s.NY)];
        const std::string line = platform::format_records("(1PE14.7, ',', 1PE14.7)", {a, z}).front();
        ios = platform::write_record(DATA_UNIT, line);
        if (ios != 0) {
            platform::close_unit(DATA_UNIT);
            file_fault_stop(name, ios);
        }
    }
    ios = platform::close_unit(DATA_UNIT);
    if (ios != 0) file_fault_stop(name, ios);
    write_line(" " + name);
}

void end_window_after(std::int32_t seconds) {
    WINOPT(seconds, textDescriptor("DELAY"));
    WINMOD(textDescriptor("DELAY"));
}

}  // namespace

std::string picture_name(const Text24& PLTDIR) { return PLTDIR.str() + "Survix-" + date_time_file() + ".PNG"; }

std::string data_name(const Text24& PLTDIR) { return PLTDIR.str() + "DATA3D-" + date_time_file() + ".DAT"; }

std::string frame_name(const Text24& PLTDIR, int frame) {
    const std::string digits{static_cast<char>('0' + frame / 100 % 10), static_cast<char>('0' + frame % 100 / 10),
                             static_cast<char>('0' + frame % 10)};
    return PLTDIR.str() + "Survix-" + date_time_file() + "-" + digits + ".PNG";
}

void section_exports(const SectionChoice& choice, const Text24& PLTDIR, const double* Z1A, const double* Z2A,
                     const double* Z3A, std::int32_t VIDCON, std::int32_t VIDCUR) {
    if (choice.count == 0) return;
    const CB3DRecord& s = CB3D;
    const bool combined = VIDCON != 0 || VIDCUR != 0;
    const bool single_data = choice.count == 1 && s.NX > 1;

    // A picture that could not be written stops the program, after the data
    // file that belongs to it.
    if (EARLY) {
        if (!combined) {
            write_msg(24);
            const std::string name = picture_name(PLTDIR);
            write_line(" " + name);
            SENDBF();
            const int status = viewer::save_picture(name);
            if (single_data) write_data_file(choice, PLTDIR, Z1A);
            if (status != 0) file_fault_stop(name, status);
            write_blank();
        }
    } else {
        const std::string name = picture_name(PLTDIR);
        write_line(" " + name);
        SENDBF();
        const int status = viewer::save_picture(name);
        if (!combined) {
            write_blank();
            write_msg(24);
            if (single_data) write_data_file(choice, PLTDIR, Z1A);
        }
        if (status != 0) file_fault_stop(name, status);
        if (!combined) write_blank();
        if (choice.sequence == 'y' || combined) end_window_after(5);
    }
    note_library_open(false);
    GRVFIN();

    // Picture sequence: one frame per line.
    if (!(choice.count > 1 && choice.direction == 'x' && choice.sequence == 'y')) return;
    if (combined) {
        write_msg(24);
        write_blank();
    }
    for (int f = 1; f <= choice.count; ++f) {
        if (VIDCON != 0) CB3D.FILNUM = "33";
        if (VIDCUR != 0) CB3D.FILNUM = "34";
        const std::string name = frame_name(PLTDIR, f);
        write_line(" " + name);
        // The early build draws the frame straight into its file, which the
        // library opens with the plot and finishes in GRVFIN.
        viewer::forget_picture_fault();
        section_frame(choice, f, Z1A, Z2A, Z3A, VIDCON, VIDCUR, name);
        if (!EARLY) {
            SENDBF();
            const int status = viewer::save_picture(name);
            end_window_after(0);
            if (status != 0) file_fault_stop(name, status);
        }
        note_library_open(false);
        GRVFIN();
        if (const int status = viewer::picture_fault(); status != 0) file_fault_stop(name, status);
    }
    write_blank();
}

}  // namespace survix
