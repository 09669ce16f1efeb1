// An experiment ready to run: its case, its parameters before the fitted
// ones, and what its runs are compared with.
#pragma once

#include <string>
#include <vector>

#include "fit/metrics.h"
#include "fit/observations.h"
#include "fit/study.h"
#include "fit/summaries.h"
#include "lumora/lumora.h"

namespace lumora::fit {

struct Experiment {
  ExperimentPlan plan;
  Case input;
  Parameters base;         // the defaults, the experiment's parameter file, the fixed values
  std::size_t column = 0;  // of the quantity in the .tab table
  std::vector<Observation> observations;  // empty: the MODE 12/14 measurements
  double baseline = 0;                    // kg/m3, the initial total concentration (bss)
  // What the user is told of lines the readers passed over: "fit.toml:9:
  // flume.in: 3 input lines were passed over or joined (first: line 17)", and
  // a cut last line of the observations.
  std::vector<std::string> warnings;
};

// Loads an experiment and checks it: its files as the program reads them
// (their messages), measurements to compare with, and at least one of them in
// the window for the parameters `probe` (a run with values in the middle of
// their ranges). Throws FitError naming the study's [[experiment]] line.
Experiment load_experiment(const ExperimentPlan& plan, const std::vector<FixedParameter>& fixed,
                           const std::vector<FittedParameter>& fitted);

struct ExperimentResult {
  bool ok = false;
  std::string failure;         // why not ok
  MetricValues metrics{};      // over the matches in the window
  std::vector<Match> matches;  // in the window
};

// One run of the experiment with the fitted parameters set to `values`.
ExperimentResult run_experiment(const Experiment& experiment,
                                const std::vector<FittedParameter>& fitted,
                                const std::vector<double>& values);

// Memory that a thread keeps from one run to the next. A run's matches, pairs
// and trace are as long as its case (64 kB for 2,000 lines); made and freed
// at every run, they make the allocator hand that memory back to the system
// and fault it in again, and each hand-back stops every core that runs a
// thread of the process to flush its page map: the fit then scales badly
// over threads.
struct RunBuffers {
  std::vector<Match> matches;  // of the last run, inside the window
  std::vector<Pair> pairs;
  std::vector<TracePoint> trace;
};

// run_experiment in the buffers' memory: the run's matches inside the window
// are left in buffers.matches (none when the run failed with an error, or
// for a summary), the result's own stay empty.
ExperimentResult run_experiment(const Experiment& experiment,
                                const std::vector<FittedParameter>& fitted,
                                const std::vector<double>& values, RunBuffers& buffers);

// The experiment's quantity at every sub-step line of a run with the fitted
// parameters set to `values`. Throws lumora::Error when the run fails.
std::vector<TracePoint> experiment_trace(const Experiment& experiment,
                                         const std::vector<FittedParameter>& fitted,
                                         const std::vector<double>& values);

}  // namespace lumora::fit
