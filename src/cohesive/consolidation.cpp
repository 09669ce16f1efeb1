#include "cohesive/consolidation.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lumora {

void compact(const Cconst& cconst, Bed& bedcha, double timedr, double& zs) {
  std::array<double, kMaxbedCapacity> above{};   // kg/m2, dry mass above each row
  std::array<double, kMaxbedCapacity> dzold{};   // m, thickness of the layer above each row
  std::array<double, kMaxbedCapacity> oldrho{};  // kg/m3, density before this step

  // Overlying masses and thicknesses before consolidation; they stay valid
  // after it because every layer keeps its mass.
  int nbed = bedcha.maxbed;
  above[0] = 0.0;
  for (int ib = 2; ib <= bedcha.maxbed; ++ib) {
    if (bedcha.z(ib) == 0.0) {
      nbed = ib - 1;
      break;
    }
    above[ib - 1] = above[ib - 2] +
                    (bedcha.z(ib) - bedcha.z(ib - 1)) * 0.5 * (bedcha.rho(ib) + bedcha.rho(ib - 1));
    dzold[ib - 1] = bedcha.z(ib) - bedcha.z(ib - 1);
  }

  for (int ib = 1; ib <= nbed; ++ib) {
    oldrho[ib - 1] = bedcha.rho(ib);
    // Exponential approach to the consolidated density; the bed never loosens.
    const double final_rho = consolidated_density(cconst, above[ib - 1]);
    if (final_rho > bedcha.rho(ib)) {
      bedcha.rho(ib) = final_rho + (bedcha.rho(ib) - final_rho) * std::exp(-cconst.consoa * timedr);
    }
    const double tauce = critical_stress(cconst, bedcha.rho(ib), above[ib - 1]);
    bedcha.tau(ib) = std::max(bedcha.tau(ib), tauce);
  }

  // Thin each layer so that it keeps its trapezoid mass.
  for (int ib = 2; ib <= nbed; ++ib) {
    const double dznew =
        dzold[ib - 1] * (oldrho[ib - 1] + oldrho[ib - 2]) / (bedcha.rho(ib) + bedcha.rho(ib - 1));
    zs = zs + (dzold[ib - 1] - dznew);
    bedcha.z(ib) = bedcha.z(ib - 1) + dznew;
  }
}

}  // namespace lumora
