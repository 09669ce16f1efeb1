// Runs of a program in a child process of the test, with its statuses and its
// standard output and error kept: the one way the tests start a program.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "scratch_files.h"

namespace lumora::testing_files {

struct Outcome {
  bool timed_out = false;  // killed after its time limit
  int status = -1;         // exit status, or 128 + signal
  std::string console;     // standard output
  std::string errors;      // standard error
};

// Runs `program` (a path, or a name looked up on PATH) in `folder` with `args`
// in a child process, standard input from the file `in`. In the child, before the program starts, `in_child`
// (only async-signal-safe calls); in the parent, `during` gets the child's
// process id while it runs. A run still going after `limit` is killed and
// reported as timed out, so a hang fails its test instead of stopping the
// suite; the limit tells a hang from a slow machine, it does not measure
// speed.
inline Outcome run_child_program(const std::string& program, const std::filesystem::path& folder,
                                 const std::vector<std::string>& args, const std::string& in,
                                 const std::function<void()>& in_child = {},
                                 const std::function<void(pid_t)>& during = {},
                                 std::chrono::seconds limit = std::chrono::seconds(60)) {
  TempFolder capture;  // outside the run folder, so the run does not see it
  const std::string out = (capture.path() / "stdout").string();
  const std::string err = (capture.path() / "stderr").string();
  std::vector<std::string> argv_text = {program};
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
    if (in_child) in_child();
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  if (during) during(child);
  Outcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int wait_status = 0;
  while (::waitpid(child, &wait_status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      outcome.timed_out = true;
      ::kill(child, SIGKILL);
      ::waitpid(child, &wait_status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  outcome.console = read_file(out);
  outcome.errors = read_file(err);
  return outcome;
}

}  // namespace lumora::testing_files
