/*
 * Adds N lines to LINES; once the total passes 104, a form feed is written and LINES restarts at
 * N+2 (100+6 gives 8).
 */
#include "simulator/ground/newpag.h"

#include "platform/units.h"

namespace sim {

void NEWPAG(const int& IUNIT, int& LINES, const int& N) {
    LINES += N;
    if (LINES > 104) {
        platform::write_record(IUNIT, "\f");
        LINES = N + 2;
    }
}

}  // namespace sim
