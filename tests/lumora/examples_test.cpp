/*
 * Exercises example2, which writes IN1D.DAT and then OUT1D.LST into a scratch folder and asks
 * before it replaces either. The run helper feeds scripted console answers through a Prompt,
 * checks the returned success flag and hands back the console text. Tests compare that text whole,
 * then read the files back, so a missing, extra or misplaced question shows up.
 */
#include "lumora/examples.h"
#include "scratch_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace lumora {
namespace {

const std::string kQuestionIn1d =
    "\nThe existing file IN1D.DAT will be overwritten, \ndo you want to continue ? (Y/N)\n";
const std::string kQuestionOut1d =
    "\nThe existing file OUT1D.LST will be overwritten, \ndo you want to continue ? (Y/N)\n";
const std::string kRefusedIn1d = "\nGeneration of example IN1D.DAT aborted.\n";
const std::string kRefusedOut1d = "\nGeneration of file OUT1D.LST aborted.\n";

// A fresh folder per test.
class Examples : public ::testing::Test {
 protected:
  void write(const std::string& name, const std::string& contents) {
    testing_files::write_file(folder_ / name, contents);
  }
  std::string read(const std::string& name) { return testing_files::read_file(folder_ / name); }
  // Runs example2 with the console answers given; the console text.
  std::string run(const std::string& answers, bool expect_success = true) {
    std::istringstream in(answers);
    std::ostringstream out;
    Prompt prompt(in, out);
    // EXPECT rather than ASSERT: a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(example2(prompt, folder_), expect_success);
    return out.str();
  }

  // Must stay declared before folder_, whose initializer calls scratch_.path(); members are
  // initialized in declaration order.
  testing_files::TempFolder scratch_;
  std::filesystem::path folder_ = scratch_.path();
};

TEST_F(Examples, WithoutEitherFileBothAreWrittenWithoutAQuestion) {
  EXPECT_EQ(run(""), "");
  EXPECT_EQ(read("IN1D.DAT"), in1d_contents());
  EXPECT_EQ(read("OUT1D.LST"), out1d_contents());
}

TEST_F(Examples, AnExistingFileIsReplacedOnlyAfterAYes) {
  struct Case {
    const char* answers;
    bool replaced;
  };
  const Case cases[] = {
      {"y\n", true},         {"Y\n", true},    {"y more words\n", true},
      {"\n  \n'y'\n", true},  // empty lines are passed over; a quoted answer is a word
      {"n\n", false},        {"yes\n", false}, {"N\ny\n", false},
      {"", false},                            // the end of the console input
      {",\n", false},        {"/\n", false},  // an empty answer
  };
  for (const Case& c : cases) {
    write("IN1D.DAT", "old\n");
    // The previous case wrote this file; left in place, it would raise a second question and use
    // up another answer.
    std::filesystem::remove(folder_ / "OUT1D.LST");
    EXPECT_EQ(run(c.answers), c.replaced ? kQuestionIn1d : kQuestionIn1d + kRefusedIn1d)
        << c.answers;
    EXPECT_EQ(read("IN1D.DAT"), c.replaced ? in1d_contents() : "old\n") << c.answers;
    EXPECT_EQ(read("OUT1D.LST"), out1d_contents()) << c.answers;  // absent: no question
  }
}

TEST_F(Examples, EachFileHasItsOwnQuestionAndAnswer) {
  write("IN1D.DAT", "old\n");
  write("OUT1D.LST", "old\n");
  EXPECT_EQ(run("n\ny\n"), kQuestionIn1d + kRefusedIn1d + kQuestionOut1d);
  EXPECT_EQ(read("IN1D.DAT"), "old\n");
  EXPECT_EQ(read("OUT1D.LST"), out1d_contents());

  // Both files exist now, but there is one answer: y replaces IN1D.DAT, and the second question
  // meets the end of input, which counts as a refusal.
  EXPECT_EQ(run("y\n"), kQuestionIn1d + kQuestionOut1d + kRefusedOut1d);
  EXPECT_EQ(read("IN1D.DAT"), in1d_contents());
}

TEST_F(Examples, AFileThatCannotBeOpenedIsReportedAndTheNextOneIsWritten) {
  // A folder of that name counts as existing, so the question comes first; opening it for writing
  // then fails.
  std::filesystem::create_directory(folder_ / "IN1D.DAT");
  EXPECT_EQ(run("y\n", false), kQuestionIn1d + "\nError during opening/writing file IN1D.DAT\n\n");
  EXPECT_EQ(read("OUT1D.LST"), out1d_contents());
}

TEST_F(Examples, AFailedWriteIsReported) {
  // /dev/full can be opened but refuses the data with a no-space error, so this reaches the
  // failure after a successful open.
  std::filesystem::create_symlink("/dev/full", folder_ / "OUT1D.LST");
  EXPECT_EQ(run("y\n", false),
            kQuestionOut1d + "\nError during opening/writing file OUT1D.LST\n\n");
  EXPECT_EQ(read("IN1D.DAT"), in1d_contents());
}

}  // namespace
}  // namespace lumora
