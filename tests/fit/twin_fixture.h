// A twin experiment made in the test: a small MODE 12 flume run whose
// measured concentrations come from the model itself with known parameters
// (and a little noise), in a fresh folder with a study to fit it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fit/command.h"
#include "lumora/lumora.h"
#include "scratch_files.h"

namespace lumora::fit::testing {

inline constexpr double kTrueE0 = 3e-5;      // kg/m2/s
inline constexpr double kTrueKfloc = 0.002;  // settling factor

// Stress steps of 0.1 Pa every 20 minutes (six of them, to 0.6 Pa, unless
// told), then 40 quiet minutes; one-minute lines.
inline std::string twin_input(const std::vector<double>& measured, std::size_t stress_steps = 6) {
  std::string text = "Twin flume: stress steps then rest (MODE 12)\n";
  text +=
      "12  0.3  30.  15.  0.0  0.0  0.0  0.0  0.01  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0  "
      "0.0  0.0  0.0  0.0  0.0  0.0  0.0  4  0.0  0.002  0.01  0.05  0.1  0.2  0.4  0.8  150.  "
      "250.  350.  450.\n";
  const std::size_t stressed = 20 * stress_steps;
  for (std::size_t i = 0; i < stressed + 40; ++i) {
    const double tau = i < stressed ? 0.1 * static_cast<double>(1 + i / 20) : 0.0;
    char line[64];
    std::snprintf(line, sizeof line, "60  %.2f  %.9g\n", tau,
                  measured.empty() ? -1.0 : measured[i]);
    text += line;
  }
  return text;
}

inline Parameters true_parameters() {
  Parameters p;
  p.set("E0", kTrueE0);
  p.set("KFLOC", kTrueKfloc);
  return p;
}

// The model's total concentration at the end of each data line, times
// (1 + noise) with a normal noise of the given relative size.
inline std::vector<double> measured_concentrations(double noise, unsigned seed,
                                                   std::size_t stress_steps = 6) {
  const Case input = Case::from_text(twin_input({}, stress_steps));
  MemorySink lines;
  Simulation(true_parameters(), input).run(lines);
  std::mt19937 random(seed);
  std::normal_distribution<double> normal(0.0, noise);
  std::vector<double> measured;
  // Row 0 is the initial line; row i+1 ends data line i (one sub-step each).
  for (std::size_t i = 1; i < lines.rows().size(); ++i) {
    measured.push_back(lines.rows()[i][7] * (1 + (noise > 0 ? normal(random) : 0.0)));
  }
  return measured;
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
  testing_files::write_file(path, text);
}

inline std::string read_text(const std::filesystem::path& path) {
  return testing_files::read_file(path);
}

// The simplex polish: the objective has kinks (bed layers, settling classes)
// on which the quadratic model of BOBYQA can stall.
inline const char* kTwinMethod = R"([method]
name = "lhs"
runs = 300
seed = 5
polish = "sbplx"
polish_runs = 200
)";

// twin.in (measurements in its lines) and fit.toml fitting E0 and KFLOC.
inline std::filesystem::path write_twin(const std::filesystem::path& folder, double noise,
                                        const std::string& method = kTwinMethod) {
  write_text(folder / "twin.in", twin_input(measured_concentrations(noise, 1)));
  const std::string study = std::string(R"(out = "twin"
[[experiment]]
input = "twin.in"

[objective]
metric = "rmse"

[parameters]
E0 = { min = 1e-6, max = 1e-3, scale = "log" }
KFLOC = { min = 0.0002, max = 0.02, scale = "log" }
RHOMUD = { value = 50 }

)") + method;
  write_text(folder / "fit.toml", study);
  return folder / "fit.toml";
}

// lumora-fit's command run in this process: its status and what it printed.
struct Outcome {
  int status;
  std::string out, err;
};

inline Outcome fit(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = fit_command(args, out, err, false);
  return {status, out.str(), err.str()};
}

// lumora-fit (the program at `binary`) started on `study` in a child
// process, quiet and with its output dropped, for a test that kills it.
// Returns the child's pid (-1 when it cannot be made).
inline pid_t start_fit(const char* binary, const std::filesystem::path& study,
                       const char* threads) {
  const pid_t child = fork();
  if (child == 0) {
    const std::string path = study.string();
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execl(binary, binary, path.c_str(), "--threads", threads, "--quiet",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

}  // namespace lumora::fit::testing
