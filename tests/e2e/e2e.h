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

#include "child_program.h"
#include "scratch_files.h"

namespace lumora::e2e {

using testing_files::read_file;
using testing_files::write_file;

// The lines of a text, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

using testing_files::TempFolder;

using testing_files::Outcome;

// The built lumora program in a child process (see run_child_program).
inline Outcome run_forked(const std::filesystem::path& folder, const std::vector<std::string>& args,
                          const std::string& in, const std::function<void()>& in_child,
                          const std::function<void(pid_t)>& during, std::chrono::seconds limit) {
  return testing_files::run_child_program(LUMORA_BINARY, folder, args, in, in_child, during, limit);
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
