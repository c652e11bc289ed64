/*
 * Installs a SIGINT handler by sigaction; SA_RESETHAND restores the default action once delivered.
 */
#include "platform/break_signal.h"

#include <csignal>

namespace platform {

void install_break_handler_once(BreakHandler handler) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &sa, nullptr);
}

}  // namespace platform
