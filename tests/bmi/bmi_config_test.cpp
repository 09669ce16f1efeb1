/*
 * Checks how a BMI configuration text becomes either the name of an input file or a run described
 * in place. The tests pass literal text to parse_bmi_config, build a Case from a described run
 * with bmi_case, and give read_bmi_config real paths. Errors are compared by their full message,
 * so rewording one in the parser means changing it here too.
 */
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
  // The text mixes in a comment line, trailing comments, a blank line, an indented key and a digit
  // separator: 1_000.5 must read as 1000.5.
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
  // Comparing vectors of pairs also fixes the order: the parameters stay as the text lists them.
  EXPECT_EQ(keys.params, params);

  // Covers both quote styles. The absolute path in single quotes stays as it is, while the escaped
  // quotes inside the double-quoted name are unescaped before /runs is put in front.
  const BmiConfig file = parse_bmi_config(
      "params = '/abs/indata.cst'\ninput = \"a \\\"b\\\".in\"\n", "run.toml", "/runs");
  EXPECT_EQ(file.input, "/runs/a \"b\".in");
  EXPECT_EQ(file.params_file, "/abs/indata.cst");
  EXPECT_TRUE(file.params.empty());
}

// A run described with no input file: its first line and its length.
constexpr const char* kDescribed =
    "mode = 10\ndepth = 2.0\nsalinity = 30\ntemperature = 10\n"
    "bed = [[0.0, 0.2, 150.0],  # the surface\n       [0.05, 0.8, 300.0],]\n";

TEST(BmiConfig, DescribesARunWithoutAnInputFile) {
  const BmiConfig config = parse_bmi_config(
      std::string(kDescribed) + "concentrations = [0, 0, 0, 0, 0.05]\nend_time = 600\ntime_step = 60\n",
      "run.toml", "");
  // Stops the test here if no run was described, because the lines below dereference first.
  ASSERT_TRUE(config.first);
  EXPECT_TRUE(config.input.empty());
  EXPECT_EQ(config.first->bed.size(), 2u);
  EXPECT_EQ(config.first->bed[1][2], 300.0);
  const Case described = bmi_case(config, "run.toml");
  EXPECT_EQ(described.mode(), 10);
  EXPECT_EQ(described.first().conc[4], 0.05);
  // An end_time of 600 s in steps of 60 s makes 600 / 60 = 10 stress lines.
  ASSERT_EQ(described.stress_lines().size(), 10u);
  EXPECT_EQ(described.stress_lines()[9].dt, 60);
  // Index 9 with number 12 fits data lines counted from 3, as in an input file with a title and a
  // first line above them.
  EXPECT_EQ(described.stress_lines()[9].input_line, 12);

  // Works on a copy, so the changed mode and step do not reach the no_bed case below, which starts
  // from config again.
  BmiConfig hydro = config;
  hydro.first->mode = 7;
  hydro.first->time_step = 600;
  const Case waves = bmi_case(hydro, "run.toml");
  // The step now equals the end time, so 600 / 600 leaves a single line.
  ASSERT_EQ(waves.hydro_lines().size(), 1u);
  EXPECT_EQ(waves.hydro_lines()[0].d, 2.0);
  // The described text gives no such height; 1.0 is what the run gets without one.
  EXPECT_EQ(waves.hydro_lines()[0].z, 1.0);
  EXPECT_EQ(waves.hydro_lines()[0].salin, 30.0);

  BmiConfig no_bed = config;
  no_bed.first->bed.clear();
  EXPECT_THROW(bmi_case(no_bed, "run.toml"), Error);  // the reader's own check of the first line
}

TEST(BmiConfig, SaysWhereWhatItCannotUseIs) {
  // Errors tied to a place carry the line number after the file name; checks on the keys as a
  // whole carry the name alone. An unclosed array is reported at the line where it opens. In the
  // end_time case, 3090 / 120 is 25.75, so the last step would not be whole.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "run.toml: no input file (input = \"...\") and no run described (mode = ...)"},
      {"input = tidal.in\n", "run.toml:1: input takes a file name in quotes"},
      {"input = \"a.in\"\noutput = \"b\"\n",
       "run.toml:2: unknown key output (input, params; or mode, depth, salinity, temperature, "
       "concentrations, bed, end_time, time_step)"},
      {"input = \"a.in\"\nmode = 10\n",
       "run.toml: mode describes a run, and input names one: give one of them"},
      {"mode = 10.5\n", "run.toml:1: not a whole number of at most 2147483647: 10.5"},
      {"depth = inf\n", "run.toml:1: not a number: inf"},
      {"bed = [[0, 1, 2], [3]]\n",
       "run.toml:1: a bed row is [depth (m), critical erosion stress (Pa), dry density (kg/m3)]"},
      {"bed = [[0, 1, 2],\n  [3, 4, 5]\n", "run.toml:1: an array without its closing ]"},
      {"concentrations = [1 2]\n", "run.toml:1: an array's values are separated by commas"},
      {"concentrations = [0, x]\n", "run.toml:1: not a number: x"},
      {"concentrations = [0] 1\n", "run.toml:1: text after the array"},
      {"concentrations = [[0]]\n", "run.toml:1: not a number: [0"},
      {"bed = [[0, 1, 2], ]]\n", "run.toml:1: text after the array"},
      {kDescribed + std::string("time_step = 90\nend_time = 900\n"),
       "run.toml: time_step takes whole seconds from 1 to 60, or a multiple of 60"},
      {kDescribed + std::string("time_step = 120\nend_time = 3090\n"),
       "run.toml: end_time takes a whole multiple of time_step (s)"},
      {kDescribed + std::string("time_step = 1\nend_time = 2000000\n"),
       "run.toml: end_time / time_step gives more than 1000000 data lines"},
      {kDescribed + std::string("time_step = 60\n"), "run.toml: the run described has no end_time"},
      {"input = \"a.in\n", "run.toml:1: a string without its closing quote"},
      {"input = \"a.in\" x\n", "run.toml:1: text after the value"},
      {"input = \"a.in\"\n[params]\nE0 = 2e-5x\n", "run.toml:3: not a number: 2e-5x"},
      {"input = \"a.in\"\n[params]\nE0 = \"2\"\n", "run.toml:3: the parameter E0 takes a number"},
      {"input = \"a.in\"\n[model]\n", "run.toml:2: the only table is [params]"},
      {"input = \"a.in\"\nparams = \"p\"\n[params]\n", "run.toml:3: params is named twice"},
      {"input = \"a.in\"\ninput = \"b.in\"\n", "run.toml:2: input is named twice"},
      {"input\n", "run.toml:1: expected key = value"},
      {"input =\n", "run.toml:1: a key without a value"},
  };
  for (const auto& c : cases) {
    try {
      parse_bmi_config(c.text, "run.toml", "");
      // Reached when nothing was thrown; without it, a text wrongly accepted would pass unnoticed.
      ADD_FAILURE() << c.text;
    } catch (const Error& error) {
      EXPECT_EQ(error.what(), c.message) << c.text;
    }
  }
}

// Only a regular file is read: a folder cannot be, and a pipe with no writer
// would wait for ever. The message is that of the program's own files.
TEST(BmiConfig, ReadsOnlyARegularFileOfLinesWithinTheLimit) {
  const testing_files::TempFolder folder;
  const std::string fifo = (folder.path() / "fifo.toml").string();
  // Without the pipe in place, the fifo case would merely repeat the one for a path that does not
  // exist.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string long_line = (folder.path() / "long.toml").string();
  // The stream is a temporary, so the file is flushed and closed by the end of this statement,
  // before it is read. Its second line has kMaxLineLength + 2 characters, counting the "# ", which
  // shows that the limit holds for comments too.
  std::ofstream(long_line) << "input = \"a.in\"\n# " << std::string(kMaxLineLength, 'x') << "\n";
  const struct {
    std::string path, message;
  } cases[] = {
      {"/nonexistent/run.toml", "Error during opening of the file /nonexistent/run.toml"},
      {folder.path().string(), "Error during opening of the file " + folder.path().string() + ""},
      {fifo, "Error during opening of the file " + fifo + ""},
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
