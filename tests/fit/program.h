// The lumora-fit program run as a process of its own, in a folder, with its
// standard output and error kept.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child_program.h"
#include "twin_fixture.h"

namespace lumora::fit::testing {

struct Ran {
  int status;
  std::string out, err;
};

inline Ran run_program(const std::filesystem::path& folder, const std::vector<std::string>& args) {
  const auto ran = testing_files::run_child_program(LUMORA_FIT_BINARY, folder, args, "/dev/null");
  return {ran.status, ran.console, ran.errors};
}

// The names in a folder, sorted.
inline std::vector<std::string> listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A command line that lumora-fit refuses: status 1, this message on
// standard error, and the folder left as it was.
struct Refusal {
  std::vector<std::string> args;
  std::string message;
};

inline void expect_refused(const std::filesystem::path& folder,
                           const std::vector<Refusal>& refusals) {
  const std::vector<std::string> before = listing(folder);
  for (const Refusal& r : refusals) {
    const Ran ran = run_program(folder, r.args);
    EXPECT_EQ(ran.status, 1) << r.message;
    EXPECT_EQ(ran.err, r.message);
    EXPECT_EQ(listing(folder), before) << r.message;
  }
}

}  // namespace lumora::fit::testing
