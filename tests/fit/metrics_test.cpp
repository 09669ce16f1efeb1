/*
 * Checks compute_metrics against sums worked out by hand, then as_loss and the name lookup that go
 * with it. The tests build short lists of pairs written as model, observed, weight, pass them on
 * with a baseline value, and read single results by name through one small helper. No state is
 * shared between the tests.
 */
#include "fit/metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lumora::fit {
namespace {

double at(const MetricValues& v, std::string_view name) { return v[metric_index(name)]; }

// m = 2, 4, 6 against o = 1, 3, 8: differences 1, 1, -2.
TEST(Metrics, KnownValuesOfThreePairs) {
  const std::vector<Pair> pairs = {{2, 1, 1}, {4, 3, 1}, {6, 8, 1}};
  const MetricValues v = compute_metrics(pairs, 0.5);
  EXPECT_DOUBLE_EQ(at(v, "rmse"), std::sqrt(6.0 / 3));
  EXPECT_DOUBLE_EQ(at(v, "mae"), 4.0 / 3);
  // The signed differences cancel, 1 + 1 - 2 = 0, while their squares sum to 6 and their sizes to
  // 4.
  EXPECT_DOUBLE_EQ(at(v, "bias"), 0.0);
  EXPECT_DOUBLE_EQ(at(v, "pbias"), 0.0);
  // mean o = 4: sum (o - 4)^2 = 9 + 1 + 16 = 26
  EXPECT_DOUBLE_EQ(at(v, "nse"), 1 - 6.0 / 26);
  // mean m = 4: dm = -2, 0, 2; do = -3, -1, 4 -> smo = 14, smm = 8
  const double r = 14 / std::sqrt(8.0 * 26);
  EXPECT_DOUBLE_EQ(at(v, "r"), r);
  // Ratio of the two spreads; the count cancels out. Both means are 4, so the mean ratio is 1 and
  // adds no term to kge.
  const double alpha = std::sqrt(8.0 / 26);
  EXPECT_DOUBLE_EQ(at(v, "kge"),
                   1 - std::sqrt((r - 1) * (r - 1) + (alpha - 1) * (alpha - 1)));
  // |m - 4| + |o - 4|: 5, 1, 6 -> 25 + 1 + 36 = 62
  EXPECT_DOUBLE_EQ(at(v, "willmott_d"), 1 - 6.0 / 62);
  // baseline 0.5: (0.5 - o)^2 = 0.25 + 6.25 + 56.25
  EXPECT_DOUBLE_EQ(at(v, "bss"), 1 - 6.0 / 62.75);
  const double l1 = std::log10(2.0) - 0, l2 = std::log10(4.0 / 3), l3 = std::log10(6.0 / 8);
  EXPECT_NEAR(at(v, "rmse_log10"), std::sqrt((l1 * l1 + l2 * l2 + l3 * l3) / 3), 1e-15);
}

TEST(Metrics, WeightsCountAsRepeatedPairs) {
  const std::vector<Pair> weighted = {{2, 1, 2}, {5, 3, 1}};
  // Every metric is compared, and a NaN would fail EXPECT_NEAR, so the observations must differ
  // from each other.
  const std::vector<Pair> repeated = {{2, 1, 1}, {2, 1, 1}, {5, 3, 1}};
  const MetricValues a = compute_metrics(weighted, 0.1), b = compute_metrics(repeated, 0.1);
  for (std::size_t m = 0; m < kMetricCount; ++m) EXPECT_NEAR(a[m], b[m], 1e-12) << m;
}

TEST(Metrics, PerfectFitAndDegenerateSeries) {
  // The baseline 0 misses these observations by 1 + 4 + 9 = 14, which keeps the bss defined: 1 - 0
  // / 14.
  const std::vector<Pair> perfect = {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}};
  const MetricValues v = compute_metrics(perfect, 0);
  for (std::string_view m : {"rmse", "mae", "bias", "pbias", "rmse_log10"}) {
    EXPECT_EQ(at(v, m), 0.0);
  }
  for (std::string_view m : {"r", "nse", "kge", "willmott_d", "bss"}) {
    EXPECT_DOUBLE_EQ(at(v, m), 1.0);
    EXPECT_DOUBLE_EQ(as_loss(metric_index(m), at(v, m)), 0.0);
  }
  // A constant observation has no correlation: NaN, not a number made up.
  const std::vector<Pair> flat = {{1, 2, 1}, {3, 2, 1}};
  EXPECT_TRUE(std::isnan(at(compute_metrics(flat, 0), "r")));
  // Zero and negative values meet the log floor of 1e-6 instead of -infinity.
  const std::vector<Pair> zero = {{0, 1e-6, 1}};
  EXPECT_EQ(at(compute_metrics(zero, 0), "rmse_log10"), 0.0);
  for (double x : compute_metrics({}, 0)) EXPECT_TRUE(std::isnan(x));
}

// bias and pbias lose by their size whatever the sign; kge, best at 1, becomes 1 - 0.25 = 0.75.
TEST(Metrics, LossesAreMinimised) {
  EXPECT_EQ(as_loss(metric_index("bias"), -3), 3);
  EXPECT_EQ(as_loss(metric_index("pbias"), -30), 30);
  EXPECT_EQ(as_loss(metric_index("rmse"), 2), 2);
  EXPECT_EQ(as_loss(metric_index("kge"), 0.25), 0.75);
  for (std::size_t m = 0; m < kMetricCount; ++m) {
    EXPECT_EQ(metric_from_name(metric_name(m)), m);
  }
  // Names are matched with their case.
  EXPECT_FALSE(metric_from_name("RMSE"));
}

}  // namespace
}  // namespace lumora::fit
