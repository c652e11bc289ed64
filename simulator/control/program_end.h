// The end of every simulator run, which PRGEND passes its calls on to.
#pragma once

namespace sim {

// Ends the run with end code TYP as PRGEND describes it. Never returns.
[[noreturn]] void program_end(const int& TYP);

}  // namespace sim
