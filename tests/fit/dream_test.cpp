// The sampler on targets with known answers, in the unit box with a uniform
// prior. The bounds are Monte Carlo errors from each run's own effective sample
// size (4 to 5 of them); the seeds are fixed, so a pass is a pass every time.
#include "fit/dream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "fit/convergence.h"

namespace lumora::fit {
namespace {

using Target = std::function<double(const std::vector<double>&)>;

// The kept second halves of the chains: draws[axis][chain][step].
struct Kept {
  std::vector<Chains> draws;
};

Kept sample(const Target& target, std::size_t dimensions, std::size_t steps, std::uint64_t seed = 1,
            std::size_t chains = 8) {
  Dream dream(Prior(std::vector<AxisPrior>(dimensions, uniform_prior(1))), chains, seed);
  Kept kept{std::vector<Chains>(dimensions, Chains(chains))};
  std::vector<double> densities(chains);
  for (std::size_t step = 0; step < steps; ++step) {
    const std::vector<DreamProposal> proposals = dream.propose();
    for (std::size_t c = 0; c < chains; ++c) {
      densities[c] = proposals[c].needs_density ? target(proposals[c].point) : 0;
    }
    dream.advance(proposals, densities);
    if (step < steps / 2) continue;
    for (std::size_t c = 0; c < chains; ++c) {
      for (std::size_t j = 0; j < dimensions; ++j) kept.draws[j][c].push_back(dream.state(c)[j]);
    }
  }
  return kept;
}

std::vector<double> pooled(const Chains& chains) {
  std::vector<double> all;
  for (const auto& c : chains) all.insert(all.end(), c.begin(), c.end());
  return all;
}

struct Moments {
  double mean, sd, mean_error, sd_error;
};

// The mean and sd of the draws with their Monte Carlo errors: sd / sqrt(ESS),
// and sqrt((m4 - sd^4) / ESS) / (2 sd) for the sd.
Moments moments(const Chains& chains) {
  const std::vector<double> x = pooled(chains);
  const double n = static_cast<double>(x.size());
  double mean = 0;
  for (double v : x) mean += v / n;
  double m2 = 0, m4 = 0;
  for (double v : x) {
    const double d2 = (v - mean) * (v - mean);
    m2 += d2 / n;
    m4 += d2 * d2 / n;
  }
  const double sd = std::sqrt(m2);
  const double ess = bulk_ess(chains);
  return {mean, sd, sd / std::sqrt(ess), std::sqrt((m4 - m2 * m2) / ess) / (2 * sd)};
}

void expect_moments(const Chains& chains, double mean, double sd, const char* what) {
  const Moments m = moments(chains);
  EXPECT_NEAR(m.mean, mean, 4 * m.mean_error) << what;
  EXPECT_NEAR(m.sd, sd, 4 * m.sd_error) << what;
  EXPECT_LT(split_rhat(chains), 1.05) << what;
}

double log_normal(double x, double mean, double sd) {
  const double z = (x - mean) / sd;
  return -0.5 * z * z - std::log(sd);
}

TEST(Dream, RidgeOfCorrelationPoint99) {
  const double rho = 0.99, sd = 0.05;
  const Target ridge = [&](const std::vector<double>& p) {
    const double a = (p[0] - 0.5) / sd, b = (p[1] - 0.5) / sd;
    return -(a * a - 2 * rho * a * b + b * b) / (2 * (1 - rho * rho));
  };
  const Kept kept = sample(ridge, 2, 20000);
  expect_moments(kept.draws[0], 0.5, sd, "x");
  expect_moments(kept.draws[1], 0.5, sd, "y");
  const std::vector<double> x = pooled(kept.draws[0]), y = pooled(kept.draws[1]);
  const Moments mx = moments(kept.draws[0]), my = moments(kept.draws[1]);
  double r = 0;
  for (std::size_t i = 0; i < x.size(); ++i) r += (x[i] - mx.mean) * (y[i] - my.mean);
  r /= static_cast<double>(x.size()) * mx.sd * my.sd;
  // The Monte Carlo error of a correlation: (1 - rho^2) / sqrt(ESS).
  const double ess = std::min(bulk_ess(kept.draws[0]), bulk_ess(kept.draws[1]));
  EXPECT_NEAR(r, rho, 5 * (1 - rho * rho) / std::sqrt(ess));
}

TEST(Dream, VisitsBothModesOfAMixtureInProportion) {
  // 0.3 N(0.25, 0.04) + 0.7 N(0.75, 0.04) along x, N(0.5, 0.1) along y: the
  // modes are 12 sds apart, so only the jumps of gamma = 1 cross.
  const Target mixture = [](const std::vector<double>& p) {
    const double a = std::log(0.3) + log_normal(p[0], 0.25, 0.04);
    const double b = std::log(0.7) + log_normal(p[0], 0.75, 0.04);
    return std::max(a, b) + std::log1p(std::exp(-std::abs(a - b))) + log_normal(p[1], 0.5, 0.1);
  };
  const Kept kept = sample(mixture, 2, 20000);
  Chains low = kept.draws[0];
  for (auto& chain : low) {
    for (double& x : chain) x = x < 0.5 ? 1.0 : 0.0;
  }
  const Moments share = moments(low);
  EXPECT_NEAR(share.mean, 0.3, 4 * share.mean_error);
  EXPECT_LT(4 * share.mean_error, 0.05);  // the bound itself is tight enough to mean something
  expect_moments(kept.draws[1], 0.5, 0.1, "y");
}

TEST(Dream, RosenbrocksBananaHasItsMarginalMoments) {
  // exp(-(1 - x)^2 / 2 - 50 (y - x^2)^2): x ~ N(1, 1) and y | x ~ N(x^2, 0.1^2),
  // so E y = 2 and var y = 0.01 + 4 + 2. The box x in [-6, 8], y in [-2, 50]
  // cuts off less than 1e-8 of it.
  const Target banana = [](const std::vector<double>& p) {
    const double x = -6 + 14 * p[0], y = -2 + 52 * p[1];
    return -0.5 * (1 - x) * (1 - x) - 50 * (y - x * x) * (y - x * x);
  };
  Kept kept = sample(banana, 2, 40000);
  for (auto& chain : kept.draws[0]) {
    for (double& v : chain) v = -6 + 14 * v;
  }
  for (auto& chain : kept.draws[1]) {
    for (double& v : chain) v = -2 + 52 * v;
  }
  expect_moments(kept.draws[0], 1, 1, "x");
  expect_moments(kept.draws[1], 2, std::sqrt(6.01), "y");
}

TEST(Dream, AFlatDirectionKeepsItsPrior) {
  const Target flat_in_y = [](const std::vector<double>& p) { return log_normal(p[0], 0.3, 0.05); };
  const Kept kept = sample(flat_in_y, 2, 20000);
  expect_moments(kept.draws[0], 0.3, 0.05, "x");
  expect_moments(kept.draws[1], 0.5, 1 / std::sqrt(12.0), "y");
  std::vector<double> y = pooled(kept.draws[1]);
  std::sort(y.begin(), y.end());
  const double ess = bulk_ess(kept.draws[1]);
  for (double p : {0.05, 0.25, 0.5, 0.75, 0.95}) {
    const double quantile = y[static_cast<std::size_t>(p * static_cast<double>(y.size()))];
    EXPECT_NEAR(quantile, p, 4 * std::sqrt(p * (1 - p) / ess)) << p;
  }
}

TEST(Dream, KeepsASixDimensionalGaussian) {
  // In six dimensions the snooker update's factor is the fifth power of a
  // distance ratio: leaving it out narrows the sampled spread.
  const Target gaussian = [](const std::vector<double>& p) {
    double sum = 0;
    for (std::size_t j = 0; j < p.size(); ++j) sum += log_normal(p[j], 0.5, 0.02 + 0.02 * j);
    return sum;
  };
  const Kept kept = sample(gaussian, 6, 20000);
  for (std::size_t j = 0; j < 6; ++j) {
    expect_moments(kept.draws[j], 0.5, 0.02 + 0.02 * j, "axis");
  }
}

TEST(Dream, FailedEvaluationsAreZeroDensityAndTheChainStays) {
  // Flat, but every evaluation with x > 0.7 fails: the chains that start
  // there leave at their first accepted move, and none enters.
  const Target failing = [](const std::vector<double>& p) {
    return p[0] > 0.7 ? std::numeric_limits<double>::quiet_NaN() : 0.0;
  };
  const Kept kept = sample(failing, 2, 8000);
  for (double x : pooled(kept.draws[0])) ASSERT_LE(x, 0.7);
  expect_moments(kept.draws[0], 0.35, 0.7 / std::sqrt(12.0), "x");
}

TEST(Dream, ArchiveGrowsByTheChainsEveryTenSteps) {
  Dream dream(Prior({uniform_prior(1), uniform_prior(1), uniform_prior(1)}), 4, 9);
  EXPECT_EQ(dream.archive_size(), 30u);  // 10 d prior draws, none of them evaluated
  std::vector<double> densities(4, 0.0);
  for (int step = 0; step <= 25; ++step) dream.advance(dream.propose(), densities);
  EXPECT_EQ(dream.archive_size(), 30u + 2 * 4);  // after steps 10 and 20
}

TEST(Dream, ProposalsDependOnlyOnSeedStepAndState) {
  // Two samplers fed the same densities agree, and a different seed differs.
  auto run = [](std::uint64_t seed) {
    Dream dream(Prior({uniform_prior(1), normal_prior(0, 1, 0.4, 0.1)}), 3, seed);
    std::vector<double> states;
    for (int step = 0; step < 50; ++step) {
      const auto proposals = dream.propose();
      std::vector<double> densities;
      for (const auto& p : proposals) densities.push_back(-p.point[0] * p.point[0]);
      dream.advance(proposals, densities);
      for (std::size_t c = 0; c < 3; ++c)
        states.insert(states.end(), dream.state(c).begin(), dream.state(c).end());
    }
    return states;
  };
  EXPECT_EQ(run(5), run(5));
  EXPECT_NE(run(5), run(6));
}

}  // namespace
}  // namespace lumora::fit
