// The bed profile: up to maxbed rows of depth below the surface (m, positive
// downward), critical erosion stress (Pa) and dry density (kg/m3), stored
// column by column. Rows are 1-based in the accessors, as in the algorithms.
#pragma once

#include <array>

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

}  // namespace lumora
