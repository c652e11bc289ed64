// Turns the simulator's time-series file "Datpt.dat" into the rows the peer
// simulator's metric script reads: "time current time voltage" of the diode,
// one point a line, with the times shifted so that the switch lies where the
// peer's netlist puts it. Prints the forward voltage (the diode voltage just
// before the switch) on standard output as "vf = VALUE".
//
//   datpt_to_text [--shift SECONDS] DATPT ROWS
//
// SECONDS defaults to 1e-6. Exit status 0, or 1 when the file cannot be read,
// the rows cannot be written or no point lies at or before the switch.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/recovery/datpt_tools.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: datpt_to_text [--shift SECONDS] DATPT ROWS\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    double shift = 1.0e-6;
    const char* names[2] = {nullptr, nullptr};
    int given = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--shift" && i + 1 < argc) {
            char* end = nullptr;
            const char* text = argv[++i];
            shift = std::strtod(text, &end);
            if (end == text || *end != '\0') return usage();
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else if (given < 2) {
            names[given++] = argv[i];
        } else {
            return usage();
        }
    }
    if (given != 2) return usage();

    recovery::DatptFile file;
    std::string error;
    if (!recovery::read_datpt(names[0], file, error)) {
        std::fprintf(stderr, "datpt_to_text: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(names[1], std::ios::binary | std::ios::trunc);
    if (out) recovery::write_peer_rows(file, shift, out);
    out.close();
    if (!out) {
        std::fprintf(stderr, "datpt_to_text: %s: cannot be written\n", names[1]);
        return 1;
    }
    const std::optional<double> vf = recovery::forward_voltage(file);
    if (!vf) {
        std::fprintf(stderr, "datpt_to_text: %s: no time point at or before the switch (time 0)\n", names[0]);
        return 1;
    }
    std::printf("vf = %.7e\n", *vf);
    return 0;
}
