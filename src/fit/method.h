// The methods of a fit, one entry each in a table (methods.cpp): the name,
// the settings it reads from [method] (and any tables of its own) with their
// checks, either a design (every run's point known beforehand, so the runs
// can be split into shards) or a driver (each run proposed from the ones
// before), the analysis of its runs, and what the page draws of it.
// A new method is one entry in the table and one file.
#pragma once

#include <toml++/toml.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fit/estimates.h"
#include "fit/page_panel.h"
#include "fit/pool.h"
#include "fit/problem.h"
#include "fit/run_table.h"
#include "fit/samplers.h"
#include "fit/study_reader.h"

namespace lumora::fit {

struct FitResult;

// A method's own settings (from [method] or its own tables), made by its
// `read` and found again with settings_of.
struct MethodSettings {
  virtual ~MethodSettings() = default;
};

// The method's settings of the type its `read` made; nullptr when there are none.
template <class Settings>
const Settings* settings_of(const Study& study) {
  return dynamic_cast<const Settings*>(study.settings.get());
}

// What a driver runs its proposals with.
class RunSession {
 public:
  virtual ~RunSession() = default;
  // Runs the jobs the store does not hold yet (on every thread) and stores them.
  virtual void run(const std::vector<Job>& jobs) = 0;
  // Whether the run of an id is stored, and how it ended; none when not stored.
  virtual std::optional<RunOutcome> stored(std::int64_t id) const = 0;
  // The objective of a run; NaN when it failed or is not stored.
  virtual double objective(std::int64_t id) const = 0;
  // The threads the study may use.
  virtual int threads() const = 0;
  // Stores runs the driver evaluated itself (on threads it keeps between
  // steps, where a step of a few runs would not pay for starting threads).
  virtual void store(std::vector<RunRecord>&& records) = 0;
  // A few words on the driver's state for the progress line ("acceptance 12%").
  virtual void note(std::string text) = 0;
};

struct MethodEntry {
  std::string_view name;
  // Keys of [method] besides name, runs, seed, polish and polish_runs.
  std::span<const std::string_view> settings = {};
  // Tables of the study of this method's own ("likelihood"), besides the common ones.
  std::span<const std::string_view> tables = {};
  // Keys of a fitted parameter's table and of an [[experiment]] of this
  // method's own ("prior", "sigma").
  std::span<const std::string_view> parameter_keys = {};
  std::span<const std::string_view> experiment_keys = {};
  std::int64_t least_runs = 1;  // of method.runs
  // Names the way the method makes its runs when that changed since its first
  // one (empty: never): part of the store's fingerprint, so that a store made
  // the other way is refused rather than resumed into this one.
  std::string_view design_version = {};
  // The versions before it, whose stores are refused with the same reason.
  std::span<const std::string_view> older_design_versions = {};
  // Reads and checks the settings, after the parameters and the common keys
  // of [method] (`method` is nullptr when the study has none); may be nullptr.
  void (*read)(const StudyReader& reader, const toml::table* method, const toml::table& root,
               Study& study) = nullptr;
  // The runs of the method before the polish (of a driver: as planned, for
  // the progress line).
  std::size_t (*planned_runs)(const Study& study) = nullptr;
  // Exactly one of these two: the design's points, run by id...
  Design (*design)(const Study& study) = nullptr;
  // ...or a driver that proposes its runs with the ids 0, 1, 2... and runs
  // them; it returns how many ids it used (the polish's runs follow them).
  std::size_t (*drive)(RunSession& session, const Problem& problem) = nullptr;
  // Indices or other results of the whole set of runs; may be nullptr.
  void (*analyse)(const Problem& problem, const Design& design, FitResult& result) = nullptr;
  // The page's panels of that analysis; may be nullptr.
  std::vector<Panel> (*panels)(const Problem& problem, const FitResult& result) = nullptr;
  // Result files of its own beside BASE.runs.tsv and the others (BASE.NAME.tsv);
  // may be nullptr.
  void (*write_files)(const Problem& problem, const FitResult& result,
                      const std::filesystem::path& base) = nullptr;
  // Lines of its own at the end of the console summary; may be nullptr.
  std::string (*summary)(const Problem& problem, const FitResult& result) = nullptr;
  // A run's record at a point when it is not Problem::evaluate's (a point of
  // the method's own axes, a likelihood for an objective); may be nullptr.
  RunRecord (*evaluate)(const Problem& problem, std::int64_t id, const double* point) = nullptr;
  // The text of the study its store's fingerprint reads, when the method
  // leaves some of it out (a budget that only extends the runs); may be nullptr.
  std::string (*fingerprint_text)(const Study& study) = nullptr;
  // Lines of its own under the page's table of the best values; may be nullptr.
  std::vector<std::string> (*page_lines)(const Problem& problem, const FitResult& result) = nullptr;
  // What its objective is when not the study's metric ("-ln L"); empty: the metric.
  std::string_view objective = {};
  // Columns of its own in BASE.estimates.tsv, after the local ones; may be nullptr.
  void (*estimate_columns)(const Problem& problem, const FitResult& result,
                           EstimatesTable& table) = nullptr;
  // Whether its runs are a sample of the box, so that those within a share of
  // the best (the behavioural set) and their ranges mean something.
  bool behavioural_set = false;
  // Whether it may study a summary of the output (objective.metric = "max"):
  // the sampling methods, not the searches.
  bool summaries = false;
};

// Every method, in the order of the messages that list them.
std::span<const MethodEntry* const> methods();
// The method of a name, or nullptr.
const MethodEntry* find_method(std::string_view name);

// The objective of each method run (ids 0 .. count - 1); NaN where a run failed.
std::vector<double> method_objectives(const FitResult& result, std::size_t count);

// The store's fingerprint of the study: that of its files and, when the
// method has one, its design's version.
std::string study_fingerprint(const Problem& problem);
// The fingerprints the study had before its method's design changed (with
// no version, then with each older one); none when the method never changed.
std::vector<std::string> older_design_fingerprints(const Problem& problem);
// The fingerprint of the study with a design's version.
std::string versioned_fingerprint(const Problem& problem, std::string_view version);

// levels^k runs.
std::size_t grid_runs(const Study& study);

}  // namespace lumora::fit
