// The columns of the output tables, each with where its value comes from.
#include "lumora/columns.h"

#include <string>

namespace lumora {

namespace {

using LineValue = double (*)(const CohesiveLine&, int index);
using CoreValue = double (*)(const CoreLine&, int index);

template <typename Getter>
struct Entry {
  Column column;
  Getter value;
};

// One column, or a group of `count` numbered ones (c1 to c21) whose getter
// takes the number from 1.
template <typename Getter>
void add(std::vector<Entry<Getter>>& entries, std::string name, std::string_view unit,
         std::string_view meaning, bool integer, Getter value, int count = 0) {
  if (count == 0) {
    entries.push_back({{name, unit, meaning, integer, 0}, value});
    return;
  }
  for (int i = 1; i <= count; ++i) {
    entries.push_back({{name + std::to_string(i), unit, meaning, integer, i}, value});
  }
}

std::vector<Entry<LineValue>> make_cohesive() {
  std::vector<Entry<LineValue>> e;
  using L = const CohesiveLine&;
  add<LineValue>(e, "time", "s", "time from the start of the run", true,
                 [](L l, int) { return double(l.time); });
  add<LineValue>(e, "Error", "-", "first error/warning code of the data line (0: none)", true,
                 [](L l, int) { return double(l.error); });
  add<LineValue>(e, "Tau0eff", "Pa", "effective bed stress, drag reduction and Ulva included",
                 false, [](L l, int) { return l.tau0eff; });
  add<LineValue>(e, "TauCWS", "Pa", "combined wave-current skin-friction bed shear stress", false,
                 [](L l, int) { return l.taucws; });
  add<LineValue>(e, "z", "m", "bed elevation from the start, positive upward", false,
                 [](L l, int) { return l.z; });
  add<LineValue>(e, "dz", "m", "lowering of the bed surface in the sub-step (erosion positive)",
                 false, [](L l, int) { return l.zs; });
  add<LineValue>(e, "edrate", "kg/m2/s", "mean erosion (positive) or deposition rate", false,
                 [](L l, int) { return l.edrate; });
  add<LineValue>(e, "tconc", "kg/m3", "total suspended concentration", false,
                 [](L l, int) { return l.tconc; });
  add<LineValue>(e, "nbconc", "-", "number of settling classes (21)", true,
                 [](L, int) { return double(kClassCount); });
  add<LineValue>(
      e, "c", "kg/m3", "suspended concentration of the settling class", false,
      [](L l, int i) { return l.conc[i - 1]; }, kClassCount);
  add<LineValue>(e, "maxbed", "-", "number of bed rows (20)", true,
                 [](L, int) { return double(kBedRows); });
  add<LineValue>(
      e, "z", "m", "depth of the bed row below the surface", false,
      [](L l, int i) { return l.bedcha.z(i); }, kBedRows);
  add<LineValue>(
      e, "Te", "Pa", "critical erosion stress of the bed row", false,
      [](L l, int i) { return l.bedcha.tau(i); }, kBedRows);
  add<LineValue>(
      e, "r", "kg/m3", "dry density of the bed row", false,
      [](L l, int i) { return l.bedcha.rho(i); }, kBedRows);
  add<LineValue>(e, "SSCmeasured", "kg/m3",
                 "measured concentration of the data line (MODE 12, 14; 0 otherwise)", false,
                 [](L l, int) { return l.sscmes; });
  return e;
}

std::vector<Entry<CoreValue>> make_da1() {
  std::vector<Entry<CoreValue>> e;
  using C = const CoreLine&;
  add<CoreValue>(e, "DT", "s", "time from the start of the run", true,
                 [](C c, int) { return double(c.time); });
  add<CoreValue>(e, "ERR", "-", "first error/warning code of the data line", true,
                 [](C c, int) { return double(c.error); });
  add<CoreValue>(e, "UB", "m/s", "bottom wave orbital velocity", false,
                 [](C c, int) { return c.ub; });
  add<CoreValue>(e, "FCW", "-", "bottom (skin) friction factor", false,
                 [](C c, int) { return c.fcw; });
  add<CoreValue>(e, "UA", "m/s", "current speed used in the bottom stress", false,
                 [](C c, int) { return c.ua; });
  add<CoreValue>(e, "U100", "m/s", "current speed 1 m above the bed", false,
                 [](C c, int) { return c.u100; });
  add<CoreValue>(e, "USTCWS", "m/s", "combined skin-friction shear velocity", false,
                 [](C c, int) { return c.ustcws; });
  add<CoreValue>(e, "USTCW", "m/s", "combined total shear velocity", false,
                 [](C c, int) { return c.ustcw; });
  add<CoreValue>(e, "Z0", "m", "bed roughness length", false, [](C c, int) { return c.z0; });
  add<CoreValue>(e, "FALL", "m/s", "settling velocity of sand (not modelled: 0)", false,
                 [](C, int) { return 0.0; });
  add<CoreValue>(e, "RHEIGHT", "m", "ripple height, as given", false,
                 [](C c, int) { return c.rheight; });
  add<CoreValue>(e, "RLENGTH", "m", "ripple length, as given", false,
                 [](C c, int) { return c.rlength; });
  add<CoreValue>(e, "C0A", "kg/m3", "reference concentration of sand (not modelled: 0)", false,
                 [](C, int) { return 0.0; });
  add<CoreValue>(e, "QS", "kg/m/s", "suspended sand transport (not modelled: 0)", false,
                 [](C, int) { return 0.0; });
  add<CoreValue>(e, "QSDIR", "degrees", "direction of the sand transport (not modelled: 0)", false,
                 [](C, int) { return 0.0; });
  add<CoreValue>(e, "SEDM", "kg/s/m", "suspended mud transport", false,
                 [](C c, int) { return c.sedm; });
  add<CoreValue>(e, "SED", "m3/s/m", "net transport as volume (not modelled: 0)", false,
                 [](C, int) { return 0.0; });
  add<CoreValue>(e, "SEDDIR", "degrees", "direction of the net transport (the current's)", false,
                 [](C c, int) { return c.seddir; });
  return e;
}

std::vector<Entry<CoreValue>> make_da2() {
  std::vector<Entry<CoreValue>> e;
  using C = const CoreLine&;
  add<CoreValue>(e, "IRUN", "s", "time from the start of the run", true,
                 [](C c, int) { return double(c.time); });
  add<CoreValue>(e, "AB", "m", "excursion amplitude of the bottom wave orbit", false,
                 [](C c, int) { return c.ab; });
  add<CoreValue>(e, "WL", "m", "wave length at the water depth", false,
                 [](C c, int) { return c.wl; });
  add<CoreValue>(e, "USTCRB", "m/s", "critical shear velocity of bedload (not modelled: 0)", false,
                 [](C, int) { return 0.0; });
  add<CoreValue>(e, "USTCRS", "m/s", "critical shear velocity of suspension (not modelled: 0)",
                 false, [](C, int) { return 0.0; });
  add<CoreValue>(e, "USTUP", "m/s", "critical shear velocity of sheet flow (not modelled: 0)",
                 false, [](C, int) { return 0.0; });
  add<CoreValue>(e, "Z0C", "m", "apparent roughness length seen by the current", false,
                 [](C c, int) { return c.z0c; });
  add<CoreValue>(e, "PHIB", "rad", "wave-current angle in the boundary layer", false,
                 [](C c, int) { return c.phib; });
  add<CoreValue>(e, "PHI100", "rad", "wave-current angle 1 m above the bed", false,
                 [](C c, int) { return c.phi100; });
  add<CoreValue>(e, "DELTACW", "m", "height of the wave-current boundary layer", false,
                 [](C c, int) { return c.deltacw; });
  add<CoreValue>(e, "USTCS", "m/s", "current skin-friction shear velocity", false,
                 [](C c, int) { return c.ustcs; });
  add<CoreValue>(e, "USTWS", "m/s", "wave skin-friction shear velocity", false,
                 [](C c, int) { return c.ustws; });
  add<CoreValue>(e, "USTCWSE", "m/s", "effective combined skin-friction shear velocity", false,
                 [](C c, int) { return c.ustcwse; });
  add<CoreValue>(e, "USTCWSB", "m/s", "transport-related combined shear velocity", false,
                 [](C c, int) { return c.ustcwsb; });
  add<CoreValue>(e, "USTC", "m/s", "total current shear velocity", false,
                 [](C c, int) { return c.ustc; });
  add<CoreValue>(e, "USTW", "m/s", "total wave shear velocity", false,
                 [](C c, int) { return c.ustw; });
  add<CoreValue>(e, "RPLCOEF", "-", "ripple coefficient of the shear velocity", false,
                 [](C c, int) { return c.rplcoef; });
  add<CoreValue>(e, "TB1", "s", "time at which bedload ceases (not modelled: 0)", false,
                 [](C, int) { return 0.0; });
  add<CoreValue>(e, "TB2", "s", "time at which bedload recommences (not modelled: 0)", false,
                 [](C, int) { return 0.0; });
  add<CoreValue>(e, "TS1", "s", "time at which suspension ceases (not modelled: 0)", false,
                 [](C, int) { return 0.0; });
  add<CoreValue>(e, "TS2", "s", "time at which suspension recommences (not modelled: 0)", false,
                 [](C, int) { return 0.0; });
  add<CoreValue>(e, "PERBED", "%", "share of time in bedload only (not modelled: 0)", false,
                 [](C, int) { return 0.0; });
  add<CoreValue>(e, "PERSUSP", "%", "share of time in suspension (not modelled: 0)", false,
                 [](C, int) { return 0.0; });
  add<CoreValue>(e, "C0", "kg/m3", "reference concentration (not modelled: 0)", false,
                 [](C, int) { return 0.0; });
  add<CoreValue>(e, "TAOCWS", "Pa", "averaged effective shear stress (not modelled: 0)", false,
                 [](C, int) { return 0.0; });
  add<CoreValue>(e, "RHOW", "kg/m3", "water density", false, [](C c, int) { return c.rhow; });
  add<CoreValue>(e, "VISC", "Pa s", "dynamic viscosity of the water", false,
                 [](C c, int) { return c.visc; });
  return e;
}

// The tables, built once on first use (a constant after that, so threads may
// share them).
const std::vector<Entry<LineValue>>& cohesive_entries() {
  static const std::vector<Entry<LineValue>> entries = make_cohesive();
  return entries;
}
const std::vector<Entry<CoreValue>>& da1_entries() {
  static const std::vector<Entry<CoreValue>> entries = make_da1();
  return entries;
}
const std::vector<Entry<CoreValue>>& da2_entries() {
  static const std::vector<Entry<CoreValue>> entries = make_da2();
  return entries;
}

template <typename Getter>
std::vector<Column> columns_of(const std::vector<Entry<Getter>>& entries) {
  std::vector<Column> columns;
  for (const auto& entry : entries) columns.push_back(entry.column);
  return columns;
}

// Codes 1 to 99 are critical errors: the line has no values to show.
bool is_critical(std::int32_t code) { return code >= 1 && code <= 99; }

}  // namespace

std::span<const Column> table_columns() {
  static const std::vector<Column> columns = columns_of(cohesive_entries());
  return columns;
}
std::span<const Column> da1_columns() {
  static const std::vector<Column> columns = columns_of(da1_entries());
  return columns;
}
std::span<const Column> da2_columns() {
  static const std::vector<Column> columns = columns_of(da2_entries());
  return columns;
}

std::vector<double> cohesive_values(const CohesiveLine& line) {
  const auto& entries = cohesive_entries();
  std::vector<double> values(entries.size(), 0.0);
  // An error line keeps the column count and shows time 0 and zeros.
  if (line.error != 0) {
    values[1] = line.error;
    return values;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    values[i] = entries[i].value(line, entries[i].column.number);
  }
  return values;
}

namespace {

// A critical error keeps the time (and the .da1 line its code) and shows
// zeros; a warning keeps the values.
std::vector<double> core_values(const std::vector<Entry<CoreValue>>& entries, const CoreLine& line,
                                std::size_t kept) {
  std::vector<double> values(entries.size(), 0.0);
  const std::size_t shown = is_critical(line.error) ? kept : entries.size();
  for (std::size_t i = 0; i < shown; ++i) {
    values[i] = entries[i].value(line, entries[i].column.number);
  }
  return values;
}

}  // namespace

std::vector<double> da1_values(const CoreLine& line) { return core_values(da1_entries(), line, 2); }
std::vector<double> da2_values(const CoreLine& line) { return core_values(da2_entries(), line, 1); }

}  // namespace lumora
