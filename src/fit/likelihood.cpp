/*
 * Sums the log likelihood match by match, taking each sigma from the study's model; with no match
 * of positive weight the sum is 0.
 */
#include "fit/likelihood.h"

#include <cmath>
#include <numbers>

namespace lumora::fit {

double gaussian_log_likelihood(std::span<const Match> matches, const SigmaModel& sigma,
                               double sampled_sigma) {
  const double log_two_pi = std::log(2 * std::numbers::pi);
  double sum = 0;
  for (const Match& m : matches) {
    // The negated test also skips a weight that is NaN.
    if (!(m.weight > 0)) continue;  // a weight of 0 leaves the observation out
    double s = sigma.value;
    if (sigma.kind == SigmaModel::Kind::sampled) s = sampled_sigma;
    if (sigma.kind == SigmaModel::Kind::affine)
      s = sigma.absolute + sigma.relative * std::abs(m.observed);
    const double r = m.model - m.observed;
    const double variance = s * s;
    sum -= 0.5 * (log_two_pi + std::log(variance / m.weight)) + m.weight * r * r / (2 * variance);
  }
  return sum;
}

}  // namespace lumora::fit
