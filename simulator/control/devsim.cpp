/*
 * Starts a simulator run: DEVSIM does the start-up, then READIN reads the deck, then run_decision
 * chooses a new run or a restart run. The start-up names the files, opens the protocol
 * exclusively, stamps it with the local start time, stores the constants and finds two reference
 * band gaps. It then records which result files already exist, reads the node count of an existing
 * profile file and opens the time-point, profile and restart files for direct access. STARTUP
 * carries the existence flags, the node count and the 300 K band gap on to the later steps.
 */
#include "simulator/control/devsim.h"

#include <cstdio>
#include <string>

#include "platform/fortran_io.h"
#include "platform/iostat.h"
#include "platform/local_clock.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/control/run_decision.h"
#include "simulator/deck/readin.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/clock.h"
#include "simulator/ground/constants.h"
#include "simulator/ground/error_unit.h"
#include "simulator/ground/iosmsg.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/prgend.h"
#include "simulator/ground/startup_state.h"
#include "simulator/physics/bandt.h"
#include "simulator/results/live_plot_record.h"

namespace sim {

namespace {

// Zero-pads to at least four digits, e.g. 7 gives "0007"; a 16-byte buffer holds any int with its
// sign.
std::string four_digits(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%04d", v);
    return b;
}

// The directory text and the file name are joined with no separator added.
std::string protocol_name() { return std::string(CBTXT.HOMDIR.view()) + std::string(CBTXT.PRTNAM.view()); }

// A second copy holds the protocol (or it cannot be created): nothing of the
// other copy is touched; the program stops after ENTER.
[[noreturn]] void protocol_open_failure(int ios) {
    const int u = CB.IUERR;
    platform::write_record(u, std::string(MSGT(11)) + protocol_name());
    platform::write_fmt(u, "(' IOSTAT=', I4)", {ios});
    IOSMSG(ios, u);
    platform::write_record(CB.IUSCR, MSG(9));
    platform::write_record(CB.IUSCR, MSG(5));
    std::string answer;
    // One line is read from the keyboard before the stop; PRGEND is not called, since nothing of
    // the run exists yet.
    platform::read_record(CB.IUKEY, answer);
    platform::stop_program(EARLY_STOP_STATUS);
}

// A result file failed at start-up: report, drop the file when this start
// created it (an earlier run's results stay), end the run.
[[noreturn]] void result_file_failure(int message, const std::string& name, int ios, bool existed, int typ) {
    set_error_unit();
    platform::write_record(CB.IUERR, std::string(MSGT(message)) + " " + name);
    platform::write_fmt(CB.IUERR, "(' IOSTAT=', I4)", {ios});
    IOSMSG(ios, CB.IUERR);
    // Only a file that this start created is dropped: it is reopened on unit 99 as an existing
    // file and closed with deletion, and a failed reopen leaves it in place.
    if (!existed) {
        const int scratch_unit = 99;
        platform::OpenSpec spec;
        spec.name = name;
        spec.status = platform::FileStatus::Old;
        if (platform::open_unit(scratch_unit, spec) == 0) platform::close_unit(scratch_unit, true);
    }
    PRGEND(typ);
}

void write_protocol_header() {
    const std::string FF = "\f";
    const std::string_view title = MSGT(15);
    // The underline is the dash message cut to the title's length.
    const std::string underline(MSG(16).substr(0, title.size()));
    const StartupState& s = STARTUP;
    platform::write_fmt(CB.IUPROT,
                        "(A1, 2/, 1X, 129('*'), 2/, A, /, A, 2/, A, 1X, A2, '.', A2, '.', A4, A, 1X, A2, '.', A2, "
                        "'.', A2, 2/, 1X, 129('*'), /)",
                        {FF, title, underline, MSGT(17), two_digits(s.day), two_digits(s.month), four_digits(s.year),
                         MSGT(18), two_digits(s.hour), two_digits(s.minute), two_digits(s.second)});
}

// The smallest band gap the temperature model reaches (at 1000 K), which
// bounds the centre levels of the deck, and the band gap at 300 K.
void reference_band_gaps() {
    const int one = 1;
    CB.MAXFLD = CB.EP6;
    // Node 1 is evaluated at 1000 K and then at TREF, and both node values are cleared afterwards.
    CB.TNODE(1) = 1000.0;
    BANDT(one);
    CB.EGMIN = CB.EG(1);
    CB.TNODE(1) = CB.TREF;
    BANDT(one);
    STARTUP.EG300 = CB.EG(1);
    CB.EG(1) = CB.ZERO;
    CB.TNODE(1) = CB.ZERO;
}

// Reads the node count of an existing profile file, which a restart run must
// match; a file without a complete header is dropped.
void profile_header_check(const std::string& px_name) {
    int ios = platform::open_unit(CB.IUPX, platform::direct_access_spec(px_name, 8));
    if (ios != 0) result_file_failure(19, px_name, ios, STARTUP.EXPX, 9);
    // An empty file is deleted and counted as not existing, so NX stays 1.
    if (platform::unit_size(CB.IUPX) == 0) {
        platform::close_unit(CB.IUPX, true);
        STARTUP.EXPX = false;
        return;
    }
    // The second 32-bit word of record 1 holds the node count.
    std::int32_t header[2] = {0, 0};
    ios = platform::read_direct(CB.IUPX, 1, header, sizeof header);
    if (ios == 0) {
        STARTUP.NX = header[1];
        CB.PXZ = 0;
        platform::close_unit(CB.IUPX, false);
    } else if (ios == platform::iostat::NO_SUCH_RECORD) {
        platform::close_unit(CB.IUPT, true);
        platform::close_unit(CB.IUPX, true);
        platform::close_unit(CB.IURST, true);
    } else {
        result_file_failure(20, px_name, ios, STARTUP.EXPX, 9);
    }
}

}  // namespace

void devsim_startup() {
    CLOCK(0.0, CB.TSTART);

    CBTXT.HOMDIR = "C:\\Kavro_win\\";
    CBTXT.DATDIR = "Kavro_dat\\";
    CBTXT.DCKNAM = "Kavro-input.dat";
    CBTXT.PRTNAM = "Kavro-output.dat";
    CBTXT.PTNAM = "Datpt.dat";
    CBTXT.PXNAM = "Datpx.dat";
    CBTXT.RSTNAM = "Datrst.dat";

    platform::write_record(CB.IUSCR, MSG(1));
    platform::write_record(CB.IUSCR, MSG(2));
    platform::write_record(CB.IUSCR, MSG(3));
    platform::write_record(CB.IUSCR, "");

    // Errors of the protocol open go to the protocol unit unless DIALOG moves them to the screen.
    CB.IUERR = CB.IUPROT;
    platform::OpenSpec prot;
    prot.name = protocol_name();
    prot.status = platform::FileStatus::Replace;
    prot.access = platform::FileAccess::Sequential;
    prot.form = platform::FileForm::Formatted;
    prot.action = platform::FileAction::Write;
    // An exclusive open fails while another copy holds the file.
    prot.exclusive = true;
    const int ios = platform::open_unit(CB.IUPROT, prot);
    if (CB.DIALOG) CB.IUERR = CB.IUSCR;
    if (ios != 0) protocol_open_failure(ios);

    store_constants_first();

    const platform::LocalDateTime now = platform::local_now();
    STARTUP.year = now.year;
    STARTUP.month = now.month;
    STARTUP.day = now.day;
    STARTUP.hour = now.hour;
    STARTUP.minute = now.minute;
    STARTUP.second = now.second;
    write_protocol_header();
    platform::write_record(CB.IUPROT, MSG(2));
    platform::write_record(CB.IUPROT, MSG(3));

    store_constants_second();
    reference_band_gaps();

    LIVE.UFAC = 0.0;
    LIVE.PFAC = 0.0;
    LIVE.NXP = 1;
    LIVE.NYP = 1;

    const std::string pt_name = result_file_name(CBTXT.PTNAM.view());
    const std::string px_name = result_file_name(CBTXT.PXNAM.view());
    const std::string rst_name = result_file_name(CBTXT.RSTNAM.view());
    STARTUP.EXPT = platform::file_exists(pt_name);
    STARTUP.EXPX = platform::file_exists(px_name);
    STARTUP.EXRST = platform::file_exists(rst_name);
    // NX sets the profile record length, e.g. NX = 100 gives 8*100+8 = 808 bytes.
    STARTUP.NX = 1;

    if (STARTUP.EXPX) profile_header_check(px_name);

    // Until a new run replaces them, an earlier run's result files are not
    // this run's to delete.
    RESULT_FILES_OWNED = {!STARTUP.EXPT, !STARTUP.EXPX, !STARTUP.EXRST};

    // Record lengths: 72 for time points, 8 per node plus 8 for profiles, 8*LREC for the restart
    // file (32000 with the default LREC of 4000). The end codes are 8, 9 and 10.
    int s = platform::open_unit(CB.IUPT, platform::direct_access_spec(pt_name, 72));
    if (s != 0) result_file_failure(19, pt_name, s, STARTUP.EXPT, 8);
    s = platform::open_unit(CB.IUPX, platform::direct_access_spec(px_name, 8 * STARTUP.NX + 8));
    if (s != 0) result_file_failure(21, px_name, s, STARTUP.EXPX, 9);
    s = platform::open_unit(CB.IURST, platform::direct_access_spec(rst_name, 8 * CB.LREC));
    if (s != 0) result_file_failure(19, rst_name, s, STARTUP.EXRST, 10);
}

void DEVSIM() {
    devsim_startup();
    READIN();
    run_decision();
}

}  // namespace sim
