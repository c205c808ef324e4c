#include "platform/SignalBridge.h"
#include "tests/support/RunUntil.h"

#include <gtest/gtest.h>

#include <csignal>

namespace orbicap {
namespace {

// Each signal that ends a session reaches the window thread as a call, not
// as the default action that would kill the program with its file unfinished;
// and at once a flag that a wait blocking the window thread can look at.
TEST(SignalBridge, TurnsEachEndingSignalIntoACall) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        int calls = 0;
        const SignalBridge bridge([&calls] { ++calls; });
        EXPECT_EQ(EndSignalReceived(), 0) << "signal " << signal;
        ASSERT_EQ(::raise(signal), 0);
        EXPECT_EQ(EndSignalReceived(), 1) << "signal " << signal;
        EXPECT_TRUE(test::RunUntil([&] { return calls == 1; }, 10000)) << "signal " << signal;
    }
}

} // namespace
} // namespace orbicap
