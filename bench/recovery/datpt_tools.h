// The simulator's time-series file "Datpt.dat" for the recovery benchmark's
// tools: read whole, compared value by value, and turned into the rows the
// peer simulator's metric script reads.
//
// Records of 72 bytes: record 1 the header (point count, mesh size, label and
// column header of the free quantity, time of the last point), records 2 and 3
// the run's comment lines, record k + 3 time point k as nine doubles. The
// records are read through the file layer that the simulator writes them with
// and the post-processor reads them with.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace recovery {

// The nine values of a time point, in file order.
inline constexpr int POINT_VALUES = 9;
inline constexpr const char* POINT_NAMES[POINT_VALUES] = {"t", "IDI", "PDIO", "UDIO", "IL", "UC", "free", "IG", "UG"};
inline constexpr int TIME = 0;
inline constexpr int DIODE_CURRENT = 1;
inline constexpr int DIODE_VOLTAGE = 3;

using Point = std::array<double, POINT_VALUES>;

struct DatptFile {
    std::int32_t points = 0;  // the header's point count
    std::int32_t nodes = 0;   // the header's mesh size
    std::string free_label;   // 40 characters
    std::string free_column;  // 15 characters
    double last_time = 0.0;
    std::string comment1, comment2;  // 72 bytes each, as written
    std::vector<Point> rows;
};

// Reads the file at a host path (or a drive-C name). On failure returns false
// with a one-line reason in error.
bool read_datpt(const std::string& path, DatptFile& file, std::string& error);

// |a - b| relative to the larger magnitude; 0 when the difference is at most
// abs_floor (so that both zero, or noise around zero, count as equal). NaN
// equals NaN; NaN against a number, or infinities of different sign, is
// infinitely different.
double relative_difference(double a, double b, double abs_floor);

struct ValueDiff {
    double rel = 0.0;
    std::int32_t point = 0;  // 1-based time point; 0: the header's last time
    int column = 0;          // index into POINT_NAMES
    double a = 0.0, b = 0.0;
};

struct Comparison {
    ValueDiff worst;
    std::array<ValueDiff, POINT_VALUES> per_column{};
    // Differences of shape or text (point count, mesh size, free quantity):
    // the files do not hold the same results whatever the tolerance.
    std::vector<std::string> mismatches;
    std::int64_t values_compared = 0;
};

// Every numeric value of the two files (the points they share, and the
// header's time); the comment lines, which carry the run's date and time, are
// not compared.
Comparison compare(const DatptFile& a, const DatptFile& b, double abs_floor);

// The peer's row layout, "time current time voltage" of the diode, one point a
// line, times shifted by shift seconds (the peer switches at 1 us, the
// simulator at its time 0). The simulator's signs are the peer's already:
// forward current and forward voltage positive, reverse voltage negative.
void write_peer_rows(const DatptFile& file, double shift, std::ostream& out);

// The forward voltage: the diode voltage of the last point at or before the
// switch (file time 0); none when the file starts after the switch.
std::optional<double> forward_voltage(const DatptFile& file);

}  // namespace recovery
