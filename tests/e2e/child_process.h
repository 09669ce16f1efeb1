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
// child, before the program starts: the default handling of the stop signals,
// SIGXFSZ and SIGPIPE (a test may have been started with them ignored), then
// `prepare` (only async-signal-safe calls: setrlimit, signal). In the
// parent, `during` gets the child's process id while it runs. A run still
// going after `limit` is killed and reported as timed out.
inline Outcome run_child(const std::filesystem::path& folder, const std::vector<std::string>& args,
                         const std::function<void()>& prepare,
                         const std::function<void(pid_t)>& during = {},
                         std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto in_child = [&prepare] {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGXFSZ, SIGPIPE}) {
      ::signal(signal, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (prepare) prepare();
  };
  return run_forked(folder, args, "/dev/null", in_child, during, limit);
}

// An input of hourly data lines (60 sub-steps each) over a bed of three
// layers: stresses of 0.1 to 0.65 Pa, or waves and a current of that many m/s.
inline std::string hourly_input(const std::string& title, bool hydrodynamic, int hours) {
  std::string text = title + "\n";
  text += hydrodynamic ? "7 4.0 32. 10." : "10 3.0 32. 10.";
  for (int i = 1; i <= 21; ++i) text += i == 6 ? " 0.05" : " 0.";
  text += " 3 0. 0.01 0.05 0.15 0.3 0.6 150. 250. 350.\n";
  for (int hour = 0; hour < hours; ++hour) {
    const std::string tau = std::to_string(0.1 + 0.05 * (hour % 12));
    text += hydrodynamic
                ? "3600 7 4.0 " + tau + " 1.0 45. 0.4 5. 200. 0. 0. 0. 0. 0. 32. 10. 0. 0.\n"
                : "3600 " + tau + "\n";
  }
  return text;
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
