/*
 * Saves the window as a PNG picture and reports the library's remembered write error as an iostat
 * code, clearing any earlier error first.
 */
#include "viewer_common/picture_files.h"

#include "platform/iostat.h"
#include "plotlib/core/output_file.h"
#include "plotlib/life/entries.h"

namespace viewer {

void forget_picture_fault() { plotlib::qqfilerr(); }

int picture_fault() {
    const int err = plotlib::qqfilerr();
    return err == 0 ? 0 : platform::iostat::from_errno(err);
}

int save_picture(const std::string& name) {
    forget_picture_fault();
    RPNG(textDescriptor(name));
    return picture_fault();
}

}  // namespace viewer
