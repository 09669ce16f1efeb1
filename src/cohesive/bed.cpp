#include "cohesive/bed.h"

#include <algorithm>
#include <cmath>

namespace lumora {

bool checkbedcha(const Bed& bedcha) {
  if (bedcha.maxbed <= 2 || bedcha.maxbed > kMaxbedCapacity) return false;
  if (bedcha.z(1) != 0.0) return false;
  int nbed = bedcha.maxbed;
  for (int i = 2; i <= bedcha.maxbed; ++i) {
    if (bedcha.z(i) == 0.0) {
      nbed = i - 1;
      break;
    }
    if (bedcha.z(i) < bedcha.z(i - 1)) return false;
  }
  for (int i = 1; i <= nbed; ++i) {
    if (bedcha.tau(i) <= 0.0 || bedcha.rho(i) <= 0.0 || bedcha.rho(i) >= 4000.0) return false;
  }
  for (int i = nbed + 1; i <= bedcha.maxbed; ++i) {
    if (bedcha.z(i) != 0.0) return false;
  }
  return true;
}

double consolidated_density(const Cconst& cconst, double above) {
  return cconst.dprofa - cconst.dprofb * std::exp(-cconst.dprofc * above) -
         cconst.dprofd * std::exp(-cconst.dprofe * above);
}

double critical_stress(const Cconst& cconst, double rho, double above) {
  return cconst.teroa * std::pow(rho, cconst.terob) *
         (1.0 + cconst.teroc * (1.0 - std::exp(cconst.terod * above)));
}

void bedini(Bed& bedcha, const Cconst& cconst, double rhosi) {
  // A surface value up to 50 is a critical stress: invert the surface law.
  const double rhoss = rhosi > 50.0 ? rhosi : std::pow(rhosi / cconst.teroa, 1.0 / cconst.terob);
  const double rhost = cconst.dprofa - cconst.dprofb - cconst.dprofd;

  // The consolidated law rescaled so that its surface density is rhoss.
  double a = 0.0, b = 0.0, c = 0.0, d = 0.0, e = 0.0;
  if (rhoss <= rhost) {
    a = cconst.dprofa;
    b = cconst.dprofb + (rhost - rhoss) * cconst.dprofb / (cconst.dprofb + cconst.dprofd);
    c = cconst.dprofc * b / cconst.dprofb;
    if (cconst.dprofd != 0.0) {
      d = cconst.dprofd + (rhost - rhoss) * cconst.dprofd / (cconst.dprofb + cconst.dprofd);
      e = cconst.dprofe * d / cconst.dprofd;
    }
  } else if (rhoss < 1800.0) {
    a = cconst.dprofa + (rhoss - rhost) * (1800.0 - cconst.dprofa) / (1800.0 - rhost);
    if (a > 1800.0) a = 1800.0;
    b = (a - rhoss) * cconst.dprofb / (cconst.dprofb + cconst.dprofd);
    c = cconst.dprofc * b / cconst.dprofb;
    if (cconst.dprofd != 0.0) {
      d = (a - rhoss) * cconst.dprofd / (cconst.dprofb + cconst.dprofd);
      e = cconst.dprofe * d / cconst.dprofd;
    }
  } else {
    a = rhoss;  // a bed of uniform density
  }

  constexpr int nbed = 5;
  constexpr double depths[nbed] = {0.0, 0.001, 0.005, 0.02, 0.05};  // m
  for (int i = 1; i <= nbed; ++i) bedcha.z(i) = depths[i - 1];

  bedcha.rho(1) = a - b - d;
  bedcha.tau(1) = cconst.teroa * std::pow(bedcha.rho(1), cconst.terob);
  double above = 0.0;  // kg/m2, dry mass above the row
  for (int ib = 2; ib <= nbed; ++ib) {
    const double dz = bedcha.z(ib) - bedcha.z(ib - 1);
    const double rho_up = bedcha.rho(ib - 1);
    // Bisect for the overlying mass at which the layer holds its trapezoid
    // mass in its thickness.
    double m1 = above + 0.95 * dz * rho_up;
    double m2 = above + 2.0 * dz * rho_up;
    // The halvings are capped: for parameters that put the root outside the
    // starting bracket the search would otherwise never end.
    constexpr int max_halvings = 200;
    for (int halvings = 0;; ++halvings) {
      const double mmid = (m1 + m2) / 2.0;
      double rho = a - b * std::exp(-c * mmid);
      if (d != 0.0) rho = rho - d * std::exp(-e * mmid);
      bedcha.rho(ib) = rho;
      const double dzest = 2.0 * (mmid - above) / (rho + rho_up);
      if (!(std::abs(dz - dzest) > 5e-05) || halvings == max_halvings) break;
      if (dzest > dz) {
        m2 = mmid;
      } else {
        m1 = mmid;
      }
    }
    above = above + dz * (bedcha.rho(ib) + rho_up) / 2.0;
    bedcha.tau(ib) = critical_stress(cconst, bedcha.rho(ib), above);
  }

  for (int i = nbed + 1; i <= bedcha.maxbed; ++i) {
    bedcha.z(i) = 0.0;
    bedcha.tau(i) = 0.0;
    bedcha.rho(i) = 0.0;
  }
}

void removebed(Bed& bedcha, double nb) {
  int nbed = count_nbed(bedcha);
  if (nbed <= 2) return;
  int n = std::min(-static_cast<int>(std::trunc(nb - 0.5)), nbed - 2);

  std::array<double, kMaxbedCapacity> diff{};
  while (n > 0) {
    // How far each interior row lies below the line between its neighbours.
    for (int i = 2; i <= nbed - 1; ++i) {
      diff[i - 1] = bedcha.rho(i - 1) +
                    (bedcha.z(i) - bedcha.z(i - 1)) / (bedcha.z(i + 1) - bedcha.z(i - 1)) *
                        (bedcha.rho(i + 1) - bedcha.rho(i - 1)) -
                    bedcha.rho(i);
    }
    // The smallest defect goes; on a tie the deeper row.
    int p = nbed - 1;
    for (int i = nbed - 2; i >= 2; --i) {
      if (diff[i - 1] < diff[p - 1]) p = i;
    }
    --n;

    // Keep the trapezoid mass around the merge by changing the row above.
    if (p == 2) {
      bedcha.rho(1) = bedcha.rho(2) + (bedcha.rho(1) - bedcha.rho(3)) * bedcha.z(2) / bedcha.z(3);
    } else {
      bedcha.rho(p - 1) = ((bedcha.z(p) - bedcha.z(p - 2)) * bedcha.rho(p - 1) +
                           (bedcha.z(p + 1) - bedcha.z(p - 1)) * bedcha.rho(p) +
                           (bedcha.z(p - 1) - bedcha.z(p)) * bedcha.rho(p + 1)) /
                          (bedcha.z(p + 1) - bedcha.z(p - 2));
    }

    for (int i = p; i <= nbed - 1; ++i) {
      bedcha.z(i) = bedcha.z(i + 1);
      bedcha.tau(i) = bedcha.tau(i + 1);
      bedcha.rho(i) = bedcha.rho(i + 1);
    }
    bedcha.z(nbed) = 0.0;
    --nbed;
  }
}

}  // namespace lumora
