// A result file is replaced whole or not at all: the earlier file stays when
// the writing stops before its end, by an error or a full disk.
#include "fit/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "fit/fit_error.h"
#include "twin_fixture.h"

namespace lumora::fit {
namespace {

using namespace testing;
namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesTheFileOnlyWhenWholeAndLeavesNothingElse) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  const fs::path path = folder / "flume.runs.tsv";
  write_text(path, "earlier\n");
  {
    AtomicFile file(path);
    file.write(std::string(200000, 'x'));
    // Given up before commit (an exception on the way): the earlier file stays.
  }
  EXPECT_EQ(read_text(path), "earlier\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  write_file(path, "whole\n");
  EXPECT_EQ(read_text(path), "whole\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  fs::remove_all(folder);
}

// The disk fills up (a file size limit, in a child process of its own): the
// write fails with the file's name, and the earlier file is left as it was.
TEST(AtomicFile, AFullDiskLeavesTheEarlierFile) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  const fs::path path = folder / "flume.fit.svg";
  write_text(path, "earlier page\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      write_file(path, std::string(100000, 'x'));
    } catch (const FitError& error) {
      _exit(error.what() == path.string() + ": cannot be written" ? 0 : 2);
    }
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_text(path), "earlier page\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace lumora::fit
