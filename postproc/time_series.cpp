// The time-series branch: "DATPT.DAT" into the 2-D plot files.
//
// The file (records of 72 bytes): record 1 the header (point count, mesh
// size, label and column header of the free quantity, time of the last point),
// records 2 and 3 the run's comment lines, record k + 3 time point k as nine
// doubles (the time, then quantities 1 to 8 of the menu). The branch asks for
// the time window, the quantities and the thinning, finds the window's first
// and last point by two scans over the times, gathers the kept points into
// WORK and writes one plot file per chosen quantity. A value read from the
// file that is not a finite number marks the file as damaged: the branch ends
// with its report before any plot file is written.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/fortran_io.h"
#include "platform/iostat.h"
#include "platform/units.h"
#include "postproc/curve_files.h"
#include "postproc/postproc_state.h"
#include "postproc/rdreal.h"

namespace postproc {

namespace {

constexpr int RECORD_BYTES = 72;
constexpr int HEADER_BYTES = 71;
constexpr int FREE_QUANTITY = 6;

// Window factors: a point a hair outside the typed window still belongs to it.
constexpr double START_FACTOR = 0.999999999999;
constexpr double END_FACTOR = 1.000000000001;
// Points closer than this share of the window's span to the last kept one are
// dropped when the thinning answer is positive.
constexpr double SPACING_SHARE = 1.0E-4;

// Most points that the stepped gathering visits, per layout.
constexpr int PLAIN_CAPACITY = 16380;
constexpr int COMMA_CAPACITY = 25000;

struct Header {
    std::int32_t NT = 0;
    double TLAST = 0.0;
};

// Record number of time point k; the header's point count comes from the file,
// so a number beyond the records a file can have, or below the first point,
// reads as a missing record (the header and comment records are no points).
int point_record(std::int64_t k) {
    const std::int64_t rec = k + 3;
    return k < 1 || rec > INT_MAX ? 0 : static_cast<int>(rec);
}

int read_time(std::int64_t k, double& t) {
    const int rec = point_record(k);
    if (rec == 0) return platform::iostat::NO_SUCH_RECORD;
    return platform::read_direct(IUDAT, rec, &t, sizeof t);
}

// Whether the nine values of row r of WORK are numbers; the damage of time
// point k is reported when they are not.
bool finite_row(std::int64_t k, int r) {
    for (int c = 1; c <= 9; ++c) {
        if (!std::isfinite(WORK(r, c))) {
            write_damaged_point(DATPT_NAME, k);
            return false;
        }
    }
    return true;
}

// The nine values of time point k into row r of WORK.
int read_point(std::int64_t k, int r) {
    const int rec = point_record(k);
    if (rec == 0) return platform::iostat::NO_SUCH_RECORD;
    double values[9];
    const int status = platform::read_direct(IUDAT, rec, values, sizeof values);
    if (status != 0) return status;
    for (int c = 1; c <= 9; ++c) WORK(r, c) = values[c - 1];
    return 0;
}

bool read_header(Header& h) {
    unsigned char rec[HEADER_BYTES];
    int status = platform::read_direct(IUDAT, 1, rec, sizeof rec);
    if (status != 0) {
        write_file_fault(9, DATPT_NAME, status);
        return false;
    }
    std::memcpy(&h.NT, rec, 4);
    LABPT[FREE_QUANTITY][LANG == 1 ? 0 : 1] = std::string_view(reinterpret_cast<const char*>(rec + 8), 40);
    HEDPT[FREE_QUANTITY] = std::string_view(reinterpret_cast<const char*>(rec + 48), 15);
    std::memcpy(&h.TLAST, rec + 63, 8);
    if (!std::isfinite(h.TLAST)) {
        write_damaged_record(DATPT_NAME, 1);
        return false;
    }

    status = platform::read_direct(IUDAT, 2, KTM172.data(), KTM172.size());
    if (status != 0) {
        write_file_fault(10, DATPT_NAME, status);
        return false;
    }
    status = platform::read_direct(IUDAT, 3, KMT272.data(), KMT272.size());
    if (status != 0) {
        write_file_fault(11, DATPT_NAME, status);
        return false;
    }
    return true;
}

// The comment lines of the 2-D plot files; comment 1 loses its commas.
void build_comments() {
    COM1.assign(KTM172.data(), KTM172.size());
    COM1.append(COMMENT_LENGTH - KTM172.size(), ' ');
    COM2.assign(KMT272.data(), KMT272.size());
    COM2.append(COMMENT_LENGTH - KMT272.size(), ' ');
    std::replace(COM1.begin(), COM1.end(), ',', ';');
}

// One typed time: a blank answer keeps `value`, anything else goes through
// RDREAL; a refused answer asks again.
void ask_time(int question, double& value, double default_value) {
    for (;;) {
        bool ok = true;
        write_msg(question);
        write_msg(21);
        const std::string answer = read_answer20();
        value = default_value;
        if (platform::rtrim(answer).empty()) return;
        RDREAL(answer, value, ok);
        if (ok) return;
    }
}

// The time window dialogue. Returns false when the branch ends here.
bool ask_window(const Header& h) {
    for (;;) {
        TANF = 0.0;
        TEND = 0.0;
        if (!(h.TLAST > 0.0)) return false;
        platform::write_fmt(platform::SCREEN_UNIT, "(A24, 1PE14.7, A25)",
                            {MSG(12).substr(0, 24), h.TLAST, MSG(13).substr(0, 25)});
        write_blank();
        // A refused start time leaves 0.0 until a later answer sets it.
        ask_time(20, TANF, 0.0);
        ask_time(22, TEND, h.TLAST);
        if (TANF < -EPSZER || TEND < -EPSZER || TANF - EPSZER > TEND) {
            write_msg(23);
            continue;
        }
        // A file of one point or none has no curve to draw. A negative count
        // is no such file but a damaged one: the branch goes on to the scans,
        // which find no record of the point it names and report that.
        return (h.NT > 1 || h.NT < 0) && TANF < TEND;
    }
}

// The quantity menu. Returns false when nothing was chosen.
bool ask_quantities() {
    write_msg(14);
    for (int n = 1; n <= CURVE_QUANTITIES; ++n) {
        platform::write_fmt(platform::SCREEN_UNIT, "(1X, I2, '=', A40)", {n, curve_label(n)});
    }
    write_msg(15);
    write_msg(16);
    write_msg(17);
    write_blank();
    write_msg(18);
    write_msg(19);
    return read_menu_selection(CURVE_QUANTITIES, MSGT(25)) > 0;
}

struct Thinning {
    int NSTEPT = 0;
    double DTFAC = 0.0;
};

Thinning ask_thinning() {
    write_msg(26);
    write_line(" " + std::string(DATPT_NAME) + " ?");
    write_msg(27);
    write_msg(28);
    write_blank();
    for (int k = 29; k <= 32; ++k) write_msg(k);
    Thinning th;
    th.NSTEPT = read_int_answer(5);
    if (th.NSTEPT == 0) th.NSTEPT = -1;
    if (th.NSTEPT < 0) {
        th.DTFAC = 0.0;
        th.NSTEPT = -th.NSTEPT;
    } else {
        th.DTFAC = SPACING_SHARE;
    }
    return th;
}

bool out_of_range(double t, const Header& h) {
    return t < -EPSZER || t > h.TLAST + EPSZER;
}

// The window as point numbers, with the times of its first and last point.
struct Window {
    std::int64_t IANF = 0, IEND = 0;
    double tfirst = 0.0, tlast = 0.0;
};

// The two scans. Returns false after a read fault (reported).
bool find_window(const Header& h, Window& w) {
    double t = 0.0;
    w.IANF = h.NT;
    for (std::int64_t k = 1; k <= h.NT; ++k) {
        const int status = read_time(k, t);
        if (status != 0) {
            write_file_fault(33, DATPT_NAME, status);
            return false;
        }
        if (!std::isfinite(t)) {
            write_damaged_point(DATPT_NAME, k);
            return false;
        }
        if (out_of_range(t, h)) {
            write_file_fault(33, DATPT_NAME);
            continue;
        }
        if (t >= TANF * START_FACTOR) {
            w.IANF = k;
            break;
        }
    }
    w.tfirst = t;

    w.IEND = w.IANF;
    for (std::int64_t k = h.NT; k >= w.IANF; --k) {
        const int status = read_time(k, t);
        if (status != 0) {
            write_file_fault(34, DATPT_NAME, status);
            return false;
        }
        if (!std::isfinite(t)) {
            write_damaged_point(DATPT_NAME, k);
            return false;
        }
        if (out_of_range(t, h)) {
            write_file_fault(34, DATPT_NAME);
            continue;
        }
        if (t <= TEND * END_FACTOR) {
            w.IEND = k;
            break;
        }
    }
    w.tlast = t;
    return true;
}

// Gathers the kept points of the window into WORK. Returns the number of rows
// (NTT), or -1 after a read fault (reported).
int gather(const Header& h, const Window& w, Thinning th) {
    const double DTSEP = (w.tlast - w.tfirst) * th.DTFAC;
    const std::int64_t capacity = DELIM == ',' ? COMMA_CAPACITY : PLAIN_CAPACITY;
    const std::int64_t D = w.IEND - w.IANF;
    const std::int64_t step =
        std::min(std::max<std::int64_t>(D, 1), std::max<std::int64_t>(th.NSTEPT, D / capacity + 1));

    int NTT = 0;
    std::int64_t ILAST = w.IANF;
    double TPREV = -(DTSEP * 1.0E10);
    for (std::int64_t k = w.IANF; k <= w.IEND; k += step) {
        ILAST = k;
        ++NTT;
        const int status = read_point(k, NTT);
        if (status != 0) {
            write_file_fault(36, DATPT_NAME, status);
            return -1;
        }
        if (!finite_row(k, NTT)) return -1;
        const double t = WORK(NTT, 1);
        if (out_of_range(t, h)) {
            write_file_fault(35, DATPT_NAME);
            continue;
        }
        if (std::fabs(DTSEP) <= EPSZER || t - TPREV > DTSEP || k == w.IEND) {
            TPREV = t;
        } else {
            --NTT;  // too close to the last kept point: the next one takes its row
        }
    }

    // The last point of the window is always written. When the stepped points
    // already fill the work store, it takes the place of the last of them.
    if (ILAST != w.IEND) {
        if (NTT < WORK_ROWS) ++NTT;
        const int status = read_point(w.IEND, NTT);
        if (status != 0) {
            write_file_fault(37, DATPT_NAME, status);
            return -1;
        }
        if (!finite_row(w.IEND, NTT)) return -1;
    }
    return NTT;
}

// Everything between opening and closing the file.
void run_branch() {
    Header h;
    if (!read_header(h)) {
        SERIES_UNREADABLE = true;
        return;
    }
    build_comments();
    if (!ask_window(h)) return;
    if (!ask_quantities()) return;
    const Thinning th = ask_thinning();

    Window w;
    if (!find_window(h, w)) return;
    if (w.IANF == w.IEND) return;

    const int NTT = gather(h, w, th);
    if (NTT < 0) return;
    const int NTT9 = (NTT + 8) / 9 * 9;
    write_curve_files(NTT, NTT9);
}

}  // namespace

void time_series_branch() {
    platform::OpenSpec spec;
    spec.name = std::string(DATPT_NAME);
    spec.status = platform::FileStatus::Old;
    spec.access = platform::FileAccess::Direct;
    spec.form = platform::FileForm::Unformatted;
    spec.action = platform::FileAction::Read;
    spec.recl = RECORD_BYTES;
    const int status = platform::open_unit(IUDAT, spec);
    if (status != 0) {
        write_file_fault(8, DATPT_NAME, status);
        SERIES_UNREADABLE = true;
        platform::close_unit(IUDAT);
        return;
    }
    run_branch();
    platform::close_unit(IUDAT);
}

}  // namespace postproc
