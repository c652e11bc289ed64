/*
 * Reports a failed read or write on a result file, recognises the statuses that mean the file ran
 * out of room, and reopens such a unit so the caller can count the whole records that reached the
 * file.
 */
#include "simulator/results/result_file_fault.h"

#include <string>

#include "platform/fortran_io.h"
#include "platform/iostat.h"
#include "platform/units.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/file_error_report.h"
#include "simulator/ground/iosmsg.h"
#include "simulator/ground/newpag.h"

namespace sim {

void report_result_file_fault(int unit, std::string_view message, int ios) {
    if (CB.IUERR == CB.IUPROT) NEWPAG(CB.IUPROT, CB.LINES, 3);
    // A40 of a 40-character text: the name left-justified, blank-padded.
    std::string name = platform::unit_name(unit);
    name.resize(40, ' ');
    report_file_error([&](int to) {
        platform::write_fmt(to, "(/, A, /, ' ', A40, ' IOSTAT=', I4)", {message, name, ios});
        IOSMSG(ios, to);
    });
}

bool out_of_room(int ios) {
    return ios == platform::iostat::FILE_SIZE_LIMIT || ios == platform::iostat::DISK_FULL;
}

std::int64_t drop_held_records(int unit, int recl) {
    const std::string name = platform::unit_name(unit);
    // A unit with no file name cannot be reopened, so the caller gets -1 just as for a failed
    // open.
    if (name.empty()) return -1;
    platform::close_unit(unit);  // fails again for what it held; reported already
    platform::OpenSpec spec = platform::direct_access_spec(name, recl);
    // Old status opens the existing file, so the records that already reached it stay there.
    spec.status = platform::FileStatus::Old;
    if (platform::open_unit(unit, spec) != 0) return -1;
    const std::int64_t size = platform::unit_size(unit);
    // Integer division drops a partly written record: 400 bytes with recl 72 give 5 whole records.
    return size < 0 ? -1 : size / recl;
}

}  // namespace sim
