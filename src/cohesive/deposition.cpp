#include "cohesive/deposition.h"

#include <algorithm>
#include <cmath>

namespace lumora {

double floc_velocity(const Cconst& cconst, double tconc1, double rhow, double visk) {
  if (tconc1 <= cconst.clim2) return cconst.kfloc * std::pow(tconc1, cconst.mfloc);
  if (tconc1 <= 50.0) {
    // Hindered settling: flocs crowd each other.
    const double rhofloc = rhow + 0.03 * (cconst.rhoclay - rhow);
    const double cvol = tconc1 / cconst.rhoclay;
    const double de = std::pow(cvol, cconst.mfloc / 2.0) *
                      std::sqrt(cconst.kfloc * rhoclay_pow_mfloc(cconst) * 19.8 * rhow * visk /
                                (9.81 * (rhofloc - rhow)));
    const double cf = (cconst.rhoclay - rhow) * cvol / (rhofloc - rhow);
    constexpr double kSquare = 10.36 * 10.36;  // 107.32959999999999
    return (visk / de) *
           (std::sqrt(kSquare + 1.049 * std::pow(1.0 - cf, 4.7) * (de * de * de) * 9.81 *
                                    (rhofloc - rhow) / (rhow * (visk * visk))) -
            10.36);
  }
  if (tconc1 <= 82.0) return 0.00462 * std::pow(1.0 - 0.01 * tconc1, 3.54);
  return 1e-05;
}

DeposResult depos(const Cconst& cconst, const Wsclass& wsclass, const DeposInput& in, Conc& conc) {
  const double d = in.d, timedr = in.timedr, tau0 = in.tau0, rhow = in.rhow;
  const double tconc1 = in.tconc1, visk = in.visk;
  const bool flocs = tconc1 > cconst.clim1;
  double wsfloc = 0.0;
  double meanws = 0.0;  // m/s, concentration-weighted geometric mean
  if (flocs) {
    wsfloc = floc_velocity(cconst, tconc1, rhow, visk);
    double sum = 0.0;
    for (int i = 1; i <= nbconc; ++i) {
      sum = sum + wsclass.log10wsc[i - 1] * conc[i - 1] / tconc1;
    }
    meanws = std::pow(10.0, sum);
  }

  // Fastest class first: once the stress keeps a class up, it keeps every
  // slower one up too. The factors that do not depend on the class are the
  // leading factors of their products, so working them out once gives the
  // same doubles.
  const double taucd_factor = cconst.ctaudep * rhow * 0.64;
  const double passing = 1.0 - cconst.prs;
  for (int i = nbconc; i >= 1; --i) {
    if (conc[i - 1] == 0.0) continue;
    double ws = wsclass.wsc[i - 1];
    if (flocs) ws = std::max(ws, wsfloc * std::sqrt(ws / meanws));
    const double taucd = taucd_factor * (ws * ws);
    if (tau0 >= taucd) break;
    conc[i - 1] = conc[i - 1] * std::exp(-(1.0 - tau0 / taucd) * ws * passing * timedr / d);
    if (conc[i - 1] <= 1e-05) conc[i - 1] = 0.0;
  }

  // Summed in a local: the compiler cannot tell that the result is not an
  // element of conc, and would store and reload at every addition.
  double total = 0.0;
  for (int i = 1; i <= nbconc; ++i) total = total + conc[i - 1];
  return {total, (tconc1 - total) * d};
}

void beddep(const Cconst& cconst, int& nbed, Bed& bedcha, double tau0, double dmass, double& zs) {
  if (!(dmass > 0.0)) return;

  double dz = 0.0;  // m, thickness of the deposit
  if (bedcha.z(2) < static_cast<double>(0.01f) && std::abs(bedcha.rho(1) - cconst.rhomud) < 1.0 &&
      std::abs(bedcha.rho(2) - cconst.rhomud) < 2.0 && nbed > 1) {
    // Fresh mud on a thin fresh-mud layer: thicken that layer.
    dz = (2.0 * dmass + (bedcha.rho(1) + bedcha.rho(2)) * bedcha.z(2)) /
             (cconst.rhomud + bedcha.rho(2)) -
         bedcha.z(2);
    for (int i = 2; i <= nbed; ++i) bedcha.z(i) = bedcha.z(i) + dz;
  } else {
    // A new surface row over the old surface.
    dz = 2.0 * dmass / (cconst.rhomud + bedcha.rho(1));
    if (nbed == bedcha.maxbed) {
      removebed(bedcha, -1.0);
      nbed = nbed - 1;
    }
    for (int i = nbed; i >= 1; --i) {
      bedcha.z(i + 1) = bedcha.z(i) + dz;
      bedcha.tau(i + 1) = bedcha.tau(i);
      bedcha.rho(i + 1) = bedcha.rho(i);
    }
    nbed = nbed + 1;
    if (nbed < bedcha.maxbed) bedcha.z(nbed + 1) = 0.0;
  }

  // The surface is fresh mud, no stronger than the flow that laid it down.
  bedcha.tau(1) = std::min(1.1 * tau0, bedcha.tau(1));
  bedcha.tau(1) = std::max(bedcha.tau(1), fresh_mud_tau(cconst));
  bedcha.rho(1) = cconst.rhomud;
  zs = zs - dz;
}

}  // namespace lumora
