// Goodness of fit of modelled against observed values, weighted.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace lumora::fit {

enum class Metric { rmse, rmse_log10, mae, bias, pbias, r, nse, kge, willmott_d, bss };
inline constexpr std::size_t kMetricCount = 10;

// "rmse", "kge"... in the order of the enum.
std::string_view metric_name(Metric metric);
std::optional<Metric> metric_from_name(std::string_view name);

// One modelled value against one observed value, with the observation's weight.
struct Pair {
  double model = 0;
  double observed = 0;
  double weight = 1;
};

using MetricValues = std::array<double, kMetricCount>;

// Every metric of the pairs; `baseline` is the value held constant that bss
// compares with (the initial total concentration). Metrics whose formula
// divides by zero (r of a constant series) are NaN.
MetricValues compute_metrics(std::span<const Pair> pairs, double baseline);

// The metric as a value to minimise: the absolute value for bias and pbias,
// 1 - x for r and the skill scores, the value itself otherwise.
double as_loss(Metric metric, double value);

}  // namespace lumora::fit
