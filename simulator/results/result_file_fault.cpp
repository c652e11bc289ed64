#include "simulator/results/result_file_fault.h"

#include <string>

#include "platform/fortran_io.h"
#include "platform/units.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/iosmsg.h"
#include "simulator/ground/newpag.h"

namespace sim {

void report_result_file_fault(int unit, std::string_view message, int ios) {
    if (CB.IUERR == CB.IUPROT) NEWPAG(CB.IUPROT, CB.LINES, 3);
    // A40 of a 40-character text: the name left-justified, blank-padded.
    std::string name = platform::unit_name(unit);
    name.resize(40, ' ');
    platform::write_fmt(CB.IUERR, "(/, A, /, ' ', A40, ' IOSTAT=', I4)", {message, name, ios});
    IOSMSG(ios, CB.IUERR);
}

}  // namespace sim
