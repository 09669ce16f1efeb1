#include "fit/likelihood.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace lumora::fit {
namespace {

const std::vector<Match> kMatches = {
    {.time = 0, .model = 1.1, .observed = 1.0, .weight = 1},
    {.time = 60, .model = 0.7, .observed = 0.9, .weight = 2},
    {.time = 120, .model = 0.5, .observed = 0.5, .weight = 0.5},
    {.time = 180, .model = 9.0, .observed = 0.1, .weight = 0},  // left out
};

TEST(GaussianLikelihood, ValueOfEachSigmaModel) {
  const double ln2pi = std::log(2 * std::numbers::pi);
  // -sum [0.5 ln(2 pi s^2 / w) + w r^2 / (2 s^2)] over the first three.
  auto by_hand = [&](double s1, double s2, double s3) {
    return -(0.5 * (ln2pi + std::log(s1 * s1 / 1)) + 1 * 0.01 / (2 * s1 * s1)) -
           (0.5 * (ln2pi + std::log(s2 * s2 / 2)) + 2 * 0.04 / (2 * s2 * s2)) -
           (0.5 * (ln2pi + std::log(s3 * s3 / 0.5)));
  };
  const SigmaModel fixed{.kind = SigmaModel::Kind::fixed, .value = 0.2};
  EXPECT_NEAR(gaussian_log_likelihood(kMatches, fixed), by_hand(0.2, 0.2, 0.2), 1e-12);
  const SigmaModel sampled{.kind = SigmaModel::Kind::sampled, .min = 0.01, .max = 1};
  EXPECT_NEAR(gaussian_log_likelihood(kMatches, sampled, 0.3), by_hand(0.3, 0.3, 0.3), 1e-12);
  const SigmaModel affine{.kind = SigmaModel::Kind::affine, .absolute = 0.05, .relative = 0.1};
  EXPECT_NEAR(gaussian_log_likelihood(kMatches, affine), by_hand(0.15, 0.14, 0.1), 1e-12);
}

TEST(GaussianLikelihood, SampledSigmaPeaksAtTheWeightedRmsResidual) {
  // With the normalising terms the likelihood is largest at
  // sigma^2 = sum w r^2 / n; without them it would grow with sigma forever.
  const SigmaModel sampled{.kind = SigmaModel::Kind::sampled, .min = 0.001, .max = 10};
  const double best = std::sqrt((1 * 0.01 + 2 * 0.04) / 3);
  const double at_best = gaussian_log_likelihood(kMatches, sampled, best);
  for (double factor : {0.9, 0.99, 1.01, 1.1, 10.0}) {
    EXPECT_LT(gaussian_log_likelihood(kMatches, sampled, best * factor), at_best) << factor;
  }
}

}  // namespace
}  // namespace lumora::fit
