/*
 * Checks how the command line is turned into an action and three file names, and what the version,
 * usage and licence texts say. The parse helper starts from the default names, lets comarg2 change
 * them in place and returns them without trailing blanks. The tables of cases fix the rules by
 * example: how a base name follows from an input name, and which first arguments are options.
 * Anything not recognised as an option is taken as a file name.
 */
#include "lumora/cli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumora/texts.h"

namespace lumora {
namespace {

struct Parsed {
  Action action;
  std::string infile, outfile, constfile;
};

// comarg2 changes just the names it was given arguments for, so names must hold the defaults
// before the call.
Parsed parse(std::vector<std::string> args) {
  FileNames names = default_file_names();
  const Action action = comarg2(args, names);
  return {action, trimmed_name(names.infile), trimmed_name(names.outfile),
          trimmed_name(names.constfile)};
}

TEST(Comarg2, DerivesTheBaseNameFromAnInputNameGivenAlone) {
  // The base name is cut at the first dot, so run.2.inp gives run. It stays out1d when there is no
  // dot, when the name begins with one (as in ../run.in), or when the name ends in .dat, .tab or
  // .log in either case. Only the last extension counts for that: a.dat.in ends in .in and gives
  // a.
  const struct {
    const char* infile;
    const char* outfile;
  } cases[] = {
      {"Flume3.in", "Flume3"},   {"run.2.inp", "run"},
      {"IN1D.DAT", "out1d"},     {"test.Tab", "out1d"},
      {"x.log", "out1d"},        {"data.DAT", "out1d"},
      {"data.csv", "data"},      {"noextension", "out1d"},
      {".hidden", "out1d"},      {"a.b", "a"},
      {"dat", "out1d"},          {"x.LOG", "out1d"},
      {"dir/run.in", "dir/run"}, {"../run.in", "out1d"},
      {"-h", "out1d"},           {"run.txt", "run"},
      {"a.dat.in", "a"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = parse({c.infile});
    EXPECT_EQ(parsed.action, Action::run);
    EXPECT_EQ(parsed.infile, c.infile);
    EXPECT_EQ(parsed.outfile, c.outfile) << c.infile;
    EXPECT_EQ(parsed.constfile, "") << c.infile;  // no parameter file
  }
}

TEST(Comarg2, TakesTheFileNamesInOrder) {
  Parsed parsed = parse({});
  EXPECT_EQ(parsed.action, Action::run);
  EXPECT_EQ(parsed.infile, "in1d.dat");
  EXPECT_EQ(parsed.outfile, "out1d");
  EXPECT_EQ(parsed.constfile, "");

  // The second name is the base name as given, extension and all.
  parsed = parse({"flume.in", "result.dat"});
  EXPECT_EQ(parsed.infile, "flume.in");
  EXPECT_EQ(parsed.outfile, "result.dat");
  EXPECT_EQ(parsed.constfile, "");

  // A fourth argument changes nothing and is no error.
  parsed = parse({"flume.in", "result", "params.cst", "ignored"});
  EXPECT_EQ(parsed.outfile, "result");
  EXPECT_EQ(parsed.constfile, "params.cst");

  // Names are used whole, whatever their length and characters; only
  // trailing blanks are dropped.
  const std::string longname(300, 'x');
  // 300 characters would not fit a short fixed-length name, so a cut would show in both the input
  // and the base name.
  parsed = parse({longname + ".in"});
  EXPECT_EQ(parsed.infile, longname + ".in");
  EXPECT_EQ(parsed.outfile, longname);
  const std::string folder = std::string(80, 'd') + "/";
  const std::string accented = "r\xc3\xa9sultat-\xc3\xa9t\xc3\xa9";  // "resultat-ete", accented
  // The two blanks after the output name must go, while the accented bytes, two for each letter in
  // UTF-8, must stay.
  parsed = parse({folder + "flume.in", folder + accented + "  ", folder + accented + ".cst"});
  EXPECT_EQ(parsed.infile, folder + "flume.in");
  EXPECT_EQ(parsed.outfile, folder + accented);
  EXPECT_EQ(parsed.constfile, folder + accented + ".cst");
}

TEST(Comarg2, RecognisesOptionsOnlyAsTheFirstArgument) {
  // One-letter options count in both cases and whatever follows them. --help must match exactly,
  // so --HELP and -help are file names. A leading blank or ./ also makes a file name, which leaves
  // a way to open a file called --help.
  const struct {
    std::vector<std::string> args;
    Action action;
  } cases[] = {
      {{"-?"}, Action::usage},       {{"/?"}, Action::usage},
      {{"-c"}, Action::usage},       {{"-C", "x.in"}, Action::usage},
      {{"-l"}, Action::licence},     {{"-L"}, Action::licence},
      {{"-e"}, Action::examples},    {{"-E", "a", "b", "c"}, Action::examples},
      {{"-? "}, Action::usage},  // trailing blanks do not count
      {{"-h"}, Action::run},         {{"-x"}, Action::run},
      {{"x.in", "-?"}, Action::run}, {{"--?"}, Action::run},
      {{" -?"}, Action::run},
      {{"--help"}, Action::usage},       {{"--help", "x.in"}, Action::usage},
      {{"./--help"}, Action::run},       {{"--HELP"}, Action::run},
      {{"-help"}, Action::run},          {{"--version"}, Action::run},  // Run::execute answers it first
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.args).action, c.action) << c.args[0];
}

TEST(AsksVersion, OnlyForVersionAsTheFirstArgument) {
  // The empty list is a case of its own, because there is then no first argument to look at.
  const struct {
    std::vector<std::string> args;
    bool version;
  } cases[] = {
      {{"--version"}, true}, {{"--version", "x.in"}, true}, {{}, false},
      {{"x.in", "--version"}, false}, {{"./--version"}, false}, {{"-v"}, false},
      {{"--Version"}, false},
  };
  for (const auto& c : cases) {
    // The failure message must not read args[0] of an empty list.
    EXPECT_EQ(asks_version(c.args), c.version) << (c.args.empty() ? "(none)" : c.args[0]);
  }
  EXPECT_EQ(version_text(), "lumora 1.04\n");
}

TEST(UsageText, HasItsTwentyOneLines) {
  const std::string text = usage_text();
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A piece of text counts as a line only once its line end is found, and start moves just past
  // it. For "a\nb" the loop stores one line and stops with start at 2 of 3 characters, which the
  // next check would catch.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size());  // every line ends in a line end
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "Command-line syntax for using the 1D-time version of Varnox (version 1.04)");
  EXPECT_EQ(lines[5], "           and output files are \"OUT1D.*\", ");
  EXPECT_EQ(lines[11].find_first_not_of(' '), 45u);  // starts at column 46
  EXPECT_EQ(lines[15], "LUMORA -L  Show the licence");
  EXPECT_EQ(lines[19], "           \"OUT1D.LST\"");
  EXPECT_EQ(lines[20], "");
}

TEST(LicenceText, NamesTheProgramItsVersionAndTheLicence) {
  const std::string text = licence_text();
  EXPECT_NE(text.find("LUMORA version 1.04\n"), std::string::npos);
  EXPECT_NE(text.find("MIT License\n"), std::string::npos);
  EXPECT_NE(text.find("Copyright (c) 2026 The Lumora developers\n"), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
}  // namespace lumora
