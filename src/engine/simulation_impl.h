// Inside a Simulation: the state in the model's own blocks, the data line
// being run and its sub-steps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cohesive/bed.h"
#include "cohesive/params.h"
#include "engine/core_record.h"
#include "engine/parameters_access.h"
#include "lumora/simulation.h"
#include "varnox-core/blocks.h"
#include "varnox-core/gyroflume.h"
#include "varnox-core/varnox.h"

namespace lumora {

// What evolves over a run, and what the last sub-step left, as the model
// routines take it.
struct RunState {
  std::int32_t time = 0;  // s at the end of the last sub-step
  double zbed = 0;        // m, bed elevation, positive upward
  // The .tab line handed to the sinks, kept here: its concentrations are the
  // run's own (kg/m3 per settling class), so a sub-step copies nothing to
  // show them.
  CohesiveLine line;
  Conc& conc() { return line.conc; }
  const Conc& conc() const { return line.conc; }
  double tconc = 0;      // kg/m3, total
  Bed bedcha;            // the bed profile
  double rhow = 0;       // kg/m3, water density of the last valid line
  double visc = 0;       // Pa s, dynamic viscosity of the last valid line
  Gyroflume gyroflume;   // MODE 14: the flume loss since the rotation started
  bool started = false;  // the initial line has been written
  ErrList err{};         // codes of the current data line
  // The last sub-step
  double taucws = 0;   // Pa, bed shear stress
  double ustcws = 0;   // m/s, shear velocity
  double u100 = 0;     // m/s, current at 1 m
  double tau0eff = 0;  // Pa, effective bed stress
  double zs = 0;       // m, lowering of the surface
  double edrate = 0;   // kg/m2/s, positive for erosion
  double sedm = 0;     // kg/s/m, suspended transport
  double taos = 0;     // Pa, stress passed on by an Ulva cover
  CoreRecord core;     // hydrodynamic modes: the boundary layer and the step
};

class Simulation::Impl {
 public:
  Impl(const Parameters& parameters, const Case& input);

  int begin_line(const StressLine& line, Sink& sink);
  int begin_line(const HydroLine& line, Sink& sink);
  bool next_substep(Sink& sink);
  bool next_substep(Sink& sink, std::int32_t until);
  int substeps_left() const { return substeps_ - next_substep_; }
  double time_step() const;
  std::int32_t end_time() const;
  std::size_t lines_begun() const { return lines_begun_; }
  void replace_forcing(const StressLine& line);
  void replace_forcing(const HydroLine& line);
  void check_forcing(const StressLine& line) const;
  void check_forcing(const HydroLine& line) const;

  State state() const;
  const RunState& run_state() const { return state_; }
  const Parameters& parameters() const { return parameters_; }
  const Case& input() const { return case_; }

 private:
  void add_time_limit_code();
  bool start_boundary_layer();
  // The record of the boundary layer of `line`; false when it does not converge.
  bool boundary_layer(const HydroLine& line, CoreRecord& core) const;
  int begin_checked_line(Sink& sink, int input_line);
  std::size_t case_line_count() const;
  void run_line(const StressLine& line, Sink& sink);
  void run_line(const HydroLine& line, Sink& sink);
  void run_substep(Sink& sink, double length, bool whole);
  void stress_substep(double length, double& sscmes);
  void hydro_substep(double length, bool first_of_line);
  // What a cohesive step leaves in the state.
  void keep_step(const CohesiveResult& step);
  void write_line(Sink& sink, std::int32_t time, double taucws, double zs, double edrate,
                  double sscmes);

  Parameters parameters_;
  Case case_;
  RunState state_;
  double d_ = 0;      // m, water depth of the stress modes
  double u100_ = 0;   // m/s, current at 1 m of the stress modes
  double aulva_ = 0;  // Ulva cover of the stress modes
  // The data line being run
  StressLine stress_;
  HydroLine hydro_;
  int substeps_ = 0;                 // of the current line
  int next_substep_ = 0;             // index of the next one
  double timedr_ = 0;                // s, duration of each
  double next_length_ = 0;           // s, of the next one: timedr_, or the rest of a split one
  std::size_t lines_begun_ = 0;      // data lines begun so far
  bool forcing_replaced_ = false;    // the next sub-step's boundary layer is not the line's
  CoreLine core_line_;               // the .da1/.da2 line handed to the sinks
  std::int32_t last_line_time_ = 0;  // s, of the last line handed to the sink
};

}  // namespace lumora
