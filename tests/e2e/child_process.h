// Runs of the built program in a child process set up by the test: resource
// limits, signal dispositions, and what the test does while the run goes on
// (header only, like e2e.h).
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

#include "e2e.h"

namespace lumora::e2e {

// Runs the program in `folder` with `args` and no console input. In the
// child, before the program starts: the default handling of SIGINT, SIGTERM
// and SIGHUP (a test may have been started with them ignored), then
// `prepare` (only async-signal-safe calls: setrlimit, signal). In the
// parent, `during` gets the child's process id while it runs. A run still
// going after `limit` is killed and reported as timed out.
inline Outcome run_child(const std::filesystem::path& folder, const std::vector<std::string>& args,
                         const std::function<void()>& prepare,
                         const std::function<void(pid_t)>& during = {},
                         std::chrono::seconds limit = std::chrono::seconds(60)) {
  TempFolder capture;
  const std::string out = (capture.path() / "stdout").string();
  const std::string err = (capture.path() / "stderr").string();
  std::vector<std::string> argv_text = {LUMORA_BINARY};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    const int in_fd = ::open("/dev/null", O_RDONLY);
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0) ::_exit(126);
    ::dup2(in_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (prepare) prepare();
    ::execv(argv[0], argv.data());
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

// Whether the file `path` has grown past `bytes`, waiting up to `limit`.
inline bool wait_for_size(const std::filesystem::path& path, std::uintmax_t bytes,
                          std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > bytes) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// Under AddressSanitizer the program reserves far more address space than it
// uses, so memory limits can only be tried on the other builds.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace lumora::e2e
