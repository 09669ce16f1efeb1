// Two runs of the program on one output base: the second stops at once with
// its message and status 1, creating nothing, and the first one's files stay
// those of one run.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "child_process.h"
#include "e2e.h"

namespace lumora::e2e {
namespace {

TEST(Lock, ASecondRunOnTheSameBaseStopsAtOnce) {
  TempFolder run;
  write_file(run.path() / "first.in", hourly_input("Hourly bed stresses", false, 24 * 365 * 3));
  write_file(run.path() / "second.in", hourly_input("Hourly bed stresses", false, 2));
  Outcome second;
  const Outcome first = run_child(run.path(), {"first.in", "out"}, {}, [&](pid_t child) {
    ASSERT_TRUE(wait_for_size(run.path() / "out.tab", 0));
    // Held still, so that it is surely running while the second one tries.
    ::kill(child, SIGSTOP);
    second = run_program(run.path(), {"second.in", "out"}, "");
    ::kill(child, SIGTERM);
    ::kill(child, SIGCONT);
  });
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.console, " out.tab is being written by another run.\n");
  EXPECT_EQ(first.status, 128 + SIGTERM) << first.console;

  const std::map<std::string, std::string> files = files_under(run.path());
  EXPECT_EQ(files.size(), 5u);  // the two inputs and the first run's three files
  const std::string& tab = files.at("out.tab");
  const std::string& dat = files.at("out.dat");
  ASSERT_GE(dat.size(), tab.size());
  EXPECT_EQ(dat.substr(dat.size() - tab.size()), tab);
  EXPECT_EQ(std::count(dat.begin(), dat.end(), '\n'), std::count(tab.begin(), tab.end(), '\n') + 2);
}

}  // namespace
}  // namespace lumora::e2e
