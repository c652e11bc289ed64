// Fuzz target of the GIF reader: the input is written as a file, which the
// kind test looks at and the reader takes into the read buffer (target 0)
// and draws onto an open raster page (its device code as the target), at a
// place that puts part of the picture outside the page. Nothing may read or
// write outside a buffer, leak or hang, whatever the file holds.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input_file.h"
#include "plotlib/files/gif_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzsupport::write_input("gif", data, size);
    fuzzsupport::read_both_ways(fuzzsupport::raster_page(200, 150), path, plotlib::qqrdgif);
    return 0;
}
