// A write that fails mid-run (a file-size limit in the child, as `ulimit -f`
// sets, stands for a full disk; a pipe whose reader has gone is another): the
// run stops with the file's message and status 1, and every table file is cut
// back to the sub-steps all of them hold whole, so that they agree line for
// line with a run that had room.
#include <gtest/gtest.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>

#include "child_process.h"
#include "e2e.h"

namespace lumora::e2e {
namespace {

std::size_t line_count(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

struct Limit {
  bool hydrodynamic;
  rlim_t bytes;  // the largest file the run may write
};

class FullDisk : public testing::TestWithParam<Limit> {};

TEST_P(FullDisk, CutsEveryTableFileBackToTheLinesAllHoldWhole) {
  const Limit c = GetParam();
  const std::string input =
      hourly_input("Hourly lines until the disk is full", c.hydrodynamic, 24 * 20);
  TempFolder roomy;
  write_file(roomy.path() / "in.dat", input);
  ASSERT_EQ(run_program(roomy.path(), {"in.dat", "out"}, "").status, 0);
  const std::map<std::string, std::string> whole = files_under(roomy.path());

  TempFolder full;
  write_file(full.path() / "in.dat", input);
  // SIGXFSZ keeps its default, which kills: the program ignores it, and a
  // write past the limit fails with EFBIG.
  const Outcome outcome = run_child(full.path(), {"in.dat", "out"}, [&] {
    const rlimit limit = {c.bytes, c.bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  ASSERT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(outcome.console == " Error during writing of the file out.tab\n" ||
              outcome.console == " Error during writing of the file out.dat\n" ||
              outcome.console == " Error during writing of the file out.da1\n" ||
              outcome.console == " Error during writing of the file out.da2\n")
      << outcome.console;

  const std::map<std::string, std::string> left = files_under(full.path());
  const std::size_t rows = line_count(left.at("out.tab"));
  EXPECT_LT(rows, line_count(whole.at("out.tab")));
  std::vector<std::string> tables = {"out.tab", "out.dat"};
  if (c.hydrodynamic) tables = {"out.tab", "out.dat", "out.da1", "out.da2"};
  for (const std::string& name : tables) {
    const std::string& text = left.at(name);
    EXPECT_TRUE(text.empty() || text.back() == '\n') << name << " ends in a torn line";
    EXPECT_EQ(text, whole.at(name).substr(0, text.size())) << name;
    if (rows > 0) {
      const std::size_t header = name == "out.dat" ? 2 : name == "out.tab" ? 0 : 1;
      const std::size_t initial = name == "out.da1" || name == "out.da2" ? 0 : 1;
      EXPECT_EQ(line_count(text), header + rows - 1 + initial) << name;
    }
  }
  EXPECT_EQ(left.at("out.txt"), "");
}

// out.tab is a pipe whose reader goes away after the first bytes: SIGPIPE,
// ignored, does not kill the run, and the failed write is reported as any.
TEST(ClosedPipe, IsAWriteErrorAndTheOtherFilesEndOnWholeLines) {
  TempFolder run;
  write_file(run.path() / "in.dat", hourly_input("A pipe that closes", false, 24 * 20));
  const std::filesystem::path pipe = run.path() / "out.tab";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const Outcome outcome = run_child(run.path(), {"in.dat", "out"}, {}, [&](pid_t) {
    // Not blocking: the open does not wait for the writer, nor a read for data.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    char bytes[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (::read(reader, bytes, sizeof bytes) <= 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(reader);
  });
  ASSERT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.console, " Error during writing of the file out.tab\n");
  const std::map<std::string, std::string> left = files_under(run.path());
  for (const char* name : {"out.dat", "out.txt"}) {
    const std::string& text = left.at(name);
    EXPECT_TRUE(text.empty() || text.back() == '\n') << name << " ends in a torn line";
  }
}

// A disk that all files share fills up (a small tmpfs, mounted in a mount
// namespace of this test's own, where the test may mount): every table file
// still has its header lines, and the run stops on the write-error path.
// Skipped where the test cannot mount.
class SharedDisk : public testing::TestWithParam<std::size_t> {};

TEST_P(SharedDisk, FullKeepsTheHeadersOfEveryTableFile) {
  const std::string input = hourly_input("Hourly lines on a small disk", true, 24 * 20);
  TempFolder roomy;
  write_file(roomy.path() / "in.dat", input);
  ASSERT_EQ(run_program(roomy.path(), {"in.dat", "out"}, "").status, 0);
  const std::map<std::string, std::string> whole = files_under(roomy.path());

  TempFolder small;
  write_file(small.path() / "in.dat", input);
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    GTEST_SKIP() << "no mount namespace of its own";
  }
  const std::filesystem::path disk = small.path() / "disk";
  std::filesystem::create_directory(disk);
  const std::string size = "size=" + std::to_string(GetParam());
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, size.c_str()) != 0) GTEST_SKIP() << "no tmpfs";
  const Outcome outcome = run_child(disk, {"../in.dat", "out"}, {});
  const std::map<std::string, std::string> left = files_under(disk);
  ::umount(disk.c_str());
  ASSERT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(outcome.console.starts_with(" Error during writing of the file out.")) << outcome.console;
  for (const auto& [name, header_lines] :
       std::map<std::string, std::size_t>{{"out.dat", 2}, {"out.da1", 1}, {"out.da2", 1}}) {
    const std::string& text = left.at(name);
    EXPECT_GE(line_count(text), header_lines) << name << " lost its header";
    EXPECT_EQ(text, whole.at(name).substr(0, text.size())) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(E2e, SharedDisk, testing::Values(64 * 1024, 256 * 1024),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return std::to_string(info.param / 1024) + "_KB";
                         });

INSTANTIATE_TEST_SUITE_P(E2e, FullDisk,
                         testing::Values(Limit{false, 100}, Limit{false, 64 * 1024},
                                         Limit{false, (1 << 20) + 5}, Limit{false, 5 << 20},
                                         Limit{true, 500}, Limit{true, 300 * 1024},
                                         Limit{true, (2 << 20) + 77}),
                         [](const testing::TestParamInfo<Limit>& info) {
                           return std::string(info.param.hydrodynamic ? "hydrodynamic_"
                                                                      : "stress_") +
                                  std::to_string(info.param.bytes) + "_bytes";
                         });

}  // namespace
}  // namespace lumora::e2e
