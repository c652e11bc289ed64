// Fuzz target of the plot-file import: the input is written as a file, whose
// kind is tested and which is then read both as a GRAMET metafile and as a
// binary CGM file into a box of an open raster page, and included through
// incfil. Nothing may read outside a buffer, leak, hang or end the program,
// whatever the file holds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_input_file.h"
#include "plotlib/pictures/metafile_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzsupport::write_input("metafile", data, size);
    plotlib::LibraryState& state = fuzzsupport::raster_page(160, 120);
    int width = 0, height = 0;
    plotlib::qqfiltyp(state, path, width, height);
    plotlib::qqrdmeta(state, path, 10, 10, 2000, 1500);
    plotlib::qqrdmetb(state, path, 10, 10, 2000, 1500);
    plotlib::incfil(path);
    if (state.level != 1 || state.imageModeActive != 0 || plotlib::imageBufferOf(state) != nullptr) std::abort();
    return 0;
}
