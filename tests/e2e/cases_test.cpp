// Runs every case folder of tests/e2e/cases (see e2e.h) and compares the
// whole console text, the exit status and every file the run leaves.
#include <gtest/gtest.h>

#include <sstream>

#include "e2e.h"

namespace lumora::e2e {
namespace {

// Each case folder becomes one test. Its input and links are set up in a temporary folder, the
// program runs there to its end, and only then are the console text, status and files compared.
// The file check goes both ways over maps keyed by relative path, so missing, changed and extra
// files are each reported by name.
class Case : public testing::TestWithParam<std::filesystem::path> {};

// Where two texts first differ, for a readable failure.
std::string first_difference(const std::string& actual, const std::string& expected) {
  const std::vector<std::string> a = lines_of(actual);
  const std::vector<std::string> e = lines_of(expected);
  for (std::size_t i = 0; i < std::max(a.size(), e.size()); ++i) {
    const std::string got = i < a.size() ? a[i] : "(no line)";
    const std::string want = i < e.size() ? e[i] : "(no line)";
    if (got != want) {
      return "line " + std::to_string(i + 1) + "\n  got:  " + got + "\n  want: " + want;
    }
  }
  // Reached when only the final newline differs, since lines_of gives the same lines for "a\n" and
  // "a".
  return "line ends differ";
}

TEST_P(Case, LeavesTheExpectedFilesAndConsoleText) {
  const std::filesystem::path source = GetParam();
  TempFolder run;
  const std::filesystem::path input = source / "input";
  if (std::filesystem::exists(input)) {
    std::filesystem::copy(input, run.path(), std::filesystem::copy_options::recursive);
  }
  // An absent file reads as empty text, so a case without links skips this loop.
  for (const std::string& line : lines_of(read_file(source / "links"))) {
    std::istringstream words(line);
    std::string name, target;
    words >> name >> target;
    std::filesystem::create_symlink(target, run.path() / name);
  }
  const std::vector<std::string> args = lines_of(read_file(source / "args"));
  const Outcome outcome = run_program(run.path(), args, read_file(source / "stdin"));
  ASSERT_FALSE(outcome.timed_out) << "the run did not end";

  EXPECT_EQ(outcome.console, read_file(source / "console"))
      << first_difference(outcome.console, read_file(source / "console"));
  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(outcome.status, std::stoi(read_file(source / "status")));

  std::map<std::string, std::string> expected = files_under(source / "expected");
  // Input text replaces an expected entry of the same name, so an input file the run changes fails
  // the comparison.
  for (const auto& [name, text] : files_under(input)) expected[name] = text;
  const std::map<std::string, std::string> actual = files_under(run.path());
  for (const auto& [name, text] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end()) {
      ADD_FAILURE() << name << " was not created";
    } else {
      EXPECT_EQ(found->second, text) << name << ": " << first_difference(found->second, text);
    }
  }
  for (const auto& [name, text] : actual) {
    if (!expected.count(name)) ADD_FAILURE() << name << " should not have been created";
  }
}

std::string case_name(const testing::TestParamInfo<std::filesystem::path>& info) {
  std::string name = info.param.filename().string();
  for (char& c : name) {
    // GoogleTest accepts only letters, digits and underscores here; folders "a-b" and "a_b" would
    // collide as "a_b".
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(E2e, Case, testing::ValuesIn(case_folders()), case_name);

}  // namespace
}  // namespace lumora::e2e
