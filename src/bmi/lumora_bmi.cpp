/*
 * Drives a Simulation one sub-step at a time and shows its results as named variables. Initialize
 * builds the slots, one per variable of the run's mode, and each successful update ends in show(),
 * which copies the last output line into them. Values set by a coupler wait in the slots, marked
 * as set, until step() merges them into the data line about to run or under way. update() saves
 * the simulation, the last line and the progress first and puts them back if anything throws. A
 * forecast, made by running a copy to the end, supplies the end time and is renewed when a line's
 * rejection differs from what it foresaw.
 */
#include "bmi/lumora_bmi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "bmi/bmi_config.h"
#include "lumora/lumora.h"

namespace lumora {

// Keeps the values of the last line: on a rejected data line the state it
// leaves (the file's error line shows zeros), with no stress and no change.
class LumoraBmi::LastLine : public Sink {
 public:
  // The error code is taken off before cohesive_values() lays out the line and put back at index 1
  // afterwards, so the remaining values are laid out as for an accepted line.
  void line(const CohesiveLine& line, const CoreLine* core) override {
    CohesiveLine shown = line;
    if (line.error != 0) {
      shown.error = 0;
      shown.tau0eff = shown.taucws = shown.zs = shown.edrate = 0;
    }
    tab = cohesive_values(shown);
    tab[1] = line.error;
    // Without a core line the vector still gets its full length, because show() indexes it by
    // column. The initial state passes null here too.
    da1 = core != nullptr ? da1_values(*core) : std::vector<double>(kDa1Values, 0.0);
  }

  std::vector<double> tab, da1;
};

namespace {

// Turns the negative index of an unknown column into an Error. Initialize calls it while the
// previous model is still in place.
template <typename Table>
int column_index(const Table& table, std::string_view name) {
  const int index = value_index(table, name);
  if (index < 0) throw Error("No output column " + std::string(name) + ".");
  return index;
}

// The two overloads let with_forcing_set() serve both kinds of line. They return null for a
// forcing that the line does not carry, and callers dereference without a test: this holds because
// the mode flags in the variable table give a run only forcings of its own kind of line.
double* field(StressLine& line, BmiForcing forcing) {
  return forcing == BmiForcing::taucws ? &line.taucws : nullptr;
}

double* field(HydroLine& line, BmiForcing forcing) {
  switch (forcing) {
    case BmiForcing::d:
      return &line.d;
    case BmiForcing::uz:
      return &line.uz;
    case BmiForcing::cdir:
      return &line.cdir;
    case BmiForcing::ht:
      return &line.ht;
    case BmiForcing::per:
      return &line.per;
    case BmiForcing::wdir:
      return &line.wdir;
    default:
      return nullptr;
  }
}

}  // namespace

namespace {

// Notes the input lines a run rejects, and nothing else.
class RejectedLines : public Sink {
 public:
  void line(const CohesiveLine&, const CoreLine*) override {}
  // Numbers are added in the order the lines run; step() does a binary search on them, so they
  // must be ascending.
  void rejected(int input_line, const ErrList&) override { lines.push_back(input_line); }
  std::vector<int> lines;
};

}  // namespace

// As Simulation::end_time(), noting the rejected lines besides.
LumoraBmi::Forecast LumoraBmi::forecast(const Simulation& run) {
  // Works on a copy, so the model itself does not move.
  Simulation rest = run;
  RejectedLines sink;
  // The rest of the data line under way comes first, with whatever forcing it now has; the loops
  // below then take the lines not yet begun, with the input file's forcing.
  while (rest.next_substep(sink)) {
  }
  const Case& input = run.input();
  if (input.hydrodynamic()) {
    const auto lines = input.hydro_lines();
    for (std::size_t i = run.lines_begun(); i < lines.size(); ++i) rest.run_line(lines[i], sink);
  } else {
    const auto lines = input.stress_lines();
    for (std::size_t i = run.lines_begun(); i < lines.size(); ++i) rest.run_line(lines[i], sink);
  }
  return {static_cast<double>(rest.state().time), std::move(sink.lines)};
}

// The block exists from the start, so code that walks the slots needs no null test; before
// Initialize it simply finds none.
LumoraBmi::LumoraBmi() : slots_(std::make_shared<std::vector<Slot>>()) {}
// Defined here because destroying the unique_ptr members needs the complete LastLine, which the
// header only declares.
LumoraBmi::~LumoraBmi() = default;

void LumoraBmi::Initialize(std::string config_file) {
  // Everything is made before the model there is replaced, so that a
  // configuration that fails leaves it as it was.
  const BmiConfig config = read_bmi_config(config_file);
  Parameters parameters;
  if (!config.params_file.empty()) parameters.apply_file(config.params_file);
  // Applied after the parameter file, so that the configuration's own entries come last.
  for (const auto& [key, value] : config.params) parameters.set(key, value);
  Case input = bmi_case(config, config_file);

  const bool hydro = input.hydrodynamic();
  std::vector<Slot> slots;
  for (const BmiVariable& variable : bmi_variables()) {
    // This filter also picks the one shear stress entry that fits the run: the settable one in the
    // stress modes, the computed one in the hydrodynamic modes.
    if (hydro ? !variable.hydro_modes : !variable.stress_modes) continue;
    Slot slot;
    slot.variable = &variable;
    if (!variable.tab_column.empty()) {
      slot.column = column_index(kCohesiveColumns, variable.tab_column);
    } else if (!variable.da1_column.empty()) {
      slot.column = column_index(kDa1Columns, variable.da1_column);
    }
    // The vector gets its final length here and show() later writes into it in place, which keeps
    // pointers from GetValuePtr valid from one update to the next.
    if (!variable.integer) slot.reals.assign(bmi_grid_size(variable.grid), 0.0);
    slots.push_back(std::move(slot));
  }

  Simulation simulation(parameters, input);
  // Has to come before the slots are stored: it puts a new block in slots_, so the assignment
  // below does not overwrite values that holders of the old block still read.
  Finalize();
  case_.emplace(std::move(input));
  simulation_.emplace(std::move(simulation));
  *slots_ = std::move(slots);
  forecast_ = forecast(*simulation_);
  last_ = std::make_unique<LastLine>();
  last_before_ = std::make_unique<LastLine>();
  // Gives show() a data line to read before one has begun. next_line stays 0, so the first update
  // still begins this same line.
  if (!case_->stress_lines().empty()) progress_.stress = case_->stress_lines()[0];
  if (!case_->hydro_lines().empty()) progress_.hydro = case_->hydro_lines()[0];

  // The initial state, as the first line of the table shows it.
  const State& state = simulation_->state();
  CohesiveLine initial;
  initial.z = state.zbed;
  initial.tconc = state.tconc;
  initial.conc = state.conc;
  initial.bedcha = state.bedcha;
  initial.sscmes = hydro ? 0.0 : progress_.stress.sscmes;
  last_->line(initial, nullptr);
  show();
}

// A run is done only when the current line has no sub-step left and no further line waits. Without
// a model it counts as finished.
bool LumoraBmi::finished() const {
  if (!simulation_) return true;
  const std::size_t lines =
      case_->hydrodynamic() ? case_->hydro_lines().size() : case_->stress_lines().size();
  return simulation_->substeps_left() == 0 && progress_.next_line >= lines;
}

const Simulation& LumoraBmi::simulation() const {
  if (!simulation_) throw Error("The model is not initialized.");
  return *simulation_;
}

bool LumoraBmi::has_forcing_set() const {
  return std::any_of(slots_->begin(), slots_->end(), [](const Slot& s) { return s.set; });
}

// Takes the line by value, so the case keeps the file's forcing and the next data line starts from
// it again. If only the depth was set, d changes and the other fields stay as they came in. Inputs
// are scalars, hence reals[0].
template <typename Line>
Line LumoraBmi::with_forcing_set(Line line) const {
  for (const Slot& slot : (*slots_)) {
    if (slot.set) *field(line, slot.variable->forcing) = slot.reals[0];
  }
  return line;
}

void LumoraBmi::Update() { update(std::nullopt); }

void LumoraBmi::update(std::optional<std::int32_t> until) {
  // Called for its Error alone: without a model, finished() is true and the message below would be
  // misleading.
  simulation();
  if (finished()) throw Error("The run has no sub-step left.");
  if (simulation_before_) {
    *simulation_before_ = *simulation_;  // reuses the memory of the last copy
  } else {
    simulation_before_.emplace(*simulation_);
  }
  *last_before_ = *last_;
  const Progress before = progress_;
  // Filled only if step() renews the forecast; it then holds the old one for the way back.
  std::optional<Forecast> replaced;
  try {
    step(until, replaced);
    check_finite_results();
  } catch (...) {
    // Swapping avoids another copy. The failed state lands in the saved objects, which the next
    // update overwrites.
    std::swap(*simulation_, *simulation_before_);
    std::swap(*last_, *last_before_);
    progress_ = before;
    if (replaced) forecast_ = std::move(*replaced);
    throw;
  }
  // Reached only on success. After a failure the slots are untouched, so values set by the coupler
  // stay set and the next update applies them again unless they are replaced.
  show();
}

// One sub-step (shortened to end at `until`), beginning the next data line
// when the current one is done. Forcing set by the coupler that a line's
// checks or the boundary layer refuse raises here, where it was made, rather
// than having the line rejected.
void LumoraBmi::step(std::optional<std::int32_t> until, std::optional<Forecast>& replaced) {
  Simulation& run = *simulation_;
  // Only forcing set by the coupler is checked ahead. A line straight from the file goes to
  // begin_line() unchecked, so that it can be rejected as a data line instead of raising here.
  const bool set = has_forcing_set();
  if (run.substeps_left() == 0) {
    if (case_->hydrodynamic()) {
      const HydroLine line = with_forcing_set(case_->hydro_lines()[progress_.next_line]);
      if (set) run.check_forcing(line);
      run.begin_line(line, *last_);
      // Keeps the merged line, not the file's, so a value set now still holds when another one is
      // set later on the same data line.
      progress_.hydro = line;
    } else {
      const StressLine line = with_forcing_set(case_->stress_lines()[progress_.next_line]);
      if (set) run.check_forcing(line);
      run.begin_line(line, *last_);
      progress_.stress = line;
    }
    ++progress_.next_line;
    // The forecast took this line as the state it foresaw let it run; forcing
    // set since may have made another state, which its checks read.
    const int input_line =
        case_->hydrodynamic() ? progress_.hydro.input_line : progress_.stress.input_line;
    const bool foreseen = std::binary_search(forecast_.rejected.begin(),
                                             forecast_.rejected.end(), input_line);
    // Renewed when the two disagree: a line foreseen to run is now rejected, or the reverse. The
    // new forecast is worked out before the exchange, so if it throws, the old one is still in
    // place and `replaced` stays empty.
    if ((run.state().err[0] != 0) != foreseen) replaced = std::exchange(forecast_, forecast(run));
  } else if (set) {
    // In the middle of a data line the forcing is replaced without beginning the line again, and
    // next_line does not move. The merge starts from progress_, which carries the values set
    // earlier on this line.
    if (case_->hydrodynamic()) {
      const HydroLine line = with_forcing_set(progress_.hydro);
      run.check_forcing(line);
      run.replace_forcing(line);
      progress_.hydro = line;
    } else {
      const StressLine line = with_forcing_set(progress_.stress);
      run.check_forcing(line);
      run.replace_forcing(line);
      progress_.stress = line;
    }
  }
  if (until) {
    run.next_substep(*last_, *until);
  } else {
    run.next_substep(*last_);
  }
}

// A result that is not a finite number would make every later one NaN; the
// program stops its run on one, the model refuses the update.
void LumoraBmi::check_finite_results() const {
  // The whole .tab and .da1 lines are tested, including columns that no variable shows.
  const auto finite = [](const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
  };
  if (finite(last_->tab) && finite(last_->da1)) return;
  const int line = case_->hydrodynamic() ? progress_.hydro.input_line : progress_.stress.input_line;
  // The message is put together before update() restores the saved state, so simulation_ still has
  // the time that failed and simulation_before_ the time the model returns to.
  throw Error("The update to time " + std::to_string(simulation_->state().time) +
              " s (input line " + std::to_string(line) +
              "): a result is not a finite number. The model is back at time " +
              std::to_string(simulation_before_->state().time) + " s.");
}

std::string LumoraBmi::refuses_until(double time) {
  const double now = GetCurrentTime();
  // With the current time at 60 and the end at 3600, 90 is taken while 30, 90.5 and 3601 are
  // refused. NaN is refused as well, since its comparisons are false.
  if (time >= now && time <= forecast_.end_time && time == std::floor(time)) return {};
  return " update_until takes a time in whole seconds from the current time (" +
         std::to_string(simulation_->state().time) + " s) to the end time (" +
         std::to_string(static_cast<std::int64_t>(forecast_.end_time)) + " s).\n";
}

// From time 0 with sub-steps of 60 s, a call for 90 runs one to 60 and a second one cut at 90. The
// loop then ends, because the time is reached and the next step, the 30 s left over, is not 0. If
// an update throws on the way, only that sub-step is undone: the model stays at the end of the one
// before.
void LumoraBmi::UpdateUntil(double time) {
  const std::string refusal = refuses_until(time);
  if (!refusal.empty()) throw Error(refusal);
  if (time == GetCurrentTime()) return;
  // The cast loses no fraction, since refuses_until() lets only whole numbers through.
  const auto until = static_cast<std::int32_t>(time);
  // Every sub-step that ends by `until`, the 0-s ones of rejected lines at
  // `until` included; one that would pass it is cut there.
  while (!finished() && (GetCurrentTime() < time || GetTimeStep() == 0)) update(until);
}

void LumoraBmi::Finalize() {
  simulation_.reset();
  simulation_before_.reset();
  case_.reset();
  last_.reset();
  last_before_.reset();
  // Views of the old values keep theirs; the next model gets a block of its own.
  slots_ = std::make_shared<std::vector<Slot>>();
  progress_ = Progress{};
  forecast_ = Forecast{};
}

// Copies the last line, and the forcing of the current data line, into the
// variables.
void LumoraBmi::show() {
  for (Slot& slot : (*slots_)) {
    // Clearing the flag makes a set value count once; from here on it lives in progress_ until its
    // data line ends.
    slot.set = false;
    const BmiVariable& v = *slot.variable;
    // Only the hydrodynamic forcings have no column, so the hydrodynamic line is the right one to
    // read.
    if (slot.column < 0) {
      slot.reals[0] = *field(progress_.hydro, v.forcing);
      continue;
    }
    const std::vector<double>& values = v.tab_column.empty() ? last_->da1 : last_->tab;
    if (v.integer) {
      slot.integer = static_cast<std::int32_t>(values[slot.column]);
    } else {
      // Copies as many neighbouring columns as the grid has values: for the class grid 21,
      // starting at the column of c1.
      std::copy_n(values.begin() + slot.column, slot.reals.size(), slot.reals.begin());
    }
  }
}

std::string LumoraBmi::GetComponentName() { return "Lumora"; }

// Counted from the name list, so that the count and the names cannot disagree.
int LumoraBmi::GetInputItemCount() { return static_cast<int>(GetInputVarNames().size()); }

int LumoraBmi::GetOutputItemCount() { return static_cast<int>(GetOutputVarNames().size()); }

std::vector<std::string> LumoraBmi::GetInputVarNames() {
  std::vector<std::string> names;
  for (const Slot& slot : (*slots_)) {
    if (slot.variable->forcing != BmiForcing::none) names.emplace_back(slot.variable->name);
  }
  return names;
}

// The shear stress of the stress modes has both a column and a forcing, so it appears among the
// inputs and the outputs.
std::vector<std::string> LumoraBmi::GetOutputVarNames() {
  std::vector<std::string> names;
  for (const Slot& slot : (*slots_)) {
    if (slot.column >= 0) names.emplace_back(slot.variable->name);
  }
  return names;
}

// Asks for the simulation first, so that a call without a model gets that message and not one
// about an unknown name. The reference points into the current block, which Finalize replaces.
LumoraBmi::Slot& LumoraBmi::slot(const std::string& name) {
  const Simulation& run = simulation();
  for (Slot& slot : (*slots_)) {
    if (slot.variable->name == name) return slot;
  }
  throw Error("No variable " + name + " in MODE " + std::to_string(run.input().mode()) + ".");
}

int LumoraBmi::size(const Slot& slot) const { return bmi_grid_size(slot.variable->grid); }

int LumoraBmi::itemsize(const Slot& slot) const {
  return slot.variable->integer ? static_cast<int>(sizeof(std::int32_t))
                                : static_cast<int>(sizeof(double));
}

int LumoraBmi::GetVarGrid(std::string name) { return slot(name).variable->grid; }

std::string LumoraBmi::GetVarType(std::string name) {
  return slot(name).variable->integer ? "int" : "double";
}

std::string LumoraBmi::GetVarUnits(std::string name) {
  return std::string(slot(name).variable->units);
}

int LumoraBmi::GetVarItemsize(std::string name) { return itemsize(slot(name)); }

// A double on the class grid takes 8 * 21 = 168 bytes, a 32-bit integer on the scalar grid 4.
// Buffers given to GetValue and SetValue need this size.
int LumoraBmi::GetVarNbytes(std::string name) {
  const Slot& s = slot(name);
  return itemsize(s) * size(s);
}

std::string LumoraBmi::GetVarLocation(std::string name) {
  return slot(name).variable->grid == kScalarGrid ? "none" : "node";
}

double LumoraBmi::GetCurrentTime() { return simulation().state().time; }

double LumoraBmi::GetStartTime() { return 0.0; }

double LumoraBmi::GetEndTime() {
  // Called for its Error alone: without a model the forecast would give an end time of 0.
  simulation();
  return forecast_.end_time;
}

std::string LumoraBmi::GetTimeUnits() { return "s"; }

double LumoraBmi::GetTimeStep() { return simulation().time_step(); }

void LumoraBmi::GetValue(std::string name, void* dest) {
  Slot& s = slot(name);
  std::memcpy(dest, s.data(), static_cast<std::size_t>(itemsize(s) * size(s)));
}

// Writing through this pointer does not mark the slot as set, so the run ignores such a value and
// the next show() overwrites it; SetValue is the way in.
void* LumoraBmi::GetValuePtr(std::string name) { return slot(name).data(); }

// The returned pointer addresses one variable's data but shares ownership of the whole block, so
// holding a single variable keeps all of them alive.
std::shared_ptr<void> LumoraBmi::GetValueOwner(const std::string& name) {
  return std::shared_ptr<void>(slots_, slot(name).data());
}

void LumoraBmi::GetValueAtIndices(std::string name, void* dest, int* inds, int count) {
  Slot& s = slot(name);
  const int item = itemsize(s);
  const char* from = static_cast<const char*>(s.data());
  // All indices are checked before the first copy, so an Error leaves `dest` untouched. On the
  // class grid 0 to 20 pass and 21 throws.
  for (int i = 0; i < count; ++i) {
    if (inds[i] < 0 || inds[i] >= size(s)) {
      throw Error("Index " + std::to_string(inds[i]) + " is outside " + name + ".");
    }
  }
  for (int i = 0; i < count; ++i) {
    std::memcpy(static_cast<char*>(dest) + i * item, from + inds[i] * item,
                static_cast<std::size_t>(item));
  }
}

void LumoraBmi::SetValue(std::string name, void* src) {
  Slot& s = slot(name);
  if (s.variable->forcing == BmiForcing::none) {
    throw Error("The variable " + name + " is not an input.");
  }
  // The value is only stored here. The model's checks see it in the next update, which is where a
  // refused value raises.
  std::memcpy(s.data(), src, static_cast<std::size_t>(itemsize(s) * size(s)));
  s.set = true;
}

void LumoraBmi::SetValueAtIndices(std::string name, int* inds, int count, void* src) {
  Slot& s = slot(name);
  if (s.variable->forcing == BmiForcing::none) {
    throw Error("The variable " + name + " is not an input.");
  }
  for (int i = 0; i < count; ++i) {
    if (inds[i] < 0 || inds[i] >= size(s)) {
      throw Error("Index " + std::to_string(inds[i]) + " is outside " + name + ".");
    }
  }
  const int item = itemsize(s);
  for (int i = 0; i < count; ++i) {
    std::memcpy(static_cast<char*>(s.data()) + inds[i] * item,
                static_cast<const char*>(src) + i * item, static_cast<std::size_t>(item));
  }
  // An empty list of indices leaves the flag alone, so the data line keeps the forcing it had.
  if (count > 0) s.set = true;
}

void LumoraBmi::check_grid(int grid) const {
  if (bmi_grid_size(grid) == 0) throw Error("No grid " + std::to_string(grid) + ".");
}

int LumoraBmi::GetGridRank(const int grid) {
  check_grid(grid);
  return grid == kScalarGrid ? 0 : 1;
}

int LumoraBmi::GetGridSize(const int grid) {
  check_grid(grid);
  return bmi_grid_size(grid);
}

std::string LumoraBmi::GetGridType(const int grid) {
  check_grid(grid);
  return grid == kScalarGrid ? "scalar" : "vector";
}

// The scalar grid has rank 0 and so no shape entry to write. GetGridRank() also refuses unknown
// grids.
void LumoraBmi::GetGridShape(const int grid, int* shape) {
  if (GetGridRank(grid) == 1) shape[0] = bmi_grid_size(grid);
}

namespace {

// Callers run check_grid() first, so the number named in the message is that of an existing grid.
[[noreturn]] void no_geometry(int grid, const char* what) {
  if (grid == kScalarGrid) {
    throw Error("Grid 0 holds single values: it has no " + std::string(what) + ".");
  }
  throw Error("Grid " + std::to_string(grid) + " has no " + what +
              ": it is not uniform rectilinear.");
}

// The scalar grid has no coordinates on any axis and gets the general message; the others are told
// which axis they do have.
[[noreturn]] void no_axis(int grid, const char* axis) {
  if (grid == kScalarGrid) no_geometry(grid, "coordinates");
  throw Error("Grid " + std::to_string(grid) + " has no " + axis + ": " +
              (grid == kClassGrid ? "its x are the settling velocities of its classes (m s-1)"
                                  : "its z are the depths of its rows below the surface (m)") +
              ".");
}

}  // namespace

void LumoraBmi::GetGridSpacing(const int grid, double*) {
  check_grid(grid);
  no_geometry(grid, "spacing");
}

void LumoraBmi::GetGridOrigin(const int grid, double*) {
  check_grid(grid);
  no_geometry(grid, "origin");
}

// Only the class grid needs a model here, since its velocities come from the parameters. The
// caller's array must hold as many values as GetGridSize() gives.
void LumoraBmi::GetGridX(const int grid, double* x) {
  check_grid(grid);
  if (grid == kClassGrid) {
    const auto velocities = simulation().parameters().settling_velocities();
    std::copy(velocities.begin(), velocities.end(), x);
  } else if (grid == kBedGrid) {
    std::fill_n(x, kBedRows, 0.0);  // every row lies below the model's one place
  } else {
    no_axis(grid, "x");
  }
}

void LumoraBmi::GetGridY(const int grid, double* y) {
  check_grid(grid);
  if (grid != kBedGrid) no_axis(grid, "y");
  std::fill_n(y, kBedRows, 0.0);
}

void LumoraBmi::GetGridZ(const int grid, double* z) {
  check_grid(grid);
  if (grid != kBedGrid) no_axis(grid, "z");
  const BedProfile& bed = simulation().state().bedcha;
  // Bed rows count from 1 and the array from 0: row 1 goes to z[0] and row 20 to z[19].
  for (int row = 1; row <= kBedRows; ++row) z[row - 1] = bed.z(row);
}

int LumoraBmi::GetGridNodeCount(const int grid) { return GetGridSize(grid); }

int LumoraBmi::GetGridEdgeCount(const int grid) {
  check_grid(grid);
  return 0;
}

int LumoraBmi::GetGridFaceCount(const int grid) {
  check_grid(grid);
  return 0;
}

// With no edges or faces there is nothing to write, so these four leave the array as it is and
// only refuse an unknown grid.
void LumoraBmi::GetGridEdgeNodes(const int grid, int*) { check_grid(grid); }
void LumoraBmi::GetGridFaceEdges(const int grid, int*) { check_grid(grid); }
void LumoraBmi::GetGridFaceNodes(const int grid, int*) { check_grid(grid); }
void LumoraBmi::GetGridNodesPerFace(const int grid, int*) { check_grid(grid); }

}  // namespace lumora
