#include "files/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scratch_files.h"

namespace lumora {
namespace {

using testing_files::read_file;
using testing_files::TempFolder;

// Lines 1 to n, each "line k" and its end.
std::string numbered_lines(int first, int last) {
  std::string text;
  for (int k = first; k <= last; ++k) text += "line " + std::to_string(k) + "\n";
  return text;
}

// A file counts the lines it was given, in small and in direct writes, and
// is cut back to any number of them, read back from its end.
TEST(OutputFile, CountsItsLinesAndIsCutBackToFewer) {
  TempFolder folder;
  const std::string name = (folder.path() / "out.tab").string();
  std::unique_ptr<OutputFile> file = OutputFile::create(name);
  ASSERT_NE(file, nullptr);
  file->write_line("line 1");
  file->write_lines(numbered_lines(2, 3));
  const std::string big = numbered_lines(4, 5000);  // past the direct-write size
  ASSERT_GE(big.size(), OutputFile::kDirectWrite);
  file->write(big, 4997);
  file->write_line("line 5001");
  file->flush();
  EXPECT_EQ(file->complete_lines(), 5001);
  for (const int lines : {5001, 6000, 4999, 4000, 3, 1, 0}) {
    file->cut_back(lines);
    EXPECT_EQ(read_file(name), numbered_lines(1, std::min<int>(lines, file->complete_lines())))
        << lines;
  }
  EXPECT_EQ(file->complete_lines(), 0);
  EXPECT_TRUE(file->close());
  EXPECT_EQ(read_file(name), "");
}

// A write that fails is remembered, later writes are dropped, and the file
// holds no line it was not given whole.
TEST(OutputFile, AFailedWriteLeavesNoTornLine) {
  std::unique_ptr<OutputFile> full = OutputFile::create("/dev/full");
  ASSERT_NE(full, nullptr);
  full->write_lines(numbered_lines(1, 10));
  EXPECT_FALSE(full->failed());  // still in the buffer
  full->flush();
  EXPECT_TRUE(full->failed());
  EXPECT_EQ(full->complete_lines(), 0);
  full->cut_back(0);  // a device: nothing to cut
  EXPECT_FALSE(full->close());
}

}  // namespace
}  // namespace lumora
