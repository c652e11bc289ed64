// The time-series file "Datpt.dat": records of 72 bytes. Record 1 is the
// header (point count, mesh size, label and column header of the free
// quantity, time of the last point), records 2 and 3 the run's comment lines,
// record k + 3 time point k as nine doubles. The header is rewritten after
// every point, so the file is complete whenever the program stops; the unit
// layer holds the records back and writes them together (at every stop,
// before the file is read, and while points come at least every half second),
// so that a point costs no system call. The header goes after the records it
// counts, so on the file it never counts a point whose record is not there.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/units.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/prgend.h"
#include "simulator/physics/node_loops.h"
#include "simulator/results/live_plot.h"
#include "simulator/results/live_plot_record.h"
#include "simulator/results/result_file_fault.h"
#include "simulator/results/result_writers.h"

namespace sim {

namespace {

constexpr int RECL = 72;
constexpr int HEADER_BYTES = 71;  // the 72nd byte of record 1 carries nothing
constexpr int RECORDS_BEFORE_POINTS = 3;
constexpr int LABEL_CHARS = 40;
constexpr int COLUMN_CHARS = 15;

// Seventh value of a time point: the quantity that the deck's AUSTYP chooses,
// with its label (message text) and column header.
struct FreeQuantity {
    double value = 0.0;
    int message = 0;  // 0: blank label
    const char* column = "";
};

// Voltage across the switching transistor; before the transient, while the
// transistor still blocks, the whole battery voltage.
double transistor_voltage() {
    if (CB.T < CB.TINY && CB.RTAB > CB.TINY) return CB.UD;
    return (CB.I0 - CB.IL) * CB.RTAB;
}

FreeQuantity free_quantity() {
    const auto& code = CB.AUSTYP;
    if (code == "UL ") return {CB.UL, 164, "UL (V)"};
    if (code == "IAN") return {CB.IAN, 165, "IAN(A)"};
    if (code == "UAN") return {CB.UAN, 166, "UAN(V)"};
    if (code == "IRG") return {CB.UG / CB.RG, 167, "IRG(A)"};
    if (code == "UTR") return {transistor_voltage(), 168, "UTR(V)"};
    return {};
}

// Copies text into dst, cut or blank-padded to n characters.
void put_text(unsigned char* dst, std::string_view text, std::size_t n) {
    const std::size_t k = std::min(n, text.size());
    if (k > 0) std::memcpy(dst, text.data(), k);
    std::memset(dst + k, ' ', n - k);
}

int write_point(double t, double free_value) {
    const double values[9] = {t, CB.IDI, CB.PDIO, CB.UDIO, CB.IL, CB.UC, free_value, CB.IG, CB.UG};
    return platform::write_direct(CB.IUPT, CB.PTZ + 3, values, sizeof values);
}

int write_header(double t, const FreeQuantity& q) {
    unsigned char rec[HEADER_BYTES];
    const std::int32_t ptz = CB.PTZ, nmax = CB.NMAX;
    std::memcpy(rec, &ptz, 4);
    std::memcpy(rec + 4, &nmax, 4);
    put_text(rec + 8, q.message != 0 ? MSG(q.message).substr(0, LABEL_CHARS) : std::string_view(), LABEL_CHARS);
    put_text(rec + 48, q.column, COLUMN_CHARS);
    std::memcpy(rec + 63, &t, 8);
    return platform::write_direct(CB.IUPT, 1, rec, sizeof rec);
}

// The comment lines go into the file as they are, zero bytes included.
int write_comments() {
    int ios = platform::write_direct(CB.IUPT, 2, CBTXT.COMLN1.c, 72);
    if (ios == 0) ios = platform::write_direct(CB.IUPT, 3, CBTXT.COMLN2.c, 72);
    return ios;
}

// After the file ran out of room: the unit drops the points it still holds
// back, which cannot follow the part of them that reached the file, and the
// header counts every point whose record is whole in the file, up to the
// last one written, with that point's time; PTZ counts the same points. When
// the write of the present point failed, PTZ counts it right behind them, so
// that a resumed run writes it there again and no record of zeros or of an
// older run comes between. Points lost before it leave the files behind the
// state of the run.
void count_whole_points(bool present_point_failed) {
    const std::int32_t written = present_point_failed ? CB.PTZ - 1 : CB.PTZ;
    const std::int64_t records = drop_held_records(CB.IUPT, RECL);
    unsigned char rec[HEADER_BYTES];
    if (records < RECORDS_BEFORE_POINTS || platform::read_direct(CB.IUPT, 1, rec, sizeof rec) != 0) {
        RESULT_FILES_BEHIND = true;
        return;
    }
    const std::int32_t whole =
        static_cast<std::int32_t>(std::min<std::int64_t>(records - RECORDS_BEFORE_POINTS, written));
    if (whole < written) RESULT_FILES_BEHIND = true;
    double t = 0.0;
    if (whole > 0 && platform::read_direct(CB.IUPT, whole + RECORDS_BEFORE_POINTS, &t, sizeof t) != 0) return;
    std::memcpy(rec, &whole, 4);
    std::memcpy(rec + 63, &t, 8);
    if (platform::write_direct(CB.IUPT, 1, rec, sizeof rec) != 0) return;
    platform::flush_unit(CB.IUPT);
    CB.PTZ = present_point_failed ? whole + 1 : whole;
}

// The window shows the transient of a new run from time 0 only.
bool live_plot_shown() {
    return bool(CB.WINFLG) && !bool(CB.RSTART) && std::fabs(CB.TANFS) <= CB.TINY && CB.SIMTYP == 0;
}

// The live plot's sixth curve is always the transistor voltage (I0 - IL) * RT,
// whatever the file records as its free quantity.
void extend_live_plot() {
    platform::Arr1<double, 8> yv;
    yv(1) = CB.IDI;
    yv(2) = CB.PDIO * LIVE.PFAC;
    yv(3) = CB.UDIO * LIVE.UFAC;
    yv(4) = CB.IL;
    yv(5) = CB.UC * LIVE.UFAC;
    yv(6) = (CB.I0 - CB.IL) * CB.RTAB * LIVE.UFAC;
    yv(7) = CB.IG;
    yv(8) = CB.UG * LIVE.UFAC;
    const double t = CB.T * CB.TSCALE, tmax = CB.TFINS * CB.TSCALE, tmin = CB.TANFS * CB.TSCALE;
    COLTAB(CB.PTZ, t, tmax, tmin, yv, LIVE.XFAC, LIVE.YFAC, CB.I0, LIVE.IMIN, LIVE.IXOFF, LIVE.IYOFF);
}

void update_extremes() {
    CBRecord& c = CB;
    c.IDIMIN = std::min(c.IDIMIN, c.IDI);
    c.ILMIN = std::min(c.ILMIN, c.IL);
    c.PDIMAX = std::max(c.PDIMAX, std::fabs(c.PDIO));
    c.UDIMAX = std::max(c.UDIMAX, std::fabs(c.UDIO));
    c.EFMAX = largest_of(&c.EFELD(1), c.NMAX, c.EFMAX, [](double e) { return std::fabs(e); });
    c.TMPMAX = largest_of(&c.TNODE(1), c.NMAX, c.TMPMAX);
}

}  // namespace

void WRDATT(int& IFLAG) {
    // Points are kept from the output start on, and only by a run with a transient.
    const bool due = CB.T >= (1.0 - 1.0e-12) * CB.TANFS && std::fabs(CB.TFINS) > CB.TINY;
    if (due) {
        ++CB.PTZ;
        const FreeQuantity q = free_quantity();
        const double t = (CB.T - CB.TANFS) * CB.TSCALE;
        int ios = write_point(t, q.value);
        if (ios == 0 && CB.PTZ == 1) ios = write_comments();
        if (ios == 0) ios = write_header(t, q);
        // The header and the comment lines are in the file from the first
        // point on; later headers only replace their count and time.
        if (ios == 0 && CB.PTZ == 1) ios = platform::flush_unit(CB.IUPT);
        if (ios != 0) {
            report_result_file_fault(CB.IUPT, MSGT(146), ios);
            // Another failure leaves unknown which of the points held back
            // reached the file.
            if (out_of_room(ios))
                count_whole_points(true);
            else
                RESULT_FILES_BEHIND = true;
            if (IFLAG == 0) PRGEND(13);
            return;
        }
        if (live_plot_shown()) extend_live_plot();
    }
    IFLAG = 0;
    update_extremes();
}

int settle_time_series() {
    const int ios = platform::flush_unit(CB.IUPT);
    if (ios == 0) return 0;
    report_result_file_fault(CB.IUPT, MSGT(146), ios);
    if (out_of_room(ios))
        count_whole_points(false);
    else
        RESULT_FILES_BEHIND = true;
    return ios;
}

}  // namespace sim
