// A run of the model: the rules of a data line, its sub-steps and their lines.
#include <cmath>

#include "cohesive/cohesive.h"
#include "cohesive/water.h"
#include "engine/finite_lines.h"
#include "engine/input.h"
#include "engine/substeps.h"
#include "lumora/lumora.h"
#include "text/freeform_write.h"
#include "varnox-core/varnox.h"

namespace lumora {

namespace {

// The run cannot go on from a state that is not all finite numbers; the
// sink keeps the lines up to last_time (s).
[[noreturn]] void stop_not_finite(std::int32_t last_time, int input_line) {
  throw Error("The run stopped at time " + std::to_string(last_time) + " s (input line " +
              std::to_string(input_line) + "): a result is not a finite number.");
}

}  // namespace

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
    throw Error("MODE " + std::to_string(case_.mode()) + " takes hydrodynamic data lines.");
  }
  stress_ = line;
  ++lines_begun_;
  check_stress_line(case_.mode(), line, state_.err);
  add_time_limit_code();
  return begin_checked_line(sink, line.input_line);
}

int Simulation::begin_line(const HydroLine& line, Sink& sink) {
  if (!case_.hydrodynamic()) {
    throw Error("MODE " + std::to_string(case_.mode()) + " takes stress data lines.");
  }
  hydro_ = line;
  ++lines_begun_;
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
  if (!boundary_layer(hydro_, core, blocks)) return false;
  state_.core = core;
  state_.blocks = blocks;
  return true;
}

bool Simulation::boundary_layer(const HydroLine& h, CoreResults& core, CoreBlocks& blocks) const {
  core.rheight = h.rhinp;
  core.rlength = h.rlinp;
  const WaveCurrent flow = {h.d, h.uz, h.z, h.cdir, h.ht, h.per, h.wdir, h.gd};
  return varnox_boundary_layer(parameters_.model(), blocks, flow, core);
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
  next_length_ = timedr_;
  next_substep_ = 0;
  forcing_replaced_ = false;
  return substeps_;
}

bool Simulation::next_substep(Sink& sink) {
  if (next_substep_ >= substeps_) return false;
  run_substep(sink, next_length_, true);
  return true;
}

bool Simulation::next_substep(Sink& sink, std::int32_t until) {
  if (next_substep_ >= substeps_) return false;
  const std::int64_t time = state_.time;
  if (until < time || (until == time && next_length_ > 0)) {
    throw Error("The next sub-step cannot end at " + std::to_string(until) +
                " s: the run is at " + std::to_string(time) + " s.");
  }
  const double length = static_cast<double>(until - time);
  if (length >= next_length_) {
    run_substep(sink, next_length_, true);
  } else {
    run_substep(sink, length, false);
  }
  return true;
}

void Simulation::run_substep(Sink& sink, double length, bool whole) {
  const int step = next_substep_;
  if (whole) {
    ++next_substep_;
    next_length_ = timedr_;
  } else {
    next_length_ -= length;  // whole seconds, exactly
  }
  state_.time = static_cast<std::int32_t>(state_.time + length);
  // Every sub-step starts from the measured value as read: in MODE 14 it
  // loses what the flume lost since the rotation started, once.
  double sscmes = stress_.sscmes;
  if (state_.err[0] == 0) {
    if (case_.hydrodynamic()) {
      // Both parts of a split first sub-step keep the ripples of its boundary layer.
      hydro_substep(length, step == 0 || forcing_replaced_);
      forcing_replaced_ = false;
    } else {
      stress_substep(length, sscmes);
    }
    state_.zbed = state_.zbed - state_.zs;
  }
  write_line(sink, state_.time, state_.taucws, state_.zs, state_.edrate, sscmes);
}

int Simulation::substeps_left() const { return substeps_ - next_substep_; }

double Simulation::time_step() const {
  if (next_substep_ < substeps_) return next_length_;
  if (lines_begun_ >= case_line_count()) return 0.0;
  Simulation next = *this;
  CountingSink sink;
  if (case_.hydrodynamic()) {
    next.begin_line(case_.hydro_lines()[lines_begun_], sink);
  } else {
    next.begin_line(case_.stress_lines()[lines_begun_], sink);
  }
  return next.next_length_;
}

std::int32_t Simulation::end_time() const {
  Simulation rest = *this;
  CountingSink sink;
  while (rest.next_substep(sink)) {
  }
  if (case_.hydrodynamic()) {
    const auto lines = case_.hydro_lines();
    for (std::size_t i = lines_begun_; i < lines.size(); ++i) rest.run_line(lines[i], sink);
  } else {
    const auto lines = case_.stress_lines();
    for (std::size_t i = lines_begun_; i < lines.size(); ++i) rest.run_line(lines[i], sink);
  }
  return rest.state_.time;
}

std::size_t Simulation::case_line_count() const {
  return case_.hydrodynamic() ? case_.hydro_lines().size() : case_.stress_lines().size();
}

void Simulation::stress_substep(double length, double& sscmes) {
  const Model& model = parameters_.model();
  State& s = state_;
  s.taucws = stress_.taucws;
  s.ustcws = std::pow(s.taucws / s.rhow, 0.5);
  const CohesiveResult step = cohesive(model.cconst, model.wsclass, s.conc, s.bedcha, length,
                                       s.ustcws, u100_, d_, s.rhow, s.visc / s.rhow, aulva_);
  keep_step(step);
  if (case_.mode() == 14) {
    gyrodiff(s.tconc, s.conc, length, sscmes, stress_.obs2, stress_.rot, s.gyroflume);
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

void Simulation::hydro_substep(double length, bool first_of_line) {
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
  varnox_cohesive_step(model, h.d, s.rhow, s.visc, s.conc, s.bedcha, length, h.aulva, core);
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
  const bool with_core = case_.hydrodynamic() && state_.started;
  CoreLine core;
  if (with_core) {
    core.time = time;
    core.error = state_.err[0];
    core.results = &state_.core;
    core.blocks = &state_.blocks;
    core.rhow = state_.rhow;
    core.visc = state_.visc;
  }
  if (!shows_only_finite(line, with_core ? &core : nullptr)) {
    const int input_line = case_.hydrodynamic() ? hydro_.input_line : stress_.input_line;
    stop_not_finite(last_line_time_, input_line);
  }
  sink.line(line, with_core ? &core : nullptr);
  last_line_time_ = time;
}

}  // namespace lumora
