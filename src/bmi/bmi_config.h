// The configuration file of the model behind the Basic Model Interface: a
// small TOML file naming the input file and, optionally, the parameters.
//
//   input = "tidal.in"        # the input file, relative to this file's folder
//   params = "indata.cst"     # optional: a parameter file
//   [params]                  # or optional: keys of the parameter table
//   E0 = 2e-5
//
// A coupler that drives the model with set_value alone gives, instead of an
// input file, the first line and the run's length; the data lines are then
// time_step seconds each with no forcing (0 Pa; in the hydrodynamic modes the
// first line's depth, salinity and temperature, no current at 1 m, no waves):
//
//   mode = 10                 # a mode of the input files
//   depth = 2.0               # m
//   salinity = 30.0
//   temperature = 10.0        # degrees C
//   concentrations = [0.0, 0.0, 0.05]  # kg/m3, classes 1 on (the rest 0)
//   bed = [[0.0, 0.2, 150.0], # rows: depth (m), critical erosion stress (Pa),
//          [0.05, 0.8, 300.0]]#   dry density (kg/m3)
//   end_time = 86400          # s, a whole multiple of time_step
//   time_step = 60            # s: 1 to 60, or a multiple of 60
//
// The TOML read here: comments, strings in double or single quotes, numbers,
// arrays of numbers (of arrays of numbers for bed, over several lines),
// one table named params; nothing else.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lumora/lumora.h"

namespace lumora {

// The most data lines a described run makes (each takes about 50 bytes in
// the stress modes, 150 in the hydrodynamic ones).
constexpr std::int32_t kMaxCoupledLines = 1'000'000;

// The first line and the length of a run with no input file.
struct BmiFirstLine {
  std::int32_t mode = 0;
  double depth = 0;                              // m
  double salinity = 0;
  double temperature = 0;                        // degrees C
  std::vector<double> concentrations;            // kg/m3, up to 21 classes
  std::vector<std::array<double, 3>> bed;        // depth (m), stress (Pa), density (kg/m3)
  std::int32_t end_time = 0;                     // s
  std::int32_t time_step = 0;                    // s, of each data line
};

struct BmiConfig {
  std::string input;                                   // path of the input file; empty for
  std::optional<BmiFirstLine> first;                   // a run described here instead
  std::string params_file;                             // path of a parameter file; empty for none
  std::vector<std::pair<std::string, double>> params;  // parameter keys set, in file order
};

// Reads the configuration file at `path`; relative paths in it are taken from
// its folder. Throws Error naming the file and line of what it cannot use.
BmiConfig read_bmi_config(const std::string& path);

// The same from the text of a file called `name` in the folder `folder`.
BmiConfig parse_bmi_config(std::string_view text, const std::string& name,
                           const std::string& folder);

// The case of a configuration: its input file, or the data lines of the run
// it describes. Throws Error as the input files' reader does, naming `name`.
Case bmi_case(const BmiConfig& config, const std::string& name);

}  // namespace lumora
