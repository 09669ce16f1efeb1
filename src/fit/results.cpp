/*
 * Turns a finished fit into text: tables for files, and a summary and warnings for the console.
 * The runs table is streamed from the store row by row, while the other texts are built as strings
 * from the in-memory result and returned to the caller. summary is the entry point for the console
 * and branches early, to output_spread for a study of an output summary. Numbers meant for reading
 * back go through exact, those for people through short formats, and a NaN becomes an empty cell
 * or a dash.
 */
#include "fit/results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fit/atomic_file.h"
#include "fit/fit_error.h"
#include "fit/method.h"
#include "fit/store.h"

namespace lumora::fit {

namespace {

std::string format(const char* pattern, double value) {
  // A %.17g number takes at most 24 characters (sign, 17 digits, point, "e-308"), so 64 leave
  // room; snprintf would cut a longer text.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, value);
  return buffer;
}

// NaN as an empty cell, so that a spreadsheet sees no number.
std::string cell(double value) { return std::isnan(value) ? std::string() : exact(value); }

// Appends a tab and the text (written so, GCC 12 sees no overlap where "\t" + text made it warn).
void tab_then(std::string& out, const std::string& text) {
  // The tab depends on the line being non-empty, so the first text of a line must not be empty, or
  // the next one would take its column.
  if (!out.empty()) out.push_back('\t');
  out.append(text);
}

std::string short_number(double value) {
  return std::isnan(value) ? std::string("-") : format("%.6g", value);
}

// At least one blank after the text, so that columns never run together.
std::string padded(std::string text, std::size_t width) {
  // With width 5, "abc" gets two blanks, while "abcde" gets one and pushes the later columns over.
  text.append(text.size() < width ? width - text.size() : 1, ' ');
  return text;
}

}  // namespace

// 17 significant digits are enough to read back the same double.
std::string exact(double value) { return format("%.17g", value); }

void write_runs_table(const std::filesystem::path& path, const Problem& problem,
                      const Store& store) {
  AtomicFile file(path);
  std::string line = "id\tstatus\tobjective";
  // The rows below write the fitted values, then each experiment's metrics; the names must come in
  // that same order.
  for (const std::string& name : value_columns(problem)) tab_then(line, name);
  file.write(line + '\n');
  store.load([&](RunRecord&& run) {
    line = std::to_string(run.id);
    tab_then(line, run.ok ? std::string("ok") : "failed: " + run.failure);
    tab_then(line, cell(run.objective));
    for (double v : run.values) tab_then(line, cell(v));
    for (const MetricValues& metrics : run.metrics) {
      // Only the first recorded_metrics entries of each metrics array are written, the same count
      // that summary prints.
      for (std::size_t m = 0; m < recorded_metrics(problem.study()); ++m) {
        tab_then(line, cell(metrics[m]));
      }
    }
    line.push_back('\n');
    file.write(line);
  });
  // Reached only after the last row: an exception from load or write leaves the file uncommitted.
  file.commit();
}

std::string best_parameter_file(const Problem& problem, const std::vector<double>& values) {
  // Parameters that are not fitted come from the first experiment. values must follow the order of
  // the study's fitted parameters.
  Parameters parameters = problem.experiments().front().base;
  const auto& fitted = problem.study().fitted;
  for (std::size_t i = 0; i < fitted.size(); ++i) parameters.set(fitted[i].key, values[i]);
  std::string keys, numbers;
  for (const ParameterInfo& info : parameter_table()) {
    const double value = parameters.get(info.key);
    tab_then(keys, std::string(info.key));
    tab_then(numbers, info.integer ? std::to_string(static_cast<long long>(value)) : exact(value));
  }
  return "Best parameters of the fit " + problem.study().path.filename().string() +
         ", all 29 in the order of INDATA.CST.\n"
         "Parameters with \"-999\" would keep their standard value.\n" +
         keys + "\n" + numbers + "\n";
}

std::string sensitivity_table(const Problem& problem, const FitResult& result) {
  const auto& fitted = problem.study().fitted;
  const SensitivityIndices& indices = result.sensitivity;
  std::string out;
  // An empty text tells the caller that there is no table to write.
  if (indices.empty()) return out;
  out = "parameter";
  for (const std::string& name : indices.names) {
    // Each index takes three columns; the rows below write value, low and high in this order.
    for (std::string_view suffix : {"", "_low", "_high"}) {
      out.push_back('\t');
      out.append(name);
      out.append(suffix);
    }
  }
  out += "\n";
  // The order affects only the rows: i still indexes both fitted and indices.values.
  for (std::size_t i : study_order(fitted)) {
    out += fitted[i].key;
    for (const Estimate& e : indices.values[i]) {
      for (double v : {e.value, e.low, e.high}) {
        out.push_back('\t');
        out.append(std::isnan(v) ? std::string() : format("%.6g", v));
      }
    }
    out += "\n";
  }
  return out;
}

std::string sensitivity_console(const Problem& problem, const SensitivityIndices& indices) {
  if (indices.empty()) return {};
  const auto& fitted = problem.study().fitted;
  auto three = [](double v) { return std::isnan(v) ? std::string("-") : format("%.3g", v); };
  std::vector<std::size_t> order = study_order(fitted);
  // Largest first; a NaN last.
  auto value = [&](std::size_t i) {
    const double v = indices.values[i][indices.rank_by].value;
    // A NaN would break the strict ordering that the sort requires, so it counts as minus
    // infinity.
    return std::isnan(v) ? -HUGE_VAL : v;
  };
  // Stable, so parameters with equal indices stay in study order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return value(a) > value(b); });
  // The ranking index comes first and the others keep their order: rank_by 1 of three gives
  // columns 1, 0, 2.
  std::vector<std::size_t> columns = {indices.rank_by};
  for (std::size_t c = 0; c < indices.names.size(); ++c) {
    if (c != indices.rank_by) columns.push_back(c);
  }
  std::string out = "\n" + indices.heading + ", ranked by " + indices.names[indices.rank_by] +
                    " (95% intervals)\n" + padded("parameter", 12);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    out +=
        c + 1 < columns.size() ? padded(indices.names[columns[c]], 26) : indices.names[columns[c]];
  }
  out += "\n";
  for (std::size_t i : order) {
    std::string line = padded(fitted[i].key, 12);
    for (std::size_t c : columns) {
      const Estimate& e = indices.values[i][c];
      line += padded(three(e.value) + " [" + three(e.low) + ", " + three(e.high) + "]", 26);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

std::string flat_objective_warning(const FitResult& result) {
  // Below this share of its size the spread is rounding, not the parameters.
  constexpr double kTinySpread = 1e-9;
  double low = HUGE_VAL, high = -HUGE_VAL;
  std::size_t ok = 0;
  const RunTable& runs = result.runs;
  for (std::size_t row = 0; row < runs.size(); ++row) {
    if (!runs.ok(row)) continue;
    ++ok;
    low = std::min(low, runs.objective(row));
    high = std::max(high, runs.objective(row));
  }
  // One run has no spread to judge; the empty text means no warning.
  if (ok < 2) return {};
  const std::string why =
      ": the fitted parameters do not change the model at the observations (check the window "
      "and the observations)";
  if (low == high) return "every run has objective " + short_number(low) + why;
  // The spread is relative to the larger magnitude: objectives 2 and 2.000000001 differ by 1e-9,
  // under the limit of 2e-9, and give the warning; 2 and 2.001 do not.
  if (high - low <= kTinySpread * std::max(std::abs(low), std::abs(high))) {
    return "the objective differs by only " + short_number(high - low) +
           " between the runs (from " + short_number(low) + ")" + why;
  }
  return {};
}

// A study of a summary of the output: its spread over the runs, and what sets it.
std::string output_spread(const Problem& problem, const FitResult& result) {
  const Study& study = problem.study();
  // Needs at least one ok run: otherwise the mean divides by zero and at() indexes an empty
  // vector. summary calls this only when result.best is set.
  std::vector<double> values;
  std::int64_t lowest = 0, highest = 0;
  double low = HUGE_VAL, high = -HUGE_VAL, sum = 0;
  const RunTable& runs = result.runs;
  for (std::size_t row = 0; row < runs.size(); ++row) {
    if (!runs.ok(row)) continue;
    const double objective = runs.objective(row);
    values.push_back(objective);
    sum += objective;
    // The strict comparisons name the first run in the table when several share the extreme value.
    if (objective < low) low = objective, lowest = runs.id(row);
    if (objective > high) high = objective, highest = runs.id(row);
  }
  std::sort(values.begin(), values.end());
  const double n = static_cast<double>(values.size());
  const double mean = sum / n;
  double squares = 0;
  for (double v : values) squares += (v - mean) * (v - mean);
  // The value at the nearest rank, without interpolation; needs the sorted values. With 41 runs,
  // 0.025 gives 0.025 * 40 + 0.5 = 1.5, so values[1], and 0.975 gives values[39].
  auto at = [&](double p) { return values[static_cast<std::size_t>(p * (n - 1) + 0.5)]; };
  std::string quantity = study.experiments.front().quantity;
  for (std::size_t e = 1; e < study.experiments.size(); ++e) {
    if (study.experiments[e].quantity != quantity) quantity = "the quantities";
  }
  // The deviation divides by n - 1, so a single run is shown with 0 instead of 0/0.
  std::string out = std::string(objective_name(study)) + " of " + quantity +
                    (study.experiments.size() > 1 ? " (weighted mean of the experiments)" : "") +
                    " over the runs: mean " + short_number(mean) + ", standard deviation " +
                    short_number(values.size() > 1 ? std::sqrt(squares / (n - 1)) : 0.0) +
                    ", 95% of the runs from " + short_number(at(0.025)) + " to " +
                    short_number(at(0.975)) + "\n";
  out += "lowest " + short_number(low) + " (run " + std::to_string(lowest) + "), highest " +
         short_number(high) + " (run " + std::to_string(highest) + ")\n";
  return out + sensitivity_console(problem, result.sensitivity);
}

// Builds the report section by section. Without a best run it ends after the counts, and for a
// summary study it hands over to output_spread; the sections after that read best_run and its
// metrics.
std::string summary(const Problem& problem, const FitResult& result, const Behavioural& behavioural,
                    const LocalUncertainty& uncertainty) {
  const Study& study = problem.study();
  std::string out;
  std::size_t failed = 0;
  for (std::size_t row = 0; row < result.runs.size(); ++row) failed += result.runs.ok(row) ? 0 : 1;
  out += std::to_string(result.runs.size()) + " runs (" + std::to_string(failed) + " failed), " +
         std::string(study.method->name) + ", objective " +
         std::string(study.method->objective.empty() ? objective_name(study)
                                                     : study.method->objective) +
         "\n";
  if (!result.best) return out + "no run succeeded\n";
  if (study.summary) return out + output_spread(problem, result);
  const RunRecord& best = result.best_run;
  out += "best: run " + std::to_string(best.id) + ", objective " + short_number(best.objective) +
         "\n\n";
  const bool sampled = study.method->behavioural_set;
  out +=
      padded("parameter", 12) + padded("best", 14) + padded("std. error", 14) +
      (sampled ? padded("95% interval", 40) + "behavioural range" : std::string("95% interval")) +
      "\n";
  for (std::size_t i = 0; i < study.fitted.size(); ++i) {
    // The estimates may be missing, as in a default LocalUncertainty; the error and interval then
    // show as dashes.
    const ParameterEstimate* e =
        i < uncertainty.estimates.size() ? &uncertainty.estimates[i] : nullptr;
    const bool shown_error = e != nullptr && !std::isnan(e->std_error);
    std::string interval =
        shown_error ? short_number(e->low) + " .. " + short_number(e->high) : "-";
    if (shown_error && !std::isnan(e->factor))
      interval += " (x/ " + format("%.3g", e->factor) + ")";
    std::string line = padded(study.fitted[i].key, 12) + padded(short_number(best.values[i]), 14) +
                       padded(shown_error ? short_number(e->std_error) : "-", 14);
    if (sampled) {
      // For a method with a behavioural set, the caller must supply one range per fitted
      // parameter.
      const BehaviouralRange& range = behavioural.ranges[i];
      line += padded(interval, 40) + short_number(range.low) + " .. " + short_number(range.high);
    } else {
      line += interval;
    }
    out += line + "\n";
  }
  if (sampled) {
    out += "behavioural set: " + std::to_string(behavioural.runs) +
           " runs with objective <= " + short_number(behavioural.threshold) + "\n";
  }
  // Collected over the loop so that the general advice appears once, however many parameters are
  // not smooth.
  bool rough = false;
  for (std::size_t i = 0; i < uncertainty.estimates.size(); ++i) {
    const std::string& key = study.fitted[i].key;
    if (uncertainty.estimates[i].status == EstimateStatus::no_effect) {
      out += key + ": no effect near the optimum: not identified by these data\n";
    } else if (uncertainty.estimates[i].status == EstimateStatus::not_smooth) {
      out += key + ": not smooth here: this standard error is not reliable\n";
      rough = true;
    }
  }
  if (rough) {
    out +=
        "the model's response is not smooth in these parameters near the optimum: the spread of "
        "a sampling study (lhs, sobol) shows what they allow better than a standard error\n";
  }
  // The matrix is read only when the uncertainty is ok, and a single parameter has nothing to
  // correlate with.
  if (uncertainty.ok && study.fitted.size() > 1) {
    out += "\ncorrelation at the optimum\n" + padded("", 12);
    for (const FittedParameter& p : study.fitted) out += padded(p.key, 10);
    out += "\n";
    for (std::size_t a = 0; a < study.fitted.size(); ++a) {
      out += padded(study.fitted[a].key, 12);
      for (std::size_t b = 0; b < study.fitted.size(); ++b) {
        const double r = uncertainty.correlation[a][b];
        out += padded(std::isnan(r) ? std::string("-") : format("%.3f", r), 10);
      }
      out += "\n";
    }
  }
  // Adds nothing when the method gave no indices.
  out += sensitivity_console(problem, result.sensitivity);
  out += "\n" + padded("experiment", 16);
  for (std::size_t m = 0; m < recorded_metrics(study); ++m)
    out += padded(std::string(recorded_metric_name(study, m)), 12);
  out += "\n";
  for (std::size_t e = 0; e < problem.experiments().size(); ++e) {
    out += padded(problem.experiments()[e].plan.label, 16);
    for (std::size_t m = 0; m < recorded_metrics(study); ++m) {
      // metrics[e] belongs to experiment e because Problem::evaluate adds one entry per experiment
      // in their order; a method's own evaluation must do the same.
      out += padded(short_number(best.metrics[e][m]), 12);
    }
    out += "\n";
  }
  return out;
}

}  // namespace lumora::fit
