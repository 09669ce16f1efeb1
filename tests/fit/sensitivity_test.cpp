#include "fit/sensitivity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>

namespace lumora::fit {
namespace {

// The Ishigami function (a = 7, b = 0.1) over [-pi, pi]^3, from the unit cube.
double ishigami(const double* u) {
  const double pi = std::numbers::pi;
  const double x1 = -pi + 2 * pi * u[0], x2 = -pi + 2 * pi * u[1], x3 = -pi + 2 * pi * u[2];
  return std::sin(x1) + 7 * std::sin(x2) * std::sin(x2) + 0.1 * std::pow(x3, 4) * std::sin(x1);
}

std::vector<double> values_of(const Design& d) {
  std::vector<double> values;
  for (std::size_t i = 0; i < d.size(); ++i) values.push_back(ishigami(d.point(i)));
  return values;
}

TEST(Sobol, IshigamiIndicesWithinTheirIntervals) {
  const Design d = saltelli(16384, 3, 11);
  const std::vector<SobolIndex> s = sobol_indices(3, values_of(d), 12);
  const double first[] = {0.314, 0.442, 0.0};
  const double total[] = {0.558, 0.442, 0.244};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(s[i].first.value, first[i], 0.03) << i;
    EXPECT_NEAR(s[i].total.value, total[i], 0.03) << i;
    // The 95% intervals hold the estimate and are narrow at this N.
    EXPECT_LE(s[i].first.low, s[i].first.value);
    EXPECT_GE(s[i].first.high, s[i].first.value);
    EXPECT_LT(s[i].total.high - s[i].total.low, 0.05);
  }
}

// The bootstrap treats the base rows as independent, which quasi-random rows
// are not: its intervals may be wide, never short. Over 100 seeds each holds
// the true index at least 93 times.
TEST(Sobol, IshigamiIntervalsCoverTheTrueIndices) {
  // a = 7, b = 0.1: V = a^2/8 + b pi^4/5 + b^2 pi^8/18 + 1/2, V1 = (1 + b pi^4/5)^2/2,
  // V2 = a^2/8, VT3 = V13 = 8 b^2 pi^8/225.
  const double pi4 = std::pow(std::numbers::pi, 4), pi8 = pi4 * pi4;
  const double v = 49.0 / 8 + 0.1 * pi4 / 5 + 0.01 * pi8 / 18 + 0.5;
  const double v1 = 0.5 * (1 + 0.1 * pi4 / 5) * (1 + 0.1 * pi4 / 5), v2 = 49.0 / 8;
  const double v13 = 8 * 0.01 * pi8 / 225;
  const double first[] = {v1 / v, v2 / v, 0};
  const double total[] = {(v1 + v13) / v, v2 / v, v13 / v};
  int first_in[3] = {}, total_in[3] = {};
  for (std::uint64_t seed = 1; seed <= 100; ++seed) {
    const Design d = saltelli(1024, 3, seed);
    const std::vector<SobolIndex> s = sobol_indices(3, values_of(d), seed);
    for (std::size_t i = 0; i < 3; ++i) {
      first_in[i] += s[i].first.low <= first[i] && first[i] <= s[i].first.high;
      total_in[i] += s[i].total.low <= total[i] && total[i] <= s[i].total.high;
    }
  }
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_GE(first_in[i], 93) << "S1 of x" << i + 1 << ": " << first_in[i];
    EXPECT_GE(total_in[i], 93) << "ST of x" << i + 1 << ": " << total_in[i];
  }
}

// An output that carries a large constant (a misfit far from zero, a
// concentration on top of a background) has the indices of its varying part:
// the estimates, intervals included, do not depend on the constant.
TEST(Sobol, AConstantInTheOutputChangesNoIndex) {
  const Design d = saltelli(256, 3, 5);
  const std::vector<double> values = values_of(d);
  const std::vector<SobolIndex> plain = sobol_indices(3, values, 6);
  for (double constant : {50.0, -1e4, 1e6}) {
    std::vector<double> shifted = values;
    for (double& v : shifted) v += constant;
    const std::vector<SobolIndex> s = sobol_indices(3, shifted, 6);
    for (std::size_t i = 0; i < 3; ++i) {
      for (const auto& [got, want] : {std::pair{s[i].first, plain[i].first},
                                      std::pair{s[i].total, plain[i].total}}) {
        EXPECT_NEAR(got.value, want.value, 1e-6) << constant << " x" << i + 1;
        EXPECT_NEAR(got.low, want.low, 1e-6) << constant << " x" << i + 1;
        EXPECT_NEAR(got.high, want.high, 1e-6) << constant << " x" << i + 1;
      }
    }
  }
}

TEST(Sobol, FailedRunsLeaveTheirRowOut) {
  const Design d = saltelli(2048, 3, 1);
  std::vector<double> values = values_of(d);
  const auto whole = sobol_indices(3, values, 2);
  values.resize(values.size() + 5, std::nan(""));  // an incomplete last row
  values[7] = std::nan("");                        // row 1 failed
  const auto holed = sobol_indices(3, values, 2);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(std::isfinite(holed[i].first.value));
    EXPECT_NEAR(holed[i].total.value, whole[i].total.value, 0.02);
  }
}

TEST(Morris, IshigamiRanksX1FirstAndX3Interacts) {
  const Design d = morris_trajectories(200, 3, 4);
  const std::vector<MorrisIndex> m = morris_indices(d, values_of(d), 5);
  // x2 enters through sin^2, which the 4 levels (-pi, -pi/3, pi/3, pi) see
  // as steps of 0 or a multiple of 2pi/3: mu of x2 is near 0. x3 acts only
  // together with x1: its sigma is large against its mu.
  EXPECT_GT(m[0].mu_star.value, m[1].mu_star.value);
  EXPECT_NEAR(m[1].mu.value, 0, 1.0);
  EXPECT_GT(m[2].sigma.value, std::abs(m[2].mu.value));
  for (const MorrisIndex& index : m) {
    EXPECT_LE(index.mu_star.low, index.mu_star.value);
    EXPECT_GE(index.mu_star.high, index.mu_star.value);
    EXPECT_GE(index.mu_star.value, std::abs(index.mu.value) - 1e-12);
  }
}

TEST(Morris, LinearFunctionHasItsSlopesAndNoSpread) {
  const Design d = morris_trajectories(20, 2, 4);
  std::vector<double> values;
  for (std::size_t i = 0; i < d.size(); ++i)
    values.push_back(3 * d.point(i)[0] - 2 * d.point(i)[1]);
  const auto m = morris_indices(d, values, 1);
  EXPECT_NEAR(m[0].mu.value, 3, 1e-12);
  EXPECT_NEAR(m[1].mu.value, -2, 1e-12);
  EXPECT_NEAR(m[1].mu_star.value, 2, 1e-12);
  EXPECT_NEAR(m[0].sigma.value, 0, 1e-12);
  EXPECT_NEAR(m[0].mu.high - m[0].mu.low, 0, 1e-12);
}

}  // namespace
}  // namespace lumora::fit
