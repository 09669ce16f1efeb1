// The example files written by "-e", used the way a new user would: asked
// again over existing files, and the example input file run as it is.
#include <gtest/gtest.h>

#include "e2e.h"

namespace lumora::e2e {
namespace {

const std::filesystem::path kE2e = std::filesystem::path(LUMORA_SOURCE_DIR) / "tests" / "e2e";

std::string question(const std::string& name) {
  return "\nThe existing file " + name +
         " will be overwritten, \ndo you want to continue ? (Y/N)\n";
}

// Read with no argument (the default name falls back to IN1D.DAT), the example
// input file that "-e" writes runs in MODE 14, prints nothing and leaves the
// files of the run of that file as a case.
TEST(ExampleInput, RunsAsAMode14InputWithoutAnyMessage) {
  TempFolder folder;
  ASSERT_EQ(run_program(folder.path(), {"-e"}, "").status, 0);
  const Outcome run = run_program(folder.path(), {}, "");
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.status, 0);
  for (const char* name : {"out1d.dat", "out1d.tab", "out1d.txt"}) {
    EXPECT_EQ(read_file(folder.path() / name),
              read_file(kE2e / "cases" / "example_input_run" / "expected" / name))
        << name;
  }
}

// Each of the three files has its own question, answered in turn from the
// console; refusals end with status 0.
TEST(ExampleFiles, AskOncePerExistingFile) {
  TempFolder folder;
  ASSERT_EQ(run_program(folder.path(), {"-e"}, "").status, 0);
  for (const char* name : {"IN1D.DAT", "OUT1D.LST", "INDATA.CST"}) {
    write_file(folder.path() / name, "kept\n");
  }
  const Outcome outcome = run_program(folder.path(), {"-e"}, "n\ny\nno\n");
  EXPECT_EQ(outcome.console, question("IN1D.DAT") + "\nGeneration of example IN1D.DAT aborted.\n" +
                                 question("OUT1D.LST") + question("INDATA.CST") +
                                 "\nGeneration of file INDATA.CST aborted.\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(read_file(folder.path() / "IN1D.DAT"), "kept\n");
  EXPECT_EQ(read_file(folder.path() / "OUT1D.LST"),
            read_file(kE2e / "example_files" / "OUT1D.LST"));
  EXPECT_EQ(read_file(folder.path() / "INDATA.CST"), "kept\n");
}

// Without console input no file is overwritten.
TEST(ExampleFiles, TheEndOfConsoleInputIsARefusal) {
  TempFolder folder;
  for (const char* name : {"IN1D.DAT", "OUT1D.LST", "INDATA.CST"}) {
    write_file(folder.path() / name, "kept\n");
  }
  const Outcome outcome = run_program(folder.path(), {"-e"}, "");
  EXPECT_EQ(outcome.console,
            question("IN1D.DAT") + "\nGeneration of example IN1D.DAT aborted.\n" +
                question("OUT1D.LST") + "\nGeneration of file OUT1D.LST aborted.\n" +
                question("INDATA.CST") + "\nGeneration of file INDATA.CST aborted.\n");
  EXPECT_EQ(outcome.status, 0);
  for (const char* name : {"IN1D.DAT", "OUT1D.LST", "INDATA.CST"}) {
    EXPECT_EQ(read_file(folder.path() / name), "kept\n") << name;
  }
}

}  // namespace
}  // namespace lumora::e2e
