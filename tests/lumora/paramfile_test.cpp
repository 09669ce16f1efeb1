#include "lumora/paramfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include "cohesive/params.h"
#include "lumora/stop.h"

namespace lumora {
namespace {

// A fresh folder per test, removed afterwards.
class ParamFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "paramfile-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    iniconst(defaults_, wsclass_, mconst_);
    cconst_ = defaults_;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string write(const std::string& name, const std::string& contents) {
    std::ofstream(folder_ / name, std::ios::binary) << contents;
    return (folder_ / name).string();
  }
  static std::string read(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  // Reads `contents` as a parameter file; the log it returns.
  std::string apply(const std::string& contents) {
    return setcconst(write("run.cst", contents), cconst_, console_);
  }
  // The exit status of a read that must stop the run.
  int stop_status(const std::string& path) {
    try {
      setcconst(path, cconst_, console_);
    } catch (const Stop& stop) {
      return stop.status();
    }
    ADD_FAILURE() << "the read did not stop";
    return 0;
  }

  std::filesystem::path folder_;
  Cconst defaults_, cconst_;
  Wsclass wsclass_;
  Mconst mconst_;
  std::ostringstream console_;
};

// The 29 placeholders with `value` in position `at` (1-based), on one line.
std::string values_line(int at, const std::string& value) {
  std::string line;
  for (int i = 1; i <= 29; ++i) {
    line += (i == at) ? value : (i <= 27 ? "-999." : "-999");
    line += i < 29 ? " " : "\n";
  }
  return line;
}

// Every field of the parameter block.
auto fields(const Cconst& c) {
  return std::tie(c.csulva, c.tmulva, c.trulva, c.rkero, c.e0, c.cdisrupt, c.clim1, c.clim2,
                  c.kfloc, c.mfloc, c.rhoclay, c.ctaudep, c.prs, c.rhomud, c.dprofa, c.dprofb,
                  c.dprofc, c.dprofd, c.dprofe, c.consoa, c.teroa, c.terob, c.teroc, c.terod,
                  c.wsnorm, c.cdragred, c.z0coh, c.fcwcoh, c.tau0eff, c.nbnorm, c.wsclay, c.midnorm,
                  c.docompact);
}
bool same(const Cconst& a, const Cconst& b) { return fields(a) == fields(b); }

TEST_F(ParamFile, TheExampleFileReadBackChangesNothingAndLogsNothing) {
  EXPECT_EQ(apply(indata_contents()), "");
  EXPECT_TRUE(same(cconst_, defaults_));
  EXPECT_EQ(console_.str(), "");
}

TEST_F(ParamFile, ValuesOverSeveralLinesAfterTitleLines) {
  const std::string log = apply(
      "Modified cohesive parameters\n"
      "CSULVA TMULVA and the rest\n"
      "\n"
      "100. -999 -999 -999 -999 -999\n"
      "-999 -999 -999 -999, 2500., -999 -999 -999\n"
      "-999 -999 -999 -999 -999 -999 -999 -999\n"
      "  -999 -999 -999 -999 0.0005\n"
      "7 1 anything after the 29th value\n");
  EXPECT_EQ(log,
            "Following default parameters for the cohesive algorithm were modified\n"
            "         CSULVA was set to  100.00    \n"
            "         RHOCLAY was set to  2500.0    \n"
            "         FCWCOH was set to 0.50000E-03\n"
            "         WSCLAY was set to   7\n"
            "         DOCOMPACT was set to   1\n"
            "\n\n");
  Cconst expected = defaults_;
  expected.csulva = 100;
  expected.rhoclay = 2500;
  expected.fcwcoh = 0.0005;
  expected.wsclay = 7;
  expected.docompact = 1;
  EXPECT_TRUE(same(cconst_, expected));
}

TEST_F(ParamFile, SwitchingOnConsolidationAlone) {
  EXPECT_EQ(apply(values_line(29, "1")),
            "Following default parameters for the cohesive algorithm were modified\n"
            "         DOCOMPACT was set to   1\n"
            "\n\n");
  EXPECT_EQ(cconst_.docompact, 1);
}

TEST_F(ParamFile, OnlyTheExactPlaceholderKeepsAValue) {
  EXPECT_EQ(apply(values_line(1, "-999.5")),
            "Following default parameters for the cohesive algorithm were modified\n"
            "         CSULVA was set to -999.50    \n"
            "\n\n");
  EXPECT_EQ(cconst_.csulva, -999.5);
  cconst_ = defaults_;
  EXPECT_EQ(apply(values_line(2, "-9.99e2")), "");  // the placeholder in another spelling
  EXPECT_TRUE(same(cconst_, defaults_));
}

// Empty values and an early "/" leave their parameters alone, like -999.
TEST_F(ParamFile, EmptyValuesAndAnEarlyEndKeepTheCurrentValues) {
  EXPECT_EQ(apply(",, 0.5,,0.25 /\n"),
            "Following default parameters for the cohesive algorithm were modified\n"
            "         TRULVA was set to 0.50000    \n"
            "         E0 was set to 0.25000    \n"
            "\n\n");
  Cconst expected = defaults_;
  expected.trulva = 0.5;
  expected.e0 = 0.25;
  EXPECT_TRUE(same(cconst_, expected));
}

// What a line gave before it failed is not kept for the next attempt.
TEST_F(ParamFile, NothingOfASkippedLineIsKept) {
  EXPECT_EQ(apply("1. 2. 3. not a number\n/\n"), "");
  EXPECT_TRUE(same(cconst_, defaults_));
}

TEST_F(ParamFile, AnIntegerWrittenWithAPointSkipsItsLineAndTheFileEnds) {
  const std::string path = write("point.cst", values_line(28, "5."));
  EXPECT_EQ(stop_status(path), 1);
  EXPECT_EQ(console_.str(), "\nError during opening/writing file " + path + "\n\n");
  EXPECT_TRUE(same(cconst_, defaults_));
}

TEST_F(ParamFile, AFileThatIsMissingOrEmptyOrShortStopsTheRun) {
  for (const std::string& path : {(folder_ / "missing.cst").string(), write("empty.cst", ""),
                                  write("short.cst", "1. 2. 3.\n")}) {
    console_.str("");
    EXPECT_EQ(stop_status(path), 1) << path;
    EXPECT_EQ(console_.str(), "\nError during opening/writing file " + path + "\n\n");
  }
}

TEST_F(ParamFile, TrailingBlanksOfTheNameAreNotPartOfIt) {
  const std::string path = write("padded.cst", values_line(29, "1"));
  setcconst(path + std::string(80 - path.size() % 80, ' '), cconst_, console_);
  EXPECT_EQ(cconst_.docompact, 1);
  console_.str("");
  const std::string missing = (folder_ / "none.cst").string();
  EXPECT_EQ(stop_status(missing + "    "), 1);
  EXPECT_EQ(console_.str(), "\nError during opening/writing file " + missing + "\n\n");
}

// WSCLAY indexes the settling classes: a value outside them stops the run
// before anything is applied.
TEST_F(ParamFile, WsclayMustBeAClassIndex) {
  for (const char* wsclay : {"-1", "22", "1000"}) {
    console_.str("");
    std::string contents = values_line(28, wsclay);
    contents.replace(0, 5, "100.");  // CSULVA, which must not be applied
    EXPECT_EQ(stop_status(write("ws.cst", contents)), 1) << wsclay;
    EXPECT_EQ(console_.str(), " WSCLAY must be between 0 and 21.\n");
    EXPECT_TRUE(same(cconst_, defaults_));
  }
  for (int wsclay : {0, 21}) {
    apply(values_line(28, std::to_string(wsclay)));
    EXPECT_EQ(cconst_.wsclay, wsclay);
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
  for (int i = 0; i < 27; ++i) placeholders += "-999.\t";
  placeholders += "-999\t-999";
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
    EXPECT_TRUE(setcconst_example(prompt, folder_));
    const std::string question =
        "\nThe existing file INDATA.CST will be overwritten, \ndo you want to continue ? (Y/N)\n";
    EXPECT_EQ(out.str(),
              c.replaced ? question : question + "\nGeneration of file INDATA.CST aborted.\n")
        << c.answer;
    EXPECT_EQ(read(folder_ / "INDATA.CST") == "old\n", !c.replaced) << c.answer;
  }
}

TEST_F(ParamFile, AnExampleFileThatCannotBeWrittenIsReported) {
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
