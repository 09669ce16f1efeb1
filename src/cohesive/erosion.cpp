#include "cohesive/erosion.h"

#include <algorithm>
#include <cmath>

#include "cohesive/same_bits.h"

namespace lumora {

namespace {

// Below the last row the bed goes on with the last row's values; erosion
// takes that part as one more layer of this thickness (m).
constexpr double kBottomLayer = 1000.0;

}  // namespace

double lin(double x1, double x2, double y1, double y2, double x) {
  return y1 + (x - x1) / (x2 - x1) * (y2 - y1);
}

void eros1(const Cconst& cconst, int nbed, const Bed& bedcha, double tau0, double maxemass,
           double& emass, double& zs, double timedr, double& tauce) {
  double t1 = timedr;  // s, time left in the step
  double rhos = 0.0;   // kg/m3, density at the new surface
  bool ended = false;
  // The erosion rate depends on the excess stress alone, and a second pass
  // often has the stress of the first (a uniform layer, or one eroded
  // through to a row of the same stress): the rate of a bit-equal excess is
  // the same double, so it is reused rather than worked out again.
  double re = 0.0;         // kg/m2/s, erosion rate at the excess below
  double re_excess = 0.0;  // Pa
  bool re_known = false;
  int ib = 1;
  for (; ib <= nbed; ++ib) {
    const bool bottom = ib == nbed;
    const double rhob = bedcha.rho(ib);
    double hlayer = kBottomLayer;
    double rhoa = 0.0;  // kg/m4, density gradient in the layer
    if (!bottom) {
      hlayer = bedcha.z(ib + 1) - bedcha.z(ib);
      // Two rows can end up at the same depth during a run (erosion ending
      // an ulp above a row, then a deposit or consolidation rounding both
      // depths alike): such a layer has no gradient and no mass, as the
      // limit of a thinning layer, instead of a 0/0 that would send the
      // erosion down the whole allowance.
      if (hlayer != 0.0) rhoa = (bedcha.rho(ib + 1) - bedcha.rho(ib)) / hlayer;
    }
    const double mlayer = (rhoa * hlayer / 2.0 + rhob) * hlayer;
    const double tau_bottom = bottom ? bedcha.tau(nbed) : bedcha.tau(ib + 1);

    // The second pass repeats the first with the mean critical stress over
    // the part of the layer that the first pass reached.
    double tauces = bedcha.tau(ib);
    double m1 = 0.0;
    for (int pass = 1; pass <= 2; ++pass) {
      const double excess = tau0 - tauces;
      if (!re_known || !same_bits(excess, re_excess)) {
        re = cconst.e0 * std::exp(cconst.rkero * std::pow(excess, 0.5));
        re_excess = excess;
        re_known = true;
      }
      m1 = std::min(re * t1, maxemass - emass);
      double dz = hlayer;
      if (m1 >= mlayer) {
        tauce = tau_bottom;
      } else {
        // Depth that holds m1: the root of rhob*dz + rhoa*dz*dz/2 = m1, in the
        // form that does not cancel to 0 when the gradient is tiny.
        if (rhoa == 0.0) {
          dz = m1 / rhob;
        } else {
          dz = 2.0 * m1 / (rhob + std::sqrt(rhob * rhob + 2.0 * rhoa * m1));
        }
        tauce =
            bottom ? bedcha.tau(nbed) : lin(0.0, hlayer, bedcha.tau(ib), bedcha.tau(ib + 1), dz);
      }
      if (tau0 < tauce) {
        // Erode down to where the bed is as strong as the flow.
        zs = lin(bedcha.tau(ib), bedcha.tau(ib + 1), bedcha.z(ib), bedcha.z(ib + 1), tau0);
        tauce = tau0;
        // A layer without thickness has no interior to interpolate in.
        rhos = hlayer == 0.0
                   ? bedcha.rho(ib)
                   : lin(bedcha.z(ib), bedcha.z(ib + 1), bedcha.rho(ib), bedcha.rho(ib + 1), zs);
        ended = true;
        break;
      }
      if (pass == 1) {
        tauces = (tauces + tauce) / 2.0;
      } else if (m1 <= mlayer) {
        // Time or the erosion limit runs out inside the layer.
        rhos = rhob + rhoa * dz;
        zs = bedcha.z(ib) + dz;
        ended = true;
        break;
      } else {
        t1 = t1 - mlayer / re;
      }
    }
    if (ended) break;
    // The whole layer goes; the running total only serves the limit of the
    // deeper layers.
    emass = emass + m1;
  }
  if (!ended) {
    // Even the whole allowance below the last row went: stop at its bottom
    // rather than leave the surface where it was.
    ib = nbed;
    zs = bedcha.z(nbed) + kBottomLayer;
    rhos = bedcha.rho(nbed);
  }

  // The eroded mass afresh, as the trapezoid mass above zs, so that it is
  // exactly what the cut of the profile removes.
  if (ib < nbed) ++ib;
  double sum = 0.0;
  // A one-row profile is a uniform bed, whatever zs: a negative rate (a
  // negative E0 from a parameter file) lifts zs above the surface, and there
  // is no row above row 1 to interpolate from.
  if (nbed == 1 || zs > bedcha.z(nbed) || zs == bedcha.z(ib)) {
    for (int k = 1; k <= ib - 1; ++k) sum = sum + layer_mass(bedcha, k);
    emass = sum + (zs - bedcha.z(ib)) * bedcha.rho(ib);
  } else {
    for (int k = 1; k <= ib - 2; ++k) sum = sum + layer_mass(bedcha, k);
    emass = sum + (zs - bedcha.z(ib - 1)) * (bedcha.rho(ib - 1) + rhos) / 2.0;
  }
}

void bedero(int& nbed, Bed& bedcha, double zs) {
  // A one-row profile stands for a uniform bed: only its surface moves.
  if (nbed <= 1) return;

  if (zs >= bedcha.z(nbed)) {
    // Eroded into the uniform bed below the last row.
    bedcha.tau(1) = bedcha.tau(nbed);
    bedcha.rho(1) = bedcha.rho(nbed);
    for (int i = 2; i <= nbed; ++i) {
      bedcha.z(i) = 0.0;
      bedcha.tau(i) = 0.0;
      bedcha.rho(i) = 0.0;
    }
    nbed = 1;
    return;
  }

  int ib = 2;  // first row below the new surface
  while (bedcha.z(ib) <= zs) ++ib;
  bedcha.tau(1) = lin(bedcha.z(ib - 1), bedcha.z(ib), bedcha.tau(ib - 1), bedcha.tau(ib), zs);
  bedcha.rho(1) = lin(bedcha.z(ib - 1), bedcha.z(ib), bedcha.rho(ib - 1), bedcha.rho(ib), zs);
  // The rows from ib move up to row 2, column by column (the columns do not
  // overlap, and each is copied forward as row by row would). When the cut
  // stays in the first layer they keep their place and only the depths move.
  for (int i = ib, row = 2; i <= nbed; ++i, ++row) bedcha.z(row) = bedcha.z(i) - zs;
  if (ib == 2) return;
  for (int i = ib, row = 2; i <= nbed; ++i, ++row) bedcha.tau(row) = bedcha.tau(i);
  for (int i = ib, row = 2; i <= nbed; ++i, ++row) bedcha.rho(row) = bedcha.rho(i);
  const int kept = nbed - (ib - 2);  // rows left
  for (int row = kept + 1; row <= nbed; ++row) {
    bedcha.z(row) = 0.0;
    bedcha.tau(row) = 0.0;
    bedcha.rho(row) = 0.0;
  }
  nbed = kept;
}

void eros2(const Cconst& cconst, const Wsclass& wsclass, double tauce, double d, double rhow,
           double tau0, Conc& conc, double emass, double& tconc2) {
  // The fastest class that the flow keeps in suspension over the whole
  // spread and that is not broken up at the new surface.
  const double sqrt_tau0 = std::pow(tau0, 0.5);  // the same in every test below
  int wseroded = cconst.wsclay + 1;
  for (; wseroded <= nbconc; ++wseroded) {
    const int fastest = std::min(wseroded + cconst.nbnorm - cconst.midnorm, nbconc);
    double ws = wsclass.wsc[fastest - 1];
    if (0.64 * rhow * (ws * ws) > tau0) break;
    ws = wsclass.wsc[wseroded - 1];
    if (ws >= cconst.cdisrupt * tauce / sqrt_tau0) break;
  }

  // Spread over the window around the last class that passed; the overhang
  // goes to the end classes, so the whole mass is released.
  // The window in locals: the compiler cannot tell that conc does not
  // overlap cconst, and would read them again after every store.
  const double released = emass / d;  // kg/m3
  const int nbnorm = cconst.nbnorm;
  const int first = wseroded - cconst.midnorm;  // class of the first weight
  if (first >= 1 && first + nbnorm - 1 <= nbconc) {
    // The window lies within the classes: no overhang, no clamping.
    for (int i = 1; i <= nbnorm; ++i) {
      conc[first + i - 2] = conc[first + i - 2] + released * cconst.wsnorm[i - 1];
    }
  } else {
    for (int i = 1; i <= nbnorm; ++i) {
      const int j = std::clamp(first + i - 1, 1, nbconc);
      conc[j - 1] = conc[j - 1] + released * cconst.wsnorm[i - 1];
    }
  }

  // Summed in a local for the same reason (tconc2 could be an element of
  // conc as far as the compiler knows); the same additions in the same order.
  double total = 0.0;
  for (int i = 1; i <= nbconc; ++i) total = total + conc[i - 1];
  tconc2 = total;
}

}  // namespace lumora
