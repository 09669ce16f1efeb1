#include "fit/problem.h"

#include <cmath>
#include <limits>

#include "fit/parameter_space.h"

namespace lumora::fit {

Problem::Problem(const Spec& spec) : spec_(spec) {
  for (const ExperimentSpec& e : spec_.experiments) {
    experiments_.push_back(load_experiment(e, spec_.fixed, spec_.fitted));
  }
}

double Problem::objective(const std::vector<MetricValues>& metrics) const {
  double sum = 0, weights = 0;
  for (std::size_t e = 0; e < experiments_.size(); ++e) {
    const double w = experiments_[e].spec.weight;
    sum += w * as_loss(spec_.metric, metrics[e][static_cast<std::size_t>(spec_.metric)]);
    weights += w;
  }
  return sum / weights;
}

RunRecord Problem::evaluate(std::int64_t id, const double* unit) const {
  RunRecord record;
  record.id = id;
  record.values = to_values(spec_.fitted, unit);
  record.objective = std::numeric_limits<double>::quiet_NaN();
  for (const Experiment& experiment : experiments_) {
    ExperimentResult result = run_experiment(experiment, spec_.fitted, record.values);
    record.metrics.push_back(result.metrics);
    if (!result.ok && record.failure.empty()) {
      record.failure = experiment.spec.label + ": " + result.failure;
    }
  }
  if (!record.failure.empty()) return record;
  const double objective = this->objective(record.metrics);
  if (!std::isfinite(objective)) {
    record.failure = "the objective is not finite";
    return record;
  }
  record.ok = true;
  record.objective = objective;
  return record;
}

std::vector<ExperimentResult> Problem::details(const std::vector<double>& values) const {
  std::vector<ExperimentResult> results;
  for (const Experiment& e : experiments_)
    results.push_back(run_experiment(e, spec_.fitted, values));
  return results;
}

}  // namespace lumora::fit
