// The columns of the three output streams as constant tables: name, units,
// meaning, kind, group, what a line of a critical code shows, and where each
// value comes from. The file sink, the memory sink, the program's readers,
// the BMI and Python all take the columns from here. Below them, the same
// columns one by one, and the values of a line in their order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lumora/sink.h"

namespace lumora {

// A numbered group of columns (c1 to c21; z1 to z20, Te1 to Te20, r1 to r20).
enum class ColumnGroup : std::uint8_t { none, classes, bed_rows };

constexpr int group_size(ColumnGroup group) {
  return group == ColumnGroup::classes    ? kClassCount
         : group == ColumnGroup::bed_rows ? kBedRows
                                          : 1;
}

// What an error line shows in a column. A .tab error line (any code) shows
// time 0 and zeros after its code; a .da1/.da2 line of a critical code keeps
// its time (and the .da1 line its code) and shows whole zeros, "0", where a
// normal line shows a real zero, "0.".
enum class OnError : std::uint8_t {
  kept,          // the value, as on a normal line
  real_zero,     // written "0."
  integer_zero,  // written "0"
};

// Where the value of a column comes from.
enum class ValueFrom : std::uint8_t {
  zero,    // nowhere: the model does not work it out, it reads constant 0
  value,   // the getter `value` of a single column
  values,  // the getter `values` of a group: the first of size() in a row
};

// One column, or one numbered group of columns, of a stream. Which getter it
// has is said by `from`, chosen by the constructor from what it is given, so
// that no getter need be compared with null (which a sanitized build does
// not allow in a constant expression).
template <typename Line>
struct ColumnSpec {
  using Value = double (*)(const Line&);
  using Values = const double* (*)(const Line&);

  std::string_view name;           // "tconc"; of a group its prefix: "c" for c1 to c21
  std::string_view unit;           // as the README and the pages write it: "kg/m3", "-"
  std::string_view udunits;        // the same as UDUNITS writes it: "kg m-3", "1"
  std::string_view standard_name;  // the CF standard name, "" where there is none
  std::string_view meaning;        // one line
  bool integer = false;            // written as a whole number
  ColumnGroup group = ColumnGroup::none;
  OnError on_error = OnError::real_zero;
  ValueFrom from = ValueFrom::zero;
  Value value = nullptr;
  Values values = nullptr;

  // A column the model does not work out.
  constexpr ColumnSpec(std::string_view name, std::string_view unit, std::string_view udunits,
                       std::string_view standard_name, std::string_view meaning, bool integer,
                       ColumnGroup group, OnError on_error)
      : name(name), unit(unit), udunits(udunits), standard_name(standard_name), meaning(meaning),
        integer(integer), group(group), on_error(on_error) {}
  // A single column and its getter.
  constexpr ColumnSpec(std::string_view name, std::string_view unit, std::string_view udunits,
                       std::string_view standard_name, std::string_view meaning, bool integer,
                       ColumnGroup group, OnError on_error, Value value)
      : ColumnSpec(name, unit, udunits, standard_name, meaning, integer, group, on_error) {
    from = ValueFrom::value;
    this->value = value;
  }
  // A group and the getter of its first value.
  constexpr ColumnSpec(std::string_view name, std::string_view unit, std::string_view udunits,
                       std::string_view standard_name, std::string_view meaning, bool integer,
                       ColumnGroup group, OnError on_error, std::nullptr_t, Values values)
      : ColumnSpec(name, unit, udunits, standard_name, meaning, integer, group, on_error) {
    from = ValueFrom::values;
    this->values = values;
  }

  constexpr bool computed() const { return from != ValueFrom::zero; }
  constexpr int size() const { return group_size(group); }
};

using CohesiveColumn = ColumnSpec<CohesiveLine>;
using CoreColumn = ColumnSpec<CoreLine>;

// Codes 1 to 99 are critical errors: the data line has no values to show.
constexpr bool is_critical(long long code) { return code >= 1 && code <= 99; }

namespace column_table_detail {
using L = const CohesiveLine&;
using C = const CoreLine&;
constexpr auto kHalf = OnError::real_zero;
constexpr auto kKept = OnError::kept;
constexpr auto kWhole = OnError::integer_zero;
constexpr ColumnGroup kOne = ColumnGroup::none;
}  // namespace column_table_detail

// The .tab/.dat line, in file order. An error line is one of any code not 0.
inline constexpr std::array kCohesiveColumns = [] {
  using namespace column_table_detail;
  return std::to_array<CohesiveColumn>({
      {"time", "s", "s", "time", "time from the start of the run", true, kOne, kHalf,
       [](L l) { return double(l.time); }},
      {"Error", "-", "1", "", "first error/warning code of the data line (0: none)", true, kOne,
       kKept, [](L l) { return double(l.error); }},
      {"Tau0eff", "Pa", "Pa", "", "effective bed stress, drag reduction and Ulva included", false,
       kOne, kHalf, [](L l) { return l.tau0eff; }},
      {"TauCWS", "Pa", "Pa", "",
       "combined wave-current skin-friction bed shear stress", false, kOne, kHalf,
       [](L l) { return l.taucws; }},
      {"z", "m", "m", "", "bed elevation from the start, positive upward", false, kOne, kHalf,
       [](L l) { return l.z; }},
      {"dz", "m", "m", "", "lowering of the bed surface in the sub-step (erosion positive)", false,
       kOne, kHalf, [](L l) { return l.zs; }},
      {"edrate", "kg/m2/s", "kg m-2 s-1", "", "mean erosion (positive) or deposition rate", false,
       kOne, kHalf, [](L l) { return l.edrate; }},
      {"tconc", "kg/m3", "kg m-3", "mass_concentration_of_suspended_matter_in_sea_water",
       "total suspended concentration", false, kOne, kHalf, [](L l) { return l.tconc; }},
      {"nbconc", "-", "1", "", "number of settling classes (21)", true, kOne, kHalf,
       [](L) { return double(kClassCount); }},
      {"c", "kg/m3", "kg m-3", "", "suspended concentration of the settling class", false,
       ColumnGroup::classes, kHalf, nullptr, [](L l) { return l.conc.data(); }},
      {"maxbed", "-", "1", "", "number of bed rows (20)", true, kOne, kHalf,
       [](L) { return double(kBedRows); }},
      {"z", "m", "m", "depth_below_sea_floor", "depth of the bed row below the surface", false, ColumnGroup::bed_rows,
       kHalf, nullptr, [](L l) { return l.bedcha.values.data(); }},
      {"Te", "Pa", "Pa", "", "critical erosion stress of the bed row", false,
       ColumnGroup::bed_rows, kHalf, nullptr,
       [](L l) { return l.bedcha.values.data() + kBedRows; }},
      {"r", "kg/m3", "kg m-3", "", "dry density of the bed row", false, ColumnGroup::bed_rows,
       kHalf, nullptr, [](L l) { return l.bedcha.values.data() + 2 * kBedRows; }},
      {"SSCmeasured", "kg/m3", "kg m-3", "",
       "measured concentration of the data line (MODE 12, 14; 0 otherwise)", false, kOne, kHalf,
       [](L l) { return l.sscmes; }},
  });
}();

// The .da1 line (hydrodynamic modes), in file order. Its error lines are those
// of a critical code.
inline constexpr std::array kDa1Columns = [] {
  using namespace column_table_detail;
  return std::to_array<CoreColumn>({
      {"DT", "s", "s", "time", "time from the start of the run", true, kOne, kKept,
       [](C c) { return double(c.time); }},
      {"ERR", "-", "1", "", "first error/warning code of the data line", true, kOne, kKept,
       [](C c) { return double(c.error); }},
      {"UB", "m/s", "m s-1", "", "bottom wave orbital velocity", false, kOne, kWhole,
       [](C c) { return c.ub; }},
      {"FCW", "-", "1", "", "bottom (skin) friction factor", false, kOne, kWhole,
       [](C c) { return c.fcw; }},
      {"UA", "m/s", "m s-1", "", "current speed used in the bottom stress", false, kOne, kWhole,
       [](C c) { return c.ua; }},
      {"U100", "m/s", "m s-1", "sea_water_speed", "current speed 1 m above the bed", false, kOne, kWhole,
       [](C c) { return c.u100; }},
      {"USTCWS", "m/s", "m s-1", "", "combined skin-friction shear velocity", false, kOne, kWhole,
       [](C c) { return c.ustcws; }},
      {"USTCW", "m/s", "m s-1", "", "combined total shear velocity", false, kOne, kWhole,
       [](C c) { return c.ustcw; }},
      {"Z0", "m", "m", "", "bed roughness length", false, kOne, kWhole, [](C c) { return c.z0; }},
      {"FALL", "m/s", "m s-1", "", "settling velocity of sand (not modelled: 0)", false, kOne,
       kWhole},
      {"RHEIGHT", "m", "m", "", "ripple height, as given", false, kOne, kWhole,
       [](C c) { return c.rheight; }},
      {"RLENGTH", "m", "m", "", "ripple length, as given", false, kOne, kWhole,
       [](C c) { return c.rlength; }},
      {"C0A", "kg/m3", "kg m-3", "", "reference concentration of sand (not modelled: 0)", false,
       kOne, kWhole},
      {"QS", "kg/m/s", "kg m-1 s-1", "", "suspended sand transport (not modelled: 0)", false, kOne,
       kWhole},
      {"QSDIR", "degrees", "degree", "", "direction of the sand transport (not modelled: 0)",
       false, kOne, kWhole},
      {"SEDM", "kg/s/m", "kg m-1 s-1", "", "suspended mud transport", false, kOne, kWhole,
       [](C c) { return c.sedm; }},
      {"SED", "m3/s/m", "m3 s-1 m-1", "", "net transport as volume (not modelled: 0)", false,
       kOne, kWhole},
      {"SEDDIR", "degrees", "degree", "", "direction of the net transport (the current's)", false,
       kOne, kWhole, [](C c) { return c.seddir; }},
  });
}();

// The .da2 line (hydrodynamic modes), in file order; error lines as in .da1.
inline constexpr std::array kDa2Columns = [] {
  using namespace column_table_detail;
  return std::to_array<CoreColumn>({
      {"IRUN", "s", "s", "time", "time from the start of the run", true, kOne, kKept,
       [](C c) { return double(c.time); }},
      {"AB", "m", "m", "", "excursion amplitude of the bottom wave orbit", false, kOne, kWhole,
       [](C c) { return c.ab; }},
      {"WL", "m", "m", "", "wave length at the water depth", false, kOne, kWhole,
       [](C c) { return c.wl; }},
      {"USTCRB", "m/s", "m s-1", "", "critical shear velocity of bedload (not modelled: 0)",
       false, kOne, kWhole},
      {"USTCRS", "m/s", "m s-1", "", "critical shear velocity of suspension (not modelled: 0)",
       false, kOne, kWhole},
      {"USTUP", "m/s", "m s-1", "", "critical shear velocity of sheet flow (not modelled: 0)",
       false, kOne, kWhole},
      {"Z0C", "m", "m", "", "apparent roughness length seen by the current", false, kOne, kWhole,
       [](C c) { return c.z0c; }},
      {"PHIB", "rad", "radian", "", "wave-current angle in the boundary layer", false, kOne,
       kWhole, [](C c) { return c.phib; }},
      {"PHI100", "rad", "radian", "", "wave-current angle 1 m above the bed", false, kOne, kWhole,
       [](C c) { return c.phi100; }},
      {"DELTACW", "m", "m", "", "height of the wave-current boundary layer", false, kOne, kWhole,
       [](C c) { return c.deltacw; }},
      {"USTCS", "m/s", "m s-1", "", "current skin-friction shear velocity", false, kOne, kWhole,
       [](C c) { return c.ustcs; }},
      {"USTWS", "m/s", "m s-1", "", "wave skin-friction shear velocity", false, kOne, kWhole,
       [](C c) { return c.ustws; }},
      {"USTCWSE", "m/s", "m s-1", "", "effective combined skin-friction shear velocity", false,
       kOne, kWhole, [](C c) { return c.ustcwse; }},
      {"USTCWSB", "m/s", "m s-1", "", "transport-related combined shear velocity", false, kOne,
       kWhole, [](C c) { return c.ustcwsb; }},
      {"USTC", "m/s", "m s-1", "", "total current shear velocity", false, kOne, kWhole,
       [](C c) { return c.ustc; }},
      {"USTW", "m/s", "m s-1", "", "total wave shear velocity", false, kOne, kWhole,
       [](C c) { return c.ustw; }},
      {"RPLCOEF", "-", "1", "", "ripple coefficient of the shear velocity", false, kOne, kWhole,
       [](C c) { return c.rplcoef; }},
      {"TB1", "s", "s", "", "time at which bedload ceases (not modelled: 0)", false, kOne, kWhole},
      {"TB2", "s", "s", "", "time at which bedload recommences (not modelled: 0)", false, kOne,
       kWhole},
      {"TS1", "s", "s", "", "time at which suspension ceases (not modelled: 0)", false, kOne,
       kWhole},
      {"TS2", "s", "s", "", "time at which suspension recommences (not modelled: 0)", false, kOne,
       kWhole},
      {"PERBED", "%", "percent", "", "share of time in bedload only (not modelled: 0)", false,
       kOne, kWhole},
      {"PERSUSP", "%", "percent", "", "share of time in suspension (not modelled: 0)", false, kOne,
       kWhole},
      {"C0", "kg/m3", "kg m-3", "", "reference concentration (not modelled: 0)", false, kOne,
       kWhole},
      {"TAOCWS", "Pa", "Pa", "", "averaged effective shear stress (not modelled: 0)", false, kOne,
       kWhole},
      {"RHOW", "kg/m3", "kg m-3", "", "water density", false, kOne, kWhole,
       [](C c) { return c.rhow; }},
      {"VISC", "Pa s", "Pa s", "", "dynamic viscosity of the water", false, kOne, kWhole,
       [](C c) { return c.visc; }},
  });
}();

// The values of a line of a table: its columns, the groups counted out.
template <typename Line, std::size_t N>
constexpr int value_count(const std::array<ColumnSpec<Line>, N>& table) {
  int count = 0;
  for (const auto& column : table) count += column.size();
  return count;
}

inline constexpr int kCohesiveValues = value_count(kCohesiveColumns);
inline constexpr int kDa1Values = value_count(kDa1Columns);
inline constexpr int kDa2Values = value_count(kDa2Columns);

// The 0-based place in its line of the value of column `name` (of a group,
// the value numbered `number`); -1 where there is none. The first column of
// a name counts: "z" is the bed elevation, "z1" the depth of the first row.
template <typename Line, std::size_t N>
constexpr int value_index(const std::array<ColumnSpec<Line>, N>& table, std::string_view name) {
  int place = 0;
  for (const auto& column : table) {
    if (column.group == ColumnGroup::none) {
      if (column.name == name) return place;
    } else if (name.size() > column.name.size() && name.substr(0, column.name.size()) == column.name) {
      int number = 0;
      bool digits = name[column.name.size()] != '0';
      for (char ch : name.substr(column.name.size())) {
        digits = digits && ch >= '0' && ch <= '9';
        number = number * 10 + (ch - '0');
        if (number > column.size()) digits = false;
      }
      if (digits && number >= 1) return place + number - 1;
    }
    place += column.size();
  }
  return -1;
}

// The column (or group) of a table that holds the value named `name` ("tconc",
// "c1"); nullptr where there is none.
template <typename Line, std::size_t N>
constexpr const ColumnSpec<Line>* column_of(const std::array<ColumnSpec<Line>, N>& table,
                                            std::string_view name) {
  const int index = value_index(table, name);
  int place = 0;
  for (const auto& column : table) {
    if (index >= place && index < place + column.size()) return &column;
    place += column.size();
  }
  return nullptr;
}



// The name of each value of a table in its order: "c1" to "c21" for a group.
template <typename Line, std::size_t N>
std::vector<std::string> value_names(const std::array<ColumnSpec<Line>, N>& table) {
  std::vector<std::string> names;
  for (const auto& column : table) {
    if (column.group == ColumnGroup::none) {
      names.emplace_back(column.name);
      continue;
    }
    for (int i = 1; i <= column.size(); ++i) names.push_back(std::string(column.name) + std::to_string(i));
  }
  return names;
}

// A column of an output table.
struct Column {
  std::string name;                // as in the header line: "tconc", "c3"
  std::string_view unit;           // "kg/m3"; "-" for none
  std::string_view meaning;        // one line
  bool integer = false;            // written as a whole number
  int number = 0;                  // in a numbered group (c1 to c21, z1 to z20...), else 0
  std::string_view udunits;        // "kg m-3"; "1" for none
  std::string_view standard_name;  // CF, "" for none
  ColumnGroup group = ColumnGroup::none;
  bool computed = true;            // false: the model does not work it out, it reads 0
};

// The columns of the tables above one by one (the groups counted out), in
// file order: kCohesiveValues, kDa1Values and kDa2Values of them.
std::span<const Column> table_columns();
std::span<const Column> da1_columns();
std::span<const Column> da2_columns();

// The values of a line in column order, as the files show them: an error line
// as time 0 and zeros after its code; a .da1/.da2 line of a critical error
// (codes 1 to 99) as its time (and code) and zeros.
std::vector<double> cohesive_values(const CohesiveLine& line);
std::vector<double> da1_values(const CoreLine& line);
std::vector<double> da2_values(const CoreLine& line);

}  // namespace lumora
