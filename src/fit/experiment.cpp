#include "fit/experiment.h"

#include <cmath>

#include "fit/fit_error.h"
#include "fit/parameter_space.h"
#include "fit/summaries.h"

namespace lumora::fit {

namespace {

bool in_window(const ExperimentPlan& plan, double time) {
  return (!plan.window_begin || time >= *plan.window_begin) &&
         (!plan.window_end || time <= *plan.window_end);
}

template <typename Line>
void run_lines(Simulation& simulation, std::span<const Line> lines, ObservationSink& sink) {
  for (const Line& line : lines) {
    simulation.run_line(line, sink);
    sink.end_of_data_line();
  }
}

}  // namespace

std::vector<TracePoint> experiment_trace(const Experiment& experiment,
                                         const std::vector<FittedParameter>& fitted,
                                         const std::vector<double>& values) {
  Parameters parameters = experiment.base;
  for (std::size_t i = 0; i < fitted.size(); ++i) parameters.set(fitted[i].key, values[i]);
  TraceSink sink(experiment.column);
  Simulation simulation(parameters, experiment.input);
  if (experiment.input.hydrodynamic()) {
    for (const auto& line : experiment.input.hydro_lines()) simulation.run_line(line, sink);
  } else {
    for (const auto& line : experiment.input.stress_lines()) simulation.run_line(line, sink);
  }
  return sink.trace();
}

namespace {

constexpr const char* kNoSubStep = "no sub-step line inside the window";

// The run's summaries of the quantity inside the window, in place of its metrics.
ExperimentResult summarise_experiment(const Experiment& experiment,
                                      const std::vector<FittedParameter>& fitted,
                                      const std::vector<double>& values) {
  ExperimentResult result;
  result.metrics.fill(std::nan(""));
  std::vector<TracePoint> trace;
  try {
    for (const TracePoint& p : experiment_trace(experiment, fitted, values)) {
      if (in_window(experiment.plan, p.time)) trace.push_back(p);
    }
  } catch (const Error& error) {
    result.failure = trimmed(error.what());
    return result;
  }
  bool finite = !trace.empty();
  for (const TracePoint& p : trace) finite = finite && std::isfinite(p.value);
  for (std::size_t s = 0; s < kSummaries.size(); ++s)
    result.metrics[s] = kSummaries[s].value(trace);
  if (!finite) {
    result.failure = trace.empty() ? kNoSubStep : "a model value is not finite";
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace

Experiment load_experiment(const ExperimentPlan& plan, const std::vector<FixedParameter>& fixed,
                           const std::vector<FittedParameter>& fitted) {
  const std::string where = plan.where + ": ";
  auto fail = [&](const std::string& message) -> FitError { return FitError(where + message); };
  Case input = [&] {
    try {
      return Case::from_file(plan.input.string());
    } catch (const Error& error) {
      throw fail(plan.input.string() + ": " + trimmed(error.what()));
    }
  }();
  Experiment experiment{plan, std::move(input), Parameters(), column_index(plan.quantity), {}, 0};
  if (!plan.params.empty()) {
    try {
      experiment.base.apply_file(plan.params.string());
    } catch (const Error& error) {
      throw fail(plan.params.string() + ": " + trimmed(error.what()));
    }
  }
  for (const FixedParameter& p : fixed) experiment.base.set(p.key, p.value);
  for (double c : experiment.input.first().conc) experiment.baseline += c;

  if (plan.summary) {
    // A summary of the output: nothing to compare with.
  } else if (!plan.observed.empty()) {
    experiment.observations = read_observations(plan.observed);
  } else if (experiment.input.mode() != 12 && experiment.input.mode() != 14) {
    throw fail(plan.input.string() + " is a MODE " + std::to_string(experiment.input.mode()) +
               " input without measured concentrations: name a table of them (observed = \"...\")");
  }

  std::vector<double> middle(fitted.size());
  for (std::size_t i = 0; i < fitted.size(); ++i) middle[i] = to_value(fitted[i], 0.5);
  const ExperimentResult probe = run_experiment(experiment, fitted, middle);
  if (plan.summary && !probe.ok && probe.failure == kNoSubStep) {
    throw fail(plan.input.string() + ": " + kNoSubStep);
  }
  if (!plan.summary && probe.ok && probe.matches.empty()) {
    throw fail(plan.input.string() + ": no observation " +
               (plan.window_begin || plan.window_end ? "inside the window" : "within the run") +
               " has a model value to compare with");
  }
  return experiment;
}

ExperimentResult run_experiment(const Experiment& experiment,
                                const std::vector<FittedParameter>& fitted,
                                const std::vector<double>& values) {
  if (experiment.plan.summary) return summarise_experiment(experiment, fitted, values);
  ExperimentResult result;
  Parameters parameters = experiment.base;
  try {
    for (std::size_t i = 0; i < fitted.size(); ++i) parameters.set(fitted[i].key, values[i]);
    ObservationSink sink = experiment.observations.empty()
                               ? ObservationSink(experiment.column)
                               : ObservationSink(experiment.column, experiment.observations);
    Simulation simulation(parameters, experiment.input);
    if (experiment.input.hydrodynamic()) {
      run_lines(simulation, experiment.input.hydro_lines(), sink);
    } else {
      run_lines(simulation, experiment.input.stress_lines(), sink);
    }
    for (const Match& m : sink.matches()) {
      if (in_window(experiment.plan, m.time)) result.matches.push_back(m);
    }
  } catch (const Error& error) {
    result.failure = trimmed(error.what());
    return result;
  }
  std::vector<Pair> pairs;
  pairs.reserve(result.matches.size());
  bool finite = true;
  for (const Match& m : result.matches) {
    pairs.push_back({m.model, m.observed, m.weight});
    finite = finite && std::isfinite(m.model);
  }
  result.metrics = compute_metrics(pairs, experiment.baseline);
  if (!finite) {
    result.failure = "a model value is not finite";
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace lumora::fit
