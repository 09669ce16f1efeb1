// A run of a case with one set of parameters: its state, and the simulation
// that runs its data lines sub-step by sub-step into a Sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "lumora/case.h"
#include "lumora/parameters.h"
#include "lumora/sink.h"

namespace lumora {

// What evolves over a run, and what the last sub-step left.
struct State {
  std::int32_t time = 0;  // s at the end of the last sub-step
  double zbed = 0;        // m, bed elevation, positive upward
  Conc conc{};            // kg/m3 per settling class
  double tconc = 0;       // kg/m3, total
  BedProfile bedcha;      // the bed profile
  double rhow = 0;        // kg/m3, water density of the last valid line
  double visc = 0;        // Pa s, dynamic viscosity of the last valid line
  double flume_loss = 0;  // kg/m3, MODE 14: the flume's loss since the rotation started
  bool started = false;   // the initial line has been written
  ErrList err{};          // codes of the current data line
  // The last sub-step
  double taucws = 0;   // Pa, bed shear stress
  double ustcws = 0;   // m/s, shear velocity
  double u100 = 0;     // m/s, current at 1 m
  double tau0eff = 0;  // Pa, effective bed stress
  double zs = 0;       // m, lowering of the surface
  double edrate = 0;   // kg/m2/s, positive for erosion
  double sedm = 0;     // kg/s/m, suspended transport
  double taos = 0;     // Pa, stress passed on by an Ulva cover
};

// Runs a case with one set of parameters. Not shared between threads: one
// Simulation per thread, any number at once.
class Simulation {
 public:
  Simulation(const Parameters& parameters, const Case& input);
  ~Simulation();
  // A copy goes on from the same state and shares nothing it changes. A
  // moved-from Simulation may only be destroyed or assigned to.
  Simulation(const Simulation& other);
  Simulation& operator=(const Simulation& other);
  Simulation(Simulation&&) noexcept;
  Simulation& operator=(Simulation&&) noexcept;

  // Every data line of the case, in order.
  void run(Sink& sink);
  // One data line (of the case's kind): its checks, its codes when rejected,
  // the initial line before the first line, then one line per sub-step. A
  // hydrodynamic line on which the wave-current boundary layer does not
  // converge is rejected with code 25, and the run goes on from the state
  // before it. A sub-step whose line would show a value that is not a finite
  // number ends the run with the Error "The run stopped at time T s (input
  // line N): a result is not a finite number.", T the time of the last line
  // the sink has; the sink does not see that line.
  void run_line(const StressLine& line, Sink& sink);
  void run_line(const HydroLine& line, Sink& sink);

  // run_line in pieces, for a caller that steps the model: begin_line does
  // everything before the first sub-step and returns the number of sub-steps
  // (1 for a rejected line); next_substep runs one, false when none is left.
  int begin_line(const StressLine& line, Sink& sink);
  int begin_line(const HydroLine& line, Sink& sink);
  bool next_substep(Sink& sink);
  // The next sub-step shortened to end at time `until` (s), for a caller that
  // must stop at a time inside it (a coupled model): the rest is left as the
  // next sub-step, under the same forcing and boundary layer. A sub-step that
  // ends at or before `until` runs whole, as next_substep runs it. False when
  // none is left. Throws Error when `until` is before the current time, or at
  // it while the next sub-step lasts longer than 0 s. A run that never passes
  // `until` never splits a sub-step, so its lines are those of the file.
  bool next_substep(Sink& sink, std::int32_t until);

  // The sub-steps left in the current data line (the rest of a split sub-step
  // counts as one).
  int substeps_left() const;
  // The length (s) of the next sub-step: of the current data line, else the
  // first one of the case's next data line as its checks make it (0 for a
  // rejected line); 0 at the end of the case.
  double time_step() const;
  // The time (s) the run reaches when the current data line and the case's
  // data lines not yet begun run as they stand: worked out by running a copy
  // of this simulation into a CountingSink (about 0.3 us a sub-step), so it
  // knows which lines the state they meet rejects. The case's data lines are
  // taken in order: after n lines begun, the next one is the case's line n.
  std::int32_t end_time() const;
  // The data lines begun so far.
  std::size_t lines_begun() const;

  // For a caller that sets the forcing of each sub-step (a coupled model):
  // the sub-steps left in the current data line run under the values of
  // `line` instead of those begin_line was given. Kept from begin_line: dt,
  // input_line, the codes (so the sub-steps and time stay those of the line)
  // and, in the hydrodynamic modes, the fixed bed option, grain size and
  // sediment density. A hydrodynamic line of a valid data line sets the water
  // density and viscosity from its salinity and temperature, and its
  // boundary layer serves the sub-steps left. Throws Error for a line of the
  // other kind, and for waves and current whose boundary layer does not
  // converge (then the forcing stays as it was).
  void replace_forcing(const StressLine& line);
  void replace_forcing(const HydroLine& line);

  // Throws Error when a coupler's forcing in `line` cannot be run: a value
  // that is not finite, a value that fails the checks of a data line (the
  // stress; the depth, current and waves and the checks that read them), or,
  // for a line the state would accept, waves and current whose boundary layer
  // does not converge. A caller that checks first may raise the fault where
  // it was made instead of having the line rejected. Changes nothing.
  void check_forcing(const StressLine& line) const;
  void check_forcing(const HydroLine& line) const;

  // The codes that the checks of `line`'s own values give it against the bed
  // and concentrations of the state as it stands: not those of the time the
  // run reaches (17, 18) or of its boundary layer (25). Changes nothing.
  ErrList line_codes(const StressLine& line) const;
  ErrList line_codes(const HydroLine& line) const;

  // The state as it stands, as values.
  State state() const;
  // s, the time at the end of the last sub-step (state().time).
  std::int32_t time() const;
  const Parameters& parameters() const;
  const Case& input() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumora
