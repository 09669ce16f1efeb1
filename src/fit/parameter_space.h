// The fitted parameters as a unit cube: 0 is a parameter's min and 1 its max,
// evenly in its value or, on a log scale, in its logarithm.
#pragma once

#include <span>
#include <vector>

#include "fit/study.h"

namespace lumora::fit {

double to_value(const FittedParameter& parameter, double unit);
double to_unit(const FittedParameter& parameter, double value);

// The values of all fitted parameters at a point of the cube.
std::vector<double> to_values(std::span<const FittedParameter> parameters, const double* unit);

}  // namespace lumora::fit
