/*
 * Loads an experiment of a study and runs its simulation with given values of the fitted
 * parameters. load_experiment gathers the input, base parameters and observations, then makes a
 * trial run to refuse an experiment that could give nothing to compare. run_experiment takes one
 * of two paths: it pairs model values with observations and computes metrics, or, for a summary
 * plan, traces the quantity and summarises it. Both run the whole case first and cut to the time
 * window afterwards. A lumora Error during a run becomes a failure in the result, whereas
 * experiment_trace lets it through.
 */
#include "fit/experiment.h"

#include <algorithm>
#include <cmath>

#include "fit/fit_error.h"
#include "fit/parameter_space.h"
#include "fit/summaries.h"

namespace lumora::fit {

namespace {

// Both ends of the window belong to it, and an end that is not set leaves that side open.
bool in_window(const ExperimentPlan& plan, double time) {
  return (!plan.window_begin || time >= *plan.window_begin) &&
         (!plan.window_end || time <= *plan.window_end);
}

template <typename Line>
void run_lines(Simulation& simulation, std::span<const Line> lines, ObservationSink& sink) {
  // The sink is told of the end of each data line after the simulation has run it; the order
  // matters, as the line's output must have reached the sink by then.
  for (const Line& line : lines) {
    simulation.run_line(line, sink);
    sink.end_of_data_line();
  }
}

// The run's quantity at every sub-step line, into `sink`.
void trace_into(const Experiment& experiment, const std::vector<FittedParameter>& fitted,
                const std::vector<double>& values, TraceSink& sink) {
  // A copy, so the experiment stays as loaded and the next run starts from the same base. values
  // pairs with fitted by index and must be at least as long.
  Parameters parameters = experiment.base;
  for (std::size_t i = 0; i < fitted.size(); ++i) parameters.set(fitted[i].key, values[i]);
  Simulation simulation(parameters, experiment.input);
  if (experiment.input.hydrodynamic()) {
    for (const auto& line : experiment.input.hydro_lines()) simulation.run_line(line, sink);
  } else {
    for (const auto& line : experiment.input.stress_lines()) simulation.run_line(line, sink);
  }
}

}  // namespace

std::vector<TracePoint> experiment_trace(const Experiment& experiment,
                                         const std::vector<FittedParameter>& fitted,
                                         const std::vector<double>& values) {
  TraceSink sink(experiment.column);
  trace_into(experiment, fitted, values, sink);
  return sink.take_trace();
}

namespace {

// load_experiment recognises this failure by comparing the text, so both places must keep using
// this constant.
constexpr const char* kNoSubStep = "no sub-step line inside the window";

// The run's summaries of the quantity inside the window, in place of its metrics.
ExperimentResult summarise_experiment(const Experiment& experiment,
                                      const std::vector<FittedParameter>& fitted,
                                      const std::vector<double>& values, RunBuffers& buffers) {
  // The summaries take the first slots of metrics, in the order of kSummaries; the remaining slots
  // stay NaN.
  ExperimentResult result;
  result.metrics.fill(std::nan(""));
  // Drops the matches of an earlier run in the same buffers, since a summary has none of its own.
  buffers.matches.clear();
  // The sink borrows the buffer's memory and take_trace gives it back, on the error path as well;
  // without that the next run would have to allocate anew.
  TraceSink sink(experiment.column, std::move(buffers.trace));
  try {
    trace_into(experiment, fitted, values, sink);
  } catch (const Error& error) {
    buffers.trace = sink.take_trace();
    result.failure = error.what();
    return result;
  }
  buffers.trace = sink.take_trace();
  std::vector<TracePoint>& trace = buffers.trace;
  std::erase_if(trace, [&](const TracePoint& p) { return !in_window(experiment.plan, p.time); });
  // An empty trace counts as not finite, which sends it to the failure below. The summaries are
  // computed even then, so they must accept an empty trace.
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
      throw fail(plan.input.string() + ": " + error.what());
    }
  }();
  Experiment experiment{plan, std::move(input), Parameters(), column_index(plan.quantity), {}, 0,
                        {}};
  if (const InputNotes& notes = experiment.input.notes(); !notes.shown.empty()) {
    experiment.warnings.push_back(plan.input_where + ": " + plan.input.string() + ": " +
                                  std::to_string(notes.lines()) +
                                  " input lines were passed over or joined (first: line " +
                                  std::to_string(notes.shown.front().first_line) + ")");
  }
  // Later settings win: the parameter file overrides the defaults, the fixed values override the
  // file, and the fitted values are set on top in each run.
  if (!plan.params.empty()) {
    try {
      experiment.base.apply_file(plan.params.string());
    } catch (const Error& error) {
      throw fail(plan.params.string() + ": " + error.what());
    }
  }
  for (const FixedParameter& p : fixed) experiment.base.set(p.key, p.value);
  // The sum over the entries of conc in the input's first line: 0.2 and 0.3 give a baseline of
  // 0.5.
  for (double c : experiment.input.first().conc) experiment.baseline += c;

  // Modes 12 and 14 need no table, as their measurements come with the input; observations then
  // stays empty, and that is how run_experiment knows to use them.
  if (plan.summary) {
    // A summary of the output: nothing to compare with.
  } else if (!plan.observed.empty()) {
    experiment.observations =
        read_observations(plan.observed, plan.observed_format, &experiment.warnings);
  } else if (experiment.input.mode() != 12 && experiment.input.mode() != 14) {
    throw fail(plan.input.string() + " is a MODE " + std::to_string(experiment.input.mode()) +
               " input without measured concentrations: name a table of them (observed = \"...\")");
  }

  // The trial run puts each fitted parameter at the middle of its range. If it fails for another
  // reason than an empty window, the experiment is still accepted, because other values may run
  // through.
  std::vector<double> middle(fitted.size());
  for (std::size_t i = 0; i < fitted.size(); ++i) middle[i] = to_value(fitted[i], 0.5);
  const ExperimentResult probe = run_experiment(experiment, fitted, middle);
  if (plan.summary && !probe.ok && probe.failure == kNoSubStep) {
    throw fail(plan.input.string() + ": " + kNoSubStep);
  }
  // run_experiment reports ok even when no match is left in the window, so the empty case has to
  // be caught here.
  if (!plan.summary && probe.ok && probe.matches.empty()) {
    throw fail(plan.input.string() + ": no observation " +
               (plan.window_begin || plan.window_end ? "inside the window" : "within the run") +
               " has a model value to compare with");
  }
  // Weights that are all 0 leave every metric without a value: no run could succeed.
  if (!plan.summary && probe.ok &&
      std::none_of(probe.matches.begin(), probe.matches.end(),
                               [](const Match& m) { return m.weight > 0; })) {
    throw fail(plan.observed.string() +
               ": every observation compared with the model has a weight of 0");
  }
  return experiment;
}

// For callers without buffers to reuse: the matches move from the local buffers into the result,
// where the other overload leaves them empty.
ExperimentResult run_experiment(const Experiment& experiment,
                                const std::vector<FittedParameter>& fitted,
                                const std::vector<double>& values) {
  RunBuffers buffers;
  ExperimentResult result = run_experiment(experiment, fitted, values, buffers);
  result.matches = std::move(buffers.matches);
  return result;
}

ExperimentResult run_experiment(const Experiment& experiment,
                                const std::vector<FittedParameter>& fitted,
                                const std::vector<double>& values, RunBuffers& buffers) {
  if (experiment.plan.summary) return summarise_experiment(experiment, fitted, values, buffers);
  ExperimentResult result;
  // Either way the sink takes over the memory of buffers.matches, which take_matches returns on
  // both paths below.
  ObservationSink sink =
      experiment.observations.empty()
          ? ObservationSink(experiment.column, std::move(buffers.matches))
          : ObservationSink(experiment.column, experiment.observations, std::move(buffers.matches));
  Parameters parameters = experiment.base;
  try {
    for (std::size_t i = 0; i < fitted.size(); ++i) parameters.set(fitted[i].key, values[i]);
    Simulation simulation(parameters, experiment.input);
    if (experiment.input.hydrodynamic()) {
      run_lines(simulation, experiment.input.hydro_lines(), sink);
    } else {
      run_lines(simulation, experiment.input.stress_lines(), sink);
    }
  } catch (const Error& error) {
    // Taken back for its memory, then cleared so that the matches of a broken-off run are not
    // mistaken for results.
    buffers.matches = sink.take_matches();
    buffers.matches.clear();
    result.failure = error.what();
    return result;
  }
  buffers.matches = sink.take_matches();
  // A reference to the buffer, so the loop below sees the matches as they are after the cut to the
  // window.
  const std::vector<Match>& matches = buffers.matches;
  std::erase_if(buffers.matches,
                [&](const Match& m) { return !in_window(experiment.plan, m.time); });
  std::vector<Pair>& pairs = buffers.pairs;
  pairs.clear();
  pairs.reserve(matches.size());
  bool finite = true;
  for (const Match& m : matches) {
    pairs.push_back({m.model, m.observed, m.weight});
    finite = finite && std::isfinite(m.model);
  }
  // Computed before the finite check, so a run that fails on a NaN or infinite model value still
  // carries its metrics; callers must look at ok first.
  result.metrics = compute_metrics(pairs, experiment.baseline);
  if (!finite) {
    result.failure = "a model value is not finite";
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace lumora::fit
