// The rows of the character plot: the time curves read back from the
// time-series file and resampled onto at most 125 evenly spaced times.
#pragma once

#include <array>

namespace sim::prplot {

constexpr int MAX_ROWS = 125;

// The first seven values of a time point, in the order of the file.
enum Value { TIME = 0, IDI = 1, PDIO = 2, UDIO = 3, IL = 4, UC = 5, FREE = 6 };
constexpr int ROW_VALUES = 7;
using Row = std::array<double, ROW_VALUES>;

struct Rows {
    std::array<Row, MAX_ROWS> row{};  // row[0] is the first row
    int n = 0;                        // rows in use
};

// Reads the ptz points of the time-series file on unit (records 4 to ptz + 3)
// into rows: the first and the last point as stored, the rows between at
// evenly spaced times, interpolated linearly between the points that enclose
// them. Returns 0, or the status code of the first read that failed (rows then
// undefined). A file without points gives no rows.
int read_rows(int unit, int ptz, Rows& rows);

}  // namespace sim::prplot
