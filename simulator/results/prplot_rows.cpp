#include "simulator/results/prplot_rows.h"

#include <algorithm>
#include <cmath>

#include "platform/units.h"

namespace sim::prplot {

namespace {

// Time point k (1-based) lies in record k + 3, after the header and the two
// comment records.
int point_record(int k) { return k + 3; }

int read_point(int unit, int k, Row& values) {
    return platform::read_direct(unit, point_record(k), values.data(), sizeof(Row));
}

int read_time(int unit, int k, double& t) {
    return platform::read_direct(unit, point_record(k), &t, sizeof t);
}

// The values at time tg on the straight line through the points p and c.
// Points at the same time have no line between them: the earlier one stands.
Row between(const Row& p, const Row& c, double tg) {
    const double span = c[TIME] - p[TIME];
    if (std::fabs(span) <= 1.0E-300) return p;
    Row r;
    r[TIME] = tg;
    const double share = (tg - p[TIME]) / span;
    for (int v = 1; v < ROW_VALUES; ++v) r[v] = p[v] + (c[v] - p[v]) * share;
    return r;
}

}  // namespace

int read_rows(int unit, int ptz, Rows& rows) {
    // Rows the scan cannot place (times that run backwards) stay zero rather
    // than undefined.
    rows = Rows{};
    if (ptz < 1) return 0;
    const int n = std::min(ptz, MAX_ROWS);
    rows.n = n;
    Row& first = rows.row[0];
    Row& last = rows.row[n - 1];

    if (int ios = read_point(unit, 1, first); ios != 0) return ios;
    if (int ios = read_time(unit, ptz, last[TIME]); ios != 0) return ios;
    const double dt = n > 1 ? (last[TIME] - first[TIME]) / (n - 1) : 0.0;

    double tl = first[TIME];
    Row prev = first;
    int r = 2;  // the next row to fill, 1-based
    for (int k = 2; k <= ptz && r < n; ++k) {
        Row cur;
        if (int ios = read_point(unit, k, cur); ios != 0) return ios;
        while (tl + dt <= cur[TIME] && r < n) {
            rows.row[r - 1] = between(prev, cur, tl + dt);
            tl = rows.row[r - 1][TIME];
            ++r;
        }
        prev = cur;
    }

    return read_point(unit, ptz, last);
}

}  // namespace sim::prplot
