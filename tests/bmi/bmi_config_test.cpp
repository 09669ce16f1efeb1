#include "bmi/bmi_config.h"

#include <gtest/gtest.h>

#include "lumora/lumora.h"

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
      {"", "run.toml: no input file (input = \"...\")"},
      {"input = tidal.in\n", "run.toml:1: input takes a file name in quotes"},
      {"input = \"a.in\"\noutput = \"b\"\n", "run.toml:2: unknown key output (input, params)"},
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
      ADD_FAILURE() << c.text;
    } catch (const Error& error) {
      EXPECT_EQ(error.what(), std::string(c.message)) << c.text;
    }
  }
  EXPECT_THROW(read_bmi_config("/nonexistent/run.toml"), Error);
}

}  // namespace
}  // namespace lumora
