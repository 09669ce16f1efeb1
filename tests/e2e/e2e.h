// Whole runs of the built program (header only: every test file here is its
// own executable). Each case folder under tests/e2e/cases holds what the run
// gets and what it must leave:
//
//   args      the command-line arguments, one per line (none when absent)
//   stdin     the console input (none when absent)
//   links     symbolic links made in the run folder first: "name target" per line
//   input/    files (and folders) copied into a fresh, empty run folder
//   expected/ every file the run must create, with its whole content
//   console   the whole console output
//   status    the exit status
//
// After the run the folder must hold exactly the input files, unchanged, the
// links and the expected files.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scratch_files.h"

namespace lumora::e2e {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The lines of a text, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

using testing_files::TempFolder;

struct Outcome {
  bool timed_out = false;  // killed after its time limit
  int status = -1;         // exit status, or 128 + signal
  std::string console;     // standard output
  std::string errors;      // standard error
};

// Runs the program in `folder` with `args` in a child process, standard input
// from the file `in`. In the child, before the program starts, `in_child`
// (only async-signal-safe calls); in the parent, `during` gets the child's
// process id while it runs. A run still going after `limit` is killed and
// reported as timed out, so a hang fails its test instead of stopping the
// suite; the limit tells a hang from a slow machine, it does not measure
// speed.
inline Outcome run_forked(const std::filesystem::path& folder, const std::vector<std::string>& args,
                          const std::string& in, const std::function<void()>& in_child,
                          const std::function<void(pid_t)>& during, std::chrono::seconds limit) {
  TempFolder capture;  // outside the run folder, so the run does not see it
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
    const int in_fd = ::open(in.c_str(), O_RDONLY);
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0) ::_exit(126);
    ::dup2(in_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    if (in_child) in_child();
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

// Runs the program in `folder` with `args`, standard input from `stdin_text`
// (see run_forked).
inline Outcome run_program(const std::filesystem::path& folder,
                           const std::vector<std::string>& args, const std::string& stdin_text,
                           std::chrono::seconds limit = std::chrono::seconds(60)) {
  TempFolder input;
  const std::string in = (input.path() / "stdin").string();
  write_file(in, stdin_text);
  return run_forked(folder, args, in, {}, {}, limit);
}

// Every regular file under `folder`, by path relative to it, with its content;
// symbolic links are left out, folders count only by their files.
inline std::map<std::string, std::string> files_under(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    files[std::filesystem::relative(entry.path(), folder).string()] = read_file(entry.path());
  }
  return files;
}

// The case folders under tests/e2e/cases, in name order.
inline std::vector<std::filesystem::path> case_folders() {
  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::directory_iterator(
           std::filesystem::path(LUMORA_SOURCE_DIR) / "tests" / "e2e" / "cases")) {
    if (entry.is_directory()) folders.push_back(entry.path());
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

}  // namespace lumora::e2e
