/*
 * Ignores SIGXFSZ so that writes past the file-size limit fail with EFBIG.
 */
#include "platform/file_size_signal.h"

#include <csignal>

namespace platform {

void ignore_file_size_signal() {
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGXFSZ, &sa, nullptr);
}

}  // namespace platform
