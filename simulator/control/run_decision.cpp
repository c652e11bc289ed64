#include "simulator/control/run_decision.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/fortran_io.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/control/new_run_setup.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/error_unit.h"
#include "simulator/ground/iosmsg.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/newpag.h"
#include "simulator/ground/prgend.h"
#include "simulator/ground/startup_state.h"
#include "simulator/physics/timtab.h"
#include "simulator/results/result_writers.h"
#include "simulator/transient/swst.h"

namespace sim {

namespace {

const std::string FF = "\f";

// The run's comment lines: the deck's two comment lines without their first
// column, the first one with the start-up date and time in columns 48 to 72.
void build_comment_lines() {
    const StartupState& s = STARTUP;
    std::string line1(CBTXT.DCKCM1.view().substr(1, 47));
    line1 += MSGT(22);
    line1 += two_digits(s.day) + "." + two_digits(s.month) + ".20";
    // Two digits of the year within its century, as the character of each
    // digit value.
    const int y = s.year - 2000;
    line1 += static_cast<char>('0' + y / 10);
    line1 += static_cast<char>('0' + y % 10);
    line1 += " t=" + two_digits(s.hour) + ":" + two_digits(s.minute);
    CBTXT.COMLN1 = line1;
    CBTXT.COMLN2 = CBTXT.DCKCM2.view().substr(1, 72);
    if (CB.DIALOG) {
        platform::write_fmt(CB.IUSCR, "(A73)", {CBTXT.COMLN1});
        platform::write_fmt(CB.IUSCR, "(A73)", {CBTXT.COMLN2});
    }
}

// A stop before anything of the run is set up: messages on the screen,
// message 5, ENTER, and the program ends without the end-of-run routine.
[[noreturn]] void early_stop(int message) {
    platform::write_record(CB.IUSCR, "");
    platform::write_record(CB.IUSCR, MSG(message));
    platform::write_record(CB.IUSCR, MSG(5));
    std::string answer;
    platform::read_record(CB.IUKEY, answer);
    platform::stop_program(EARLY_STOP_STATUS);
}

// A restart that cannot go on leaves the drive as it found it: files that
// existed before this start are kept; those that the start-up has just
// created empty are removed again. An empty restart file left behind would
// be taken by the next restart for an image, which it is not.
[[noreturn]] void restart_refused(int message) {
    platform::close_unit(CB.IUPT, !STARTUP.EXPT);
    platform::close_unit(CB.IUPX, !STARTUP.EXPX);
    platform::close_unit(CB.IURST, !STARTUP.EXRST);
    early_stop(message);
}

void restart_run() {
    // The profile file must come from a run with this deck's mesh.
    if (CB.NMAX != STARTUP.NX) restart_refused(7);
    if (!STARTUP.EXRST) restart_refused(6);
    RDREST();
    CB.TABINI = true;
    SWST();
}

void final_open(int unit, std::string_view file, int recl, int end_code) {
    const std::string name = result_file_name(file);
    const int ios = platform::open_unit(unit, platform::direct_access_spec(name, recl));
    if (ios == 0) return;
    set_error_unit();
    if (CB.IUERR == CB.IUPROT) NEWPAG(CB.IUPROT, CB.LINES, 3);
    platform::write_record(CB.IUERR, "");
    platform::write_record(CB.IUERR, std::string(MSGT(23)) + " " + name);
    platform::write_fmt(CB.IUERR, "(' IOSTAT=', I4)", {ios});
    IOSMSG(ios, CB.IUERR);
    const int scratch_unit = 99;
    platform::OpenSpec spec;
    spec.name = name;
    spec.status = platform::FileStatus::Old;
    if (platform::open_unit(scratch_unit, spec) == 0) platform::close_unit(scratch_unit, true);
    PRGEND(end_code);
}

// The result files of any earlier run are replaced by new empty ones.
void replace_result_files() {
    platform::close_unit(CB.IUPT, true);
    platform::close_unit(CB.IUPX, true);
    platform::close_unit(CB.IURST, true);
    RESULT_FILES_OWNED = {true, true, true};
    final_open(CB.IUPT, CBTXT.PTNAM.view(), 72, 8);
    final_open(CB.IUPX, CBTXT.PXNAM.view(), 8 * (CB.NMAX + 1), 9);
    final_open(CB.IURST, CBTXT.RSTNAM.view(), 8 * CB.LREC, 10);
}

}  // namespace

void derive_new_run_words() {
    CBRecord& c = CB;
    c.TEMP0 = c.TEMP0 + c.TKELV;
    c.TPMIN = c.HALF * c.TEMP0;
    c.TANFS = c.TANF / c.TSCALE;
    c.TFINS = c.TFIN / c.TSCALE;
    c.TLOOP = (c.ONE - c.EM12) * c.TFINS;
    c.DTMAXS = c.DTMAXI / c.TSCALE;
    c.DTMINS = c.DTMINI / c.TSCALE;
    const double bounds[16] = {c.NAMAX1, c.NAMAX2, c.NAMAX3, c.NAMAX4, c.NAMIN1, c.NAMIN2, c.NAMIN3, c.NAMIN4,
                               c.NDMAX1, c.NDMAX2, c.NDMAX3, c.NDMAX4, c.NDMIN1, c.NDMIN2, c.NDMIN3, c.NDMIN4};
    for (int k = 1; k <= 16; ++k) c.PRFLIM(k) = bounds[k - 1] / c.CSCALE;
    c.NREF = c.NREF / c.CSCALE;
    c.LNTREF = std::log(c.TREF);
    c.HMUN1 = c.HMUN1 * c.HALF;
    c.HMUN2 = c.HMUN2 * c.HALF;
    c.HMUP1 = c.HMUP1 * c.HALF;
    c.HMUP2 = c.HMUP2 * c.HALF;
    c.HMUN8 = c.HMUN8 / c.CSCALE;
    c.HMUP8 = c.HMUP8 / c.CSCALE;
    c.MOBC1 = 1.1e16 / c.CSCALE;
    c.MOBC2 = 6.85e14 / c.CSCALE;
    c.AN0 = c.AN0 * c.CSCALE;
    c.ANTK1 = c.ANTK1 * c.CSCALE;
    c.ANTK2 = c.ANTK2 * c.CSCALE;
    c.AP0 = c.AP0 * c.CSCALE;
    c.APTK1 = c.APTK1 * c.CSCALE;
    c.APTK2 = c.APTK2 * c.CSCALE;
    const double f = c.HALF * c.TSCALE / (c.Q * c.CSCALE);
    c.ALNMS = c.ALNMA * f;
    c.ALPMS = c.ALPMA * f;
    c.ALNEXT = c.ALNEX + c.ALNTK * (c.TEMP0 - c.TREF);
    c.ALPEXT = c.ALPEX + c.ALPTK * (c.TEMP0 - c.TREF);
    c.EGCARZ = STARTUP.EG300 - c.ECARZ;
    c.EGDVRZ = STARTUP.EG300 - c.EDVRZ;
    c.DXMETL = c.XMETL / c.NMAX;
    c.DXMETR = c.XMETR / c.NMAX;
    c.EAVMIN = 10000.0;
    c.EFELD(1) = c.EFELDP;
    c.EFELD(c.NMAX + 1) = c.EFELDN;
    c.QDKT = c.Q / (c.KB * c.TEMP0);
    c.KTC = c.CSCALE * c.KB * c.TEMP0;
    c.UTNEG = -c.KB * c.TEMP0 / c.Q;
    c.ZKS = c.ZK / c.TSCALE;
    c.L0I2 = c.L0 * c.IST * c.IST;
    c.NMAXM1 = c.NMAX - 1;
    c.NMAXP1 = c.NMAX + 1;
    c.TI1S = c.TI1 / c.TSCALE;
    c.TI2S = c.TI2 / c.TSCALE;
    c.TI3S = c.TI3 / c.TSCALE;
}

namespace {

// First page of the input-data protocol: title, heading and the element
// numbers of the arrays.
void first_protocol_page() {
    CB.LINES = (CB.NMAXP1 + 9) / 10 + 7;
    const std::string_view title = MSGT(27);
    platform::write_fmt(CB.IUPROT, "(A1, /, A, /, A, 2/, A, /)",
                        {FF, title, MSG(16).substr(0, title.size()), MSGT(29)});
    std::vector<platform::FmtItem> numbers;
    numbers.reserve(static_cast<std::size_t>(CB.NMAXP1));
    for (int k = 1; k <= CB.NMAXP1; ++k) numbers.emplace_back(k);
    platform::write_fmt(CB.IUPROT, "(10(1X, I12))", numbers);
}

void mesh_positions() {
    CB.X(1) = CB.DX(1);
    for (int i = 2; i <= CB.NMAX + 1; ++i) CB.X(i) = CB.X(i - 1) + CB.DX(i);
}

// Announces a failing check's lines when the error unit is the protocol.
void announce_error(int lines) {
    set_error_unit();
    if (CB.IUERR == CB.IUPROT) NEWPAG(CB.IUPROT, CB.LINES, lines);
}

// The deck against the mesh: diffusion depths, gate and anode layers, field.
void input_checks() {
    const CBRecord& c = CB;
    const int nmax = c.NMAX;
    const double thickness = c.X(nmax + 1);

    const double compared = c.X(nmax) - c.X(1);
    if (std::max({c.DP1, c.DP2, c.DN3, c.DN4}) + std::max({c.DN1, c.DN2, c.DP3, c.DP4}) > compared) {
        announce_error(8);
        platform::write_fmt(c.IUERR,
                            "(/, A, /, ' MAX(DP1,DP2,DN3,DN4)+MAX(DN1,DN2,DP3,DP4)', /, A, 1PD12.5, /, ' DP1=', "
                            "1PD12.5, ' cm   DP2=', 1PD12.5, ' cm', /, ' DP3=', 1PD12.5, ' cm   DP4=', 1PD12.5, "
                            "' cm', /, ' DN1=', 1PD12.5, ' cm   DN2=', 1PD12.5, ' cm', /, ' DN3=', 1PD12.5, "
                            "' cm   DN4=', 1PD12.5, ' cm')",
                            {MSGT(25), MSGT(30), compared, c.DP1, c.DP2, c.DP3, c.DP4, c.DN1, c.DN2, c.DN3, c.DN4});
        PRGEND(7);
    }
    if (c.DXGATE > thickness) {
        announce_error(4);
        platform::write_fmt(c.IUERR, "(/, A, /, ' DXGATE =', 1PD12.5, '  cm', /, A, 1PD12.5, ' cm')",
                            {MSGT(25), c.DXGATE, MSGT(30), thickness});
        PRGEND(7);
    }
    if (c.DXANOD > thickness) {
        announce_error(4);
        platform::write_fmt(c.IUERR, "(/, A, /, ' DXANOD =', 1PD12.5, '  cm', /, A, 1PD12.5, ' cm')",
                            {MSGT(25), c.DXANOD, MSGT(30), thickness});
        PRGEND(7);
    }
    if (c.MAXFLD * thickness < c.UD) {
        announce_error(3);
        platform::write_fmt(c.IUERR,
                            "(/, A, ' UD.GT.X(NMAX+1)*MAXFLD', /, ' UD=', 1PD12.5, ' V   MAXFLD=', 1PD12.5, "
                            "' V/cm    X(', I4, ')=', 1PD12.5)",
                            {MSGT(25), c.UD, c.MAXFLD, c.NMAXP1, thickness});
        PRGEND(7);
    }
}

void new_run() {
    replace_result_files();
    derive_new_run_words();
    TIMTAB();
    first_protocol_page();
    mesh_positions();
    input_checks();
    new_run_setup();
}

}  // namespace

void run_decision() {
    build_comment_lines();
    CB.TABINI = true;
    if (CB.RSTART)
        restart_run();
    else
        new_run();
}

}  // namespace sim
