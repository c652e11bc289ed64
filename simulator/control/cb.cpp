#include "simulator/ground/cb.h"

#include <cstring>

#include "simulator/control/program_end.h"
#include "simulator/ground/prgend.h"
#include "simulator/physics/centre_occupancy.h"
#include "simulator/physics/centre_rates.h"
#include "simulator/physics/quasi_fermi_levels.h"
#include "simulator/results/result_file_fault.h"

namespace sim {

void cb_initialize() {
    std::memset(static_cast<void*>(&CB), 0, sizeof(CB));
    // What the time step remembers of the record's arrays is void now.
    occupancy_arrays_changed();
    rate_arrays_changed();
    quasi_fermi_levels_written();
    // The result files of a new run lack nothing yet.
    RESULT_FILES_BEHIND = false;
    // Every part of the program ends its run through PRGEND from here on.
    register_program_end(program_end);

    // Units and counters.
    CB.IUKEY = 5;
    CB.IUSCR = 6;
    CB.IUPROT = 26;
    CB.IUDECK = 60;
    CB.IUPT = 70;
    CB.IUPX = 80;
    CB.IURST = 90;
    CB.IUERR = 6;
    CB.LREC = 4000;
    CB.LINES = 16;

    // Integer defaults of the deck: the deck reader does not store them.
    CB.DTOUT = 2;
    CB.OUTMAX = 10000;
    CB.MUTYP = 1;
    CB.EHEMODE = 1;
    CB.PROFN1 = 3;
    CB.PROFN2 = 3;
    CB.PROFN3 = 3;
    CB.PROFN4 = 3;
    CB.PROFP1 = 3;
    CB.PROFP2 = 3;
    CB.PROFP3 = 3;
    CB.PROFP4 = 3;

    // Logical defaults of the deck and the flags that start true.
    CB.DIALOG = true;
    CB.LTEMP = true;
    CB.BGNNC = true;
    CB.BGNNV = true;
    CB.TKRZD = true;
    CB.TKRZA = true;
    CB.LOGAUG = true;
    CB.AVA = true;
    CB.LOGMUE = true;
    CB.TABINI = true;
    for (int k = 1; k <= 6; ++k) CB.KONV(k) = true;

    CB.AUSTYP = "UL ";
    CB.METL = "MO";
    CB.METR = "CU";
}

void cbtxt_initialize() {
    CBTXT = CBText{};  // every FText starts blank
}

}  // namespace sim
