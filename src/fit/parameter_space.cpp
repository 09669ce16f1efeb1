/*
 * Maps between the unit cube and parameter values, one parameter at a time; within the bounds
 * to_unit undoes to_value apart from rounding.
 */
#include "fit/parameter_space.h"

#include <algorithm>
#include <cmath>

namespace lumora::fit {

double to_value(const FittedParameter& p, double unit) {
  // The bounds exactly at the corners, whatever the rounding of the formula.
  if (unit <= 0) return p.min;
  if (unit >= 1) return p.max;
  // Halfway between 0.01 and 1 gives 0.1. A log scale needs min above zero.
  if (p.scale == Scale::log) {
    const double lo = std::log(p.min), hi = std::log(p.max);
    return std::clamp(std::exp(lo + unit * (hi - lo)), p.min, p.max);
  }
  return std::clamp(p.min + unit * (p.max - p.min), p.min, p.max);
}

// No clamp: a value outside the bounds gives a unit outside 0 to 1.
double to_unit(const FittedParameter& p, double value) {
  if (p.scale == Scale::log) {
    return (std::log(value) - std::log(p.min)) / (std::log(p.max) - std::log(p.min));
  }
  return (value - p.min) / (p.max - p.min);
}

// unit must point to one number for each parameter.
std::vector<double> to_values(std::span<const FittedParameter> parameters, const double* unit) {
  std::vector<double> values(parameters.size());
  for (std::size_t i = 0; i < parameters.size(); ++i) values[i] = to_value(parameters[i], unit[i]);
  return values;
}

}  // namespace lumora::fit
