#include "lumora/run.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "cohesive/cohesive.h"
#include "cohesive/params.h"
#include "cohesive/water.h"
#include "lumora/examples.h"
#include "lumora/paramfile.h"
#include "lumora/stop.h"
#include "lumora/texts.h"
#include "text/freeform_write.h"
#include "varnox-core/varnox.h"

namespace lumora {

SubSteps choose_substeps(std::int32_t first_code, std::int32_t dt, std::int32_t mode) {
  if (first_code != 0) return {1, 0.0};
  if (dt <= 60 || mode == 11) return {1, static_cast<double>(dt)};
  return {dt / 60, 60.0};
}

bool passes_time_limit(std::int32_t time, SubSteps substeps) {
  return time + substeps.nbstep * substeps.timedr > std::numeric_limits<std::int32_t>::max();
}

Run::Run(std::ostream& console, std::istream& console_in)
    : console_(console), console_in_(console_in) {}

int Run::execute(std::span<const std::string> args) {
  start(args);
  while (next_line()) {
  }
  finish();
  return 0;
}

namespace {

bool all_blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

bool file_exists(const char* name) {
  std::error_code error;
  return std::filesystem::exists(name, error);
}

}  // namespace

void Run::start(std::span<const std::string> args) {
  iniconst(model_.cconst, model_.wsclass, model_.mconst);
  names_ = default_file_names();
  switch (comarg2(args, names_)) {
    case Action::run:
      break;
    case Action::usage:
      console_ << usage_text();
      throw Stop(0);
    case Action::licence:
      console_ << licence_text();
      throw Stop(0);
    case Action::examples: {
      Prompt prompt(console_in_, console_);
      const bool examples_written = example2(prompt);
      const bool indata_written = setcconst_example(prompt);
      throw Stop(examples_written && indata_written ? 0 : 1);
    }
  }
  // The example input file that "-e" writes is found under its own name.
  if (args.empty() && !file_exists("in1d.dat") && file_exists("IN1D.DAT")) {
    names_.infile = padded_name("IN1D.DAT");
  }
  open_files();

  if (!all_blank(names_.constfile)) {
    output_->txt().write(setcconst(names_.constfile, model_.cconst, console_));
  }
  // The parameters are final now: their fixed powers serve every step.
  fix_powers(model_.cconst);

  if (mode_ > 9) {
    u100_ = 1.0;
    aulva_ = 0;
    sscmes_ = 0;
    densvisc(temp_, salin_, rhow_, visc_);
  }
  time_ = 0;
  zbed_ = 0;
  tconc_ = 0;
  for (double c : conc_) tconc_ += c;
  nbstep_ = -1;
}

void Run::open_files() {
  const std::string infile = trimmed_name(names_.infile);
  input_ = InputFile::open(infile, console_);
  FirstLines first = input_->read_first_lines(model_.cconst, console_);
  check_run_mode(first, console_);
  mode_ = first.mode;
  d_ = first.d;
  salin_ = first.salin;
  temp_ = first.temp;
  // A hydrodynamic line that a "/" ends early keeps these of the first line.
  hydro_.d = first.d;
  hydro_.salin = first.salin;
  hydro_.temp = first.temp;
  conc_ = first.conc;
  bedcha_ = first.bedcha;

  const std::string base = trimmed_name(names_.outfile);
  const std::string constfile = all_blank(names_.constfile) ? "" : trimmed_name(names_.constfile);
  check_no_overwrite(output_file_names(base, mode_), infile, constfile, console_);
  output_ = std::make_unique<Output>(base, mode_, first.line1, console_);
}

void Run::write_line(std::int32_t time, double taucws, double zs, double edrate, double sscmes) {
  CohesiveLine line;
  line.time = time;
  line.error = err_[0];
  line.tau0eff = model_.cconst.tau0eff;
  line.taucws = taucws;
  line.z = zbed_;
  line.zs = zs;
  line.edrate = edrate;
  line.tconc = tconc_;
  line.conc = &conc_;
  line.bedcha = &bedcha_;
  line.sscmes = sscmes;
  output_->output1(line);
}

bool Run::read_stress_line() {
  input1(input_->data(), mode_, err_, dt_, taucws_, sscmes_, obs2_, rot_);
  return err_[0] != kEndOfInput;
}

bool Run::read_hydro_line() {
  if (!lumora::read_hydro_line(input_->data(), hydro_)) return false;
  dt_ = hydro_.dt;
  sscmes_ = 0;
  accept_hydro_line(hydro_, bedcha_, conc_, err_, rhow_, visc_);
  return true;
}

bool Run::next_line() {
  if (!(mode_ > 9 ? read_stress_line() : read_hydro_line())) return false;
  // The time column counts seconds in 32 bits: a line that would run past it
  // is rejected for its duration.
  if (err_[0] == 0 && passes_time_limit(time_, choose_substeps(0, dt_, mode_))) add_code(err_, 20);
  if (err_[0] != 0) output_->write_codes(input_->last_read_line(), err_);

  if (nbstep_ == -1) write_line(0, 0.0, 0.0, 0.0, sscmes_);  // the initial state
  const SubSteps substeps = choose_substeps(err_[0], dt_, mode_);
  nbstep_ = substeps.nbstep;
  timedr_ = substeps.timedr;
  for (std::int32_t step = 0; step < nbstep_; ++step) {
    time_ = static_cast<std::int32_t>(time_ + timedr_);
    // Every sub-step starts from the measured value as read: in MODE 14 it
    // loses what the flume lost since the rotation started, once.
    double sscmes = sscmes_;
    if (err_[0] == 0) {
      if (mode_ > 9) {
        stress_substep(sscmes);
      } else {
        hydro_substep(step == 0);
      }
      zbed_ = zbed_ - zs_;
    }
    write_line(time_, taucws_, zs_, edrate_, sscmes);
    if (mode_ <= 9) {
      CoreLine line;
      line.time = time_;
      line.error = err_[0];
      line.results = &core_;
      line.model = &model_;
      line.rhow = rhow_;
      line.visc = visc_;
      output_->output2(line);
    }
  }
  output_->check(console_);
  return true;
}

void Run::stress_substep(double& sscmes) {
  ustcws_ = std::pow(taucws_ / rhow_, 0.5);
  cohesive(model_.cconst, model_.wsclass, conc_, bedcha_, timedr_, ustcws_, u100_, d_, rhow_,
           visc_ / rhow_, aulva_, edrate_, zs_, sedm_, tconc_, taos_);
  if (mode_ == 14) gyrodiff(tconc_, conc_, timedr_, sscmes, obs2_, rot_, gyroflume_);
}

void Run::hydro_substep(bool first_of_line) {
  // Every sub-step starts from the ripples of the data line.
  core_.rheight = hydro_.rhinp;
  core_.rlength = hydro_.rlinp;
  const HydroLine& h = hydro_;
  // The boundary layer follows from the data line alone: the later sub-steps
  // of a line reuse what its first one computed, bit for bit.
  if (first_of_line &&
      !varnox_boundary_layer(model_, h.d, h.uz, h.z, h.cdir, h.ht, h.per, h.wdir, h.gd, core_)) {
    stop_not_converged();
  }
  varnox_cohesive_step(model_, h.d, rhow_, visc_, conc_, bedcha_, timedr_, h.aulva, core_);
  ustcws_ = core_.ustcws;
  u100_ = core_.u100;
  zs_ = core_.zs;
  edrate_ = core_.edrate;
  sedm_ = core_.sedm;
  tconc_ = core_.tconc;
  taos_ = core_.taos;
  taucws_ = std::pow(ustcws_, 2.0) * rhow_;
}

void Run::stop_not_converged() {
  // Keep what the run has written so far, then say why it ends.
  input_.reset();
  try {
    output_->close(console_);
  } catch (const Stop&) {
    // The write error is reported; the reason for the stop follows.
  }
  console_ << console_line(
      "The wave-current boundary-layer iteration did not converge (check Z0COH).");
  throw Stop(1);
}

void Run::finish() {
  input_.reset();
  output_->close(console_);
}

}  // namespace lumora
