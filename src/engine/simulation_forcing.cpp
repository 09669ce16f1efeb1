// Forcing that a caller sets for the sub-steps of a data line (a coupled
// model), and the checks it must pass first.
#include <algorithm>
#include <cmath>

#include "cohesive/water.h"
#include "engine/checkin.h"
#include "engine/input.h"
#include "engine/simulation_impl.h"

namespace lumora {
namespace {

std::string codes_text(const ErrList& err) {
  std::string text;
  for (std::int32_t code : err) {
    if (code != 0) text += ' ' + std::to_string(code);
  }
  return text;
}

// The codes of a hydrodynamic line whose checks read a value a coupler sets
// (depth, current, waves): 1 to 7, and 9, whose ripple height must stay
// below the depth.
bool reads_forcing(std::int32_t code) { return (code >= 1 && code <= 7) || code == 9; }

}  // namespace

void Simulation::Impl::check_forcing(const StressLine& line) const {
  if (case_.hydrodynamic()) {
    throw Error("MODE " + std::to_string(case_.mode()) + " takes hydrodynamic data lines.");
  }
  ErrList err;
  check_stress_line(case_.mode(), line, err);
  if (!std::isfinite(line.taucws) || std::find(err.begin(), err.end(), 21) != err.end()) {
    throw Error("The bed shear stress set for the next sub-step is not one (Pa, 0 or more).");
  }
}

void Simulation::Impl::check_forcing(const HydroLine& line) const {
  if (!case_.hydrodynamic()) {
    throw Error("MODE " + std::to_string(case_.mode()) + " takes stress data lines.");
  }
  for (double value : {line.d, line.uz, line.cdir, line.ht, line.per, line.wdir}) {
    if (!std::isfinite(value)) throw Error("A forcing set for the next sub-step is not finite.");
  }
  ErrList err;
  checkin(line, state_.bedcha, state_.conc(), err);
  ErrList forcing_codes{};
  std::size_t used = 0;
  for (std::int32_t code : err) {
    if (reads_forcing(code)) forcing_codes[used++] = code;
  }
  if (used > 0) {
    throw Error("The forcing set for the next sub-step fails the checks of a data line: codes" +
                codes_text(forcing_codes));
  }
  // A line rejected for the state it meets is not simulated: its boundary
  // layer does not matter.
  if (err[0] != 0) return;
  CoreRecord core = state_.core;
  if (!boundary_layer(line, core)) {
    throw Error(
        "The wave-current boundary layer does not converge for the forcing of the next "
        "sub-step.");
  }
}

void Simulation::Impl::replace_forcing(const StressLine& line) {
  if (case_.hydrodynamic()) {
    throw Error("MODE " + std::to_string(case_.mode()) + " takes hydrodynamic data lines.");
  }
  const StressLine kept = stress_;
  stress_ = line;
  stress_.input_line = kept.input_line;
  stress_.dt = kept.dt;
}

void Simulation::Impl::replace_forcing(const HydroLine& line) {
  if (!case_.hydrodynamic()) {
    throw Error("MODE " + std::to_string(case_.mode()) + " takes stress data lines.");
  }
  const HydroLine kept = hydro_;
  hydro_ = line;
  hydro_.input_line = kept.input_line;
  hydro_.dt = kept.dt;
  hydro_.iopt1 = kept.iopt1;
  hydro_.gd = kept.gd;
  hydro_.rhos = kept.rhos;
  if (state_.err[0] == 0) {
    // The boundary layer of the new forcing serves the sub-steps left; one
    // that cannot be found leaves the forcing as it was.
    if (!start_boundary_layer()) {
      hydro_ = kept;
      throw Error(
          "The wave-current boundary layer does not converge for the forcing of the next "
          "sub-step.");
    }
    densvisc(hydro_.temp, hydro_.salin, state_.rhow, state_.visc);
  }
  forcing_replaced_ = true;
}

}  // namespace lumora
