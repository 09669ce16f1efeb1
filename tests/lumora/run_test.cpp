#include "lumora/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_files.h"

namespace lumora {
namespace {

using testing_files::read_file;
using testing_files::TempFolder;

std::string input_text(const char* conc3, const char* stress) {
  std::string text = "Two runs\n12 2.0 30. 10.";
  for (int i = 1; i <= 21; ++i) text += i == 3 ? std::string(" ") + conc3 : " 0.";
  text += " 3 0. 0.01 0.05 0.1 0.2 0.4 150. 200. 300.\n";
  for (int i = 0; i < 5; ++i) text += std::string("600 ") + stress + " 0.1\n";
  return text;
}

// Two runs in one process, stepped in turns, give what each gives alone.
TEST(Run, TwoRunsShareNothing) {
  TempFolder folder;
  const std::filesystem::path dir = folder.path();
  std::ofstream(dir / "a.in") << input_text("0.05", "0.3");
  std::ofstream(dir / "b.in") << input_text("0.2", "0.05");
  const std::vector<std::string> args_a = {(dir / "a.in").string(), (dir / "alone_a").string()};
  const std::vector<std::string> args_b = {(dir / "b.in").string(), (dir / "alone_b").string()};
  std::istringstream no_input;
  std::ostringstream console;
  EXPECT_EQ(lumora::Run(console, no_input).execute(args_a), 0);
  EXPECT_EQ(lumora::Run(console, no_input).execute(args_b), 0);

  lumora::Run a(console, no_input);
  lumora::Run b(console, no_input);
  a.start(std::vector<std::string>{args_a[0], (dir / "turns_a").string()});
  b.start(std::vector<std::string>{args_b[0], (dir / "turns_b").string()});
  bool more_a = true;
  bool more_b = true;
  while (more_a || more_b) {
    if (more_a) more_a = a.next_line();
    if (more_b) more_b = b.next_line();
  }
  a.finish();
  b.finish();
  EXPECT_EQ(console.str(), "");
  for (const char* ext : {".tab", ".dat", ".txt"}) {
    EXPECT_EQ(read_file(dir / (std::string("turns_a") + ext)),
              read_file(dir / (std::string("alone_a") + ext)));
    EXPECT_EQ(read_file(dir / (std::string("turns_b") + ext)),
              read_file(dir / (std::string("alone_b") + ext)));
  }
  EXPECT_NE(read_file(dir / "alone_a.tab"), read_file(dir / "alone_b.tab"));
  EXPECT_NE(read_file(dir / "alone_a.tab").find('\n'), std::string::npos);
}

// Fault pinned: the second line took the time past 2147483647 s; it is now an
// error line with code 20 and the run goes on from the same time.
TEST(Run, RejectsALineThatWouldRunPastTheLargestTime) {
  TempFolder folder;
  const std::filesystem::path dir = folder.path();
  std::string text = "Long lines\n11 2.0 30. 10.";
  for (int i = 1; i <= 21; ++i) text += " 0.";
  text += " 1 0. 0.2 0.\n2147483640 0.\n60 0.\n7 0.\n";
  std::ofstream(dir / "long.in") << text;
  std::istringstream no_input;
  std::ostringstream console;
  const std::vector<std::string> args = {(dir / "long.in").string(), (dir / "long").string()};
  EXPECT_EQ(lumora::Run(console, no_input).execute(args), 0);
  EXPECT_EQ(console.str(), "");
  std::vector<std::string> starts;
  std::istringstream lines(read_file(dir / "long.tab"));
  for (std::string line; std::getline(lines, line);) {
    starts.push_back(line.substr(0, line.find('\t', line.find('\t') + 1)));
  }
  EXPECT_EQ(starts, (std::vector<std::string>{"0\t0", "2147483640\t0", "0.\t20", "2147483647\t0"}));
  EXPECT_EQ(read_file(dir / "long.txt"), "Input line 4: error/warning codes 20\n");
}

std::string hydro_input(bool with_waves_and_current) {
  std::string text = "Waves and current over a bed of no roughness\n7 10. 30. 10.";
  for (int i = 1; i <= 21; ++i) text += i == 6 ? " 0.01" : " 0.";
  text += " 3 0. 0.01 0.05 0.2 0.5 1.5 150. 200. 300.\n";
  // Current only: the profile falls back on the grain roughness.
  text += "120 7 10. 0.3 1. 0. 0. 0. 0. 0. 0. 0. 0. 0. 30. 10. 0. 0.\n";
  if (with_waves_and_current) {
    text += "60 7 10. 0.3 1. 0. 1. 8. 30. 0. 0. 0. 0. 0. 30. 10. 0. 0.\n";
  }
  return text;
}

// A parameter file that sets only Z0COH, to 0.
std::string zero_roughness() {
  std::string line;
  for (int i = 1; i <= 29; ++i) line += i == 26 ? "0. " : i <= 27 ? "-999. " : "-999 ";
  return line + "\n";
}

// Regression: a bed roughness of 0 (which a parameter file can give) made the
// wave-current boundary-layer iteration loop for ever, and then stopped the
// run. The line is now rejected with code 25: the run ends normally, with the
// lines of the current before it and one error line for it.
TEST(Run, NonConvergingBoundaryLayerRejectsTheLineWithCode25) {
  TempFolder folder;
  const std::filesystem::path dir = folder.path();
  std::ofstream(dir / "stops.in") << hydro_input(true);
  std::ofstream(dir / "before.in") << hydro_input(false);
  std::ofstream(dir / "rough.cst") << zero_roughness();
  std::istringstream no_input;

  std::ostringstream console;
  const std::vector<std::string> stops = {(dir / "stops.in").string(), (dir / "stops").string(),
                                          (dir / "rough.cst").string()};
  EXPECT_EQ(lumora::Run(console, no_input).execute(stops), 0);
  EXPECT_EQ(console.str(), "");

  std::ostringstream quiet;
  const std::vector<std::string> before = {(dir / "before.in").string(), (dir / "before").string(),
                                           (dir / "rough.cst").string()};
  EXPECT_EQ(lumora::Run(quiet, no_input).execute(before), 0);
  for (const char* ext : {".tab", ".dat", ".da1", ".da2"}) {
    const std::string kept = read_file(dir / (std::string("before") + ext));
    const std::string all = read_file(dir / (std::string("stops") + ext));
    EXPECT_EQ(all.substr(0, kept.size()), kept) << ext;
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'),
              std::count(kept.begin(), kept.end(), '\n') + 1)
        << ext;
  }
  EXPECT_EQ(read_file(dir / "stops.txt"),
            read_file(dir / "before.txt") + "Input line 4: error/warning codes 25\n");
  const std::string tab = read_file(dir / "stops.tab");
  EXPECT_EQ(tab.substr(tab.rfind('\n', tab.size() - 2) + 1, 6), "0.\t25\t");
}

// A run holds a lock on its .tab file from its start to its end: a second
// run on the same base name stops at once, touching nothing, and the first
// one writes what it would alone. After the first, the base is free again.
TEST(Run, ASecondRunOnTheSameFilesStopsAtOnce) {
  TempFolder folder;
  const std::filesystem::path dir = folder.path();
  std::ofstream(dir / "a.in") << input_text("0.05", "0.3");
  std::ofstream(dir / "b.in") << input_text("0.2", "0.05");
  const std::string base = (dir / "out").string();
  std::istringstream no_input;
  std::ostringstream console;
  EXPECT_EQ(
      lumora::Run(console, no_input)
          .execute(std::vector<std::string>{(dir / "a.in").string(), (dir / "alone").string()}),
      0);

  lumora::Run first(console, no_input);
  first.start(std::vector<std::string>{(dir / "a.in").string(), base});
  EXPECT_TRUE(first.next_line());
  std::ostringstream second_console;
  EXPECT_EQ(lumora::Run(second_console, no_input)
                .execute(std::vector<std::string>{(dir / "b.in").string(), base}),
            1);
  EXPECT_EQ(second_console.str(), " " + base + ".tab is being written by another run.\n");
  while (first.next_line()) {
  }
  first.finish();
  EXPECT_EQ(console.str(), "");
  for (const char* ext : {".tab", ".dat", ".txt"}) {
    EXPECT_EQ(read_file(dir / (std::string("out") + ext)),
              read_file(dir / (std::string("alone") + ext)))
        << ext;
  }
  EXPECT_EQ(lumora::Run(console, no_input)
                .execute(std::vector<std::string>{(dir / "b.in").string(), base}),
            0);
  EXPECT_NE(read_file(dir / "out.tab"), read_file(dir / "alone.tab"));
}

TEST(Run, TextOptionsStopWithStatusZero) {
  std::istringstream no_input;
  for (const char* option : {"-?", "/?", "-c", "-C", "-l", "-L"}) {
    std::ostringstream console;
    lumora::Run run(console, no_input);
    EXPECT_EQ(run.execute(std::vector<std::string>{option}), 0) << option;
    EXPECT_FALSE(console.str().empty()) << option;
  }
}

}  // namespace
}  // namespace lumora
