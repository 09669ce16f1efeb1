#include "plot/ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace lumora {
namespace {

constexpr int kFewestTicks = 4;

// The axis covers at most -kLargest to kLargest: its span, a margin and a
// tick past its ends all stay finite (a span near the largest double would
// overflow). Values beyond lie off the axis.
constexpr double kLargest = 1e306;
// The smallest span an axis shows: round steps a hundredth of it, and their
// ticks, are still normal numbers.
constexpr double kSmallestSpan = 1e-290;

// First and last tick, as multiples of step, around lo and hi.
std::pair<double, double> tick_span(double lo, double hi, double step) {
  return {std::floor(lo / step + 1e-9), std::ceil(hi / step - 1e-9)};
}

// The round step (1, 2 or 5 times a power of ten) whose ticks waste the
// least of the axis, among those giving kFewestTicks to most_ticks ticks;
// of equal ones the one nearest to target_ticks.
double round_step(double lo, double hi, int target_ticks, int most_ticks) {
  const double span = hi - lo;
  const int power = static_cast<int>(std::floor(std::log10(span)));
  double best_step = std::pow(10.0, power);
  double best_coverage = -1;
  int best_distance = 0;
  for (int exponent = power - 2; exponent <= power + 1; ++exponent) {
    for (double mantissa : {1.0, 2.0, 5.0}) {
      const double step = mantissa * std::pow(10.0, exponent);
      const auto [first, last] = tick_span(lo, hi, step);
      const int ticks = static_cast<int>(last - first) + 1;
      if (ticks < kFewestTicks || ticks > most_ticks) continue;
      const double coverage = span / ((last - first) * step);
      const int distance = std::abs(ticks - target_ticks);
      if (coverage > best_coverage + 1e-9 ||
          (coverage > best_coverage - 1e-9 && distance < best_distance)) {
        best_step = step;
        best_coverage = coverage;
        best_distance = distance;
      }
    }
  }
  return best_step;
}

// Decimals needed to write multiples of step exactly.
int decimals_of(double step) {
  return std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
}

// The range an axis must show: no data as 0 to 1, zero added on request, and
// a constant value padded around it.
std::pair<double, double> data_range(double data_lo, double data_hi, bool include_zero) {
  double lo = data_lo;
  double hi = data_hi;
  if (!(lo <= hi)) {
    lo = 0.0;
    hi = 1.0;
  }
  lo = std::clamp(lo, -kLargest, kLargest);
  hi = std::clamp(hi, -kLargest, kLargest);
  if (include_zero) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
  }
  // Values written with nine digits that differ only in the last ones are
  // a constant for the eye: treat them as one.
  const double magnitude = std::max(std::fabs(lo), std::fabs(hi));
  if (hi - lo <= 1e-9 * magnitude || hi - lo < kSmallestSpan) {
    const double centre = 0.5 * (lo + hi);
    const double pad = centre == 0.0                        ? 1.0
                       : std::fabs(centre) < 10 * kSmallestSpan ? kSmallestSpan
                                                                : 0.1 * std::fabs(centre);
    lo = centre - pad;
    hi = centre + pad;
    if (data_lo >= 0.0 && lo < 0.0) {
      lo = 0.0;
      if (centre == 0.0) hi = 1.0;
    }
  }
  return {lo, hi};
}

// The round step whose ticks inside lo to hi number nearest to target_ticks
// (3 to most_ticks); of equal ones the larger step.
double inner_step(double lo, double hi, int target_ticks, int most_ticks) {
  const int power = static_cast<int>(std::floor(std::log10(hi - lo)));
  double best_step = std::pow(10.0, power);
  int best_distance = -1;
  for (int exponent = power - 2; exponent <= power + 1; ++exponent) {
    for (double mantissa : {1.0, 2.0, 5.0}) {
      const double step = mantissa * std::pow(10.0, exponent);
      const int ticks = static_cast<int>(std::floor(hi / step + 1e-9) -
                                         std::ceil(lo / step - 1e-9)) + 1;
      if (ticks < 3 || ticks > most_ticks) continue;
      const int distance = std::abs(ticks - target_ticks);
      if (best_distance < 0 || distance <= best_distance) {
        best_step = step;
        best_distance = distance;
      }
    }
  }
  return best_step;
}

}  // namespace

AxisScale nice_scale(double data_lo, double data_hi, bool include_zero, int target_ticks,
                     int most_ticks) {
  const auto [lo, hi] = data_range(data_lo, data_hi, include_zero);
  AxisScale scale;
  scale.step = round_step(lo, hi, target_ticks, std::max(most_ticks, kFewestTicks + 1));
  const auto [first, last] = tick_span(lo, hi, scale.step);
  scale.lo = first * scale.step;
  scale.hi = last * scale.step;
  for (double k = first; k <= last; k += 1.0) scale.ticks.push_back(k * scale.step);
  return scale;
}

AxisScale inner_scale(double data_lo, double data_hi, bool include_zero, double margin,
                      int target_ticks, int most_ticks) {
  const auto [lo, hi] = data_range(data_lo, data_hi, include_zero);
  AxisScale scale;
  scale.lo = lo - margin * (hi - lo);
  scale.hi = hi + margin * (hi - lo);
  scale.step = inner_step(scale.lo, scale.hi, target_ticks, std::max(most_ticks, 3));
  const double first = std::ceil(scale.lo / scale.step - 1e-9);
  const double last = std::floor(scale.hi / scale.step + 1e-9);
  for (double k = first; k <= last; k += 1.0) scale.ticks.push_back(k * scale.step);
  return scale;
}

std::string tick_label(double value, const AxisScale& scale) {
  const double largest = std::max(std::fabs(scale.lo), std::fabs(scale.hi));
  char text[64];
  if (std::fabs(value) < 1e-9 * scale.step) {
    return "0";
  }
  if (scale.step < 1e-4 || largest >= 1e7) {
    // The same number of digits on every label: as many as the largest
    // tick needs to show the step.
    const int digits = std::max(0, static_cast<int>(std::floor(std::log10(largest) + 1e-9) -
                                                    std::floor(std::log10(scale.step) + 1e-9)));
    std::snprintf(text, sizeof text, "%.*E", digits, value);
    return text;
  }
  std::snprintf(text, sizeof text, "%.*f", decimals_of(scale.step), value);
  return text;
}

}  // namespace lumora
