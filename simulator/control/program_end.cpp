#include "simulator/control/program_end.h"

#include <cmath>
#include <string>

#include "platform/fortran_io.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "plotlib/life/entries.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/clock.h"
#include "simulator/ground/file_error_report.h"
#include "simulator/ground/iosmsg.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/prgend.h"
#include "simulator/results/result_file_fault.h"
#include "simulator/results/result_writers.h"

namespace sim {

namespace {

constexpr std::string_view FF = "\f";

// After a failed final restart save: whether the results are whole, or a
// result file failed as well.
constexpr std::string_view RESTART_LOST = " No restart image saved; the result files are complete";
constexpr std::string_view RESTART_AND_RESULTS_LOST = " No restart image saved; the result files are incomplete";
// The result files lack part of the state the run reached: the image saved
// before stays, and a restart goes on from there.
constexpr std::string_view EARLIER_RESTART_KEPT =
    " Restart image of an earlier time kept; the result files are incomplete";

bool one_of(int typ, std::initializer_list<int> codes) {
    for (int c : codes)
        if (typ == c) return true;
    return false;
}

// The first n characters of the dash line (message 16), as the underline of a
// text of n characters.
std::string underline(std::size_t n) { return std::string(MSG(16).substr(0, n)); }

// Name of the file on a unit, in 40 characters.
std::string name40(int unit) {
    std::string name = platform::unit_name(unit);
    name.resize(40, ' ');
    return name;
}

void report_close_failure(int message, const std::string& name, int ios) {
    report_file_error([&](int to) {
        platform::write_fmt(to, "(/, A, /, 1X, A40, ' IOSTAT=', I4)", {MSG(message), name, ios});
        IOSMSG(ios, to);
    });
}

// Closes a result file: deleted when it holds nothing and this run may delete
// it, kept otherwise. Whether everything written reached it.
bool close_result_file(int unit, bool nothing_to_keep, bool owned) {
    const std::string name = name40(unit);
    const int ios = platform::close_unit(unit, nothing_to_keep && owned);
    if (ios != 0) report_close_failure(133, name, ios);
    return ios == 0;
}

}  // namespace

void program_end(const int& TYP) {
    int typ = TYP;
    int IFLAG = 0;

    // Final picture of a run that stops inside the transient.
    if (one_of(typ, {4, 6}) && CB.DTOUT != 0) {
        IFLAG = 1;
        WRDATX(IFLAG);
        if (IFLAG == 1) typ = 12;
    }

    if (typ != 1) platform::write_fmt(CB.IUERR, "(/, A, I3)", {MSGT(136), typ});

    // Result block and final time point of a run that stops inside the transient.
    if (one_of(typ, {4, 6, 12, 13, 14}) && CB.DIALOG) RESOUT(2);
    if (one_of(typ, {2, 4, 6, 12, 13, 14})) {
        RESOUT(3);
        platform::write_record(CB.IUPROT, FF);
    }
    if (one_of(typ, {2, 4, 6, 12, 14})) {
        IFLAG = 1;
        WRDATT(IFLAG);
        if (IFLAG == 1) {
            // A run resumed at the failed point would not write the failed
            // picture again: its image would leave a gap in the pictures.
            if (typ == 12) RESULT_FILES_BEHIND = true;
            typ = 13;
        }
    }
    // The points the time-series unit still holds reach the file before the
    // plot and the summary read and count them. When they cannot, the file
    // keeps the points that are whole in it, and the run has failed as a
    // failed point write does, though it keeps its end for a resumed run.
    bool results_whole = !one_of(typ, {12, 13});
    int failed_file_code = 0;
    if (typ != 8 && settle_time_series() != 0) {
        results_whole = false;
        failed_file_code = 13;
    }

    if (typ == 1) {
        platform::write_record(CB.IUPROT, FF);
        if (std::fabs(CB.TFINS) > 1.0e-300)
            platform::write_fmt(CB.IUERR, "(/, A, 1PD10.3, A)", {MSGT(137), CB.TFINS * CB.TSCALE, MSGT(138)});
    }

    const bool has_summary = one_of(typ, {1, 2, 4, 6, 12, 13, 14});
    if (has_summary) {
        // The largest temperature rise goes into a local value: TMPMAX itself
        // stays the largest temperature, which the restart image carries on.
        const double rise = std::fabs(CB.TMPMAX - CB.TEMP0);
        if (CB.T <= 1.0e-300) CB.DTMINO = 0.0;
        const int u = CB.IUPROT;
        platform::write_record(u, "");
        platform::write_record(u, MSGT(135));
        platform::write_record(u, underline(MSGT(135).size()));
        platform::write_record(u, "");
        const struct {
            const char* label;
            double value;
            const char* unit;
        } rows[] = {
            {" DMIN1(IDI)  (=IRR)  =", CB.IDIMIN, " A"},
            {" DMIN1(IL)           =", CB.ILMIN, " A"},
            {" DMAX1(EFELD,EFELD0) =", CB.EFMAX, " V/cm"},
            {" DMAX1(UDIO)         =", CB.UDIMAX, " V"},
            {" DMAX1(PDIO)         =", CB.PDIMAX, " W"},
            {" DMAX1(TEMP-TEMP0)   =", rise, " K"},
            {" DMIN1(DT)= DTMINO   =", CB.DTMINO * CB.TSCALE, " s."},
            {" DMAX1(DT)= DTMAXO   =", CB.DTMAXO * CB.TSCALE, " s."},
        };
        for (const auto& r : rows) platform::write_fmt(u, "(A, 1PD14.7, A)", {r.label, r.value, r.unit});
        if (CB.PTZ >= 3) PRPLOT();
    }

    if (typ == 15) {
        const std::string name = name40(CB.IUDECK);
        const int ios = platform::close_unit(CB.IUDECK, false);
        if (ios != 0) report_close_failure(134, name, ios);
    }

    if (typ != 8 && !close_result_file(CB.IUPT, CB.PTZ == 0, RESULT_FILES_OWNED.pt)) {
        results_whole = false;
        if (failed_file_code == 0) failed_file_code = 13;
    }
    if (typ != 8 && typ != 9 && !close_result_file(CB.IUPX, CB.PXZ == 0, RESULT_FILES_OWNED.px)) {
        results_whole = false;
        if (failed_file_code == 0) failed_file_code = 12;
    }

    bool restart_lost = false;
    if (one_of(typ, {1, 2, 6, 12, 13}) && std::fabs(CB.T) > 1.0e-300) {
        CLOCK(CB.TSTART, CB.TELAPS);
        CB.ENTMOD = typ;
        IFLAG = 1;
        WRREST(IFLAG);
        // WRREST has reported the failure on the screen as well; the user
        // learns what the run still left behind, and the exit status says
        // that no later run can go on from here.
        restart_lost = IFLAG != 0;
        if (restart_lost) {
            const std::string_view note = RESULT_FILES_BEHIND && CB.WRFLAG != 0 ? EARLIER_RESTART_KEPT
                                          : results_whole                          ? RESTART_LOST
                                                                                   : RESTART_AND_RESULTS_LOST;
            platform::write_record(CB.IUERR, note);
            if (CB.IUERR != CB.IUSCR) platform::write_record(CB.IUSCR, note);
        }
    }
    if (typ != 8 && typ != 9 && typ != 10) {
        const std::string name = name40(CB.IURST);
        // A restart image of a numerical failure would only lead into the same
        // failure again, so code 4 drops it.
        const bool remove = (CB.WRFLAG == 0 && RESULT_FILES_OWNED.rst) || typ == 4;
        const int ios = platform::close_unit(CB.IURST, remove);
        if (ios != 0) report_close_failure(133, name, ios);
    }

    if (has_summary) {
        const int u = CB.IUPROT;
        platform::write_record(u, "");
        platform::write_fmt(u, "(A, I8)", {MSGT(130), CB.PTZ});
        platform::write_fmt(u, "(A, I8)", {MSGT(131), CB.PXZ});
        platform::write_fmt(u, "(A, I8)", {MSGT(132), CB.NMAX});
    }

    CLOCK(CB.TSTART, CB.TELAPS);
    const std::string dashes = underline(MSGT(129).size());
    if (CB.DIALOG)
        platform::write_fmt(CB.IUSCR, "(/, A, F11.2, ' s', /, A, '-------------')", {MSGT(129), CB.TELAPS, dashes});
    platform::write_fmt(CB.IUPROT, "(/, A, F11.2, ' s', /, A, '-------------')", {MSGT(129), CB.TELAPS, dashes});
    platform::write_record(CB.IUPROT, FF);
    platform::close_unit(CB.IUPROT, false);

    if (CB.WINFLG && !CB.RSTART && std::fabs(CB.TANFS) <= 1.0e-300 && CB.SIMTYP == 0) {
        GRVFIN();
        SENDBF();
    }

    platform::write_record(CB.IUSCR, std::string(" ") + std::string(MSG(26)));
    std::string answer;
    platform::read_record(CB.IUKEY, answer);
    // An end that counts as success has failed when a result file lost what
    // was written to it.
    const int status_code = exit_status_for_end_code(typ) == 0 && failed_file_code != 0 ? failed_file_code : typ;
    platform::stop_program(exit_status_after_end(status_code, restart_lost));
}

}  // namespace sim
