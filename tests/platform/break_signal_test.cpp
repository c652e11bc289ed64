/*
 * Installs sim::BRKHND as the SIGINT handler and raises SIGINT. The handler must set sim::BRKFLG
 * to 1, and SIGINT must afterwards be back at its default action, so the handler runs only once.
 */
#include "platform/break_signal.h"

#include <gtest/gtest.h>

#include <csignal>

#include "simulator/ground/clock.h"

namespace break_signal_test {

namespace {

TEST(BreakSignal, HandlerRunsOnceThenTheDefaultActionReturns) {
    sim::BRKFLG = 0;
    platform::install_break_handler_once(sim::BRKHND);
    std::raise(SIGINT);
    EXPECT_EQ(sim::BRKFLG.load(), 1);
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    // The flag is cleared again so that later tests in this process start from zero.
    sim::BRKFLG = 0;
}

}  // namespace

}  // namespace break_signal_test
