/*
 * Turns a point of the unit cube into a run record. The constructor loads the experiments once;
 * evaluate then maps the point to parameter values, runs each experiment with them and combines
 * the metrics into one objective. The const methods keep their working state in locals or in the
 * caller's buffers, so the loaded experiments are only read.
 */
#include "fit/problem.h"

#include <cmath>
#include <limits>

#include "fit/parameter_space.h"

namespace lumora::fit {

Problem::Problem(const Study& study) : study_(study) {
  for (const ExperimentPlan& e : study_.experiments) {
    experiments_.push_back(load_experiment(e, study_.fixed, study_.fitted));
  }
}

void Problem::warn(std::ostream& out) const {
  for (const Experiment& experiment : experiments_) {
    for (const std::string& warning : experiment.warnings) out << warning << "\n";
  }
}

double Problem::objective(const std::vector<MetricValues>& metrics) const {
  double sum = 0, weights = 0;
  for (std::size_t e = 0; e < experiments_.size(); ++e) {
    const double w = experiments_[e].plan.weight;
    const double value = metrics[e][static_cast<std::size_t>(study_.metric)];
    // A summary is studied as it is; a metric as a loss.
    sum += w * (study_.summary ? value : as_loss(study_.metric, value));
    weights += w;
  }
  // Losses 0.2 and 0.4 with weights 1 and 3 give (0.2 + 1.2) / 4 = 0.35.
  return sum / weights;
}

RunRecord Problem::evaluate(std::int64_t id, const double* unit) const {
  RunBuffers buffers;
  return evaluate(id, unit, buffers);
}

RunRecord Problem::evaluate(std::int64_t id, const double* unit, RunBuffers& buffers) const {
  RunRecord record;
  record.id = id;
  record.values = to_values(study_.fitted, unit);
  record.objective = std::numeric_limits<double>::quiet_NaN();
  for (const Experiment& experiment : experiments_) {
    ExperimentResult result = run_experiment(experiment, study_.fitted, record.values, buffers);
    record.metrics.push_back(result.metrics);
    // Only the first failure is reported, but the loop goes on, so metrics still gets one entry
    // per experiment.
    if (!result.ok && record.failure.empty()) {
      record.failure = experiment.plan.label + ": " + result.failure;
    }
  }
  if (!record.failure.empty()) return record;
  // The local variable hides the member function of the same name, hence this->.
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
    results.push_back(run_experiment(e, study_.fitted, values));
  return results;
}

}  // namespace lumora::fit
