// The whole fit as a function of a point of the unit cube: every experiment
// run with the fitted values of that point, and the objective over them.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "fit/experiment.h"
#include "fit/study.h"

namespace lumora::fit {

// One run of the fit, as stored.
struct RunRecord {
  std::int64_t id = 0;
  std::vector<double> values;  // of the fitted parameters
  bool ok = false;
  std::string failure;                // why not ok
  double objective = 0;               // NaN when failed
  std::vector<MetricValues> metrics;  // per experiment
};

class Problem {
 public:
  // Loads every experiment (see load_experiment).
  explicit Problem(const Study& study);

  const Study& study() const { return study_; }
  const std::vector<Experiment>& experiments() const { return experiments_; }
  // Prints the warnings of the experiments' inputs, one line each.
  void warn(std::ostream& out) const;
  std::size_t dimensions() const { return study_.fitted.size(); }

  // Runs every experiment at the unit point. Safe to call from many threads.
  RunRecord evaluate(std::int64_t id, const double* unit) const;
  // The same in a thread's own buffers, kept from one run to the next.
  RunRecord evaluate(std::int64_t id, const double* unit, RunBuffers& buffers) const;
  // The experiments' results at the values, matches kept.
  std::vector<ExperimentResult> details(const std::vector<double>& values) const;
  // The objective of per-experiment metrics: the weighted mean of the chosen
  // metric as a loss.
  double objective(const std::vector<MetricValues>& metrics) const;

 private:
  Study study_;
  std::vector<Experiment> experiments_;
};

}  // namespace lumora::fit
