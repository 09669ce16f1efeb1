// Inputs that once made the program loop for ever must end: each run here is
// killed after a generous time limit, and a run that had to be killed fails.
// No speed is measured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e.h"

namespace lumora::e2e {
namespace {

std::string first_data_line(const std::string& mode) {
  std::string line = mode + " 2.5 30. 12.";
  for (int i = 1; i <= 21; ++i) line += " 0.01";
  return line + " 3 0. 0.01 0.1 0.1 0.2 0.4 200. 300. 400.\n";
}

// Fault pinned: a MODE without data-line layout read nothing per data line and
// so never reached the end of the input file; it is now refused at the start.
TEST(HangGuard, ModesWithoutDataLinesEnd) {
  for (const std::string mode : {"13", "15", "16", "99", "2147483647"}) {
    TempFolder run;
    write_file(run.path() / "in.dat", "No layout\n" + first_data_line(mode) + "60 0.1\n60 0.2\n");
    const Outcome outcome = run_program(run.path(), {"in.dat", "out"}, "");
    ASSERT_FALSE(outcome.timed_out) << "MODE " << mode << " did not end";
    EXPECT_EQ(outcome.status, 1) << mode;
    EXPECT_EQ(outcome.console,
              " MODE " + mode + " is not supported: use 10, 11, 12, 14 or a value below 10.\n");
    EXPECT_EQ(files_under(run.path()).size(), 1u) << mode;  // the input file alone
  }
}

// Fault pinned: with no bed roughness (Z0COH 0 from a parameter file) the
// wave-current boundary-layer iteration never converged under waves and
// current. It now gives up, whatever the direction between them: the line
// is rejected with code 25 and the run ends normally.
TEST(HangGuard, WaveCurrentIterationWithoutRoughnessEnds) {
  std::string parameters;
  for (int i = 1; i <= 27; ++i) parameters += i == 26 ? "0. " : "-999. ";
  parameters += "-999 -999\n";
  for (const std::string wave_direction : {"0.", "45.", "90.", "180."}) {
    TempFolder run;
    write_file(run.path() / "par.cst", parameters);
    write_file(run.path() / "in.dat", "Waves and current, no roughness\n" + first_data_line("7") +
                                          "60 7 10. 0.3 1. 0. 1. 8. " + wave_direction +
                                          " 0. 0. 0. 0. 0. 30. 10. 0. 0.\n");
    const Outcome outcome = run_program(run.path(), {"in.dat", "out", "par.cst"}, "");
    ASSERT_FALSE(outcome.timed_out) << "waves towards " << wave_direction << " did not end";
    EXPECT_EQ(outcome.status, 0) << wave_direction;
    EXPECT_EQ(outcome.console, "");
    const std::string txt = read_file(run.path() / "out.txt");
    EXPECT_NE(txt.find("Input line 3: error/warning codes 25\n"), std::string::npos) << txt;
  }
}

}  // namespace
}  // namespace lumora::e2e
