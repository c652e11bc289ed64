// The exports: the window as a PNG picture and the shown points as a
// comma-separated data file, both in the plot directory, named from the
// simulation's date and time in comment line 1.
#include <cmath>
#include <string>

#include "platform/edit_format.h"
#include "platform/fortran_io.h"
#include "platform/units.h"
#include "plotlib/life/entries.h"
#include "viewer2d/curvix_state.h"
#include "viewer_common/picture_files.h"

namespace curvix {

namespace {

constexpr double TINY = 1.0e-15;

// Columns from..to of NAMSRC, as a piece of a file name: a character that is
// not a digit or a blank (a path separator, a dot, anything else the
// comment line holds there) becomes '_', so that the name stays in the plot
// directory whatever the plot files hold.
std::string columns(int from, int to) {
    std::string out;
    for (int c = from; c <= to; ++c) {
        char ch = CB2D.NAMSRC(static_cast<std::size_t>(c));
        if (ch == '\0') ch = ' ';
        if (ch != ' ' && (ch < '0' || ch > '9')) ch = '_';
        out += ch;
    }
    return out;
}

std::string date_and_time() {
    return columns(61, 64) + "." + columns(58, 59) + "." + columns(55, 56) + "-" + columns(68, 69) + "." +
           columns(71, 72);
}

// One record: the values in 14-column exponent fields, single commas between.
std::string record(std::string_view format, std::initializer_list<platform::FmtItem> values) {
    return platform::format_records(format, values).front();
}

}  // namespace

std::string png_name() {
    return CB2D.PLTDIR.str() + CB2D.STEM.str() + "-" + date_and_time() + (CB2D.MODE == 'y' ? "-UI.PNG" : "-YT.PNG");
}

std::string data_name() { return CB2D.PLTDIR.str() + "DATA2D-" + date_and_time() + ".DAT"; }

void write_exports() {
    CB2DRecord& s = CB2D;
    const PlotGeometry& g = PLTGEO;

    // The picture; the library warns when it cannot write it and leaves no
    // file of the name, and the run goes on with the data file before it
    // stops on the picture's fault.
    const std::string png = png_name();
    write_msg(24);
    write_line(" " + png);
    SENDBF();
    const int picture_status = viewer::save_picture(png);

    // The data file: an older file of the name goes first; the new one is
    // written under a temporary name and takes its own when it is complete.
    const std::string data = data_name();
    platform::OpenSpec spec;
    spec.name = data;
    spec.status = platform::FileStatus::Unknown;
    int ios = platform::open_unit(DATA_UNIT, spec);
    if (ios == 0) ios = platform::close_unit(DATA_UNIT, true);
    spec.whole = true;
    if (ios == 0) ios = platform::open_unit(DATA_UNIT, spec);
    if (ios != 0) file_fault_stop(data, ios);
    write_line(" " + data);

    const bool volts_scaled = s.MODE == 'n' && s.UFLAG == 1;
    const bool watts_scaled = s.MODE == 'n' && s.PFLAG == 1 && g.FACP > TINY;
    for (int k = 1; k <= s.NPT; ++k) {
        if (!(s.TVAL(k) >= s.TMIN && s.TVAL(k) <= s.TMAX)) continue;
        std::string line;
        if (s.MODE == 'n') {
            for (int i = 1; i <= s.NFILES; ++i) {
                if (volts_scaled && s.UNITCH(i) == 'V') s.YVAL(i, k) /= g.FACU;
                if (watts_scaled && s.UNITCH(i) == 'W') s.YVAL(i, k) /= g.FACP;
            }
            line = record("(1PE14.7, 8(',', 1PE14.7))", {s.TVAL(k), s.YVAL(1, k), s.YVAL(2, k), s.YVAL(3, k), s.YVAL(4, k), s.YVAL(5, k),
                           s.YVAL(6, k), s.YVAL(7, k), s.YVAL(8, k)});
        } else {
            line = record("(1PE14.7, ',', 1PE14.7)", {s.YVAL(1, k), s.YVAL(s.IU, k)});
        }
        ios = platform::write_record(DATA_UNIT, line);
        if (ios != 0) {
            platform::close_unit(DATA_UNIT);
            file_fault_stop(data, ios);
        }
    }
    ios = platform::close_unit(DATA_UNIT);
    if (ios != 0) file_fault_stop(data, ios);
    if (picture_status != 0) file_fault_stop(png, picture_status);
}

}  // namespace curvix
