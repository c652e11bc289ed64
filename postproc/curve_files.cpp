// The 2-D plot files of the time-series branch.
//
// Plain layout (read by the 2-D viewer): the point count, the times and the
// values in blocks of whole lines of nine numbers (the last line filled up with
// zeros), then the title line and the two comment lines.
// Comma layout (for other tools): a header line with count and value range,
// the title and comment lines, then the values separated by commas; the times
// go to the separate time-axis file.
#include "postproc/curve_files.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/fortran_io.h"
#include "platform/units.h"
#include "postproc/postproc_state.h"

namespace postproc {

namespace {

using platform::FText;

constexpr int TITLE_LENGTH = 90;
constexpr int VALUES_PER_LINE = 9;

constexpr int GERMAN = 0, ENGLISH = 1;

// Labels and headers of the nine entries, in the order of the menu.
struct Entry {
    const char* german;
    const char* english;
    const char* header;
};
constexpr Entry INITIAL_ENTRIES[10] = {
    {"", "", ""},
    {"Strom Diode (A)", "Current diode (A)", "IDI (A)"},
    {"Verlustleistung Diode (W)", "Power losses diode (W)", "PDIO (W)"},
    {"Spannung Diode (V)", "Voltage diode (V)", "UDIO (V)"},
    {"Strom Induktivitaet (A)", "Current inductivity (A)", "IL (A)"},
    {"Spannung Kondensator (V)", "Voltage capacitor (V)", "UC (V)"},
    {"", "", ""},  // the free quantity: from the time-series file
    {"Strom Basis / Gate (A)", "Current base / gate (A)", "IG (A)"},
    {"Spannung Basis / Gate (V)", "Voltage base / gate (V)", "UG (V)"},
    {"Zeit (s)", "Time (s)", "t (s)"},
};

std::array<std::array<FText<LABPT_LENGTH>, 2>, 10> initial_labels() {
    std::array<std::array<FText<LABPT_LENGTH>, 2>, 10> labels;
    for (int n = 0; n < 10; ++n) {
        labels[n][GERMAN] = INITIAL_ENTRIES[n].german;
        labels[n][ENGLISH] = INITIAL_ENTRIES[n].english;
    }
    return labels;
}

std::array<FText<HEDPT_LENGTH>, 10> initial_headers() {
    std::array<FText<HEDPT_LENGTH>, 10> headers;
    for (int n = 0; n < 10; ++n) headers[n] = INITIAL_ENTRIES[n].header;
    return headers;
}

// The title, comment 1 and comment 2 lines, common to every layout.
void write_title_and_comments(std::string_view title) {
    plot_write("(A90)", {title});
    plot_write("(A72)", {std::string_view(COM1).substr(0, 72)});
    plot_write("(A72)", {std::string_view(COM2).substr(0, 72)});
}

// Plain layout: nine values per line, `count` values from column c of WORK,
// rows count + 1 to padded_count written as zeros.
void write_plain_block(int column, int count, int padded_count) {
    std::vector<platform::FmtItem> items;
    items.reserve(VALUES_PER_LINE);
    for (int first = 1; first <= padded_count; first += VALUES_PER_LINE) {
        items.clear();
        for (int r = first; r < first + VALUES_PER_LINE && r <= padded_count; ++r) {
            items.emplace_back(r <= count ? WORK(r, column) : 0.0);
        }
        plot_write("(9(1PE14.7))", items);
    }
}

// Comma layout: nine values per line separated by commas; a short last line
// ends with a comma after its last value.
void write_comma_block(int column, int count) {
    std::vector<platform::FmtItem> items;
    items.reserve(VALUES_PER_LINE);
    for (int first = 1; first <= count; first += VALUES_PER_LINE) {
        items.clear();
        for (int r = first; r < first + VALUES_PER_LINE && r <= count; ++r) items.emplace_back(WORK(r, column));
        plot_write("(8(1PE14.7, ','), 1PE14.7)", items);
    }
}

std::string curve_title(int n) {
    return plot_title_line(curve_label(n), DATPT_NAME, HEDPT[n].view());
}

}  // namespace

std::array<std::array<FText<LABPT_LENGTH>, 2>, 10> LABPT = initial_labels();
std::array<FText<HEDPT_LENGTH>, 10> HEDPT = initial_headers();

std::string_view curve_label(int n) {
    return LABPT[n][LANG == 1 ? GERMAN : ENGLISH].view();
}

std::string plot_title_line(std::string_view label, std::string_view input_name, std::string_view header) {
    std::string title(TITLE_LENGTH, ' ');
    title.replace(0, std::min<std::size_t>(label.size(), 40), label.substr(0, 40));
    title.replace(41, std::min<std::size_t>(input_name.size(), 32), input_name.substr(0, 32));
    const std::string_view head = platform::rtrim(header.substr(0, HEDPT_LENGTH));
    if (!head.empty()) title.replace(TITLE_LENGTH - head.size(), head.size(), head);
    return title;
}

void write_curve_file(int q, int NTT, int NTT9, bool first) {
    const std::string name = plot_file_name(CURVE_STEM, q);
    if (first) write_msg(38);
    // The name joins the list of the files written unless its writing fails;
    // a file that cannot be opened or is left out keeps its name in the list.
    const std::string name_line = " " + name;

    const int status = open_plot_output(name);
    if (status != 0) {
        write_line(name_line);
        write_file_fault(39, name, status);
        return;
    }

    if (DELIM != ',') {
        plot_write("(I5)", {NTT});
        write_plain_block(1, NTT, NTT9);
        write_plain_block(q + 1, NTT, NTT9);
        write_title_and_comments(curve_title(q));
        if (close_plot_output(name)) write_line(name_line);
        return;
    }

    double ymin = WORK(1, q + 1), ymax = ymin;
    for (int r = 2; r <= NTT; ++r) {
        const double v = WORK(r, q + 1);
        if (v < ymin) ymin = v;
        if (v > ymax) ymax = v;
    }
    // A quantity that the run never moved from zero is left out of the comma layout.
    if (std::fabs(ymin) < EPSZER && std::fabs(ymax) < EPSZER) {
        platform::close_unit(IUPLT, true);
        write_line(name_line);
        return;
    }
    plot_write("(I5, ',', 1PE14.7, ',', 1PE14.7)", {NTT, ymin, ymax});
    write_title_and_comments(curve_title(q));
    write_comma_block(q + 1, NTT);
    if (close_plot_output(name)) write_line(name_line);
}

bool write_time_axis_file(int NTT) {
    const std::string name = plot_file_name(CURVE_STEM, AXIS_9T);
    const int status = open_plot_output(name);
    if (status != 0) {
        write_file_fault(39, name, status);
        return false;
    }
    plot_write("(I5, ',', 1PE14.7, ',', 1PE14.7)", {NTT, WORK(1, 1), WORK(NTT, 1)});
    write_title_and_comments(curve_title(CURVE_TIME_AXIS));
    write_comma_block(1, NTT);
    return close_plot_output(name);
}

void write_curve_files(int NTT, int NTT9) {
    for (int i = 1; i <= NLIST; ++i) write_curve_file(LIST[i], NTT, NTT9, i == 1);
    if (DELIM == ',') write_time_axis_file(NTT);
}

}  // namespace postproc
