// dream: a Bayesian posterior of the fitted parameters by DREAM(ZS) chains, a
// driver (each step proposes from the chains' states and the archive).
#include <cstdio>
#include <memory>

#include "fit/dream_page.h"
#include "fit/dream_predictive.h"
#include "fit/dream_results.h"
#include "fit/dream_runner.h"
#include "fit/dream_study.h"
#include "fit/method.h"
#include "fit/results.h"
#include "fit/runner.h"

namespace lumora::fit {

namespace {

// What analyse_dream works out once and the files, columns, summary and page then read through
// analysis_of.
struct DreamAnalysis {
  DreamResult chains;
  std::vector<PosteriorAxis> posterior;
  std::vector<PredictiveBand> bands;
};

// The cast is not checked at run time: analyse_dream must have filled `result.analysis` before
// this is called. The reference lasts only as long as the result holds that analysis.
const DreamAnalysis& analysis_of(const FitResult& result) {
  return *static_cast<const DreamAnalysis*>(result.analysis.get());
}

// Chain steps in all chains, whether a step needed a run or not.
std::size_t dream_runs(const Study& study) {
  // Needs the study's settings to be DreamSettings, as settings_of gives nullptr for another type,
  // and `chains` to be above 0.
  const std::size_t chains = static_cast<std::size_t>(settings_of<DreamSettings>(study)->chains);
  // Rounded down to whole steps of all the chains: 1000 runs with 3 chains plan 999.
  return static_cast<std::size_t>(study.runs) / chains * chains;
}

// The chains again from the finished runs: no model run, the same steps.
void analyse_dream(const Problem& problem, const Design&, FitResult& result) {
  auto analysis = std::make_shared<DreamAnalysis>();
  // The outcomes come from the table of runs by id. The chains are traced first because the
  // posterior and the bands are both computed from them.
  analysis->chains = trace_chains(
      problem, 1, [&](std::int64_t id) { return result.runs.outcome(id); }, nullptr);
  analysis->posterior = posterior_summary(analysis->chains);
  analysis->bands = predictive_bands(
      problem, analysis->chains,
      static_cast<std::size_t>(settings_of<DreamSettings>(problem.study())->predictive_runs),
      result.threads, result.store, result.runs.size());
  result.analysis = std::move(analysis);
}

// Appends to the text instead of replacing an extension, so a base with a dot keeps its whole
// name: flume.v2 gives flume.v2.posterior.tsv.
std::filesystem::path with_suffix(const std::filesystem::path& base, const char* suffix) {
  return std::filesystem::path(base.string() + suffix);
}

void write_dream_files(const Problem&, const FitResult& result, const std::filesystem::path& base) {
  const DreamAnalysis& analysis = analysis_of(result);
  write_file(with_suffix(base, ".posterior.tsv"), posterior_table(analysis.chains));
  // Without bands no predictive file is written.
  if (!analysis.bands.empty()) {
    write_file(with_suffix(base, ".predictive.tsv"), predictive_table(analysis.bands));
  }
}

void dream_estimate_columns(const Problem&, const FitResult& result, EstimatesTable& table) {
  const DreamAnalysis& analysis = analysis_of(result);
  add_posterior_columns(analysis.chains, analysis.posterior, table);
}

std::string dream_lines(const Problem& problem, const FitResult& result) {
  const DreamAnalysis& analysis = analysis_of(result);
  std::string out = dream_summary(analysis.chains, analysis.posterior);
  for (const PredictiveBand& band : analysis.bands) {
    // A band with no observations would divide by zero in the share below, and one with no runs
    // has nothing to report.
    if (band.observed.empty() || band.runs == 0) continue;
    char share[32];
    // For example, 19 of 20 observations inside print as 95.0%.
    std::snprintf(
        share, sizeof share, "%.1f%%",
        100.0 * static_cast<double>(band.inside) / static_cast<double>(band.observed.size()));
    out += band.experiment + ": " + std::to_string(band.inside) + " of " +
           std::to_string(band.observed.size()) + " observations (" + share +
           ") inside the 95% band with noise, of " + std::to_string(band.runs) +
           " posterior runs\n";
  }
  if (const std::optional<std::string> warning = rhat_warning(analysis.posterior)) {
    out += "warning: " + *warning + "\n";
  }
  // The warnings kept in the settings are repeated here, at the end of the summary, after the one
  // on R-hat.
  for (const std::string& warning : settings_of<DreamSettings>(problem.study())->warnings) {
    out += "warning: " + warning + "\n";
  }
  return out;
}

// The posterior under the page's best values: its median, credible interval,
// R-hat and ESS, one line each.
std::vector<std::string> dream_page_lines(const Problem&, const FitResult& result) {
  const DreamAnalysis& analysis = analysis_of(result);
  std::vector<std::string> lines = {"the posterior (kept states of the chains)"};
  for (const PosteriorAxis& a : analysis.posterior) {
    char line[200];
    // snprintf cuts the line at 199 characters, so a very long parameter name shortens the text
    // and cannot overrun the buffer.
    std::snprintf(line, sizeof line,
                  "%s: median %.4g, 95%% credible interval %.4g .. %.4g, R-hat %.3f, ESS %.0f",
                  a.name.c_str(), a.q50, a.q025, a.q975, a.rhat, a.ess);
    lines.push_back(line);
  }
  return lines;
}

std::vector<Panel> dream_page_panels(const Problem& problem, const FitResult& result) {
  const DreamAnalysis& analysis = analysis_of(result);
  // Takes the quantity from the first experiment, so the problem must have at least one.
  return dream_panels(analysis.chains, analysis.bands, problem.experiments()[0].plan.quantity);
}

}  // namespace

// Sets `drive` and leaves `design` null, which makes this method a driver. The initializers must
// stay in the order in which MethodEntry declares its fields, as C++ requires, and `extern` gives
// the constant external linkage, which a const at namespace scope would otherwise lack. Fields not
// named keep their defaults: `behavioural_set` and `summaries` stay false, and `design_version`
// stays empty.
extern const MethodEntry kDreamMethod{.name = "dream",
                                      .settings = kDreamMethodKeys,
                                      .tables = kDreamTables,
                                      .parameter_keys = kDreamParameterKeys,
                                      .experiment_keys = kDreamExperimentKeys,
                                      .read = &read_dream,
                                      .planned_runs = &dream_runs,
                                      .drive = &drive_dream,
                                      .analyse = &analyse_dream,
                                      .panels = &dream_page_panels,
                                      .write_files = &write_dream_files,
                                      .summary = &dream_lines,
                                      .evaluate = &dream_evaluate,
                                      .fingerprint_text = &dream_sampling_text,
                                      .page_lines = &dream_page_lines,
                                      .objective = "-ln L (the negative log likelihood)",
                                      .estimate_columns = &dream_estimate_columns};

}  // namespace lumora::fit
