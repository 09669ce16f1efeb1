// The lumora-plot program itself: its exit status and where its messages go.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "run_files.h"

namespace lumora {
namespace {

// Goes through the shell, with each output sent to its own file. The paths are quoted here, so
// they may hold blanks but no single quote; args goes in as it is, and the caller quotes it.
int run_program(const std::string& args, const std::filesystem::path& out,
                const std::filesystem::path& err) {
  const std::string command = std::string("'") + LUMORA_PLOT_BINARY + "' " + args + " >'" +
                              out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  // std::system gives a wait status, not the exit status itself, which can be taken out only after
  // a normal exit. The -1 matches no status expected here.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Program, ExitsWithOneAndAMessageForAMissingFile) {
  const test::ScratchFolder folder;
  const auto base = (folder / "absent").string();
  // The folder exists and only the file is missing, so the system's reason is known.
  EXPECT_EQ(run_program("'" + base + "'", folder / "out", folder / "err"), 1);
  EXPECT_EQ(test::read_file(folder / "out"), "");
  EXPECT_EQ(test::read_file(folder / "err"),
            "lumora-plot: cannot open " + base + ".dat: No such file or directory\n");
}

TEST(Program, ExitsWithZeroWhenThePageIsWritten) {
  const test::ScratchFolder folder;
  const auto base = (folder / "run").string();
  test::write_file(base + ".dat", test::dat_header("x") + test::dat_line(test::DatLine{}));
  EXPECT_EQ(run_program("'" + base + "'", folder / "out", folder / "err"), 0);
  EXPECT_EQ(test::read_file(folder / "err"), "");
  EXPECT_TRUE(std::filesystem::exists(base + ".svg"));
}

}  // namespace
}  // namespace lumora
