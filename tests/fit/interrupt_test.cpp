// A fit asked to stop by a signal: the runs it has finished are stored, it
// says how many with status 128 + the signal, and the same command then goes
// on to the results of a fit that was never stopped.
#include "fit/interrupt.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <thread>

#include "fit/command.h"
#include "fit/runner.h"
#include "fit/store.h"
#include "twin_fixture.h"

namespace lumora::fit {
namespace {

using namespace testing;
namespace fs = std::filesystem;

const std::string kMethod =
    "[method]\nname = \"lhs\"\nruns = 600\nseed = 3\npolish = \"sbplx\"\npolish_runs = 50\n";

int fit_quietly(const fs::path& study) {
  std::ostringstream out, err;
  return fit_command({study.string(), "--quiet", "--threads", "1"}, out, err, false);
}

// In-process, the signal raised once the fit has stored a given number of
// runs: during the design and during the polish (inside NLopt's callback).
TEST(Interrupt, StopsAtASignalWithItsRunsStoredAndGoesOnWhenRunAgain) {
  const testing_files::TempFolder whole_scratch;
  const fs::path whole = whole_scratch.path();
  ASSERT_EQ(fit_quietly(write_twin(whole, 0.02, kMethod)), 0);
  for (const std::size_t stop_at : {37, 610}) {
    const testing_files::TempFolder folder_scratch;
    const fs::path folder = folder_scratch.path();
    const fs::path study = write_twin(folder, 0.02, kMethod);
    {
      const Problem problem(read_study(study));
      Store store(folder / "twin.fit.sqlite", problem, fingerprint(problem), false);
      catch_stop_signals();
      bool raised = false;
      const ProgressReport report = [&](std::size_t done, std::size_t, double, const std::string&) {
        if (done == stop_at && !raised) raised = std::raise(SIGINT) == 0;
      };
      try {
        run_fit(problem, store, 1, report);
        ADD_FAILURE() << "not stopped at " << stop_at;
      } catch (const Interrupted& stopped) {
        EXPECT_EQ(stopped.signal(), SIGINT);
        EXPECT_EQ(stopped.console(),
                  " Interrupted: " + std::to_string(stop_at) +
                      " of 650 runs are stored; run the same command again to go on.\n");
      }
      forget_stop_signal();
      EXPECT_EQ(store.load().size(), stop_at);
    }
    ASSERT_EQ(fit_quietly(study), 0);
    EXPECT_EQ(read_text(folder / "twin.runs.tsv"), read_text(whole / "twin.runs.tsv"));
    EXPECT_EQ(read_text(folder / "twin.best.cst"), read_text(whole / "twin.best.cst"));
    fs::remove_all(folder);
  }
  fs::remove_all(whole);
}

// sceua on 3 threads runs each shuffle with every complex on a thread of its
// own, and numbers the runs after: stopped at moments inside its shuffles, it
// stores what it can number, and the same command goes on to the runs of a
// study run whole on one thread, one batch at a time.
TEST(Interrupt, SceuaStoppedInsideItsShufflesGoesOnToTheSameRuns) {
  const std::string method = "[method]\nname = \"sceua\"\nruns = 2000\nseed = 4\n";
  const testing_files::TempFolder whole_scratch;
  const fs::path whole = whole_scratch.path();
  ASSERT_EQ(fit_quietly(write_twin(whole, 0.02, method)), 0);
  for (const int delay_us : {300, 1500, 6000}) {
    SCOPED_TRACE(delay_us);
    const testing_files::TempFolder folder_scratch;
    const fs::path folder = folder_scratch.path();
    const fs::path study = write_twin(folder, 0.02, method);
    {
      const Problem problem(read_study(study));
      Store store(folder / "twin.fit.sqlite", problem, fingerprint(problem), false);
      catch_stop_signals();
      std::thread signaller([delay_us] {
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
        std::raise(SIGINT);
      });
      try {
        run_fit(problem, store, 3, {});
      } catch (const Interrupted&) {
        // what was numbered is stored
      }
      signaller.join();
      forget_stop_signal();
    }
    ASSERT_EQ(fit_quietly(study), 0);
    EXPECT_EQ(read_text(folder / "twin.runs.tsv"), read_text(whole / "twin.runs.tsv"));
  }
}

// The program itself, stopped by SIGINT and then by SIGTERM while it runs,
// then run to its end.
TEST(Interrupt, TheProgramTellsHowManyRunsAreStoredAndEndsWithTheSignalsStatus) {
  const std::string method = "[method]\nname = \"lhs\"\nruns = 6000\nseed = 8\n";
  const testing_files::TempFolder whole_scratch;
  const fs::path whole = whole_scratch.path();
  const testing_files::TempFolder stopped_scratch;
  const fs::path stopped = stopped_scratch.path();
  ASSERT_EQ(fit_quietly(write_twin(whole, 0.02, method)), 0);
  const fs::path study = write_twin(stopped, 0.02, method);
  const fs::path db = stopped / "twin.fit.sqlite", err = stopped / "err.txt";
  std::uintmax_t size_before = [&] {  // of the same store without runs
    const Problem problem(read_study(study));
    const fs::path empty = whole / "empty.sqlite";
    { Store store(empty, problem, fingerprint(problem), false); }
    return fs::file_size(empty);
  }();
  std::size_t stored_before = 0;
  for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    std::error_code error;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      const int errors = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(null, 1);
      dup2(errors, 2);
      execl(LUMORA_FIT_BINARY, LUMORA_FIT_BINARY, study.c_str(), "--threads", "2", "--quiet",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // Signalled once the store has grown: a batch stored, most runs to come.
    for (int i = 0; i < 25000; ++i) {
      const std::uintmax_t size = fs::file_size(db, error);
      if (!error && size > size_before) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(child, signal);
    int ended = 0;
    waitpid(child, &ended, 0);
    ASSERT_TRUE(WIFEXITED(ended)) << "killed by its signal";
    EXPECT_EQ(WEXITSTATUS(ended), status);
    const std::string message = read_text(err);
    std::smatch found;
    ASSERT_TRUE(std::regex_match(message, found,
                                 std::regex(" Interrupted: ([0-9,]+) of 6,000 runs are stored; run "
                                            "the same command again to go on.\n")))
        << message;
    std::string digits = found[1];
    std::erase(digits, ',');
    const std::size_t stored = std::stoul(digits);
    const Problem problem(read_study(study));
    EXPECT_EQ(Store(db, problem, Store::ReadOnly{}).load().size(), stored);
    EXPECT_GE(stored, stored_before);
    EXPECT_LT(stored, 6000u);
    stored_before = stored;
    size_before = fs::file_size(db);
  }
  ASSERT_EQ(fit_quietly(study), 0);
  EXPECT_EQ(read_text(stopped / "twin.runs.tsv"), read_text(whole / "twin.runs.tsv"));
  fs::remove_all(whole);
  fs::remove_all(stopped);
}

TEST(Interrupt, CountsAreWrittenWithThousandsSeparators) {
  const std::pair<std::size_t, const char*> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {1280, "1,280"}, {100000000, "100,000,000"}};
  for (const auto& [count, text] : cases) EXPECT_EQ(with_thousands(count), text);
}

}  // namespace
}  // namespace lumora::fit
