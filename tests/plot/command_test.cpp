// The command line and the messages of lumora-plot, on files in a folder.
#include "plot/command.h"

#include <gtest/gtest.h>

#include "run_files.h"

namespace lumora {
namespace {

using test::DatLine;

std::string good_dat() {
  return test::dat_header("x") + test::dat_line(DatLine{}) + test::dat_line(DatLine{.time = 60});
}

TEST(Command, WritesBaseSvgBesideBaseDat) {
  const test::ScratchFolder folder;
  const auto base = (folder / "run").string();
  test::write_file(base + ".dat", good_dat());
  const test::Outcome outcome = test::plot({base});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "");
  // Passes only if the page was written and is well-formed XML.
  EXPECT_NO_THROW(test::parse_xml(test::read_file(base + ".svg")));
}

TEST(Command, TakesTheDatFileForItsBase) {
  const test::ScratchFolder folder;
  const auto base = (folder / "run").string();
  test::write_file(base + ".dat", good_dat());
  EXPECT_EQ(test::plot({base + ".dat"}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(base + ".svg"));
  // The .dat ending must be taken off before .svg is added, not kept in the page's name.
  EXPECT_FALSE(std::filesystem::exists(base + ".dat.svg"));
}

TEST(Command, ExplainsItsUse) {
  const std::string usage =
      "usage: lumora-plot BASE\n"
      "  Draws the run whose results are BASE.dat (and BASE.da1 when it exists)\n"
      "  as one self-contained SVG page, BASE.svg.\n"
      "  A run named like an option is given with its folder: lumora-plot ./--help\n"
      "usage: lumora-plot --help | --version\n";
  // Usage that was asked for goes to standard output with status 0; after a wrong call the same
  // text goes to the error output with status 1.
  const test::Outcome asked = test::plot({"--help"});
  EXPECT_EQ(asked.status, 0);
  EXPECT_EQ(asked.out, usage);
  // No argument, two arguments and an empty one are all wrong calls.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"a", "b"},
        std::vector<std::string>{""}}) {
    const test::Outcome wrong = test::plot(args);
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, usage);
    EXPECT_EQ(wrong.out, "");
  }
}

TEST(Command, TellsItsVersion) {
  const test::Outcome asked = test::plot({"--version"});
  EXPECT_EQ(asked.status, 0);
  EXPECT_EQ(asked.out, "lumora-plot 1.04\n");
  EXPECT_EQ(asked.err, "");
  EXPECT_EQ(test::plot({"--version", "x"}).status, 1);  // two arguments: the usage
}

TEST(Command, DrawsARunNamedLikeAnOptionGivenWithItsFolder) {
  const test::ScratchFolder folder;
  for (const char* name : {"--help", "--version", "-h"}) {
    // With the folder in front, the argument no longer equals an option, so it is read as a base
    // name.
    const auto base = (folder / name).string();
    test::write_file(base + ".dat", good_dat());
    const test::Outcome outcome = test::plot({base});
    EXPECT_EQ(outcome.status, 0) << name;
    EXPECT_EQ(outcome.out, "") << name;
    EXPECT_TRUE(std::filesystem::exists(base + ".svg")) << name;
  }
}

TEST(Command, StopsWithAMessageNamingTheFileAndLine) {
  const test::ScratchFolder folder;
  const auto base = (folder / "run").string();
  struct Case {
    std::string dat;  // empty: no .dat file
    std::string da1;  // empty: no .da1 file
    std::string message;
  };
  std::string bad_line = test::dat_line(DatLine{.time = 60});
  // The match starts at the tab before the third value, since the error code 0 has no decimal
  // point. Offset 7 skips two groups of tab, 0 and point plus one more tab, landing on the fifth
  // value, whose two characters are replaced.
  bad_line.replace(bad_line.find("\t0.\t0.\t0.\t") + 7, 2, "x");  // the fifth value, z
  const std::string bad_value = test::dat_header("x") + test::dat_line(DatLine{}) + bad_line;
  // One case each for a missing file, a file that ends too early, a bad value and a line with too
  // few values. The number after the file name is the line in that file, headers included: the
  // .dat header takes two lines, the .da1 header one.
  const Case cases[] = {
      {"", "", "lumora-plot: cannot open " + base + ".dat: No such file or directory\n"},
      {"comment only\n", "",
       "lumora-plot: " + base + ".dat:2: the file ends before the column header line\n"},
      {bad_value, "", "lumora-plot: " + base + ".dat:4: value 5 (z) is not a number: \"x\"\n"},
      {good_dat(), test::da1_header() + "60\t0\n",
       "lumora-plot: " + base + ".da1:2: expected 18 values separated by tabs, found 2\n"},
  };
  for (const Case& c : cases) {
    // Files of the case before must go, because an empty string here means that the file is
    // absent.
    std::filesystem::remove(base + ".dat");
    std::filesystem::remove(base + ".da1");
    if (!c.dat.empty()) test::write_file(base + ".dat", c.dat);
    if (!c.da1.empty()) test::write_file(base + ".da1", c.da1);
    const test::Outcome outcome = test::plot({base});
    EXPECT_EQ(outcome.status, 1) << c.message;
    EXPECT_EQ(outcome.err, c.message);
    // No case in this test succeeds, so a page found here would have been left by a failed run.
    EXPECT_FALSE(std::filesystem::exists(base + ".svg")) << c.message;
  }
}

TEST(Command, StopsWhenThePageCannotBeWritten) {
  const test::ScratchFolder folder;
  const auto base = (folder / "run").string();
  test::write_file(base + ".dat", good_dat());
  // The input is good, so the only thing that can fail is creating the page; the message carries
  // the system's reason.
  std::filesystem::create_directory(base + ".svg");  // a folder in the way
  const test::Outcome outcome = test::plot({base});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "lumora-plot: cannot create " + base + ".svg: Is a directory\n");
}

TEST(Command, LeavesOutADa1FileOfAnotherRun) {
  // A stress run writes no .da1 file, so one of an earlier hydrodynamic run
  // under the same name stays; its number of lines gives it away.
  const test::ScratchFolder folder;
  const auto base = (folder / "run").string();
  test::write_file(base + ".dat", good_dat());  // 2 lines: a .da1 of this run has 1
  // The first line has the time this run would have; only the extra second line marks the file as
  // foreign.
  test::write_file(base + ".da1", test::da1_header() + test::da1_line(60, 0, 0.3, 0.5) +
                                      test::da1_line(120, 0, 0.3, 0.5));
  const test::Outcome outcome = test::plot({base});
  // A mismatch is a warning, not a failure: the page is still drawn, only without the hydro panel.
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "lumora-plot: warning: " + base + ".da1 has 2 lines where " + base +
                             ".dat calls for 1: it is not from the same run and is left out\n");
  const test::XmlElement root = test::parse_xml(test::read_file(base + ".svg"));
  EXPECT_EQ(root.by_id("panel-hydro"), nullptr);

  // The counter-check: with the one line called for, the warning goes and the panel appears, so
  // the line count alone made the difference above.
  test::write_file(base + ".da1", test::da1_header() + test::da1_line(60, 0, 0.3, 0.5));
  EXPECT_EQ(test::plot({base}).err, "");
  EXPECT_NE(test::parse_xml(test::read_file(base + ".svg")).by_id("panel-hydro"), nullptr);
}

// A run killed while writing leaves a last line without its line end: it is
// left out with a note, and the page is that of the whole lines before it.
// The files of a killed run may hold a few lines more or fewer than each
// other: the .da1 file stays on the page.
TEST(Command, LeavesOutACutLastLineWithANote) {
  const test::ScratchFolder folder;
  const auto base = (folder / "run").string();
  // Time and taucws differ from the lines in good_dat, so that drawing any part of this line
  // should alter the page.
  const std::string line = test::dat_line(DatLine{.time = 120, .taucws = 0.4});
  const std::string da1 = test::da1_header() + test::da1_line(60, 0, 0.3, 0.5);
  const std::string da1_line = test::da1_line(120, 0, 0.3, 0.5);
  test::write_file(base + ".dat", good_dat());
  // The page of the two whole lines is the reference for the cut cases, so the test stops here if
  // it cannot be made.
  ASSERT_EQ(test::plot({base}).status, 0);
  const std::string whole_page = test::read_file(base + ".svg");
  const std::string dat_note = "lumora-plot: note: " + base +
                               ".dat:5: the last line is cut (no line end; the run was stopped "
                               "while writing it) and is left out\n";
  const std::string da1_note = "lumora-plot: note: " + base +
                               ".da1:3: the last line is cut (no line end; the run was stopped "
                               "while writing it) and is left out\n";
  struct Case {
    std::string dat, da1, err;  // da1 empty: no .da1 file
  };
  // The first three cut the .dat line after one character, halfway, and just before its line end:
  // even with all its values there, a line without its end is left out. The fourth leaves two
  // whole .da1 lines where two .dat lines call for one. Between two whole files that would be a
  // mismatch, but after a cut it is accepted without a warning. The last cuts both files, and the
  // .dat note comes first.
  const Case cases[] = {
      {good_dat() + line.substr(0, 1), "", dat_note},
      {good_dat() + line.substr(0, line.size() / 2), "", dat_note},
      {good_dat() + line.substr(0, line.size() - 1), "", dat_note},
      {good_dat() + line.substr(0, 7), da1 + da1_line, dat_note},
      {good_dat(), da1 + da1_line.substr(0, 9), da1_note},
      {good_dat() + line.substr(0, 9), da1 + da1_line.substr(0, 3), dat_note + da1_note},
  };
  for (const Case& c : cases) {
    // Otherwise the .da1 file of an earlier case would be read with this one.
    std::filesystem::remove(base + ".da1");
    test::write_file(base + ".dat", c.dat);
    if (!c.da1.empty()) test::write_file(base + ".da1", c.da1);
    const test::Outcome outcome = test::plot({base});
    EXPECT_EQ(outcome.status, 0) << c.err;
    EXPECT_EQ(outcome.err, c.err);
    const std::string page = test::read_file(base + ".svg");
    if (c.da1.empty()) {
      // The pages must be identical, so the cut line may leave no trace in the drawing.
      EXPECT_EQ(page, whole_page);
    } else {
      // The reference page was made without a .da1 file, so here only the presence of the hydro
      // panel is checked.
      EXPECT_NE(test::parse_xml(page).by_id("panel-hydro"), nullptr) << c.err;
    }
  }
}

}  // namespace
}  // namespace lumora
