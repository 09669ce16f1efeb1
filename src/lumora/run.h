// One run of the program: every value of the run, its start, the time loop
// over the data lines of the input file, and its end.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <span>
#include <string>

#include "cohesive/bed.h"
#include "cohesive/params.h"
#include "lumora/cli.h"
#include "lumora/codes.h"
#include "lumora/gyroflume.h"
#include "lumora/input.h"
#include "lumora/output.h"
#include "varnox-core/blocks.h"
#include "varnox-core/varnox.h"

namespace lumora {

// How a data line is cut into sub-steps.
struct SubSteps {
  std::int32_t nbstep;  // number of sub-steps
  double timedr;        // s, duration of each
};

// An error line gets one sub-step of 0 s; a line of up to 60 s, or any line in
// MODE 11, one of dt; a longer line whole minutes (the remainder is dropped).
SubSteps choose_substeps(std::int32_t first_code, std::int32_t dt, std::int32_t mode);

// True when sub-steps that start at time (s) would end past the largest time a
// 32-bit count of seconds holds (about 68 years).
bool passes_time_limit(std::int32_t time, SubSteps substeps);

class Run {
 public:
  // Messages go to console; console_in answers the questions of the example
  // files.
  Run(std::ostream& console, std::istream& console_in);

  // The whole program for the command-line arguments after the program name:
  // returns the exit status of a normal end. Every other end throws Stop.
  int execute(std::span<const std::string> args);

  // The steps of execute. start reads the command line and the first lines of
  // the input file and creates the output files (a text option ends in
  // Stop(0)); next_line simulates one data line, false at the end of the input
  // file; finish closes the files.
  void start(std::span<const std::string> args);
  bool next_line();
  void finish();

  // The shared blocks of the run, as a parameter file would change them after
  // start.
  Model& model() { return model_; }

 private:
  void open_files();
  void write_line(std::int32_t time, double taucws, double zs, double edrate, double sscmes);
  void stress_substep(double& sscmes);
  void hydro_substep(bool first_of_line);
  // Reads the next data line and sets err; false at the end of the input file.
  bool read_stress_line();
  bool read_hydro_line();
  [[noreturn]] void stop_not_converged();

  std::ostream& console_;
  std::istream& console_in_;

  Model model_;  // the cohesive parameters and constants, the core's result blocks
  FileNames names_;
  std::unique_ptr<InputFile> input_;
  std::unique_ptr<Output> output_;

  std::int32_t mode_ = 0;
  // Water and sediment
  double d_ = 0;      // m, water depth
  double salin_ = 0;  // salinity
  double temp_ = 0;   // degrees C
  double rhow_ = 0;   // kg/m3, water density
  double visc_ = 0;   // Pa s, dynamic viscosity
  Conc conc_{};       // kg/m3 per settling class
  double tconc_ = 0;  // kg/m3, total
  Bed bedcha_;
  ErrList err_{};
  // Time and bed
  std::int32_t time_ = 0;     // s at the end of the current sub-step
  std::int32_t nbstep_ = -1;  // -1 until the initial line is written
  double timedr_ = 0;         // s, duration of a sub-step
  double zbed_ = 0;           // m, bed elevation, positive upward
  double zs_ = 0;             // m, lowering of the surface in the last sub-step
  double edrate_ = 0;         // kg/m2/s, positive for erosion
  double sedm_ = 0;           // kg/s/m, suspended transport
  double taos_ = 0;           // Pa, stress passed on by an Ulva cover
  // Forcing
  double taucws_ = 0;  // Pa, bed shear stress
  double ustcws_ = 0;  // m/s, shear velocity
  double u100_ = 0;    // m/s, current at 1 m
  double aulva_ = 0;   // Ulva cover, 0..1
  // A stress data line; values that no read has set are 0
  std::int32_t dt_ = 0;  // s, duration of the data line
  double sscmes_ = 0;    // kg/m3, measured concentration
  double obs2_ = 0;      // flume exchange concentration
  double rot_ = 0;       // flume rotation
  Gyroflume gyroflume_;  // MODE 14: the flume loss accumulated since the rotation started
  // A hydrodynamic data line (MODE below 10), and what the core step left
  HydroLine hydro_;
  CoreResults core_;
};

}  // namespace lumora
