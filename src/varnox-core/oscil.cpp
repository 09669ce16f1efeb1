#include "varnox-core/oscil.h"

#include <cmath>

namespace lumora {

int oscil(const Mconst& mconst, Oscl& oscl, double ht, double per, double d, double& ub) {
  ub = 0;
  oscl.ab = 0;
  oscl.wl = 0;
  if (per == 0) return 0;  // no waves

  const double g = mconst.g;
  const double pi = mconst.pi;
  const double twopi = pi + pi;
  const double wl0 = g * (per * per) / twopi;  // deep-water wave length, m
  // In deep water the orbital motion dies out before it reaches the bed.
  if (d / wl0 > 2.0) return 0;

  const double w = twopi / per;       // radian frequency, 1/s
  const double rkd0 = w * w * d / g;  // deep-water wave number times depth
  double rkd = rkd0;

  // Newton iteration on rkd * tanh(rkd) = rkd0. The iterates rise
  // monotonically from rkd0 to the root, so the loop always ends; a step
  // that is not a number fails the test and ends it too.
  const double tolerance = static_cast<double>(0.0001f);
  int steps = 0;
  double dkd;
  do {
    const double sinhkd = std::sinh(rkd);
    dkd = (1 / std::tanh(rkd) - rkd / rkd0) / (1 / rkd0 + 1 / (sinhkd * sinhkd));
    rkd = rkd + dkd;
    ++steps;
  } while (std::fabs(dkd) >= tolerance);

  oscl.wl = wl0 * std::tanh(rkd);
  ub = pi * ht / (per * std::sinh(rkd));
  oscl.ab = ub / w;
  return steps;
}

}  // namespace lumora
