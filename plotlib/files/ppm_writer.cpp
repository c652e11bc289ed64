/*
 * Writes the picture as a binary P6 PPM: a text header, then one three-byte RGB row at a time read
 * from the device.
 */
#include "plotlib/files/ppm_writer.h"

#include <cstdlib>
#include <string>

namespace plotlib {

void qqwrppm(LibraryState& state, std::FILE* file, const ExportPicture& picture, int& status) {
    status = kExportOk;
    const long long w = picture.width, h = picture.height;
    const std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    if (!writeBytes(file, header.data(), header.size())) {
        status = kExportFileError;
        return;
    }
    // An empty picture leaves only the header, and the status stays kExportOk.
    if (w <= 0 || h <= 0) return;
    // Row by row: the picture is never held whole.
    auto* row = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(3 * w)));
    if (row == nullptr) {
        status = kExportNoMemory;
        return;
    }
    // The loop stops at the first failed write, which leaves kExportFileError.
    for (long long r = 0; r < h && status == kExportOk; ++r) {
        qqimgrow(state, picture.deviceCode, row, picture.x, picture.y + static_cast<int>(r), picture.width, 1, 1);
        if (!writeBytes(file, row, static_cast<std::size_t>(3 * w))) status = kExportFileError;
    }
    std::free(row);
}

}  // namespace plotlib
