#include "lumora/stop_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace lumora {
namespace {

// The handlers only note the signal, the first one; a signal the process
// ignored before stays ignored. (The flag is the process's: this test runs
// in a program of its own.)
TEST(StopSignals, TheFirstSignalIsNotedAndAnIgnoredOneStaysIgnored) {
  ASSERT_NE(::signal(SIGHUP, SIG_IGN), SIG_ERR);
  catch_stop_signals();
  EXPECT_EQ(stop_signal(), 0);
  ::raise(SIGHUP);
  EXPECT_EQ(stop_signal(), 0);
  ::raise(SIGTERM);
  EXPECT_EQ(stop_signal(), SIGTERM);
  ::raise(SIGINT);
  EXPECT_EQ(stop_signal(), SIGTERM);
}

}  // namespace
}  // namespace lumora
