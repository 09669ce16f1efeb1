// The study of a fit: what to run, what to compare with, which parameters to
// vary and how. Read from a TOML file and checked whole before anything runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fit/metrics.h"
#include "fit/observations.h"

namespace lumora::fit {

enum class Scale { linear, log };

// A parameter the fit varies between min and max (in the scale's terms).
struct FittedParameter {
  std::string key;  // as in the parameter table: "E0"
  double min = 0;
  double max = 1;
  Scale scale = Scale::linear;
  // Of its key in the study file: the order in which the study lists it (the
  // fit's own order, that of the parameter file, keeps every result the same).
  std::uint32_t study_line = 0;
};

// A parameter held at one value in every run.
struct FixedParameter {
  std::string key;
  double value = 0;
};

struct ExperimentPlan {
  std::string label;               // names its metric columns: the input's stem
  std::filesystem::path input;     // a Lumora input file
  std::filesystem::path params;    // optional parameter file; empty: none
  std::filesystem::path observed;  // optional table of observations; empty: the MODE 12/14 lines
  ObservationFormat observed_format;  // how it is read
  std::string quantity = "tconc";  // a column of the .dat table
  double weight = 1.0;             // of this experiment in the objective
  std::optional<double> window_begin;  // s
  std::optional<double> window_end;    // s
  std::string where;                   // "fit.toml:3" of its [[experiment]], for messages
  std::string input_where;             // "fit.toml:4" of its input key
  bool summary = false;                // the study summarises the quantity: no observations needed
};

struct MethodEntry;     // method.h
struct MethodSettings;  // method.h

// lhs, the method of a study that names none.
const MethodEntry* default_method();

enum class Polish { none, bobyqa, neldermead, sbplx };

struct Study {
  std::filesystem::path path;  // the study file
  std::string text;            // its whole text
  std::filesystem::path out;   // base of the result files (folder and stem)
  std::vector<ExperimentPlan> experiments;
  Metric metric = metric_index("rmse");  // or, with `summary`, the index in kSummaries
  bool summary = false;                  // the objective is a summary of each experiment's quantity
  double behavioural_share = 0.05;       // runs within this share of the best objective
  std::vector<FittedParameter> fitted;
  std::vector<FixedParameter> fixed;
  const MethodEntry* method = default_method();    // never nullptr
  std::shared_ptr<const MethodSettings> settings;  // the method's own; nullptr: none
  int runs = 100;
  std::uint64_t seed = 1;
  Polish polish = Polish::none;
  int polish_runs = 200;
};

// The indices of the fitted parameters in the order the study file lists them.
std::vector<std::size_t> study_order(const std::vector<FittedParameter>& fitted);

// What each run records per experiment: every metric, or with a summary
// objective every summary (kSummaries), in the order of the runs' columns.
std::size_t recorded_metrics(const Study& study);
std::string_view recorded_metric_name(const Study& study, std::size_t m);
// The objective's name: "rmse", "max".
std::string_view objective_name(const Study& study);

// Reads and checks a study file. Paths in it are relative to its folder; `out`
// defaults to the study's own stem. Throws FitError naming the file and line
// (or key) for a syntax error, an unknown key or name, a range the model does
// not accept, or an integer key given a range.
Study read_study(const std::filesystem::path& path);

}  // namespace lumora::fit
