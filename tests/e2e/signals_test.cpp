// SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGUSR1 during a long run: the run stops at the end of a
// sub-step, every file ends on a whole line, the table files hold the same
// sub-steps, the console says where it stopped, and the exit status is 128 +
// the signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <regex>
#include <string>

#include "child_process.h"
#include "e2e.h"

namespace lumora::e2e {
namespace {

constexpr int kFirstDataLine = 3;  // after the comment line and the first data line

// The first `lines` lines of text.
std::string first_lines(const std::string& text, std::size_t lines) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < lines; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

std::size_t line_count(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

struct Interrupt {
  int signal;
  bool hydrodynamic;
};

class Signals : public testing::TestWithParam<Interrupt> {};

TEST_P(Signals, StopTheRunAfterASubStepWithWholeLinesInEveryFile) {
  const Interrupt c = GetParam();
  TempFolder run;
  // Far more lines than the run gets through before the signal.
  const std::string input = hourly_input("A long run to interrupt", c.hydrodynamic,
                                         c.hydrodynamic ? 24 * 365 : 24 * 365 * 3);
  write_file(run.path() / "long.in", input);
  const Outcome outcome = run_child(run.path(), {"long.in", "out"}, {}, [&](pid_t child) {
    // Once the first lines are in the file, the run is well under way.
    ASSERT_TRUE(wait_for_size(run.path() / "out.tab", 0));
    ::kill(child, c.signal);
  });
  ASSERT_FALSE(outcome.timed_out);
  ASSERT_EQ(outcome.status, 128 + c.signal)
      << "the run ended before the signal: " << outcome.console;
  EXPECT_EQ(outcome.errors, "");

  std::smatch found;
  ASSERT_TRUE(std::regex_match(
      outcome.console, found,
      std::regex(" Interrupted at time ([0-9]+) s \\(input line ([0-9]+)\\); the files hold the "
                 "lines up to there\\.\n")))
      << outcome.console;
  const long time = std::stol(found[1]);
  const int input_line = std::stoi(found[2]);

  const std::map<std::string, std::string> files = files_under(run.path());
  const std::string& tab = files.at("out.tab");
  const std::size_t rows = line_count(tab);
  ASSERT_GT(rows, 0u);
  EXPECT_EQ(tab.back(), '\n');
  // Every line of 60 s: the last line's time, and the data line it belongs to.
  EXPECT_EQ(time, 60 * static_cast<long>(rows - 1));
  EXPECT_TRUE(
      tab.substr(tab.rfind('\n', tab.size() - 2) + 1).starts_with(std::to_string(time) + "\t"));
  // The data line of the last sub-step written, or the next one when the
  // run stopped as that one began.
  const int done = static_cast<int>(rows) - 1;
  const int of_last = kFirstDataLine + (done == 0 ? 0 : (done - 1) / 60);
  const int next = kFirstDataLine + done / 60;
  EXPECT_TRUE(input_line == of_last || input_line == next)
      << input_line << " after " << done << " sub-steps";

  // The lines are those of a run of the data lines up to that one, as far as
  // they go, in every file.
  TempFolder whole;
  write_file(whole.path() / "long.in", first_lines(input, static_cast<std::size_t>(input_line)));
  ASSERT_EQ(run_program(whole.path(), {"long.in", "out"}, "").status, 0);
  const std::map<std::string, std::string> expected = files_under(whole.path());
  std::vector<std::string> tables = {"out.tab", "out.dat"};
  if (c.hydrodynamic) tables = {"out.tab", "out.dat", "out.da1", "out.da2"};
  for (const std::string& name : tables) {
    const std::size_t header = name == "out.dat" ? 2 : name == "out.tab" ? 0 : 1;
    const std::size_t initial = name == "out.da1" || name == "out.da2" ? 0 : 1;
    const std::string& text = files.at(name);
    EXPECT_EQ(line_count(text), header + rows - 1 + initial) << name;
    EXPECT_EQ(text, first_lines(expected.at(name), line_count(text))) << name;
  }
  EXPECT_EQ(files.at("out.txt"), "");
}

INSTANTIATE_TEST_SUITE_P(E2e, Signals,
                         testing::Values(Interrupt{SIGINT, false}, Interrupt{SIGTERM, false},
                                         Interrupt{SIGHUP, false}, Interrupt{SIGQUIT, false},
                                         Interrupt{SIGUSR1, false}, Interrupt{SIGINT, true}),
                         [](const testing::TestParamInfo<Interrupt>& info) {
                           return "SIG" + std::string(sigabbrev_np(info.param.signal)) +
                                  (info.param.hydrodynamic ? "_hydrodynamic" : "_stress");
                         });

}  // namespace
}  // namespace lumora::e2e
