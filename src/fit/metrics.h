// Goodness of fit of modelled against observed values, weighted. Every metric
// is one entry of kMetrics: its name, its value from the sums of the pairs,
// and how it becomes a loss to minimise. A new metric is one entry here and
// its function in a file of its own.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace lumora::fit {

// One modelled value against one observed value, with the observation's weight.
struct Pair {
  double model = 0;
  double observed = 0;
  double weight = 1;
};

// The weighted sums of the pairs that the metrics are made of, taken in one pass.
struct PairSums {
  double weight = 0;  // sum of the weights
  double mean_model = 0, mean_observed = 0;
  double squared_error = 0;           // sum w (m - o)^2
  double absolute_error = 0;          // sum w |m - o|
  double squared_log_error = 0;       // sum w (log10 m - log10 o)^2, at the log floor
  double squared_baseline_error = 0;  // sum w (baseline - o)^2
  double model_variation = 0;         // sum w (m - mean m)^2
  double observed_variation = 0;      // sum w (o - mean o)^2
  double covariation = 0;             // sum w (m - mean m)(o - mean o)
  double agreement = 0;               // sum w (|m - mean o| + |o - mean o|)^2
  double error = 0;                   // sum w (m - o)
  double observed_total = 0;          // sum w o
};

// How a metric's value becomes a value to minimise.
enum class LossForm {
  value,      // itself (rmse)
  absolute,   // its absolute value (bias)
  one_minus,  // 1 - x (r and the skill scores, best at 1)
};

struct MetricEntry {
  std::string_view name;
  double (*value)(const PairSums& sums);  // NaN where its formula divides by zero
  LossForm loss;
};

double rmse_value(const PairSums& s);
double rmse_log10_value(const PairSums& s);
double mae_value(const PairSums& s);
double bias_value(const PairSums& s);
double pbias_value(const PairSums& s);
double r_value(const PairSums& s);
double nse_value(const PairSums& s);
double kge_value(const PairSums& s);
double willmott_d_value(const PairSums& s);
double bss_value(const PairSums& s);

// Every metric, in the order of the runs' metric columns.
inline constexpr auto kMetrics = std::to_array<MetricEntry>({
    {"rmse", &rmse_value, LossForm::value},
    {"rmse_log10", &rmse_log10_value, LossForm::value},
    {"mae", &mae_value, LossForm::value},
    {"bias", &bias_value, LossForm::absolute},
    {"pbias", &pbias_value, LossForm::absolute},
    {"r", &r_value, LossForm::one_minus},
    {"nse", &nse_value, LossForm::one_minus},
    {"kge", &kge_value, LossForm::one_minus},
    {"willmott_d", &willmott_d_value, LossForm::one_minus},
    {"bss", &bss_value, LossForm::one_minus},
});
inline constexpr std::size_t kMetricCount = kMetrics.size();

// A metric by its position in kMetrics.
using Metric = std::size_t;

std::string_view metric_name(Metric metric);
std::optional<Metric> metric_from_name(std::string_view name);
// The position of a metric known to exist ("rmse"); kMetricCount for another name.
constexpr Metric metric_index(std::string_view name) {
  for (std::size_t i = 0; i < kMetrics.size(); ++i) {
    if (kMetrics[i].name == name) return i;
  }
  return kMetricCount;
}
// "rmse | rmse_log10 | ...", for messages.
std::string metric_choices();

using MetricValues = std::array<double, kMetricCount>;

// The sums of the pairs; `baseline` is the value held constant that bss
// compares with (the initial total concentration).
PairSums sum_pairs(std::span<const Pair> pairs, double baseline);

// Every metric of the pairs. Metrics whose formula divides by zero (r of a
// constant series) are NaN, and all of them without pairs.
MetricValues compute_metrics(std::span<const Pair> pairs, double baseline);

// The metric as a value to minimise (its entry's loss form).
double as_loss(Metric metric, double value);

}  // namespace lumora::fit
