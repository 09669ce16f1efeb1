// SIGKILL during a long run: nothing can be finished, and the kernel may cut
// a large write short when the kill arrives, so a file may end in part of a
// line. What the program promises holds all the same: every file is the
// beginning of the same file of a run that went on, byte for byte, so that
// only its last line can be cut.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "child_process.h"
#include "e2e.h"

namespace lumora::e2e {
namespace {

struct Kill {
  bool hydrodynamic;
  int quarters;  // of the whole run's .tab size written before the kill
};

class KillTest : public testing::TestWithParam<Kill> {};

TEST_P(KillTest, LeavesTheBeginningOfEveryFileOfTheWholeRun) {
  const Kill c = GetParam();
  const std::string input = hourly_input("A run killed", c.hydrodynamic, 24 * 60);
  TempFolder whole;
  write_file(whole.path() / "in.dat", input);
  ASSERT_EQ(run_program(whole.path(), {"in.dat", "out"}, "").status, 0);
  const std::map<std::string, std::string> expected = files_under(whole.path());
  const std::uintmax_t written = expected.at("out.tab").size() * c.quarters / 4;

  TempFolder killed;
  write_file(killed.path() / "in.dat", input);
  const Outcome outcome = run_child(killed.path(), {"in.dat", "out"}, {}, [&](pid_t child) {
    ASSERT_TRUE(wait_for_size(killed.path() / "out.tab", written));
    ::kill(child, SIGKILL);
  });
  ASSERT_FALSE(outcome.timed_out);
  ASSERT_EQ(outcome.status, 128 + SIGKILL) << "the run ended before the kill";
  for (const auto& [name, text] : files_under(killed.path())) {
    ASSERT_TRUE(expected.contains(name)) << name;
    EXPECT_TRUE(expected.at(name).starts_with(text)) << name << " differs from the whole run";
  }
}

INSTANTIATE_TEST_SUITE_P(E2e, KillTest,
                         testing::Values(Kill{false, 0}, Kill{false, 2}, Kill{true, 0},
                                         Kill{true, 2}),
                         [](const testing::TestParamInfo<Kill>& info) {
                           return std::string(info.param.hydrodynamic ? "hydrodynamic_"
                                                                      : "stress_") +
                                  std::to_string(info.param.quarters) + "_quarters_written";
                         });

}  // namespace
}  // namespace lumora::e2e
