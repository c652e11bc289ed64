// The console's break key. Ctrl+C (SIGINT) stands for Ctrl+Break: a handler is
// installed for one delivery only, after which the default action returns.
#pragma once

namespace platform {

using BreakHandler = void (*)(int);

// Installs the handler for the next break only.
void install_break_handler_once(BreakHandler handler);

}  // namespace platform
