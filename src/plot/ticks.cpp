#include "plot/ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lumora {
namespace {

// The round step (1, 2 or 5 times a power of ten) nearest to raw_step.
double round_step(double raw_step) {
  const double power = std::pow(10.0, std::floor(std::log10(raw_step)));
  const double fraction = raw_step / power;
  if (fraction < 1.5) return power;
  if (fraction < 3.0) return 2.0 * power;
  if (fraction < 7.0) return 5.0 * power;
  return 10.0 * power;
}

// Decimals needed to write multiples of step exactly.
int decimals_of(double step) {
  return std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
}

}  // namespace

AxisScale nice_scale(double data_lo, double data_hi, bool include_zero, int target_ticks) {
  double lo = data_lo;
  double hi = data_hi;
  if (!(lo <= hi)) {
    lo = 0.0;
    hi = 1.0;
  }
  if (include_zero) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
  }
  // Values written with nine digits that differ only in the last ones are
  // a constant for the eye: treat them as one.
  const double magnitude = std::max(std::fabs(lo), std::fabs(hi));
  if (hi - lo <= 1e-9 * magnitude || hi == lo) {
    const double centre = 0.5 * (lo + hi);
    const double pad = centre == 0.0 ? 1.0 : 0.1 * std::fabs(centre);
    lo = centre - pad;
    hi = centre + pad;
    if (data_lo >= 0.0 && lo < 0.0) {
      lo = 0.0;
      if (centre == 0.0) hi = 1.0;
    }
  }
  AxisScale scale;
  scale.step = round_step((hi - lo) / std::max(1, target_ticks - 1));
  const double first = std::floor(lo / scale.step + 1e-9);
  const double last = std::ceil(hi / scale.step - 1e-9);
  scale.lo = first * scale.step;
  scale.hi = last * scale.step;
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
