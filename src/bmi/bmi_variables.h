// The variables that the model shows through the Basic Model Interface: CSDMS
// Standard Names where they exist, UDUNITS units, and where each value comes
// from (a column of the .tab or .da1 line, or the forcing of a data line).
#pragma once

#include <span>
#include <string_view>

namespace lumora {

// The grids: one value, the 21 settling classes, the 20 bed rows.
enum BmiGrid : int { kScalarGrid = 0, kClassGrid = 1, kBedGrid = 2 };
constexpr int kBmiGridCount = 3;

// Number of values on a grid; 0 for a grid that does not exist.
int bmi_grid_size(int grid);

// The forcing a coupler may set: a field of the data line.
enum class BmiForcing { none, taucws, d, uz, cdir, ht, per, wdir };

struct BmiVariable {
  std::string_view name;
  std::string_view units;  // UDUNITS
  int grid = kScalarGrid;
  bool integer = false;  // a 32-bit integer, else a double
  // Where the output value comes from: a column of the .tab line, or of the
  // .da1 line; the first of its group on the class and bed grids ("c1").
  std::string_view tab_column;
  std::string_view da1_column;
  BmiForcing forcing = BmiForcing::none;  // settable forcing (input)
  bool stress_modes = true;               // shown in the stress modes
  bool hydro_modes = true;                // shown in the hydrodynamic modes
};

// Every variable; a run shows those of its kind of mode.
std::span<const BmiVariable> bmi_variables();

}  // namespace lumora
