// The bed profile: up to maxbed rows of depth below the surface (m, positive
// downward), critical erosion stress (Pa) and dry density (kg/m3), stored
// column by column. Rows are 1-based in the accessors, as in the algorithms.
#pragma once

#include <array>

#include "cohesive/params.h"

namespace lumora {

constexpr int kMaxbed = 20;          // rows of the driver's table
constexpr int kMaxbedCapacity = 50;  // largest table the bed routines accept

struct Bed {
  int maxbed = kMaxbed;
  std::array<double, 3 * kMaxbedCapacity> values{};  // depths, then stresses, then densities

  double& z(int i) { return values[i - 1]; }
  double& tau(int i) { return values[maxbed + i - 1]; }
  double& rho(int i) { return values[2 * maxbed + i - 1]; }
  double z(int i) const { return values[i - 1]; }
  double tau(int i) const { return values[maxbed + i - 1]; }
  double rho(int i) const { return values[2 * maxbed + i - 1]; }
};

// Number of used rows: the row before the first depth of exactly 0 after
// row 1, or maxbed when there is none. Inline, as every step counts them.
inline int count_nbed(const Bed& bedcha) {
  for (int i = 2; i <= bedcha.maxbed; ++i) {
    if (bedcha.z(i) == 0.0) return i - 1;
  }
  return bedcha.maxbed;
}

// True when the table is valid: capacity 3 to 50, row 1 at depth 0, depths
// non-decreasing, every used row with a stress above 0 and a density above 0
// and below 4000, every free row at depth 0. Changes nothing.
bool checkbedcha(const Bed& bedcha);

// Fills the whole table with a five-row consolidated profile whose surface is
// rhosi: a dry density (kg/m3) when above 50, otherwise a critical erosion
// stress (Pa). Needs a capacity of at least 5 rows.
void bedini(Bed& bedcha, const Cconst& cconst, double rhosi);

// Removes -nb rounded to the nearest integer rows (halves up; at least two
// rows stay). Each time the interior row that stands out most above the line
// between its neighbours goes, and the row above it takes up its trapezoid
// mass; stresses are kept.
void removebed(Bed& bedcha, double nb);

// Dry mass (kg/m2) of layer i, between rows i and i+1, by the trapezoid rule.
inline double layer_mass(const Bed& bedcha, int i) {
  return (bedcha.z(i + 1) - bedcha.z(i)) * (bedcha.rho(i) + bedcha.rho(i + 1)) / 2.0;
}

// Consolidated dry density (kg/m3) under the overlying dry mass above (kg/m2).
double consolidated_density(const Cconst& cconst, double above);

// Critical erosion stress (Pa) of mud of dry density rho (kg/m3) under the
// overlying dry mass above (kg/m2).
double critical_stress(const Cconst& cconst, double rho, double above);

}  // namespace lumora
