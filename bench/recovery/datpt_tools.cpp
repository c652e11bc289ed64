/*
 * Reads the simulator's direct-access Datpt file through unit 41 and compares or converts what it
 * holds. The first record is a 71-byte header with the point count, mesh size, free-quantity label
 * and column, and last time. Records 2 and 3 are comments, and each later record holds one point
 * of POINT_VALUES doubles. read_datpt fills a DatptFile that the other functions only read.
 * compare runs relative_difference over the header time and the shared points, keeping the worst
 * difference per column and overall. write_peer_rows and forward_voltage derive the peer's text
 * rows and the voltage before time 0.
 */
#include "bench/recovery/datpt_tools.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "platform/units.h"
#include "simulator/ground/status_texts.h"

namespace recovery {

namespace {

// Every record has this fixed length; a point record is read as sizeof(double) * POINT_VALUES
// bytes of it.
constexpr int RECORD_BYTES = 72;
// 4 (points) + 4 (nodes) + 40 (label) + 15 (column) + 8 (last time) = 71 bytes.
constexpr int HEADER_BYTES = 71;
constexpr int UNIT = 41;

std::string status_text(int status) {
    // Trailing blanks of the fixed-width text are dropped; an empty text gives just "status N".
    std::string text(sim::ERRTXT(status));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::string out = "status " + std::to_string(status);
    if (!text.empty()) out += " (" + text + ")";
    return out;
}

// Closes the unit whichever way the read ends.
struct UnitGuard {
    // The guard is created only after a successful open, so a failed open is never closed.
    ~UnitGuard() { platform::close_unit(UNIT); }
};

}  // namespace

bool read_datpt(const std::string& path, DatptFile& file, std::string& error) {
    // Reset first, so that a failed read leaves nothing from an earlier file.
    file = DatptFile{};
    platform::OpenSpec spec = platform::direct_access_spec(path, RECORD_BYTES);
    spec.status = platform::FileStatus::Old;
    spec.action = platform::FileAction::Read;
    int status = platform::open_unit(UNIT, spec);
    if (status != 0) {
        error = path + ": cannot open, " + status_text(status);
        return false;
    }
    UnitGuard guard;

    unsigned char header[HEADER_BYTES];
    status = platform::read_direct(UNIT, 1, header, sizeof header);
    if (status != 0) {
        error = path + ": no header record, " + status_text(status);
        return false;
    }
    // Raw copies in host byte order at offsets 0, 4, 8, 48 and 63; the label and column keep their
    // padding, so compare sees it too.
    std::memcpy(&file.points, header, 4);
    std::memcpy(&file.nodes, header + 4, 4);
    file.free_label.assign(reinterpret_cast<const char*>(header + 8), 40);
    file.free_column.assign(reinterpret_cast<const char*>(header + 48), 15);
    std::memcpy(&file.last_time, header + 63, 8);

    char comment[RECORD_BYTES];
    for (int rec = 2; rec <= 3; ++rec) {
        status = platform::read_direct(UNIT, rec, comment, sizeof comment);
        if (status != 0) {
            error = path + ": no comment record " + std::to_string(rec - 1) + ", " + status_text(status);
            return false;
        }
        (rec == 2 ? file.comment1 : file.comment2).assign(comment, sizeof comment);
    }

    // The count comes from the file: it is checked against the records the
    // file holds before anything is sized by it.
    const std::int64_t records = platform::unit_size(UNIT) / RECORD_BYTES;
    // The first three records are not points: a file of 103 records allows at most 100. The
    // INT_MAX - 3 bound keeps k + 3 from overflowing.
    if (file.points < 0 || file.points > records - 3 || file.points > INT_MAX - 3) {
        error = path + ": header counts " + std::to_string(file.points) + " points, the file holds " +
                std::to_string(records > 3 ? records - 3 : 0);
        return false;
    }
    file.rows.resize(static_cast<std::size_t>(file.points));
    for (std::int32_t k = 1; k <= file.points; ++k) {
        auto& row = file.rows[static_cast<std::size_t>(k - 1)];
        // Point k lies in record k + 3.
        status = platform::read_direct(UNIT, k + 3, row.data(), sizeof(double) * POINT_VALUES);
        if (status != 0) {
            error = path + ": time point " + std::to_string(k) + " unreadable, " + status_text(status);
            return false;
        }
    }
    return true;
}

double relative_difference(double a, double b, double abs_floor) {
    // Two NaNs count as equal; a single NaN counts as an infinite difference.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0.0 : INFINITY;
    if (a == b) return 0.0;  // equal infinities too
    const double diff = std::fabs(a - b);
    // Catches opposite infinities or an infinity against a finite value.
    if (!std::isfinite(diff)) return INFINITY;
    if (diff <= abs_floor) return 0.0;
    // Divides by the larger magnitude: 1.0 against 1.001 gives 0.001 / 1.001 ≈ 9.99e-4, and 0
    // against 1e-20 gives 1.0 unless the floor absorbs it.
    return diff / std::max(std::fabs(a), std::fabs(b));
}

Comparison compare(const DatptFile& a, const DatptFile& b, double abs_floor) {
    Comparison c;
    // Mismatches are recorded, but the values are still compared over the points both files share.
    if (a.points != b.points) {
        c.mismatches.push_back("point count " + std::to_string(a.points) + " against " + std::to_string(b.points) +
                               " (the shared " + std::to_string(std::min(a.points, b.points)) + " compared)");
    }
    if (a.nodes != b.nodes) {
        c.mismatches.push_back("mesh size " + std::to_string(a.nodes) + " against " + std::to_string(b.nodes));
    }
    if (a.free_label != b.free_label || a.free_column != b.free_column) {
        c.mismatches.push_back("free quantity \"" + a.free_column + "\" against \"" + b.free_column + "\"");
    }
    // Set up front, so that a column with no difference still names itself.
    for (int col = 0; col < POINT_VALUES; ++col) c.per_column[col].column = col;

    auto take = [&](std::int32_t point, int column, double x, double y) {
        const double rel = relative_difference(x, y, abs_floor);
        ++c.values_compared;
        const ValueDiff d{rel, point, column, x, y};
        // The first of equal differences is kept, so that the place named is
        // the earliest; a NaN difference cannot arise (see above).
        if (rel > c.per_column[column].rel) c.per_column[column] = d;
        if (rel > c.worst.rel) c.worst = d;
    };
    // Point 0 stands for the header's last time and is kept under the TIME column.
    take(0, TIME, a.last_time, b.last_time);
    const std::size_t shared = std::min(a.rows.size(), b.rows.size());
    for (std::size_t k = 0; k < shared; ++k) {
        for (int col = 0; col < POINT_VALUES; ++col) {
            take(static_cast<std::int32_t>(k + 1), col, a.rows[k][col], b.rows[k][col]);
        }
    }
    return c;
}

void write_peer_rows(const DatptFile& file, double shift, std::ostream& out) {
    char line[128];
    for (const Point& p : file.rows) {
        // The shifted time is written before both the current and the voltage, as the peer reads
        // them as two series.
        const double t = p[TIME] + shift;
        std::snprintf(line, sizeof line, "%.10e %.10e %.10e %.10e\n", t, p[DIODE_CURRENT], t, p[DIODE_VOLTAGE]);
        out << line;
    }
}

std::optional<double> forward_voltage(const DatptFile& file) {
    std::optional<double> vf;
    for (const Point& p : file.rows) {
        // The loop stops at the first time after 0, or at a NaN time, since the negated comparison
        // catches it. With times -2e-9, 0, 1e-9 it returns the voltage at 0; it returns nothing
        // when there are no rows or the first row is already past 0.
        if (!(p[TIME] <= 0.0)) break;
        vf = p[DIODE_VOLTAGE];
    }
    return vf;
}

}  // namespace recovery
