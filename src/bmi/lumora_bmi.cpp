#include "bmi/lumora_bmi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bmi/bmi_config.h"
#include "lumora/lumora.h"

namespace lumora {

// Keeps the values of the last line: on a rejected data line the state it
// leaves (the file's error line shows zeros), with no stress and no change.
class LumoraBmi::LastLine : public Sink {
 public:
  void line(const CohesiveLine& line, const CoreLine* core) override {
    CohesiveLine shown = line;
    if (line.error != 0) {
      shown.error = 0;
      shown.tau0eff = shown.taucws = shown.zs = shown.edrate = 0;
    }
    tab = cohesive_values(shown);
    tab[1] = line.error;
    da1 = core != nullptr ? da1_values(*core) : std::vector<double>(da1_columns().size(), 0.0);
  }

  std::vector<double> tab, da1;
};

namespace {

int column_index(std::span<const Column> columns, std::string_view name) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == name) return static_cast<int>(i);
  }
  throw Error("No output column " + std::string(name) + ".\n");
}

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

LumoraBmi::LumoraBmi() = default;
LumoraBmi::~LumoraBmi() = default;

void LumoraBmi::Initialize(std::string config_file) {
  Finalize();
  const BmiConfig config = read_bmi_config(config_file);
  Parameters parameters;
  if (!config.params_file.empty()) parameters.apply_file(config.params_file);
  for (const auto& [key, value] : config.params) parameters.set(key, value);
  Case input = Case::from_file(config.input);

  const bool hydro = input.hydrodynamic();
  std::vector<Slot> slots;
  for (const BmiVariable& variable : bmi_variables()) {
    if (hydro ? !variable.hydro_modes : !variable.stress_modes) continue;
    Slot slot;
    slot.variable = &variable;
    if (!variable.tab_column.empty()) {
      slot.column = column_index(table_columns(), variable.tab_column);
    } else if (!variable.da1_column.empty()) {
      slot.column = column_index(da1_columns(), variable.da1_column);
    }
    if (!variable.integer) slot.reals.assign(bmi_grid_size(variable.grid), 0.0);
    slots.push_back(std::move(slot));
  }

  case_.emplace(std::move(input));
  simulation_.emplace(parameters, *case_);
  slots_ = std::move(slots);
  end_time_ = simulation_->end_time();
  last_ = std::make_unique<LastLine>();
  if (!case_->stress_lines().empty()) stress_ = case_->stress_lines()[0];
  if (!case_->hydro_lines().empty()) hydro_ = case_->hydro_lines()[0];

  // The initial state, as the first line of the table shows it.
  const State& state = simulation_->state();
  CohesiveLine initial;
  initial.z = state.zbed;
  initial.tconc = state.tconc;
  initial.conc = state.conc;
  initial.bedcha = state.bedcha;
  initial.sscmes = hydro ? 0.0 : stress_.sscmes;
  last_->line(initial, nullptr);
  show();
}

bool LumoraBmi::finished() const {
  if (!simulation_) return true;
  const std::size_t lines =
      case_->hydrodynamic() ? case_->hydro_lines().size() : case_->stress_lines().size();
  return substeps_left_ == 0 && next_line_ >= lines;
}

const Simulation& LumoraBmi::simulation() const {
  if (!simulation_) throw Error(" The model is not initialized.\n");
  return *simulation_;
}

bool LumoraBmi::has_forcing_set() const {
  return std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.set; });
}

template <typename Line>
Line LumoraBmi::with_forcing_set(Line line) const {
  for (const Slot& slot : slots_) {
    if (slot.set) *field(line, slot.variable->forcing) = slot.reals[0];
  }
  return line;
}

void LumoraBmi::Update() {
  simulation();
  if (finished()) throw Error(" The run has no sub-step left.\n");
  Simulation& run = *simulation_;
  const bool set = has_forcing_set();
  if (substeps_left_ == 0) {
    if (case_->hydrodynamic()) {
      const HydroLine line = with_forcing_set(case_->hydro_lines()[next_line_]);
      if (set) run.check_forcing(line);
      substeps_left_ = run.begin_line(line, *last_);
      hydro_ = line;
    } else {
      const StressLine line = with_forcing_set(case_->stress_lines()[next_line_]);
      if (set) run.check_forcing(line);
      substeps_left_ = run.begin_line(line, *last_);
      stress_ = line;
    }
    ++next_line_;
  } else if (set) {
    if (case_->hydrodynamic()) {
      const HydroLine line = with_forcing_set(hydro_);
      run.check_forcing(line);
      run.replace_forcing(line);
      hydro_ = line;
    } else {
      const StressLine line = with_forcing_set(stress_);
      run.check_forcing(line);
      run.replace_forcing(line);
      stress_ = line;
    }
  }
  run.next_substep(*last_);
  --substeps_left_;
  show();
}

void LumoraBmi::UpdateUntil(double time) {
  while (!finished() && GetCurrentTime() < time) Update();
}

void LumoraBmi::Finalize() {
  simulation_.reset();
  case_.reset();
  last_.reset();
  slots_.clear();
  next_line_ = 0;
  substeps_left_ = 0;
  end_time_ = 0;
}

// Copies the last line, and the forcing of the current data line, into the
// variables.
void LumoraBmi::show() {
  for (Slot& slot : slots_) {
    slot.set = false;
    const BmiVariable& v = *slot.variable;
    if (slot.column < 0) {
      slot.reals[0] = *field(hydro_, v.forcing);
      continue;
    }
    const std::vector<double>& values = v.tab_column.empty() ? last_->da1 : last_->tab;
    if (v.integer) {
      slot.integer = static_cast<std::int32_t>(values[slot.column]);
    } else {
      std::copy_n(values.begin() + slot.column, slot.reals.size(), slot.reals.begin());
    }
  }
}

std::string LumoraBmi::GetComponentName() { return "Lumora"; }

int LumoraBmi::GetInputItemCount() { return static_cast<int>(GetInputVarNames().size()); }

int LumoraBmi::GetOutputItemCount() { return static_cast<int>(GetOutputVarNames().size()); }

std::vector<std::string> LumoraBmi::GetInputVarNames() {
  std::vector<std::string> names;
  for (const Slot& slot : slots_) {
    if (slot.variable->forcing != BmiForcing::none) names.emplace_back(slot.variable->name);
  }
  return names;
}

std::vector<std::string> LumoraBmi::GetOutputVarNames() {
  std::vector<std::string> names;
  for (const Slot& slot : slots_) {
    if (slot.column >= 0) names.emplace_back(slot.variable->name);
  }
  return names;
}

LumoraBmi::Slot& LumoraBmi::slot(const std::string& name) {
  const Simulation& run = simulation();
  for (Slot& slot : slots_) {
    if (slot.variable->name == name) return slot;
  }
  throw Error(" No variable " + name + " in MODE " + std::to_string(run.input().mode()) + ".\n");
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
  simulation();
  return end_time_;
}

std::string LumoraBmi::GetTimeUnits() { return "s"; }

double LumoraBmi::GetTimeStep() { return simulation().time_step(); }

void LumoraBmi::GetValue(std::string name, void* dest) {
  Slot& s = slot(name);
  std::memcpy(dest, s.data(), static_cast<std::size_t>(itemsize(s) * size(s)));
}

void* LumoraBmi::GetValuePtr(std::string name) { return slot(name).data(); }

void LumoraBmi::GetValueAtIndices(std::string name, void* dest, int* inds, int count) {
  Slot& s = slot(name);
  const int item = itemsize(s);
  const char* from = static_cast<const char*>(s.data());
  for (int i = 0; i < count; ++i) {
    if (inds[i] < 0 || inds[i] >= size(s)) {
      throw Error(" Index " + std::to_string(inds[i]) + " is outside " + name + ".\n");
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
    throw Error(" The variable " + name + " is not an input.\n");
  }
  std::memcpy(s.data(), src, static_cast<std::size_t>(itemsize(s) * size(s)));
  s.set = true;
}

void LumoraBmi::SetValueAtIndices(std::string name, int* inds, int count, void* src) {
  Slot& s = slot(name);
  if (s.variable->forcing == BmiForcing::none) {
    throw Error(" The variable " + name + " is not an input.\n");
  }
  for (int i = 0; i < count; ++i) {
    if (inds[i] < 0 || inds[i] >= size(s)) {
      throw Error(" Index " + std::to_string(inds[i]) + " is outside " + name + ".\n");
    }
  }
  const int item = itemsize(s);
  for (int i = 0; i < count; ++i) {
    std::memcpy(static_cast<char*>(s.data()) + inds[i] * item,
                static_cast<const char*>(src) + i * item, static_cast<std::size_t>(item));
  }
  if (count > 0) s.set = true;
}

void LumoraBmi::check_grid(int grid) const {
  if (bmi_grid_size(grid) == 0) throw Error(" No grid " + std::to_string(grid) + ".\n");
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

void LumoraBmi::GetGridShape(const int grid, int* shape) {
  if (GetGridRank(grid) == 1) shape[0] = bmi_grid_size(grid);
}

namespace {

[[noreturn]] void no_geometry(int grid, const char* what) {
  throw Error(" Grid " + std::to_string(grid) + " has no " + what +
              ": its values are settling classes or bed rows, not places.\n");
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

void LumoraBmi::GetGridX(const int grid, double*) {
  check_grid(grid);
  no_geometry(grid, "coordinates");
}

void LumoraBmi::GetGridY(const int grid, double*) {
  check_grid(grid);
  no_geometry(grid, "coordinates");
}

void LumoraBmi::GetGridZ(const int grid, double*) {
  check_grid(grid);
  no_geometry(grid, "coordinates");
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

void LumoraBmi::GetGridEdgeNodes(const int grid, int*) { check_grid(grid); }
void LumoraBmi::GetGridFaceEdges(const int grid, int*) { check_grid(grid); }
void LumoraBmi::GetGridFaceNodes(const int grid, int*) { check_grid(grid); }
void LumoraBmi::GetGridNodesPerFace(const int grid, int*) { check_grid(grid); }

}  // namespace lumora
