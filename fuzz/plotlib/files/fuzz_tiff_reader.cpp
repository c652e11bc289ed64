// Fuzz target of the TIFF reader: the input is written as a file, which the
// kind test looks at and the reader takes into the read buffer (target 0)
// and draws onto an open raster page (its device code as the target), at a
// place that puts part of the picture outside the page; the five-sample
// reader then sizes it and, when the size is modest, reads it into an array
// of every mode. Nothing may read or write outside a buffer, leak or hang,
// whatever the file holds.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input_file.h"
#include "plotlib/files/tiff_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzsupport::write_input("tiff", data, size);
    plotlib::LibraryState& state = fuzzsupport::raster_page(200, 150);
    fuzzsupport::read_both_ways(state, path, plotlib::qqrdtiff);
    int status = 0;
    for (int mode = -1; mode <= 5; ++mode) {
        int needed = 0;
        plotlib::qqrdtif5(state, path, nullptr, 0, mode, needed);
        if (needed <= 0 || needed > (1 << 20)) continue;
        // Exactly the size asked for: a write past it is caught.
        std::vector<int16_t> array(static_cast<size_t>(needed));
        plotlib::qqrdtif5(state, path, array.data(), needed, mode, status);
        if (needed > 1) {
            plotlib::qqrdtif5(state, path, array.data(), needed - 1, mode, status);
            if (status != plotlib::kReadWrongSize) std::abort();
        }
    }
    return 0;
}
