// The public export routines: each writes the picture of the open page
// (screen window or raster page) into a file of its format.
#include <cstdio>
#include <string>

#include "plotlib/core/file_versions.h"
#include "plotlib/core/output_file.h"
#include "plotlib/core/state.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/gravex.h"
#include "plotlib/pictures/page_export.h"
#include "platform/drive_path.h"

namespace plotlib {

namespace {

constexpr int kExportNameMax = 256;

void exportPicture(const char* routine, const char* name, int format, const char* keyword) {
    LibraryState* found = qqlevel(1, 3, routine);
    if (found == nullptr) return;
    LibraryState& state = *found;
    const int code = state.deviceCode;
    if (!(code <= 100 || (code >= 601 && code <= 700))) {
        qqwarn(state, 40);
        return;
    }
    if (keyword != nullptr) {
        format = qqkeyw(state, "TIFF+IMAG+PDF +PNG +PPM +BMP +GIF +PS  ", 8, keyword);
        if (format == 0) return;
        if (format == 3) format = 9;  // PDF
    }
    char fileName[kExportNameMax + 1];
    qqscpy(fileName, name != nullptr ? name : "", kExportNameMax);

    qqlock(0);
    const int refused = qqfilver(state, fileName);
    if (refused != 0) {
        qqlock(1);
        qqwarn(state, refused);
        return;
    }
    const std::string path = platform::host_path(fileName);
    // The picture takes its name only when it is complete: a full disk or a
    // kill never leaves a cut picture under it.
    std::string temp;
    std::FILE* file = qqoutopn(state, path, format == 8 ? "w" : "wb", temp);
    qqlock(1);
    if (file == nullptr) {
        qqwarn(state, 36);
        return;
    }
    const int failure = qqexprst(state, file, fileName, format);
    // A close that fails loses the end of the file: report it unless the
    // writer has reported its own failure already.
    if (!qqoutcls(state, file, temp, path, failure) && failure == 0) qqwarn(state, 36);
}

}  // namespace

void rpng(const char* name) { exportPicture("rpng", name, 4, nullptr); }
void rtiff(const char* name) { exportPicture("rtiff", name, 1, nullptr); }
void rppm(const char* name) { exportPicture("rppm", name, 5, nullptr); }
void rbmp(const char* name) { exportPicture("rbmp", name, 6, nullptr); }
void rgif(const char* name) { exportPicture("rgif", name, 7, nullptr); }
void expimg(const char* name, const char* format) { exportPicture("expimg", name, 0, format != nullptr ? format : ""); }

}  // namespace plotlib
