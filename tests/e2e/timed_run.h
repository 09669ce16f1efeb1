// A run of the built program that may not take for ever: a run still going
// after its time limit is killed and reported as such, so that a hang fails
// its test instead of stopping the test suite. The limit is generous: it
// tells a hang from a slow machine, it does not measure speed.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e.h"

namespace lumora::e2e {

struct TimedOutcome {
  bool timed_out = false;
  int status = -1;  // exit status, or 128 + signal
  std::string console;
  std::string errors;
};

// Runs the program in `folder` with `args`, standard input from `stdin_text`,
// and kills it after `limit`.
inline TimedOutcome run_with_limit(const std::filesystem::path& folder,
                                   const std::vector<std::string>& args,
                                   const std::string& stdin_text,
                                   std::chrono::seconds limit = std::chrono::seconds(60)) {
  TempFolder capture;  // outside the run folder, so the run does not see it
  const std::string in = (capture.path() / "stdin").string();
  const std::string out = (capture.path() / "stdout").string();
  const std::string err = (capture.path() / "stderr").string();
  write_file(in, stdin_text);
  std::vector<std::string> argv_text = {LUMORA_BINARY};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    const int in_fd = ::open(in.c_str(), O_RDONLY);
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0) ::_exit(126);
    ::dup2(in_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }

  TimedOutcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int wait_status = 0;
  while (::waitpid(child, &wait_status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      outcome.timed_out = true;
      ::kill(child, SIGKILL);
      ::waitpid(child, &wait_status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  outcome.console = read_file(out);
  outcome.errors = read_file(err);
  return outcome;
}

}  // namespace lumora::e2e
