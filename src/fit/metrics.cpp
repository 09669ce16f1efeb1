/*
 * Computes weighted measures of fit over pairs of model and observation in two passes, the first
 * for the weighted means, the second for the sums that need them. Results stand in an array
 * indexed by the enum, the same index that ties a metric to its name. as_loss then turns a value
 * into one where lower is better.
 */
#include "fit/metrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumora::fit {

namespace {

// Must keep the order of the enum: both lookups below cast between an index here and a Metric.
constexpr std::array<std::string_view, kMetricCount> kNames = {
    "rmse", "rmse_log10", "mae", "bias", "pbias", "r", "nse", "kge", "willmott_d", "bss"};

// Concentrations at or below zero have no logarithm: 1e-6 kg/m3 stands for them.
constexpr double kLogFloor = 1e-6;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// NaN in place of an infinity; it carries through the 1 - x and the square root below, so a zero
// divisor leaves that metric NaN.
double ratio(double numerator, double denominator) {
  return denominator == 0 ? kNaN : numerator / denominator;
}

}  // namespace

std::string_view metric_name(Metric metric) { return kNames[static_cast<std::size_t>(metric)]; }

std::optional<Metric> metric_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<Metric>(i);
  }
  return std::nullopt;
}

MetricValues compute_metrics(std::span<const Pair> pairs, double baseline) {
  MetricValues values;
  values.fill(kNaN);
  double w = 0, sm = 0, so = 0;
  for (const Pair& p : pairs) {
    w += p.weight;
    sm += p.weight * p.model;
    so += p.weight * p.observed;
  }
  // Stops before the divisions by w: no pairs, or weights that sum to zero, leave all metrics NaN.
  if (pairs.empty() || w <= 0) return values;
  const double mean_m = sm / w, mean_o = so / w;

  double sse = 0, sae = 0, sse_log = 0, sse_base = 0, smm = 0, soo = 0, smo = 0, sd = 0;
  double sum_diff = 0, sum_obs = 0;
  for (const Pair& p : pairs) {
    const double diff = p.model - p.observed;
    const double log_diff =
        std::log10(std::max(p.model, kLogFloor)) - std::log10(std::max(p.observed, kLogFloor));
    const double dm = p.model - mean_m, dobs = p.observed - mean_o;
    sse += p.weight * diff * diff;
    sae += p.weight * std::abs(diff);
    sse_log += p.weight * log_diff * log_diff;
    sse_base += p.weight * (baseline - p.observed) * (baseline - p.observed);
    smm += p.weight * dm * dm;
    soo += p.weight * dobs * dobs;
    smo += p.weight * dm * dobs;
    // Both distances are from the observed mean, so the model's own mean plays no part here.
    const double agreement = std::abs(p.model - mean_o) + std::abs(dobs);
    sd += p.weight * agreement * agreement;
    sum_diff += p.weight * diff;
    sum_obs += p.weight * p.observed;
  }
  auto set = [&](Metric m, double v) { values[static_cast<std::size_t>(m)] = v; };
  set(Metric::rmse, std::sqrt(sse / w));
  set(Metric::rmse_log10, std::sqrt(sse_log / w));
  set(Metric::mae, sae / w);
  set(Metric::bias, sum_diff / w);
  set(Metric::pbias, 100 * ratio(sum_diff, sum_obs));
  // The sums are not divided by w, since the factor cancels in the ratio.
  const double r = ratio(smo, std::sqrt(smm * soo));
  set(Metric::r, r);
  set(Metric::nse, 1 - ratio(sse, soo));
  // Gupta et al. (2009): correlation, ratio of standard deviations, ratio of means.
  const double alpha = ratio(std::sqrt(smm), std::sqrt(soo));
  const double beta = ratio(mean_m, mean_o);
  set(Metric::kge,
      1 - std::sqrt((r - 1) * (r - 1) + (alpha - 1) * (alpha - 1) + (beta - 1) * (beta - 1)));
  set(Metric::willmott_d, 1 - ratio(sse, sd));
  set(Metric::bss, 1 - ratio(sse, sse_base));
  return values;
}

// An nse of 0.8 becomes 0.2 and a bias of -3 becomes 3; NaN stays NaN.
double as_loss(Metric metric, double value) {
  switch (metric) {
    case Metric::bias:
    case Metric::pbias:
      return std::abs(value);
    case Metric::r:
    case Metric::nse:
    case Metric::kge:
    case Metric::willmott_d:
    case Metric::bss:
      return 1 - value;
    default:
      return value;
  }
}

}  // namespace lumora::fit
