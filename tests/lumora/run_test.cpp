#include "lumora/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lumora/stop.h"

namespace lumora {
namespace {

TEST(ChooseSubsteps, CutsADataLineIntoMinutes) {
  const struct {
    int first_code, dt, mode;
    int nbstep;
    double timedr;
  } cases[] = {
      {0, 60, 10, 1, 60.0},   {0, 45, 10, 1, 45.0},      {0, 1, 12, 1, 1.0},
      {0, 300, 10, 5, 60.0},  {0, 3600, 14, 60, 60.0},   {0, 120, 12, 2, 60.0},
      {0, 300, 11, 1, 300.0},  // MODE 11: one sub-step of the whole line
      {0, 30, 11, 1, 30.0},
      {0, 150, 7, 2, 60.0},    // the odd 30 s are dropped
      {0, 0, 7, 1, 0.0},       {0, -5, 7, 1, -5.0},
      {20, 90, 10, 1, 0.0},    // an error line: one sub-step of no time
      {21, 300, 11, 1, 0.0},   {17, 600, 7, 1, 0.0},
  };
  for (const auto& c : cases) {
    const SubSteps steps = choose_substeps(c.first_code, c.dt, c.mode);
    EXPECT_EQ(steps.nbstep, c.nbstep) << c.first_code << " " << c.dt << " " << c.mode;
    EXPECT_EQ(steps.timedr, c.timedr) << c.first_code << " " << c.dt << " " << c.mode;
  }
}

// Fault pinned: the time of a MODE 11 run of long lines went past the 32-bit
// count of seconds (an out-of-range conversion); such a line gets code 20.
TEST(PassesTimeLimit, KeepsTheTimeWithin32Bits) {
  const struct {
    std::int32_t time;
    SubSteps substeps;
    bool passes;
  } cases[] = {
      {0, {1, 2147483647.0}, false},  {1, {1, 2147483647.0}, true},
      {2147483640, {1, 7.0}, false},  {2147483640, {1, 60.0}, true},
      {2147483587, {1, 60.0}, false}, {2147483588, {1, 60.0}, true},
      {0, {35791394, 60.0}, false},   {60, {35791394, 60.0}, true},
      {2147483647, {1, 0.0}, false},  // an error line takes no time
  };
  for (const auto& c : cases) {
    EXPECT_EQ(passes_time_limit(c.time, c.substeps), c.passes)
        << c.time << " " << c.substeps.nbstep << " " << c.substeps.timedr;
  }
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumora-run-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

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

// Regression: a bed roughness of 0 (which a parameter file can give) made the
// wave-current boundary-layer iteration loop for ever. The run now stops with
// status 1 and a message, and keeps everything written before that sub-step.
TEST(Run, NonConvergingBoundaryLayerStopsAfterSavingTheLinesBefore) {
  TempFolder folder;
  const std::filesystem::path dir = folder.path();
  std::ofstream(dir / "stops.in") << hydro_input(true);
  std::ofstream(dir / "before.in") << hydro_input(false);
  std::istringstream no_input;

  std::ostringstream console;
  lumora::Run stopped(console, no_input);
  stopped.start(std::vector<std::string>{(dir / "stops.in").string(), (dir / "stops").string()});
  stopped.model().cconst.z0coh = 0;
  EXPECT_TRUE(stopped.next_line());
  try {
    stopped.next_line();
    ADD_FAILURE() << "the run did not stop";
  } catch (const Stop& stop) {
    EXPECT_EQ(stop.status(), 1);
  }
  EXPECT_EQ(console.str(),
            " The wave-current boundary-layer iteration did not converge (check Z0COH).\n");

  std::ostringstream quiet;
  lumora::Run before(quiet, no_input);
  before.start(std::vector<std::string>{(dir / "before.in").string(), (dir / "before").string()});
  before.model().cconst.z0coh = 0;
  while (before.next_line()) {
  }
  before.finish();
  EXPECT_EQ(quiet.str(), "");
  for (const char* ext : {".tab", ".dat", ".txt", ".da1", ".da2"}) {
    EXPECT_EQ(read_file(dir / (std::string("stops") + ext)),
              read_file(dir / (std::string("before") + ext)))
        << ext;
  }
  // The header and the two sub-steps of the current.
  const std::string da1 = read_file(dir / "stops.da1");
  EXPECT_EQ(std::count(da1.begin(), da1.end(), '\n'), 3);
}

TEST(Run, TextOptionsStopWithStatusZero) {
  std::istringstream no_input;
  for (const char* option : {"-?", "/?", "-c", "-C", "-l", "-L"}) {
    std::ostringstream console;
    lumora::Run run(console, no_input);
    try {
      run.execute(std::vector<std::string>{option});
      ADD_FAILURE() << option << " did not stop";
    } catch (const Stop& stop) {
      EXPECT_EQ(stop.status(), 0) << option;
    }
    EXPECT_FALSE(console.str().empty()) << option;
  }
}

}  // namespace
}  // namespace lumora
