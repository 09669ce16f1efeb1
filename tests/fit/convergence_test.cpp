#include "fit/convergence.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fit/random.h"

namespace lumora::fit {
namespace {

// Chains of an AR(1) process x' = phi x + e (stationary, unit variance),
// with each chain's mean and spread set apart when asked.
Chains autoregressive(double phi, std::size_t chains, std::size_t n, std::uint64_t seed,
                      double shift_per_chain = 0, double scale_per_chain = 0) {
  Random random(seed);
  Chains out(chains);
  for (std::size_t c = 0; c < chains; ++c) {
    double x = random.normal();
    for (std::size_t i = 0; i < n; ++i) {
      x = phi * x + std::sqrt(1 - phi * phi) * random.normal();
      out[c].push_back(x * (1 + scale_per_chain * c) + shift_per_chain * c);
    }
  }
  return out;
}

TEST(Convergence, EffectiveSampleSizeOfAnAutoregressiveProcess) {
  // For AR(1) the ESS is n (1 - phi) / (1 + phi).
  struct Case {
    double phi;
    double tolerance;  // relative; the estimate's own error grows with phi
  };
  for (const Case& c : {Case{0.0, 0.05}, Case{0.5, 0.08}, Case{0.9, 0.15}}) {
    const Chains chains = autoregressive(c.phi, 4, 20000, 3);
    const double expected = 80000 * (1 - c.phi) / (1 + c.phi);
    EXPECT_NEAR(bulk_ess(chains) / expected, 1, c.tolerance) << c.phi;
    EXPECT_LT(split_rhat(chains), 1.01) << c.phi;
  }
}

TEST(Convergence, RhatSeesChainsThatDisagree) {
  // Shifted locations, unequal spreads (only the folded draws see those), and
  // a trend inside each chain (only the split halves see that).
  EXPECT_GT(split_rhat(autoregressive(0.5, 4, 2000, 5, 0.5)), 1.1);
  EXPECT_GT(split_rhat(autoregressive(0.5, 4, 2000, 5, 0, 1.0)), 1.1);
  Chains trending = autoregressive(0.0, 4, 2000, 5);
  for (auto& chain : trending) {
    for (std::size_t i = 0; i < chain.size(); ++i) chain[i] += 3.0 * i / chain.size();
  }
  EXPECT_GT(split_rhat(trending), 1.1);
}

TEST(Convergence, UndefinedForConstantOrTooShortChains) {
  EXPECT_TRUE(std::isnan(split_rhat(Chains{{1, 1, 1, 1}, {1, 1, 1, 1}})));
  EXPECT_TRUE(std::isnan(bulk_ess(Chains{{1, 1, 1, 1}, {1, 1, 1, 1}})));
  EXPECT_TRUE(std::isnan(split_rhat(Chains{{1, 2, 3}, {2, 3, 1}})));
  EXPECT_TRUE(std::isnan(bulk_ess(Chains{})));
}

}  // namespace
}  // namespace lumora::fit
