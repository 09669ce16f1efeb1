// A run of the model: the rules of a data line, its sub-steps and their lines.
#include <cmath>

#include "cohesive/cohesive.h"
#include "cohesive/water.h"
#include "engine/input.h"
#include "engine/substeps.h"
#include "lumora/lumora.h"
#include "text/freeform_write.h"
#include "varnox-core/varnox.h"

namespace lumora {

Simulation::Simulation(const Parameters& parameters, const Case& input)
    : parameters_(parameters), case_(input) {
  const FirstLine& first = case_.first();
  state_.conc = first.conc;
  state_.bedcha = case_.initial_bed();
  d_ = first.d;
  if (first.mode > 9) {
    // A stress line gives the stress alone: no seaweed, and the current at
    // 1 m that the suspended transport is reckoned with is 1 m/s.
    u100_ = 1.0;
    aulva_ = 0;
    densvisc(first.temp, first.salin, state_.rhow, state_.visc);
  }
  for (double c : state_.conc) state_.tconc += c;
}

namespace {

// Hands the sink each note before the data line whose reading made it: the
// notes of a read are about its lines and those before it, the next read's
// begin after it.
template <typename DataLine>
void run_with_notes(Simulation& simulation, std::span<const DataLine> lines,
                    const InputNotes& notes, Sink& sink) {
  const std::vector<InputNote>& shown = notes.shown;
  std::size_t next_note = 0;
  for (const DataLine& line : lines) {
    for (; next_note < shown.size() && shown[next_note].first_line <= line.input_line;
         ++next_note) {
      sink.note(shown[next_note]);
    }
    simulation.run_line(line, sink);
  }
  for (; next_note < shown.size(); ++next_note) sink.note(shown[next_note]);
  if (notes.lines_left > 0) sink.note(InputNote{0, 0, more_notes_line(notes.lines_left)});
}

}  // namespace

void Simulation::run(Sink& sink) {
  if (case_.hydrodynamic()) {
    run_with_notes(*this, case_.hydro_lines(), case_.notes(), sink);
  } else {
    run_with_notes(*this, case_.stress_lines(), case_.notes(), sink);
  }
}

void Simulation::run_line(const StressLine& line, Sink& sink) {
  begin_line(line, sink);
  while (next_substep(sink)) {
  }
}

void Simulation::run_line(const HydroLine& line, Sink& sink) {
  begin_line(line, sink);
  while (next_substep(sink)) {
  }
}

int Simulation::begin_line(const StressLine& line, Sink& sink) {
  if (case_.hydrodynamic()) {
    throw Error(" MODE " + std::to_string(case_.mode()) + " takes hydrodynamic data lines.\n");
  }
  stress_ = line;
  check_stress_line(case_.mode(), line, state_.err);
  add_time_limit_code();
  return begin_checked_line(sink, line.input_line);
}

int Simulation::begin_line(const HydroLine& line, Sink& sink) {
  if (!case_.hydrodynamic()) {
    throw Error(" MODE " + std::to_string(case_.mode()) + " takes stress data lines.\n");
  }
  hydro_ = line;
  stress_ = StressLine{};  // no measured concentration
  stress_.dt = line.dt;
  const double rhow = state_.rhow;
  const double visc = state_.visc;
  accept_hydro_line(line, state_.bedcha, state_.conc, state_.err, state_.rhow, state_.visc);
  add_time_limit_code();
  if (state_.err[0] == 0 && !start_boundary_layer()) {
    // A line the boundary layer cannot be found for is not simulated: the run
    // goes on from the state before it, its water properties included.
    add_code(state_.err, kBoundaryLayerNotConverged);
    state_.rhow = rhow;
    state_.visc = visc;
  }
  return begin_checked_line(sink, line.input_line);
}

void Simulation::add_time_limit_code() {
  // The time column counts seconds in 32 bits: a line that would run past it
  // is rejected for its duration.
  if (state_.err[0] == 0 &&
      passes_time_limit(state_.time, choose_substeps(0, stress_.dt, case_.mode()))) {
    add_code(state_.err, 20);
  }
}

bool Simulation::start_boundary_layer() {
  // The boundary layer follows from the data line alone: every sub-step of
  // the line reuses it, bit for bit. It is worked out on copies, so that a
  // line it fails for leaves the state as it was.
  CoreResults core = state_.core;
  CoreBlocks blocks = state_.blocks;
  core.rheight = hydro_.rhinp;
  core.rlength = hydro_.rlinp;
  const HydroLine& h = hydro_;
  const WaveCurrent flow = {h.d, h.uz, h.z, h.cdir, h.ht, h.per, h.wdir, h.gd};
  if (!varnox_boundary_layer(parameters_.model(), blocks, flow, core)) return false;
  state_.core = core;
  state_.blocks = blocks;
  return true;
}

int Simulation::begin_checked_line(Sink& sink, int input_line) {
  ErrList& err = state_.err;
  const std::int32_t mode = case_.mode();
  if (err[0] != 0) sink.rejected(input_line, err);

  if (!state_.started) {
    write_line(sink, 0, 0.0, 0.0, 0.0, stress_.sscmes);  // the initial state
    state_.started = true;
  }
  const SubSteps substeps = choose_substeps(err[0], stress_.dt, mode);
  substeps_ = substeps.nbstep;
  timedr_ = substeps.timedr;
  next_substep_ = 0;
  forcing_replaced_ = false;
  return substeps_;
}

bool Simulation::next_substep(Sink& sink) {
  if (next_substep_ >= substeps_) return false;
  const int step = next_substep_++;
  state_.time = static_cast<std::int32_t>(state_.time + timedr_);
  // Every sub-step starts from the measured value as read: in MODE 14 it
  // loses what the flume lost since the rotation started, once.
  double sscmes = stress_.sscmes;
  if (state_.err[0] == 0) {
    if (case_.hydrodynamic()) {
      hydro_substep(step == 0 || forcing_replaced_);
      forcing_replaced_ = false;
    } else {
      stress_substep(sscmes);
    }
    state_.zbed = state_.zbed - state_.zs;
  }
  write_line(sink, state_.time, state_.taucws, state_.zs, state_.edrate, sscmes);
  return true;
}

void Simulation::replace_forcing(const StressLine& line) {
  if (case_.hydrodynamic()) {
    throw Error(" MODE " + std::to_string(case_.mode()) + " takes hydrodynamic data lines.\n");
  }
  const StressLine kept = stress_;
  stress_ = line;
  stress_.input_line = kept.input_line;
  stress_.dt = kept.dt;
}

void Simulation::replace_forcing(const HydroLine& line) {
  if (!case_.hydrodynamic()) {
    throw Error(" MODE " + std::to_string(case_.mode()) + " takes stress data lines.\n");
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
          " The wave-current boundary layer does not converge for the forcing of the next "
          "sub-step.\n");
    }
    densvisc(hydro_.temp, hydro_.salin, state_.rhow, state_.visc);
  }
  forcing_replaced_ = true;
}

void Simulation::stress_substep(double& sscmes) {
  const Model& model = parameters_.model();
  State& s = state_;
  s.taucws = stress_.taucws;
  s.ustcws = std::pow(s.taucws / s.rhow, 0.5);
  const CohesiveResult step = cohesive(model.cconst, model.wsclass, s.conc, s.bedcha, timedr_,
                                       s.ustcws, u100_, d_, s.rhow, s.visc / s.rhow, aulva_);
  keep_step(step);
  if (case_.mode() == 14) {
    gyrodiff(s.tconc, s.conc, timedr_, sscmes, stress_.obs2, stress_.rot, s.gyroflume);
  }
}

void Simulation::keep_step(const CohesiveResult& step) {
  State& s = state_;
  s.edrate = step.edrate;
  s.zs = step.zs;
  s.sedm = step.sedm;
  s.tconc = step.tconc;
  s.taos = step.taos;
  s.tau0eff = step.tau0eff;
}

void Simulation::hydro_substep(bool first_of_line) {
  const Model& model = parameters_.model();
  State& s = state_;
  CoreResults& core = s.core;
  // Every later sub-step starts from the ripples of the data line (the first
  // one from those the boundary layer left, see start_boundary_layer).
  if (!first_of_line) {
    core.rheight = hydro_.rhinp;
    core.rlength = hydro_.rlinp;
  }
  const HydroLine& h = hydro_;
  varnox_cohesive_step(model, h.d, s.rhow, s.visc, s.conc, s.bedcha, timedr_, h.aulva, core);
  s.ustcws = core.ustcws;
  s.u100 = core.u100;
  keep_step({core.edrate, core.zs, core.sedm, core.tconc, core.taos, core.tau0eff});
  s.taucws = std::pow(s.ustcws, 2.0) * s.rhow;
}

void Simulation::write_line(Sink& sink, std::int32_t time, double taucws, double zs, double edrate,
                            double sscmes) {
  CohesiveLine line;
  line.time = time;
  line.error = state_.err[0];
  line.tau0eff = state_.tau0eff;
  line.taucws = taucws;
  line.z = state_.zbed;
  line.zs = zs;
  line.edrate = edrate;
  line.tconc = state_.tconc;
  line.conc = &state_.conc;
  line.bedcha = &state_.bedcha;
  line.sscmes = sscmes;
  // The initial line has no boundary layer; every later one has in the
  // hydrodynamic modes.
  if (!case_.hydrodynamic() || !state_.started) {
    sink.line(line, nullptr);
    return;
  }
  CoreLine core;
  core.time = time;
  core.error = state_.err[0];
  core.results = &state_.core;
  core.blocks = &state_.blocks;
  core.rhow = state_.rhow;
  core.visc = state_.visc;
  sink.line(line, &core);
}

}  // namespace lumora
