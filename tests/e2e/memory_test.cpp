// Runs in little address space (a limit in the child): a run needs a few
// megabytes and gets them; one that cannot have even those says so, with
// status 1, and leaves the results of an earlier run as they were. The
// sanitizers reserve far more address space than the program uses, so these
// runs are left to the other builds.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "child_process.h"
#include "e2e.h"

namespace lumora::e2e {
namespace {

std::function<void()> address_space(rlim_t kib) {
  return [kib] {
    const rlimit limit = {kib * 1024, kib * 1024};
    ::setrlimit(RLIMIT_AS, &limit);
  };
}

// In 24,000 KiB of address space the smallest run and long runs of both
// kinds write what they write with room to spare.
TEST(Memory, RunsInTwentyFourMegabytes) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizers reserve more address space";
  for (const auto& [hydrodynamic, hours] :
       {std::pair{false, 1}, {false, 24 * 30}, {true, 24 * 10}}) {
    const std::string input = hourly_input("Hourly lines in little memory", hydrodynamic, hours);
    TempFolder roomy;
    write_file(roomy.path() / "in.dat", input);
    ASSERT_EQ(run_program(roomy.path(), {"in.dat", "out"}, "").status, 0);
    TempFolder narrow;
    write_file(narrow.path() / "in.dat", input);
    const Outcome outcome = run_child(narrow.path(), {"in.dat", "out"}, address_space(24000));
    EXPECT_EQ(outcome.status, 0) << hours << ": " << outcome.console;
    EXPECT_EQ(outcome.console, "");
    EXPECT_EQ(files_under(narrow.path()), files_under(roomy.path())) << hours;
  }
}

// Too little for the file buffers of a hydrodynamic run: the message and
// status 1 (no abort), and the files of the run before keep their lines.
TEST(Memory, TooLittleIsReportedAndTheEarlierResultsStay) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizers reserve more address space";
  TempFolder run;
  write_file(run.path() / "in.dat", hourly_input("Hourly lines in little memory", true, 24));
  ASSERT_EQ(run_program(run.path(), {"in.dat", "out"}, "").status, 0);
  const std::map<std::string, std::string> before = files_under(run.path());
  const Outcome outcome = run_child(run.path(), {"in.dat", "out"}, address_space(7000));
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.console, " Not enough memory.\n");
  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(files_under(run.path()), before);
}

}  // namespace
}  // namespace lumora::e2e
