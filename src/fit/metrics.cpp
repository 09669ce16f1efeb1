/*
 * Turns pairs of modelled and observed values into goodness-of-fit numbers, and those into losses
 * to minimise. sum_pairs reduces the pairs to weighted sums, the metric functions are formulas on
 * these sums alone, and compute_metrics calls them through kMetrics. A metric is passed about as
 * its position in that table, which is also its place in MetricValues.
 */
#include "fit/metrics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace lumora::fit {

namespace {

// Concentrations at or below zero have no logarithm: 1e-6 kg/m3 stands for them.
constexpr double kLogFloor = 1e-6;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A zero denominator gives NaN even for a nonzero numerator, where plain division would give an
// infinity.
double ratio(double numerator, double denominator) {
  return denominator == 0 ? kNaN : numerator / denominator;
}

}  // namespace

// This and the next three divide by the weight unguarded: compute_metrics calls them only when the
// weight is above zero.
double rmse_value(const PairSums& s) { return std::sqrt(s.squared_error / s.weight); }
double rmse_log10_value(const PairSums& s) { return std::sqrt(s.squared_log_error / s.weight); }
double mae_value(const PairSums& s) { return s.absolute_error / s.weight; }
double bias_value(const PairSums& s) { return s.error / s.weight; }
double pbias_value(const PairSums& s) { return 100 * ratio(s.error, s.observed_total); }
// The sums are not divided by the weight, since that factor cancels between numerator and
// denominator.
double r_value(const PairSums& s) {
  return ratio(s.covariation, std::sqrt(s.model_variation * s.observed_variation));
}
double nse_value(const PairSums& s) { return 1 - ratio(s.squared_error, s.observed_variation); }
// Gupta et al. (2009): correlation, ratio of standard deviations, ratio of means.
double kge_value(const PairSums& s) {
  const double r = r_value(s);
  const double alpha = ratio(std::sqrt(s.model_variation), std::sqrt(s.observed_variation));
  const double beta = ratio(s.mean_model, s.mean_observed);
  return 1 - std::sqrt((r - 1) * (r - 1) + (alpha - 1) * (alpha - 1) + (beta - 1) * (beta - 1));
}
double willmott_d_value(const PairSums& s) { return 1 - ratio(s.squared_error, s.agreement); }
double bss_value(const PairSums& s) { return 1 - ratio(s.squared_error, s.squared_baseline_error); }

std::string_view metric_name(Metric metric) { return kMetrics[metric].name; }

std::optional<Metric> metric_from_name(std::string_view name) {
  const Metric metric = metric_index(name);
  return metric < kMetricCount ? std::optional<Metric>(metric) : std::nullopt;
}

std::string metric_choices() {
  std::string list;
  for (const MetricEntry& entry : kMetrics) {
    if (!list.empty()) list += " | ";
    list += entry.name;
  }
  return list;
}

PairSums sum_pairs(std::span<const Pair> pairs, double baseline) {
  PairSums s;
  double sm = 0, so = 0;
  for (const Pair& p : pairs) {
    s.weight += p.weight;
    sm += p.weight * p.model;
    so += p.weight * p.observed;
  }
  // The means are still zero here; compute_metrics makes the same test and leaves its values NaN.
  if (pairs.empty() || s.weight <= 0) return s;
  s.mean_model = sm / s.weight;
  s.mean_observed = so / s.weight;
  // A second pass, because the deviations need the finished means.
  for (const Pair& p : pairs) {
    const double diff = p.model - p.observed;
    // A model value of 0 against 0.001 counts as -6 - (-3) = -3, not as minus infinity.
    const double log_diff =
        std::log10(std::max(p.model, kLogFloor)) - std::log10(std::max(p.observed, kLogFloor));
    const double dm = p.model - s.mean_model, dobs = p.observed - s.mean_observed;
    s.squared_error += p.weight * diff * diff;
    s.absolute_error += p.weight * std::abs(diff);
    s.squared_log_error += p.weight * log_diff * log_diff;
    s.squared_baseline_error += p.weight * (baseline - p.observed) * (baseline - p.observed);
    s.model_variation += p.weight * dm * dm;
    s.observed_variation += p.weight * dobs * dobs;
    s.covariation += p.weight * dm * dobs;
    // By the triangle inequality this is at least |m - o|, so willmott_d stays between 0 and 1.
    const double agreement = std::abs(p.model - s.mean_observed) + std::abs(dobs);
    s.agreement += p.weight * agreement * agreement;
    s.error += p.weight * diff;
    s.observed_total += p.weight * p.observed;
  }
  return s;
}

MetricValues compute_metrics(std::span<const Pair> pairs, double baseline) {
  MetricValues values;
  values.fill(kNaN);
  const PairSums sums = sum_pairs(pairs, baseline);
  if (pairs.empty() || sums.weight <= 0) return values;
  for (std::size_t m = 0; m < kMetricCount; ++m) values[m] = kMetrics[m].value(sums);
  return values;
}

// A bias of -0.2 becomes 0.2 and an nse of 0.7 becomes 0.3; NaN stays NaN.
double as_loss(Metric metric, double value) {
  switch (kMetrics[metric].loss) {
    case LossForm::absolute:
      return std::abs(value);
    case LossForm::one_minus:
      return 1 - value;
    case LossForm::value:
      break;
  }
  return value;
}

}  // namespace lumora::fit
