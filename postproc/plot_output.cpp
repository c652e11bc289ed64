// Writing one plot file: its records, its close, and what a failure of either
// leaves behind. A plot file is written under a temporary name beside its
// own and takes its name only when it is complete and closed, so a viewer
// never finds a cut file under that name: not after a full disk or a
// file-size limit, and not after the program was killed while writing. The
// first failed write ends the writing of that file, the temporary file is
// removed, and the user is told the file's name with the status; the file is
// not counted as written.
#include <cmath>
#include <string>

#include "platform/fortran_io.h"
#include "platform/iostat.h"
#include "platform/units.h"
#include "postproc/postproc_state.h"

namespace postproc {

namespace {

// The message of a plot file that could not be written whole.
constexpr int MSG_WRITE_FAULT = 70;

// Status of the plot file being written: 0, or the first failed write.
int plot_status = 0;

}  // namespace

std::string_view status_text(int status) {
    namespace io = platform::iostat;
    switch (status) {
        case io::FORMAT_MISMATCH: return "Format/data mismatch";
        case io::INVALID_CHARACTER: return "Invalid character in field";
        case io::INPUT_OVERFLOW: return "Overflow detected by input/output routine (data out-of-range)";
        case io::UNABLE_TO_OPEN: return "Unable to open file";
        case io::READ_PAST_EOF: return "Attempt to read past end-of-file";
        case io::INVALID_UNIT: return "Invalid external unit identifier";
        case io::INVALID_RECL: return "Invalid record length (see documentation)";
        case io::INCOMPATIBLE_ACCESS: return "File access and properties are incompatible";
        case io::NOT_CONNECTED: return "Unit has neither been OPENed nor preconnected";
        case io::NO_SUCH_RECORD: return "Invalid direct access record number";
        case io::RECL_MISMATCH: return "Direct access record length mismatch";
        case io::TOO_MANY_FILES: return "Too many files open";
        case io::DISK_FULL: return "Disk full";
        case io::ALREADY_EXISTS: return "A file of this name already exists";
        case io::NO_SUCH_FILE: return "File does not exist";
        case io::IN_USE: return "File already in use";
        case io::READ_ONLY: return "Attempt to write to readonly file or inconsistent file access";
        case io::IS_DIRECTORY: return "You cannot OPEN a directory";
        case io::BAD_NAME: return "Illegal name in OPEN/CLOSE/INQUIRE statement";
        case io::PATH_NOT_FOUND: return "File path not found";
        case io::SYSTEM_ERROR: return "Unexpected error in file system access";
        case io::FILE_SIZE_LIMIT: return "File size limit exceeded";
        default: return {};
    }
}

void write_status_text_line(int status) {
    const std::string_view text = status_text(status);
    if (text.empty()) {
        write_status_line(status);
        return;
    }
    FAILED = true;
    platform::write_fmt(platform::SCREEN_UNIT, "(' IOSTAT=', I4, 1X, A)", {status, text});
}

int open_plot_output(std::string_view name) {
    platform::OpenSpec spec = plot_file_spec(name);
    spec.whole = true;
    plot_status = platform::open_unit(IUPLT, spec);
    return plot_status;
}

void plot_write(std::string_view format, std::span<const platform::FmtItem> items) {
    if (plot_status != platform::iostat::OK) return;
    // The branches refuse a result file before any value it yields could be
    // written as "NaN" or "Infinity"; should one still come here, the file is
    // not made rather than left for a viewer to fail on.
    for (const platform::FmtItem& item : items) {
        if (item.kind == platform::FmtItem::Kind::Real && !std::isfinite(item.d)) {
            plot_status = platform::iostat::INPUT_OVERFLOW;
            return;
        }
    }
    plot_status = platform::write_fmt(IUPLT, format, items);
}

void plot_write(std::string_view format, std::initializer_list<platform::FmtItem> items) {
    plot_write(format, std::span<const platform::FmtItem>(items.begin(), items.size()));
}

bool close_plot_output(std::string_view name) {
    int status = plot_status;
    // Closed with keep, the file takes its name; a failure of the close (of
    // the last records or of the renaming) removes the temporary file.
    if (status == platform::iostat::OK) {
        status = platform::close_unit(IUPLT, false);
    } else {
        platform::close_unit(IUPLT, true);
    }
    plot_status = platform::iostat::OK;
    if (status == platform::iostat::OK) return true;
    write_msg(MSG_WRITE_FAULT);
    write_line(std::string(1, ' ').append(name));
    write_status_text_line(status);
    return false;
}

}  // namespace postproc
