/*
 * Checks the example parameter file INDATA.CST from both sides: setcconst_example writes it,
 * asking before it replaces an existing one, and Parameters::apply_file reads it. Its -999
 * placeholders must leave the defaults untouched.
 */
#include "lumora/paramfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include "cohesive/params.h"
#include "lumora/lumora.h"
#include "param_file.h"

namespace lumora {
namespace {

// Gives the shared fixture the suite name ParamFile.
class ParamFile : public testing_files::ParamFileTest {};

TEST_F(ParamFile, TheExampleFileReadBackChangesNothingAndLogsNothing) {
  Parameters parameters;
  parameters.apply_file(write("INDATA.CST", indata_contents()));
  EXPECT_EQ(parameters.log(), "");
  const Parameters defaults;
  // Going through parameter_table compares each listed parameter with a freshly built set, so new
  // table entries are covered too.
  for (const ParameterInfo& p : parameter_table()) {
    EXPECT_EQ(parameters.get(p.key), defaults.get(p.key)) << p.key;
  }
}

TEST_F(ParamFile, TheExampleFile) {
  std::istringstream no_answers;
  std::ostringstream out;
  Prompt prompt(no_answers, out);
  EXPECT_TRUE(setcconst_example(prompt, folder_));
  EXPECT_EQ(out.str(), "");
  const std::string keys =
      "CSULVA\tTMULVA\tTRULVA\tRKERO\tE0\tCDISRUPT\tCLIM1\tCLIM2\tKFLOC\tMFLOC\tRHOCLAY\tCTAUDEP\t"
      "PRS\tRHOMUD\tDPROFA\tDPROFB\tDPROFC\tDPROFD\tDPROFE\tCONSOA\tTEROA\tTEROB\tTEROC\tTEROD\t"
      "CDRAGRED\tZ0COH\tFCWCOH\tWSCLAY\tDOCOMPACT";
  std::string placeholders;
  // 29 placeholders for 29 names; the last two, under WSCLAY and DOCOMPACT, are written without a
  // decimal point.
  for (int i = 0; i < 27; ++i) placeholders += "-999.\t";
  placeholders += "-999\t-999";
  // The name and placeholder lines are both padded with blanks to 300 characters, and the
  // comparison includes that padding.
  EXPECT_EQ(read(folder_ / "INDATA.CST"),
            "Example of input file for Varnox to modify the default values of the cohesive "
            "parameters.\n"
            "Parameters with \"-999\" will keep their standard value.\n" +
                keys + std::string(300 - keys.size(), ' ') + "\n" + placeholders +
                std::string(300 - placeholders.size(), ' ') + "\n");
}

TEST_F(ParamFile, TheExampleFileIsReplacedOnlyAfterAYes) {
  struct Case {
    const char* answer;
    bool replaced;
  };
  const Case cases[] = {
      {"y\n", true}, {"Y and more\n", true}, {"n\n", false}, {"yes\n", false}, {"", false}};
  for (const Case& c : cases) {
    write("INDATA.CST", "old\n");
    std::istringstream answers(c.answer);
    std::ostringstream out;
    Prompt prompt(answers, out);
    // A refusal is a normal outcome and returns true; only a failed write returns false.
    EXPECT_TRUE(setcconst_example(prompt, folder_));
    const std::string question =
        "\nThe existing file INDATA.CST will be overwritten, \ndo you want to continue ? (Y/N)\n";
    EXPECT_EQ(out.str(),
              c.replaced ? question : question + "\nGeneration of file INDATA.CST aborted.\n")
        << c.answer;
    // Tests only whether the old text is still there; the new contents are pinned by the test
    // above.
    EXPECT_EQ(read(folder_ / "INDATA.CST") == "old\n", !c.replaced) << c.answer;
  }
}

TEST_F(ParamFile, AnExampleFileThatCannotBeWrittenIsReported) {
  // The folder passes for an existing file, so the question is asked, and the failure comes only
  // after the yes.
  std::filesystem::create_directory(folder_ / "INDATA.CST");
  std::istringstream answers("y\n");
  std::ostringstream out;
  Prompt prompt(answers, out);
  EXPECT_FALSE(setcconst_example(prompt, folder_));
  EXPECT_EQ(
      out.str(),
      "\nThe existing file INDATA.CST will be overwritten, \ndo you want to continue ? (Y/N)\n"
      "\nError during opening/writing file INDATA.CST\n\n");
}

}  // namespace
}  // namespace lumora
