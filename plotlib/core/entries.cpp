#include "plotlib/core/entries.h"

#include "plotlib/core/library_level.h"

// No plot is open before the library's opening routines exist in a program:
// at level 0 both entries have nothing to end or to hand over.
void GRVFIN() {
    if (plotlib::current_level() == 0) return;
    plotlib::set_level(0);
}

void SENDBF() {}
