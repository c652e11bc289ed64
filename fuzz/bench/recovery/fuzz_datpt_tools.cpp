// Fuzz target of the recovery benchmark's reader of the time-series file
// "Datpt.dat": the input bytes as the file, read whole; a file that reads is
// compared with itself (no difference may show, NaN values included),
// turned into the peer's rows (one line per point) and asked for its forward
// voltage. Seeds: time-series files of simulator runs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "bench/recovery/datpt_tools.h"
#include "fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* path = fuzzsupport::write_input("datpt", data, size);
    recovery::DatptFile file;
    std::string error;
    if (!recovery::read_datpt(path, file, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (file.rows.size() != static_cast<std::size_t>(file.points)) std::abort();
    if (size < 72u * (3u + file.rows.size())) std::abort();

    const recovery::Comparison same = recovery::compare(file, file, 0.0);
    if (same.worst.rel != 0.0 || !same.mismatches.empty()) std::abort();

    std::ostringstream rows;
    recovery::write_peer_rows(file, 1.0e-6, rows);
    std::size_t lines = 0;
    for (char c : rows.str()) lines += c == '\n';
    if (lines != file.rows.size()) std::abort();
    (void)recovery::forward_voltage(file);
    return 0;
}
