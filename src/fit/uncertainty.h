// How well the data pin the parameters down: the behavioural set of runs and,
// at the optimum, standard errors, 95% intervals and correlations from the
// Jacobian of the residuals, in each parameter's own units. The model's
// response need not be smooth in its parameters (a full bed table drops a
// row chosen by comparing layers), so each column of the Jacobian is taken at
// two steps and compared, and a parameter without any effect is named and
// left out rather than spoiling the others.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "fit/problem.h"
#include "fit/run_table.h"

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
Behavioural behavioural_set(const RunTable& runs, double best, double share);

enum class EstimateStatus {
  ok,
  no_effect,   // a column of the Jacobian is nil: not identified by these data
  not_smooth,  // its columns at the two steps disagree: the standard error is not reliable
};
std::string_view status_name(EstimateStatus status);  // "ok", "no effect", "not smooth"

struct ParameterEstimate {
  double best = 0;
  double std_error = 0;      // in the parameter's units; NaN: none
  double factor = 0;         // log scale: the interval is best /÷ factor; NaN otherwise
  double low = 0, high = 0;  // 95% interval; NaN: none
  EstimateStatus status = EstimateStatus::ok;
};

// Steps of the two Jacobians, in units of the cube.
inline constexpr double kCoarseStep = 1e-3;
inline constexpr double kFineStep = 1e-4;

struct LocalUncertainty {
  bool ok = false;  // false: too few residuals, a failed run or a singular matrix
  std::vector<ParameterEstimate> estimates;      // per fitted parameter
  std::vector<std::vector<double>> correlation;  // NaN for a parameter without effect
};

// The weighted residuals at a point of the unit cube; false when a run failed.
using Residuals = std::function<bool(const std::vector<double>& unit, std::vector<double>& out)>;

// Central differences of the residuals at the values (one-sided at a bound)
// at both steps, the covariance s^2 (J'J)^-1 with s^2 = SSR/(n - k) from the
// fine one over the parameters with an effect, scaled into each parameter's
// units (a log-scaled one: best ln10 sigma10, and the factor 10^(1.96 sigma10)).
LocalUncertainty local_uncertainty(const std::vector<FittedParameter>& fitted,
                                   const std::vector<double>& values, const Residuals& residuals);
// The same for the fit's experiments: residuals sqrt(w)(m - o).
LocalUncertainty local_uncertainty(const Problem& problem, const std::vector<double>& values);

}  // namespace lumora::fit
