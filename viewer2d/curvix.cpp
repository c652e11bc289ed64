// CURVIX: the program's spine. Banner, inventory of the plot files, the mode
// question, the reading of the listed files, and then the ranges, the plot,
// the exports and the end, in this order.
#include <string>

#include "platform/program_stop.h"
#include "platform/units.h"
#include "plotlib/life/entries.h"
#include "viewer2d/curvix_state.h"

namespace curvix {

namespace {

// The plot directory's files found, ascending (smallest remaining number
// picked each time).
void list_files(const bool (&found)[MAXFIL + 1]) {
    bool taken[MAXFIL + 1] = {};
    for (int i = 1; i <= CB2D.NFILES; ++i) {
        int smallest = 0;
        for (int nn = 1; nn <= MAXFIL; ++nn) {
            if (found[nn] && !taken[nn]) {
                smallest = nn;
                break;
            }
        }
        taken[smallest] = true;
        CB2D.FILENO(i) = smallest;
    }
}

char ask_mode() {
    for (;;) {
        write_msg(14);
        write_msg(6);
        write_msg(7);
        const std::string answer = read_line();
        const char c = answer.empty() ? ' ' : answer[0];
        if (c == ' ') return 'n';
        if (c == 'n' || c == 'y') return c;
        before_repeat();
    }
}

bool passed_over_in_mode_y(int nn) { return nn == 2 || nn >= 4; }

}  // namespace

void CURVIX() {
    // 1. Fixed names.
    reset_state();
    CB2D.PLTDIR = "C:\\Kavro_win\\Kavro_plot\\";
    CB2D.STEM = "CURVIX";

    // 2. Banner.
    write_msg(1);
    write_msg(2);
    write_msg(3);
    write_blank();

    // 3. Inventory.
    bool found[MAXFIL + 1] = {};
    for (int nn = 1; nn <= MAXFIL; ++nn) {
        CB2D.PLTNAM(nn) = CB2D.PLTDIR.str() + CB2D.STEM.str() + "0" + static_cast<char>('0' + nn) + ".PLT";
        found[nn] = platform::file_exists(CB2D.PLTNAM(nn).view());
        if (found[nn]) ++CB2D.NFILES;
    }

    // 4. Nothing to show.
    if (CB2D.NFILES == 0) error_stop(4);

    // 5. Mode.
    CB2D.MODE = ask_mode();

    // 6. List.
    list_files(found);

    // 7. Reading.
    write_msg(8);
    // The first file read must be file 01 and sets the count the others are
    // held to. (Mode y may pass over position 1 when file 01 is missing.)
    std::int32_t first_count = 0;
    bool first = true;
    for (int i = 1; i <= CB2D.NFILES; ++i) {
        if (CB2D.MODE == 'y' && passed_over_in_mode_y(CB2D.FILENO(i))) continue;
        read_plot_file(i, first, first_count);
        first = false;
    }
    write_point_count();

    // 8. Preparation of the curves.
    if (CB2D.MODE == 'n') {
        CB2D.NAMSRC = CB2D.TITLE(1).view();
    } else {
        CB2D.IU = 0;
        for (int i = 1; i <= CB2D.NFILES; ++i) {
            if (CB2D.FILENO(i) == 3) CB2D.IU = i;
        }
        if (CB2D.IU == 0) error_stop(13, " 03");
        for (int k = 1; k <= CB2D.NPT; ++k) CB2D.TVAL(k) = CB2D.YVAL(1, k);
    }
    for (int c = 1; c <= 72; ++c) CB2D.NAMSRC(c) = CB2D.COMNT1(c);

    // 9. Ranges.
    data_ranges();
    show_ranges(false);
    range_dialogue();

    // 10. Plot.
    widen_empty_ranges();
    plot_curves();
    plot_axes_and_texts();

    // 11. Exports.
    write_exports();

    // 12. End: the window stays shown until ENTER.
    write_blank();
    write_msg(26);
    write_msg(10);
    read_line();
    GRVFIN();
    note_library_open(false);
    platform::stop_program(0);
}

}  // namespace curvix
