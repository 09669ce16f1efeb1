// A run of the model: the rules of a data line, its sub-steps and their lines.
#include <cmath>

#include "cohesive/cohesive.h"
#include "cohesive/water.h"
#include "engine/bed_profile.h"
#include "engine/finite_lines.h"
#include "engine/input.h"
#include "engine/simulation_impl.h"
#include "engine/substeps.h"

namespace lumora {

namespace {

// The run cannot go on from a state that is not all finite numbers; the
// sink keeps the lines up to last_time (s).
[[noreturn]] void stop_not_finite(std::int32_t last_time, int input_line) {
  throw Error("The run stopped at time " + std::to_string(last_time) + " s (input line " +
              std::to_string(input_line) + "): a result is not a finite number.");
}

}  // namespace

Simulation::Impl::Impl(const Parameters& parameters, const Case& input)
    : parameters_(parameters), case_(input) {
  const FirstLine& first = case_.first();
  state_.conc() = first.conc;
  state_.bedcha = model_bed(case_.initial_bed());
  d_ = first.d;
  if (first.mode > 9) {
    // A stress line gives the stress alone: no seaweed, and the current at
    // 1 m that the suspended transport is reckoned with is 1 m/s.
    u100_ = 1.0;
    aulva_ = 0;
    densvisc(first.temp, first.salin, state_.rhow, state_.visc);
  }
  for (double c : state_.conc()) state_.tconc += c;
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

void Simulation::Impl::run_line(const StressLine& line, Sink& sink) {
  begin_line(line, sink);
  while (next_substep(sink)) {
  }
}

void Simulation::Impl::run_line(const HydroLine& line, Sink& sink) {
  begin_line(line, sink);
  while (next_substep(sink)) {
  }
}

int Simulation::Impl::begin_line(const StressLine& line, Sink& sink) {
  if (case_.hydrodynamic()) {
    throw Error("MODE " + std::to_string(case_.mode()) + " takes hydrodynamic data lines.");
  }
  stress_ = line;
  ++lines_begun_;
  check_stress_line(case_.mode(), line, state_.err);
  add_time_limit_code();
  return begin_checked_line(sink, line.input_line);
}

int Simulation::Impl::begin_line(const HydroLine& line, Sink& sink) {
  if (!case_.hydrodynamic()) {
    throw Error("MODE " + std::to_string(case_.mode()) + " takes stress data lines.");
  }
  hydro_ = line;
  ++lines_begun_;
  stress_ = StressLine{};  // no measured concentration
  stress_.dt = line.dt;
  const double rhow = state_.rhow;
  const double visc = state_.visc;
  accept_hydro_line(line, state_.bedcha, state_.conc(), state_.err, state_.rhow, state_.visc);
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

void Simulation::Impl::add_time_limit_code() {
  // The time column counts seconds in 32 bits: a line that would run past it
  // is rejected for its duration.
  if (state_.err[0] == 0 &&
      passes_time_limit(state_.time, choose_substeps(0, stress_.dt, case_.mode()))) {
    add_code(state_.err, 20);
  }
}

bool Simulation::Impl::start_boundary_layer() {
  // The boundary layer follows from the data line alone: every sub-step of
  // the line reuses it, bit for bit. It is worked out on a copy, so that a
  // line it fails for leaves the state as it was.
  CoreRecord core = state_.core;
  if (!boundary_layer(hydro_, core)) return false;
  state_.core = core;
  return true;
}

bool Simulation::Impl::boundary_layer(const HydroLine& h, CoreRecord& core) const {
  const WaveCurrent flow = {h.d, h.uz, h.z, h.cdir, h.ht, h.per, h.wdir, h.gd};
  const BoundaryLayer layer = varnox_boundary_layer(model_of(parameters_), flow);
  if (!layer.converged) return false;
  core.layer = layer;
  core.rheight = h.rhinp;
  core.rlength = h.rlinp;
  core.sedm = 0;  // no transport until the cohesive step
  core.seddir = h.cdir;
  core.layer_bits = shown_layer_bits(layer, core.seddir);
  return true;
}

int Simulation::Impl::begin_checked_line(Sink& sink, int input_line) {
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

bool Simulation::Impl::next_substep(Sink& sink) {
  if (next_substep_ >= substeps_) return false;
  run_substep(sink, next_length_, true);
  return true;
}

bool Simulation::Impl::next_substep(Sink& sink, std::int32_t until) {
  if (next_substep_ >= substeps_) return false;
  const std::int64_t time = state_.time;
  if (until < time || (until == time && next_length_ > 0)) {
    throw Error("The next sub-step cannot end at " + std::to_string(until) + " s: the run is at " +
                std::to_string(time) + " s.");
  }
  const double length = static_cast<double>(until - time);
  if (length >= next_length_) {
    run_substep(sink, next_length_, true);
  } else {
    run_substep(sink, length, false);
  }
  return true;
}

void Simulation::Impl::run_substep(Sink& sink, double length, bool whole) {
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

double Simulation::Impl::time_step() const {
  if (next_substep_ < substeps_) return next_length_;
  if (lines_begun_ >= case_line_count()) return 0.0;
  Impl next = *this;
  CountingSink sink;
  if (case_.hydrodynamic()) {
    next.begin_line(case_.hydro_lines()[lines_begun_], sink);
  } else {
    next.begin_line(case_.stress_lines()[lines_begun_], sink);
  }
  return next.next_length_;
}

std::int32_t Simulation::Impl::end_time() const {
  Impl rest = *this;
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

std::size_t Simulation::Impl::case_line_count() const {
  return case_.hydrodynamic() ? case_.hydro_lines().size() : case_.stress_lines().size();
}

void Simulation::Impl::stress_substep(double length, double& sscmes) {
  const Model& model = model_of(parameters_);
  RunState& s = state_;
  s.taucws = stress_.taucws;
  s.ustcws = std::pow(s.taucws / s.rhow, 0.5);
  const CohesiveInput in = {length, s.ustcws, u100_, d_, s.rhow, s.visc / s.rhow, aulva_};
  const CohesiveResult step = cohesive(model.cconst, model.wsclass, in, s.conc(), s.bedcha);
  keep_step(step);
  if (case_.mode() == 14) {
    gyrodiff(s.tconc, s.conc(), length, sscmes, stress_.obs2, stress_.rot, s.gyroflume);
  }
}

void Simulation::Impl::keep_step(const CohesiveResult& step) {
  RunState& s = state_;
  s.edrate = step.edrate;
  s.zs = step.zs;
  s.sedm = step.sedm;
  s.tconc = step.tconc;
  s.taos = step.taos;
  s.tau0eff = step.tau0eff;
}

void Simulation::Impl::hydro_substep(double length, bool first_of_line) {
  const Model& model = model_of(parameters_);
  RunState& s = state_;
  CoreRecord& core = s.core;
  // Every later sub-step shows the ripples of the data line (the first one
  // those of its boundary layer, see start_boundary_layer).
  if (!first_of_line) {
    core.rheight = hydro_.rhinp;
    core.rlength = hydro_.rlinp;
  }
  const HydroLine& h = hydro_;
  const BoundaryLayer& layer = core.layer;
  const CohesiveResult step = varnox_cohesive_step(
      model, {h.d, s.rhow, s.visc, length, h.aulva, layer.ustcws, layer.u100}, s.conc(), s.bedcha);
  core.sedm = step.sedm;
  s.ustcws = layer.ustcws;
  s.u100 = layer.u100;
  keep_step(step);
  s.taucws = std::pow(s.ustcws, 2.0) * s.rhow;
}

void Simulation::Impl::write_line(Sink& sink, std::int32_t time, double taucws, double zs,
                                  double edrate, double sscmes) {
  CohesiveLine& line = state_.line;
  line.time = time;
  line.error = state_.err[0];
  line.tau0eff = state_.tau0eff;
  line.taucws = taucws;
  line.z = state_.zbed;
  line.zs = zs;
  line.edrate = edrate;
  line.tconc = state_.tconc;
  if (sink.reads_bed()) copy_profile(state_.bedcha, line.bedcha);
  line.sscmes = sscmes;
  // The initial line has no boundary layer; every later one has in the
  // hydrodynamic modes.
  const bool with_core = case_.hydrodynamic() && state_.started;
  const CoreRecord* record = with_core ? &state_.core : nullptr;
  if (!shows_only_finite(line, state_.bedcha, record, state_.rhow, state_.visc)) {
    const int input_line = case_.hydrodynamic() ? hydro_.input_line : stress_.input_line;
    stop_not_finite(last_line_time_, input_line);
  }
  CoreLine& core = core_line_;
  if (with_core) {
    core.time = time;
    core.error = state_.err[0];
    if (sink.reads_core()) fill_core_line(state_.core, state_.rhow, state_.visc, core);
  }
  sink.line(line, with_core ? &core : nullptr);
  last_line_time_ = time;
}

State Simulation::Impl::state() const {
  const RunState& s = state_;
  State state;
  state.time = s.time;
  state.zbed = s.zbed;
  state.conc = s.conc();
  state.tconc = s.tconc;
  state.bedcha = bed_profile(s.bedcha);
  state.rhow = s.rhow;
  state.visc = s.visc;
  state.flume_loss = s.gyroflume.tdiff;
  state.started = s.started;
  state.err = s.err;
  state.taucws = s.taucws;
  state.ustcws = s.ustcws;
  state.u100 = s.u100;
  state.tau0eff = s.tau0eff;
  state.zs = s.zs;
  state.edrate = s.edrate;
  state.sedm = s.sedm;
  state.taos = s.taos;
  return state;
}

// The public face: every call goes to the inside.

Simulation::Simulation(const Parameters& parameters, const Case& input)
    : impl_(std::make_unique<Impl>(parameters, input)) {}
Simulation::~Simulation() = default;
Simulation::Simulation(const Simulation& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
Simulation& Simulation::operator=(const Simulation& other) {
  if (this != &other) *impl_ = *other.impl_;
  return *this;
}
Simulation::Simulation(Simulation&&) noexcept = default;
Simulation& Simulation::operator=(Simulation&&) noexcept = default;

void Simulation::run(Sink& sink) {
  const Case& input = impl_->input();
  if (input.hydrodynamic()) {
    run_with_notes(*this, input.hydro_lines(), input.notes(), sink);
  } else {
    run_with_notes(*this, input.stress_lines(), input.notes(), sink);
  }
}

void Simulation::run_line(const StressLine& line, Sink& sink) {
  impl_->begin_line(line, sink);
  while (impl_->next_substep(sink)) {
  }
}

void Simulation::run_line(const HydroLine& line, Sink& sink) {
  impl_->begin_line(line, sink);
  while (impl_->next_substep(sink)) {
  }
}

int Simulation::begin_line(const StressLine& line, Sink& sink) {
  return impl_->begin_line(line, sink);
}
int Simulation::begin_line(const HydroLine& line, Sink& sink) {
  return impl_->begin_line(line, sink);
}
bool Simulation::next_substep(Sink& sink) { return impl_->next_substep(sink); }
bool Simulation::next_substep(Sink& sink, std::int32_t until) {
  return impl_->next_substep(sink, until);
}
int Simulation::substeps_left() const { return impl_->substeps_left(); }
double Simulation::time_step() const { return impl_->time_step(); }
std::int32_t Simulation::end_time() const { return impl_->end_time(); }
std::size_t Simulation::lines_begun() const { return impl_->lines_begun(); }
void Simulation::replace_forcing(const StressLine& line) { impl_->replace_forcing(line); }
void Simulation::replace_forcing(const HydroLine& line) { impl_->replace_forcing(line); }
void Simulation::check_forcing(const StressLine& line) const { impl_->check_forcing(line); }
void Simulation::check_forcing(const HydroLine& line) const { impl_->check_forcing(line); }
ErrList Simulation::line_codes(const StressLine& line) const {
  ErrList err{};
  check_stress_line(impl_->input().mode(), line, err);
  return err;
}
ErrList Simulation::line_codes(const HydroLine& line) const {
  ErrList err{};
  double rhow = 0, visc = 0;  // kg/m3, Pa s: the water of a valid line, not kept
  const RunState& state = impl_->run_state();
  accept_hydro_line(line, state.bedcha, state.conc(), err, rhow, visc);
  return err;
}
State Simulation::state() const { return impl_->state(); }
std::int32_t Simulation::time() const { return impl_->run_state().time; }
const Parameters& Simulation::parameters() const { return impl_->parameters(); }
const Case& Simulation::input() const { return impl_->input(); }

}  // namespace lumora
