// The fixture of the tests that read parameter files: a scratch folder of
// the test's own to write them in.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scratch_files.h"

namespace lumora::testing_files {

class ParamFileTest : public ::testing::Test {
 protected:
  // Writes a file of the folder; its path.
  std::string write(const std::string& name, const std::string& contents) {
    return write_file(folder_ / name, contents);
  }
  static std::string read(const std::filesystem::path& path) { return read_file(path); }

  TempFolder scratch_;
  std::filesystem::path folder_ = scratch_.path();
};

}  // namespace lumora::testing_files
