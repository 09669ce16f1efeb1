// How well the data pin the parameters down: the behavioural set of runs and,
// at the optimum, standard errors and correlations from the Jacobian of the
// residuals, in the scaled (unit cube) parameters.
#pragma once

#include <vector>

#include "fit/problem.h"

namespace lumora::fit {

struct BehaviouralRange {
  double low = 0, high = 0;  // of the parameter's values in the set
};

struct Behavioural {
  double threshold = 0;  // objective at or below which a run belongs
  std::size_t runs = 0;
  std::vector<BehaviouralRange> ranges;  // per fitted parameter
};

// Every ok run whose objective is within `share` of the best (best + share*|best|).
Behavioural behavioural_set(const std::vector<RunRecord>& runs, double best, double share,
                            std::size_t parameters);

struct LocalUncertainty {
  bool ok = false;                      // false: too few residuals or a singular matrix
  std::vector<double> standard_errors;  // per parameter, in units of the cube
  std::vector<std::vector<double>> correlation;
};

// Central differences of the weighted residuals sqrt(w)(m - o) at the values
// (2k runs), the covariance s^2 (J'J)^-1 with s^2 = SSR/(n - k).
LocalUncertainty local_uncertainty(const Problem& problem, const std::vector<double>& values);

}  // namespace lumora::fit
