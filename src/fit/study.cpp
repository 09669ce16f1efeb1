/*
 * Turns a TOML study file into a checked Study. read_study loads the text, parses it and walks its
 * tables in a fixed order: experiments, objective, parameters, method, then the method's own
 * reader, with checks across tables last. A refused value goes to StudyReader::fail, which throws,
 * so the helpers return no error codes and a caller never receives a half-read Study. The method
 * is looked up by name before its table is read, because it decides which extra keys the other
 * tables may hold.
 */
#include "fit/study.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "fit/fit_error.h"
#include "fit/iso_time.h"
#include "fit/memory_check.h"
#include "fit/method.h"
#include "fit/study_reader.h"
#include "fit/summaries.h"
#include "lumora/lumora.h"

namespace lumora::fit {

namespace {

// In the order of enum Polish: read_method casts the position found here to the enum, so
// "neldermead" at position 2 becomes Polish::neldermead. Change both together.
constexpr std::array<std::string_view, 4> kPolishNames = {"none", "bobyqa", "neldermead", "sbplx"};

// Well below the largest 32-bit int, so a run count that passes this limit survives the cast to
// int in read_method.
constexpr double kMostRuns = 1e8;

// The rank of a key in the parameter table, used to sort the parameters. An unknown key gets
// table.size() and would sort last, but read_parameter has refused such keys before the sort.
std::size_t parameter_index(std::string_view key) {
  const auto table = parameter_table();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].key == key) return i;
  }
  return table.size();
}

// nullptr for an unknown key, which read_parameter turns into an error at the key's line.
const ParameterInfo* find_parameter(std::string_view key) {
  for (const ParameterInfo& info : parameter_table()) {
    if (info.key == key) return &info;
  }
  return nullptr;
}

bool is_column(std::string_view name) {
  for (const Column& column : table_columns()) {
    if (column.name == name) return true;
  }
  return false;
}

// A file name: not empty, and without a NUL, which would cut it short.
std::string file_name(const StudyReader& where, const toml::node& node, const std::string& what,
                      const std::string& meaning) {
  const std::string name = where.text(node, what);
  if (name.empty()) where.fail(node, what + " must name " + meaning);
  if (name.find('\0') != std::string::npos) {
    where.fail(node, what + " holds a NUL character: it cannot name a file");
  }
  return name;
}

// The name of a file the fit reads: a file_name that does not end in a
// folder ("runs/", "."), which only opening it would find out.
std::string input_file_name(const StudyReader& where, const toml::node& node,
                            const std::string& what, const std::string& meaning) {
  const std::string name = file_name(where, node, what, meaning);
  // Judged from the text alone, without touching the disk: "runs/" leaves an empty last part,
  // "runs/a.tsv" leaves "a.tsv". An existing folder written as plain "runs" passes here.
  const std::string last = std::filesystem::path(name).filename().string();
  if (last.empty() || last == "." || last == "..") {
    where.fail(node, what + " = \"" + name + "\" names a folder: it must name " + meaning);
  }
  return name;
}

// The model's own check of a value (its domain), as the program words it.
void check_value(const StudyReader& where, const toml::node& node, const std::string& key,
                 double value) {
  // TOML can spell inf and nan, so a value that parsed as a number may still be neither finite nor
  // comparable.
  if (!std::isfinite(value))
    where.fail(node, key + " = " + shown(value) + " is not a finite number");
  try {
    // A scratch Parameters takes this one key and is then dropped: the value is tried against the
    // defaults of the other keys, not against what the study sets for them. The model's Error is
    // rethrown as a FitError that carries the study's line.
    Parameters parameters;
    parameters.set(key, value);
  } catch (const Error& error) {
    where.fail(node, key + " = " + shown(value) + " is not accepted: " + error.what());
  }
}

// Accepts three forms: E0 = 3 and E0 = { value = 3 } go to study.fixed, E0 = { min = 1, max = 5 }
// goes to study.fitted. `named` may be nullptr when the method's name is not known; the method's
// own keys are then not allowed.
void read_parameter(const StudyReader& where, const std::string& key, const toml::node& node,
                    const MethodEntry* named, Study& study) {
  const ParameterInfo* info = find_parameter(key);
  // fail does not return, so info can be used without a test from here on.
  if (info == nullptr) where.fail(node, "\"" + key + "\" is not a parameter key");
  if (node.is_integer() || node.is_floating_point()) {
    const double value = where.number(node, key);
    check_value(where, node, key, value);
    study.fixed.push_back({key, value});
    return;
  }
  const toml::table* table = node.as_table();
  if (table == nullptr) where.fail(node, key + " must be a number or { min, max } or { value }");
  std::vector<std::string_view> allowed = {"min", "max", "scale", "value"};
  if (named) allowed.insert(allowed.end(), named->parameter_keys.begin(), named->parameter_keys.end());
  where.check_keys(*table, key, allowed);
  if (const toml::node* value = table->get("value")) {
    // `value` must stand alone: { value = 3, scale = "log" } is refused as well as a mix with min
    // or max.
    if (table->size() != 1) where.fail(node, key + " takes either a value or a range, not both");
    const double fixed = where.number(*value, key + ".value");
    check_value(where, *value, key, fixed);
    study.fixed.push_back({key, fixed});
    return;
  }
  // Tested after the `value` form has returned, so an integer key can still be fixed through a
  // table.
  if (info->integer) {
    where.fail(node, key + " is a whole number: it can only be fixed ({ value = ... })");
  }
  const toml::node* min = table->get("min");
  const toml::node* max = table->get("max");
  if (min == nullptr || max == nullptr) where.fail(node, key + " needs both min and max");
  FittedParameter fitted{key, where.number(*min, key + ".min"), where.number(*max, key + ".max")};
  // Written as a negated comparison so that a NaN at either end fails too; equal ends are refused
  // with it.
  if (!(fitted.min < fitted.max)) {
    where.fail(node, key + ": min (" + shown(fitted.min) + ") must be less than max (" +
                         shown(fitted.max) + ")");
  }
  if (const toml::node* scale = table->get("scale")) {
    // In the order of enum Scale, since the position is cast to it.
    constexpr std::array<std::string_view, 2> kScales = {"linear", "log"};
    fitted.scale = static_cast<Scale>(where.choice(*scale, key + ".scale", kScales));
    // A logarithm exists only above zero. With min < max already established, testing min covers
    // max as well.
    if (fitted.scale == Scale::log && fitted.min <= 0) {
      where.fail(*scale, key + ": a log scale needs min > 0 (min is " + shown(fitted.min) + ")");
    }
  }
  // Only the two ends are tried, each at its own line. Two finite ends can still lie too far
  // apart: from -1e308 to 1e308 the span is 2e308, which overflows a double to infinity, hence the
  // separate test of the span.
  check_value(where, *min, key, fitted.min);
  check_value(where, *max, key, fitted.max);
  // The samplers and the page work with max - min: it must be a number.
  if (!std::isfinite(fitted.max - fitted.min)) {
    where.fail(node, key + ": the span from min (" + shown(fitted.min) + ") to max (" +
                         shown(fitted.max) + ") is larger than the largest number");
  }
  // Kept now because read_study later sorts `fitted` into the parameter table's order; study_order
  // gets the study's own order back from these lines.
  fitted.study_line = node.source().begin.line;
  study.fitted.push_back(fitted);
}

// observed = "ssc.tsv", or a table: { file = "ssc.csv", time = "Date",
// value = "SSC_mg_l", scale = 0.001, weight = "w" }.
void read_observed(const StudyReader& where, const toml::node& node, const std::filesystem::path& folder,
                   ExperimentPlan& experiment) {
  // Filled in place inside the experiment. The position is stored for both forms, while a plain
  // file name leaves the column names and the scale at their defaults.
  ObservationFormat& format = experiment.observed_format;
  format.where = where.at(node);
  if (node.is_string()) {
    experiment.observed =
        folder / input_file_name(where, node, "observed", "a table of observations (or be left out)");
    return;
  }
  const toml::table* table = node.as_table();
  if (table == nullptr) where.fail(node, "observed must be a file name or { file = \"...\" }");
  where.check_keys(*table, "observed", {"file", "time", "value", "weight", "scale"});
  const toml::node* file = table->get("file");
  if (file == nullptr) where.fail(node, "observed needs its file (file = \"...\")");
  experiment.observed =
      folder / input_file_name(where, *file, "observed.file", "a table of observations");
  if (const toml::node* n = table->get("time")) format.time = where.text(*n, "observed.time");
  if (const toml::node* n = table->get("value")) format.value = where.text(*n, "observed.value");
  if (const toml::node* n = table->get("weight")) {
    format.weight = where.text(*n, "observed.weight");
  }
  if (const toml::node* n = table->get("scale")) {
    format.scale = where.number(*n, "observed.scale");
    // The first half refuses zero, negatives and NaN, the second half infinity.
    if (!(format.scale > 0) || !std::isfinite(format.scale)) {
      where.fail(*n, "observed.scale must be a finite number greater than 0");
    }
  }
}

// Builds one plan from one [[experiment]] table. Absent optional keys keep the defaults of
// ExperimentPlan; relations between keys, such as start needing observed, are checked here too.
ExperimentPlan read_experiment(const StudyReader& where, const toml::node& node,
                               const std::filesystem::path& folder, const MethodEntry* named) {
  const toml::table* table = node.as_table();
  if (table == nullptr) where.fail(node, "[[experiment]] must be a table");
  std::vector<std::string_view> allowed = {"input",    "params", "observed", "start",
                                           "quantity", "weight", "window"};
  if (named) {
    allowed.insert(allowed.end(), named->experiment_keys.begin(), named->experiment_keys.end());
  }
  where.check_keys(*table, "[[experiment]]", allowed);
  ExperimentPlan experiment;
  experiment.where = where.at(node);
  const toml::node* input = table->get("input");
  if (input == nullptr) where.fail(node, "[[experiment]] needs an input file (input = \"...\")");
  // A relative name is taken from the study's folder; joining an absolute path replaces the
  // folder, so absolute names work as written.
  experiment.input = folder / input_file_name(where, *input, "input", "an input file");
  experiment.input_where = where.at(*input);
  // "runs/a.txt" gives "a". Two experiments may share a stem at this point; unique_labels deals
  // with that once the whole list is read.
  experiment.label = experiment.input.stem().string();
  if (const toml::node* params = table->get("params")) {
    experiment.params =
        folder / input_file_name(where, *params, "params", "a parameter file (or be left out)");
  }
  if (const toml::node* observed = table->get("observed")) {
    read_observed(where, *observed, folder, experiment);
  }
  if (const toml::node* start = table->get("start")) {
    const std::string stamp = where.text(*start, "start");
    // An empty optional means the text did not parse. The result goes into the same format that
    // read_observed fills.
    experiment.observed_format.start = parse_iso_time(stamp);
    if (!experiment.observed_format.start) {
      where.fail(*start, "start = \"" + stamp +
                             "\" is no ISO 8601 time such as \"2026-03-01T00:00:00Z\"");
    }
    // Relies on `observed` having been read above; moving this block before it would refuse every
    // start.
    if (experiment.observed.empty()) {
      where.fail(*start, "start dates the observations: it needs observed");
    }
  }
  if (const toml::node* quantity = table->get("quantity")) {
    experiment.quantity = where.text(*quantity, "quantity");
    // Checked here so that a misspelt column stops the study before a run is made.
    if (!is_column(experiment.quantity)) {
      where.fail(*quantity,
                 "quantity \"" + experiment.quantity + "\" is not a column of the .dat table");
    }
  }
  if (const toml::node* weight = table->get("weight")) {
    experiment.weight = where.number(*weight, "weight");
    if (!(experiment.weight > 0 && std::isfinite(experiment.weight))) {
      where.fail(*weight, "weight must be a finite number greater than 0");
    }
  }
  if (const toml::node* window = table->get("window")) {
    const toml::array* bounds = window->as_array();
    // The size test comes first because get(0) and get(1) are dereferenced below without a test.
    if (bounds == nullptr || bounds->size() != 2) {
      where.fail(*window, "window must be [begin, end] in seconds");
    }
    experiment.window_begin = where.number(*bounds->get(0), "window begin");
    experiment.window_end = where.number(*bounds->get(1), "window end");
    // Refuses an empty window such as [600, 600] and a NaN bound. An infinite bound passes, so [0,
    // inf] is a window open at its end.
    if (!(*experiment.window_begin < *experiment.window_end)) {
      where.fail(*window, "window: begin must be before end");
    }
  }
  return experiment;
}

// The method a [method] table names, if it names a known one (lhs if it names none).
const MethodEntry* named_method(const toml::node* method) {
  // Accepts a missing or malformed [method] without complaint, because it runs before that table
  // is checked. No table or no name gives the default method; a name that is not a string gives
  // nullptr, and read_method reports it later.
  const toml::table* table = method == nullptr ? nullptr : method->as_table();
  const toml::node* name = table == nullptr ? nullptr : table->get("name");
  if (name == nullptr) return default_method();
  const auto* text = name->as_string();
  return text == nullptr ? nullptr : find_method(text->get());
}

// Keys that hold for every method, then the method's own.
constexpr std::array<std::string_view, 5> kCommonMethodKeys = {"name", "runs", "seed", "polish",
                                                               "polish_runs"};

// Overwrites the defaults of Study only for the keys present. The name is handled before runs,
// since the smallest accepted run count belongs to the chosen method.
void read_method(const StudyReader& where, const toml::table& table, Study& study) {
  std::vector<std::string_view> allowed(kCommonMethodKeys.begin(), kCommonMethodKeys.end());
  // study.method is still the default here, so the method's own settings are found through the
  // name in the table.
  if (const MethodEntry* named = named_method(&table)) {
    allowed.insert(allowed.end(), named->settings.begin(), named->settings.end());
  }
  where.check_keys(table, "[method]", allowed);
  if (const toml::node* name = table.get("name")) {
    std::vector<std::string_view> names;
    // Collected in the order of methods(), so the position that choice returns also picks the
    // entry there.
    for (const MethodEntry* method : methods()) names.push_back(method->name);
    study.method = methods()[where.choice(*name, "method.name", names)];
  }
  if (const toml::node* runs = table.get("runs")) {
    // The lower limit comes from study.method, which the block above may just have changed.
    const std::int64_t value = where.whole(*runs, "method.runs", study.method->least_runs);
    if (value > kMostRuns) where.fail(*runs, "method.runs must be at most 100000000");
    study.runs = static_cast<int>(value);
  }
  if (const toml::node* seed = table.get("seed")) {
    // The lower limit of 0 keeps a negative seed from wrapping to a huge unsigned number.
    study.seed = static_cast<std::uint64_t>(where.whole(*seed, "method.seed", 0));
  }
  if (const toml::node* polish = table.get("polish")) {
    study.polish = static_cast<Polish>(where.choice(*polish, "method.polish", kPolishNames));
  }
  if (const toml::node* polish_runs = table.get("polish_runs")) {
    // The upper limit keeps the value within an int before the cast.
    study.polish_runs =
        static_cast<int>(where.whole(*polish_runs, "method.polish_runs", 1, INT32_MAX));
  }
}

// The first use of a label keeps it; a repeat gets its position in the list, counted from 1.
// Labels a, b, a become a, b, a_3.
void unique_labels(std::vector<ExperimentPlan>& experiments) {
  std::set<std::string> seen;
  for (std::size_t i = 0; i < experiments.size(); ++i) {
    std::string label = experiments[i].label;
    if (!seen.insert(label).second) {
      // Appended piece by piece: GCC 12 warns falsely of overlapping copies in "_" + number.
      label.push_back('_');
      label.append(std::to_string(i + 1));
      seen.insert(label);
    }
    experiments[i].label = label;
  }
}

// The whole text of the study file. Only a regular file: a pipe or a device
// would make the read wait for ever or never end. A line longer than the
// program's readers take is refused before it is all read.
std::string study_text(const std::filesystem::path& path) {
  // With an error_code the test returns false instead of throwing, so a missing file, a folder and
  // a failed open all end in the one message below.
  std::error_code error;
  std::ifstream file;
  if (std::filesystem::is_regular_file(path, error)) file.open(path, std::ios::binary);
  if (!file.is_open()) throw FitError("Error during opening of the file " + path.string());
  std::string text;
  // Kept outside the read loop, so a line that crosses from one piece into the next is still
  // counted whole.
  std::size_t line_length = 0;
  int line = 1;
  char piece[1 << 16];
  // The last read usually falls short and sets the fail state, yet its bytes count: a file of
  // 100000 bytes gives 65536, then 34464 with a failed read, then nothing, which ends the loop.
  while (file.read(piece, sizeof piece) || file.gcount() > 0) {
    const std::string_view read(piece, static_cast<std::size_t>(file.gcount()));
    for (char c : read) {
      if (c == '\n') {
        ++line;
        line_length = 0;
      } else if (++line_length > kMaxInputLineLength) {
        throw FitError(line_too_long_message(line, path.string()));
      }
    }
    text.append(read);
  }
  // Reaching the end also sets the fail state, so only bad() tells a real read error from a normal
  // finish.
  if (file.bad()) throw FitError("Error during reading of the file " + path.string());
  return text;
}

// The base of the result files: a name of its own in a folder, so that a fit
// writes NAME.fit.sqlite and not a hidden .fit.sqlite.
std::filesystem::path result_base(const StudyReader& where, const toml::node& node,
                                  const std::filesystem::path& folder) {
  const std::string name =
      file_name(where, node, "out", "the base of the result files (or be left out)");
  const std::filesystem::path base(name);
  // The same test as for input files, but made here so that the message can offer a remedy:
  // "results/" is answered with "results/flume".
  const std::string stem = base.filename().string();
  if (stem.empty() || stem == "." || stem == "..") {
    where.fail(node, "out = \"" + name +
                         "\" names a folder: end it with the base name of the result files "
                         "(out = \"" +
                         (base / "flume").string() + "\")");
  }
  return folder / base;
}

}  // namespace

std::vector<std::size_t> study_order(const std::vector<FittedParameter>& fitted) {
  std::vector<std::size_t> order(fitted.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return fitted[a].study_line < fitted[b].study_line;
  });
  return order;
}

std::size_t recorded_metrics(const Study& study) {
  return study.summary ? kSummaries.size() : kMetricCount;
}

// m must be below recorded_metrics(study); it is not tested. The `summary` flag chooses the table
// here and in the count, so both must branch alike.
std::string_view recorded_metric_name(const Study& study, std::size_t m) {
  return study.summary ? kSummaries[m].name : kMetrics[m].name;
}

// study.metric indexes kMetrics or kSummaries depending on `summary`; going through
// recorded_metric_name picks the right one.
std::string_view objective_name(const Study& study) {
  return recorded_metric_name(study, study.metric);
}

Study read_study(const std::filesystem::path& path) {
  const StudyReader where(path.string());
  Study study;
  study.path = path;
  // The text is read once, then both kept and parsed, so study.text is exactly what the settings
  // came from.
  study.text = study_text(path);

  toml::table root;
  try {
    root = toml::parse(study.text, path.string());
  } catch (const toml::parse_error& error) {
    // Rethrown as a FitError, so a syntax error has the same "file:line: message" form as a
    // refused value.
    throw FitError(where.at(error.source()) + ": " + std::string(error.description()));
  }
  std::vector<std::string_view> tables = {"out", "experiment", "objective", "parameters", "method"};
  // A method may bring whole tables of its own, which must be allowed before the check of the
  // top-level names.
  if (const MethodEntry* named = named_method(root.get("method"))) {
    tables.insert(tables.end(), named->tables.begin(), named->tables.end());
  }
  where.check_keys(root, "the study", tables);
  // Empty for a bare "fit.toml", and joining to an empty path leaves the name as it is;
  // "runs/fit.toml" turns "a.txt" into "runs/a.txt".
  const std::filesystem::path folder = path.parent_path();

  // "runs/fit.toml" gives "runs/fit"; an `out` key replaces it.
  study.out = folder / path.stem();
  if (const toml::node* out = root.get("out")) study.out = result_base(where, *out, folder);

  const toml::node* experiments = root.get("experiment");
  if (experiments == nullptr) where.fail("needs at least one [[experiment]]");
  const toml::array* list = experiments->as_array();
  if (list == nullptr || list->empty())
    where.fail(*experiments, "experiment must be [[experiment]] tables");
  for (const toml::node& node : *list)
    study.experiments.push_back(read_experiment(where, node, folder, named_method(root.get("method"))));
  // Needs the complete list, as a repeat is only known against the labels before it.
  unique_labels(study.experiments);

  if (const toml::node* objective = root.get("objective")) {
    const toml::table* table = objective->as_table();
    if (table == nullptr) where.fail(*objective, "[objective] must be a table");
    where.check_keys(*table, "[objective]", {"metric", "behavioural"});
    if (const toml::node* metric = table->get("metric")) {
      const std::string name = where.text(*metric, "objective.metric");
      // Metrics are tried first, then summaries; a name found in neither is answered with both
      // lists.
      const std::optional<Metric> found = metric_from_name(name);
      if (found) {
        study.metric = *found;
      } else if (summary_index(name) < kSummaries.size()) {
        // From here study.metric is an index into kSummaries. The flag is also copied to each
        // experiment, which is why the experiments must be read before the objective.
        study.summary = true;
        study.metric = summary_index(name);
        for (ExperimentPlan& e : study.experiments) e.summary = true;
      } else {
        std::string summaries;
        for (const SummaryEntry& s : kSummaries) summaries += " | " + std::string(s.name);
        where.fail(*metric, "objective.metric \"" + name + "\" is not one of " + metric_choices() +
                                summaries);
      }
    }
    if (const toml::node* share = table->get("behavioural")) {
      study.behavioural_share = where.number(*share, "objective.behavioural");
      // The negated comparison refuses NaN as well as negative shares; 0 is accepted.
      if (!(study.behavioural_share >= 0))
        where.fail(*share, "objective.behavioural must be 0 or more");
    }
  }

  const toml::node* parameters = root.get("parameters");
  if (parameters == nullptr || parameters->as_table() == nullptr) {
    where.fail("needs a [parameters] table with at least one parameter to fit");
  }
  for (const auto& [key, node] : *parameters->as_table()) {
    read_parameter(where, std::string(key.str()), node, named_method(root.get("method")), study);
  }
  // In the order of the parameter file, whatever the order of the study.
  auto file_order = [](const auto& a, const auto& b) {
    // Generic so that it sorts both fitted and fixed parameters. A TOML table cannot hold a key
    // twice, so no two entries compare equal.
    return parameter_index(a.key) < parameter_index(b.key);
  };
  std::sort(study.fitted.begin(), study.fitted.end(), file_order);
  std::sort(study.fixed.begin(), study.fixed.end(), file_order);
  // Fixed parameters alone pass the loop above, but leave nothing to vary.
  if (study.fitted.empty())
    where.fail(*parameters, "[parameters] has no range to fit ({ min, max })");

  if (const toml::node* method = root.get("method")) {
    const toml::table* table = method->as_table();
    if (table == nullptr) where.fail(*method, "[method] must be a table");
    read_method(where, *table, study);
  }
  // A method's reader is optional. It runs after the common settings and the parameters are in
  // place, and also without a [method] table, which it then receives as nullptr.
  if (study.method->read) {
    const toml::node* method = root.get("method");
    study.method->read(where, method == nullptr ? nullptr : method->as_table(), root, study);
  }
  // Can only be judged now: the metric comes from [objective], the method and polish from
  // [method].
  if (study.summary && (!study.method->summaries || study.polish != Polish::none)) {
    const toml::node* method = root.get("method");
    const std::string message =
        "objective.metric \"" + std::string(objective_name(study)) +
        "\" summarises the model's output, with no observations to fit: it takes lhs, morris or "
        "sobol, without a polish" +
        (study.method->summaries ? std::string() : ", not " + std::string(study.method->name));
    // Points at the [method] table if there is one; with the default method there is no line to
    // name, only the file.
    if (method != nullptr) where.fail(*method, message);
    where.fail(message);
  }
  // Last, because it is given the study with its experiments, parameters and run settings all
  // final.
  check_memory(study);
  return study;
}

}  // namespace lumora::fit
