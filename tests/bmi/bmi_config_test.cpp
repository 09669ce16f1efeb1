#include "bmi/bmi_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/input.h"
#include "lumora/lumora.h"
#include "scratch_files.h"
#include "text/freeform_read.h"

namespace lumora {
namespace {

TEST(BmiConfig, ReadsTheInputAndTheParameters) {
  const BmiConfig keys = parse_bmi_config(
      "# a coupled run\n"
      "input = \"cases/tidal.in\"   # the input\n"
      "\n"
      "[params]\n"
      "E0 = 2e-5\n"
      "  DOCOMPACT = 1\n"
      "RHOMUD = 1_000.5 # kg/m3\n",
      "run.toml", "/runs");
  EXPECT_EQ(keys.input, "/runs/cases/tidal.in");  // relative to the file's folder
  EXPECT_TRUE(keys.params_file.empty());
  const std::vector<std::pair<std::string, double>> params = {
      {"E0", 2e-5}, {"DOCOMPACT", 1}, {"RHOMUD", 1000.5}};
  EXPECT_EQ(keys.params, params);

  const BmiConfig file = parse_bmi_config(
      "params = '/abs/indata.cst'\ninput = \"a \\\"b\\\".in\"\n", "run.toml", "/runs");
  EXPECT_EQ(file.input, "/runs/a \"b\".in");
  EXPECT_EQ(file.params_file, "/abs/indata.cst");
  EXPECT_TRUE(file.params.empty());
}

TEST(BmiConfig, SaysWhereWhatItCannotUseIs) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "run.toml: no input file (input = \"...\")\n"},
      {"input = tidal.in\n", "run.toml:1: input takes a file name in quotes\n"},
      {"input = \"a.in\"\noutput = \"b\"\n", "run.toml:2: unknown key output (input, params)\n"},
      {"input = \"a.in\n", "run.toml:1: a string without its closing quote\n"},
      {"input = \"a.in\" x\n", "run.toml:1: text after the value\n"},
      {"input = \"a.in\"\n[params]\nE0 = 2e-5x\n", "run.toml:3: not a number: 2e-5x\n"},
      {"input = \"a.in\"\n[params]\nE0 = \"2\"\n", "run.toml:3: the parameter E0 takes a number\n"},
      {"input = \"a.in\"\n[model]\n", "run.toml:2: the only table is [params]\n"},
      {"input = \"a.in\"\nparams = \"p\"\n[params]\n", "run.toml:3: params is named twice\n"},
      {"input = \"a.in\"\ninput = \"b.in\"\n", "run.toml:2: input is named twice\n"},
      {"input\n", "run.toml:1: expected key = value\n"},
      {"input =\n", "run.toml:1: a key without a value\n"},
  };
  for (const auto& c : cases) {
    try {
      parse_bmi_config(c.text, "run.toml", "");
      ADD_FAILURE() << c.text;
    } catch (const Error& error) {
      EXPECT_EQ(error.what(), std::string(c.message)) << c.text;
    }
  }
}

// Only a regular file is read: a folder cannot be, and a pipe with no writer
// would wait for ever. The message is that of the program's own files.
TEST(BmiConfig, ReadsOnlyARegularFileOfLinesWithinTheLimit) {
  const testing_files::TempFolder folder;
  const std::string fifo = (folder.path() / "fifo.toml").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string long_line = (folder.path() / "long.toml").string();
  std::ofstream(long_line) << "input = \"a.in\"\n# " << std::string(kMaxLineLength, 'x') << "\n";
  const struct {
    std::string path, message;
  } cases[] = {
      {"/nonexistent/run.toml", "Error during opening of the file /nonexistent/run.toml\n"},
      {folder.path().string(), "Error during opening of the file " + folder.path().string() + "\n"},
      {fifo, "Error during opening of the file " + fifo + "\n"},
      {long_line, line_too_long_message(2, long_line)},
  };
  for (const auto& c : cases) {
    try {
      read_bmi_config(c.path);
      ADD_FAILURE() << c.path;
    } catch (const Error& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace lumora
