/*
 * Checks how a parameter file of 29 values changes the cohesive constants, and how a single key is
 * set and read by name. Most tests build a line of "-999" placeholders with one real value in it,
 * read it into a fixture's parameter object, then compare the log, the error text and the whole
 * constant block with defaults computed separately. A refused read has to leave that block
 * untouched, so failure tests check both the message and the constants. Parameters and captured
 * console text last for a whole test, so tests that read several files reset whichever of them
 * matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>

#include "cohesive/params.h"
#include "engine/parameters_access.h"
#include "lumora/lumora.h"
#include "param_file.h"

namespace lumora {
namespace {

class ParamFile : public testing_files::ParamFileTest {
 protected:
  void SetUp() override { iniconst(defaults_, wsclass_, mconst_); }
  // Reads `contents` as a parameter file; the log it leaves.
  std::string apply(const std::string& contents) {
    parameters_.apply_file(write("run.cst", contents));
    return parameters_.log();
  }
  // 1 for a read that fails, its message in console_.
  int stop_status(const std::string& path) {
    try {
      parameters_.apply_file(path);
    } catch (const Error& error) {
      // Appends rather than replaces, so a test that provokes several failures must clear console_
      // before each one.
      console_ << error.console();
      return 1;
    }
    ADD_FAILURE() << "the read did not fail";
    return 0;
  }
  // Looks up the block on each call, so it stays right after a test assigns a new Parameters
  // object.
  const Cconst& cconst() const { return model_of(parameters_).cconst; }

  std::filesystem::path folder_;
  Parameters parameters_;
  Cconst defaults_;
  Wsclass wsclass_;
  Mconst mconst_;
  std::ostringstream console_;
};

// The 29 placeholders with `value` in position `at` (1-based), on one line.
std::string values_line(int at, const std::string& value) {
  std::string line;
  for (int i = 1; i <= 29; ++i) {
    // Positions 28 and 29 are integer keys, so their placeholder has no decimal point; with one,
    // the line would fail to read. The real placeholder "-999." is five characters long, which the
    // tests rely on when they overwrite the first value.
    line += (i == at) ? value : (i <= 27 ? "-999." : "-999");
    line += i < 29 ? " " : "\n";
  }
  return line;
}

// Every field of the parameter block.
auto fields(const Cconst& c) {
  // The tuple holds references into `c`, so it is valid only while `c` lives. A field missing from
  // this list would escape every comparison; it names 32 fields against the 29 values of a file,
  // so changes to the others show too.
  return std::tie(c.csulva, c.tmulva, c.trulva, c.rkero, c.e0, c.cdisrupt, c.clim1, c.clim2,
                  c.kfloc, c.mfloc, c.rhoclay, c.ctaudep, c.prs, c.rhomud, c.dprofa, c.dprofb,
                  c.dprofc, c.dprofd, c.dprofe, c.consoa, c.teroa, c.terob, c.teroc, c.terod,
                  c.wsnorm, c.cdragred, c.z0coh, c.fcwcoh, c.nbnorm, c.wsclay, c.midnorm,
                  c.docompact);
}
bool same(const Cconst& a, const Cconst& b) { return fields(a) == fields(b); }

TEST_F(ParamFile, ValuesOverSeveralLinesAfterTitleLines) {
  // Lines that do not read as values are passed over until one does; from there the values run on
  // across line ends. A comma followed by a blank is one separator: six values on the first line
  // and five on the next put 2500. at position 11, RHOCLAY. After 6 + 8 + 8 + 5 = 27 reals come
  // the two integers.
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
  // Starting from the defaults means the final comparison also proves that no unlisted field
  // moved.
  Cconst expected = defaults_;
  expected.csulva = 100;
  expected.rhoclay = 2500;
  expected.fcwcoh = 0.0005;
  expected.wsclay = 7;
  expected.docompact = 1;
  EXPECT_TRUE(same(cconst(), expected));
}

TEST_F(ParamFile, SwitchingOnConsolidationAlone) {
  EXPECT_EQ(apply(values_line(29, "1")),
            "Following default parameters for the cohesive algorithm were modified\n"
            "         DOCOMPACT was set to   1\n"
            "\n\n");
  EXPECT_EQ(cconst().docompact, 1);
}

TEST_F(ParamFile, OnlyTheExactPlaceholderKeepsAValue) {
  EXPECT_EQ(apply(values_line(4, "-999.5")),
            "Following default parameters for the cohesive algorithm were modified\n"
            "         RKERO was set to -999.50    \n"
            "\n\n");
  EXPECT_EQ(cconst().rkero, -999.5);
  // Starts again from the defaults, since RKERO still holds -999.5 and the comparison below would
  // fail.
  parameters_ = Parameters();
  EXPECT_EQ(apply(values_line(2, "-9.99e2")), "");  // the placeholder in another spelling
  EXPECT_TRUE(same(cconst(), defaults_));
}

// Empty values and an early "/" leave their parameters alone, like -999.
TEST_F(ParamFile, EmptyValuesAndAnEarlyEndKeepTheCurrentValues) {
  // The two leading commas leave positions 1 and 2 empty, 0.5 lands on 3 (TRULVA), the double
  // comma skips 4, and 0.25 lands on 5 (E0). The slash ends the read, leaving 6 to 29 as they
  // were.
  EXPECT_EQ(apply(",, 0.5,,0.25 /\n"),
            "Following default parameters for the cohesive algorithm were modified\n"
            "         TRULVA was set to 0.50000    \n"
            "         E0 was set to 0.25000    \n"
            "\n\n");
  Cconst expected = defaults_;
  expected.trulva = 0.5;
  expected.e0 = 0.25;
  EXPECT_TRUE(same(cconst(), expected));
}

// What a line gave before it failed is not kept for the next attempt.
TEST_F(ParamFile, NothingOfASkippedLineIsKept) {
  // The first line fails at its fourth value. The lone slash is then a complete read that gives no
  // values, so a CSULVA of 1 here would mean leftovers of the failed line had been applied.
  EXPECT_EQ(apply("1. 2. 3. not a number\n/\n"), "");
  EXPECT_TRUE(same(cconst(), defaults_));
}

TEST_F(ParamFile, AnIntegerWrittenWithAPointSkipsItsLineAndTheFileEnds) {
  // "5." is no integer, so the only line is skipped and the read meets the end of the file, which
  // gives the same message as a file that cannot be opened.
  const std::string path = write("point.cst", values_line(28, "5."));
  EXPECT_EQ(stop_status(path), 1);
  EXPECT_EQ(console_.str(), "\nError during opening/writing file " + path + "\n\n");
  EXPECT_TRUE(same(cconst(), defaults_));
}

TEST_F(ParamFile, AFileThatIsMissingOrEmptyOrShortStopsTheRun) {
  // Three values without a closing slash are an incomplete read, unlike the early end with "/",
  // which succeeds.
  for (const std::string& path : {(folder_ / "missing.cst").string(), write("empty.cst", ""),
                                  write("short.cst", "1. 2. 3.\n")}) {
    console_.str("");
    EXPECT_EQ(stop_status(path), 1) << path;
    EXPECT_EQ(console_.str(), "\nError during opening/writing file " + path + "\n\n");
  }
}

// WSCLAY indexes the settling classes: a value outside them stops the run
// before anything is applied.
TEST_F(ParamFile, WsclayMustBeAClassIndex) {
  for (const char* wsclay : {"-1", "22", "1000"}) {
    console_.str("");
    std::string contents = values_line(28, wsclay);
    // Overwrites the five characters of the first "-999." so that a valid change stands ahead of
    // the bad value; if values were applied as they were read, CSULVA would become 100.
    contents.replace(0, 5, "100.");  // CSULVA, which must not be applied
    EXPECT_EQ(stop_status(write("ws.cst", contents)), 1) << wsclay;
    EXPECT_EQ(console_.str(), " WSCLAY must be between 0 and 21.\n");
    EXPECT_TRUE(same(cconst(), defaults_));
  }
  for (int wsclay : {0, 21}) {
    apply(values_line(28, std::to_string(wsclay)));
    EXPECT_EQ(cconst().wsclay, wsclay);
  }
}

// Every key has a domain; the first value outside its domain, in key order,
// stops the read with the key, the value as written and the rule, and
// nothing is applied. The bounds themselves are inside.
TEST_F(ParamFile, AValueOutsideTheDomainOfItsKeyStopsTheRead) {
  const struct {
    int at;
    const char* value;
    const char* rule;
    // Infinity satisfies "at least 0", so finiteness has to be tested apart from the domain; 1e400
    // overflows to infinity and gets the other message.
    bool finite;  // an infinity is told as such, whatever the domain
  } outside[] = {
      {14, "0.", "greater than 0", true},   {3, "-0.0", "greater than 0", true},
      {13, "100", "between 0 and 1", true}, {13, "-1e-9", "between 0 and 1", true},
      {5, "-1", "at least 0", true},        {20, "-1.0d0", "at least 0", true},
      {24, "0.5", "at most 0", true},       {4, "1d99999", "a finite number", false},
      {26, "1e400", "at least 0", false},   {25, "-1e999", "a finite number", false},
  };
  for (const auto& c : outside) {
    console_.str("");
    std::string contents = values_line(c.at, c.value);
    // Position 1 is CSULVA itself, where the replacement would wipe out the value under test.
    if (c.at != 1) contents.replace(0, 5, "100.");  // CSULVA, which must not be applied
    EXPECT_EQ(stop_status(write("bad.cst", contents)), 1) << c.value;
    std::ostringstream message;
    // Positions count from 1 and the table from 0. The message quotes the file's own spelling, so
    // "-1.0d0" appears unchanged.
    message << " " << parameter_table()[c.at - 1].key << " = " << c.value;
    if (c.finite) {
      message << " is outside its range: it must be " << c.rule << ".\n";
    } else {
      message << " is not a finite number.\n";
    }
    EXPECT_EQ(console_.str(), message.str());
    EXPECT_EQ(parameter_table()[c.at - 1].domain, c.rule);
    EXPECT_TRUE(same(cconst(), defaults_)) << c.value;
  }
  // The first in key order, the reals before WSCLAY.
  std::string several;
  for (int i = 1; i <= 29; ++i) {
    // Positions 5, 13, 14 and 28 are all out of range, and only the first, E0, may be reported.
    several += i == 5 ? "-1" : i == 13 ? "2." : i == 14 ? "0." : i == 28 ? "22" : "-999";
    several += " ";
  }
  console_.str("");
  EXPECT_EQ(stop_status(write("several.cst", several)), 1);
  EXPECT_EQ(console_.str(), " E0 = -1 is outside its range: it must be at least 0.\n");

  for (const auto& [at, value] : {std::pair{13, "0."},
                                  {13, "1."},
                                  {5, "0"},
                                  {24, "0."},
                                  {4, "-5."},
                                  {25, "-0.5"},
                                  {26, "0."},
                                  {14, "1e-300"}}) {
    parameters_ = Parameters();
    // A log that is not empty shows the value was accepted and applied. RKERO and position 25 take
    // negative numbers because their only rule is to be finite.
    EXPECT_NE(apply(values_line(at, value)), "") << at << " " << value;
  }
}

// A caller sets a key by its name, as a parameter file would.
TEST_F(ParamFile, SetAndGetByKey) {
  parameters_.set("E0", 2e-5);
  parameters_.set("DOCOMPACT", 1);
  EXPECT_EQ(cconst().e0, 2e-5);
  EXPECT_EQ(parameters_.get("E0"), 2e-5);
  EXPECT_EQ(cconst().docompact, 1);
  EXPECT_EQ(parameters_.get("RHOMUD"), 50.0);
  // Keys are case-sensitive. 1e300 has no fraction but does not fit an integer, so it is refused
  // as not whole. These messages come from what(), without the leading blank of the console text.
  const struct {
    const char* key;
    double value;
    const char* message;
  } bad[] = {
      {"E1", 1.0, "E1 is not a parameter key."},
      {"e0", 1.0, "e0 is not a parameter key."},
      {"WSCLAY", 22, "WSCLAY must be between 0 and 21."},
      {"WSCLAY", 2.5, "WSCLAY takes a whole number."},
      {"DOCOMPACT", 1e300, "DOCOMPACT takes a whole number."},
      {"RHOMUD", 0.0, "RHOMUD = 0 is outside its range: it must be greater than 0."},
      {"PRS", 1.5, "PRS = 1.5 is outside its range: it must be between 0 and 1."},
      {"RKERO", std::numeric_limits<double>::infinity(), "RKERO = inf is not a finite number."},
      {"E0", std::numeric_limits<double>::infinity(), "E0 = inf is not a finite number."},
  };
  for (const auto& c : bad) {
    try {
      parameters_.set(c.key, c.value);
      ADD_FAILURE() << c.key;
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  // The refused calls above must not have stored anything.
  EXPECT_EQ(cconst().wsclay, defaults_.wsclay);
  EXPECT_EQ(cconst().rhomud, defaults_.rhomud);
  EXPECT_EQ(cconst().rkero, defaults_.rkero);
  EXPECT_EQ(parameter_table().size(), 29u);
  EXPECT_EQ(parameter_table()[4].key, "E0");
  EXPECT_TRUE(parameter_table()[28].integer);
}

}  // namespace
}  // namespace lumora
