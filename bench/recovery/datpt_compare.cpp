// Compares two time-series files "Datpt.dat" value by value: every numeric
// value of the points the files share and the header's time, the comment lines
// (which carry the run's date and time) left out. Prints the worst relative
// difference overall and per quantity, with the point where it lies.
//
//   datpt_compare [--rel TOL] [--abs FLOOR] FIRST SECOND
//
// TOL is the relative tolerance (default 1e-6); differences of at most FLOOR
// in absolute value count as none (default 0). Exit status: 0 within the
// tolerance, 1 beyond it or when the files differ in point count, mesh size
// or free quantity, 2 when an argument or a file cannot be used.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/recovery/datpt_tools.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: datpt_compare [--rel TOL] [--abs FLOOR] FIRST SECOND\n");
    return 2;
}

bool parse_number(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && value >= 0.0;
}

void print_diff(const char* what, const recovery::ValueDiff& d, const recovery::DatptFile& first) {
    std::printf("%-6s %.3e", what, d.rel);
    if (d.rel == 0.0) {
        std::printf("\n");
        return;
    }
    if (d.point == 0) {
        std::printf("  header's last time: %.10e against %.10e\n", d.a, d.b);
    } else {
        const double t = first.rows[static_cast<std::size_t>(d.point - 1)][recovery::TIME];
        std::printf("  point %d (t = %.6e s) %s: %.10e against %.10e\n", d.point, t,
                    recovery::POINT_NAMES[d.column], d.a, d.b);
    }
}

}  // namespace

int main(int argc, char** argv) {
    double tolerance = 1.0e-6, floor = 0.0;
    const char* names[2] = {nullptr, nullptr};
    int given = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--rel" || arg == "--abs") && i + 1 < argc) {
            if (!parse_number(argv[++i], arg == "--rel" ? tolerance : floor)) return usage();
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return usage();
        } else if (given < 2) {
            names[given++] = argv[i];
        } else {
            return usage();
        }
    }
    if (given != 2) return usage();

    recovery::DatptFile files[2];
    for (int f = 0; f < 2; ++f) {
        std::string error;
        if (!recovery::read_datpt(names[f], files[f], error)) {
            std::fprintf(stderr, "datpt_compare: %s\n", error.c_str());
            return 2;
        }
    }
    const recovery::Comparison c = recovery::compare(files[0], files[1], floor);
    std::printf("%s: %d points; %s: %d points; %lld values compared\n", names[0], files[0].points, names[1],
                files[1].points, static_cast<long long>(c.values_compared));
    for (const std::string& m : c.mismatches) std::printf("differs: %s\n", m.c_str());
    std::printf("worst relative difference per quantity:\n");
    for (int col = 0; col < recovery::POINT_VALUES; ++col) {
        print_diff(recovery::POINT_NAMES[col], c.per_column[col], files[0]);
    }
    print_diff("worst", c.worst, files[0]);
    const bool within = c.mismatches.empty() && c.worst.rel <= tolerance;
    std::printf("%s the relative tolerance %.3e\n", within ? "within" : "BEYOND", tolerance);
    return within ? 0 : 1;
}
