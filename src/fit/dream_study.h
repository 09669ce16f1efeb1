// The study file's settings of the dream method: chains, burn_in and
// predictive_runs in [method], the [likelihood] table, a fitted parameter's
// prior and an experiment's sigma, read and checked before anything runs.
#pragma once

#include <toml++/toml.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fit/method.h"
#include "fit/sigma_model.h"
#include "fit/study.h"
#include "fit/study_reader.h"

namespace lumora::fit {

// A normal prior in the scale's units (the log10 of the value on a log
// scale), truncated to the parameter's box.
struct NormalPrior {
  double mean = 0;
  double sd = 1;
};

struct DreamSettings final : MethodSettings {
  int chains = 8;
  double burn_in = 0.5;                            // share of each chain left out of the analysis
  int predictive_runs = 500;                       // kept states rerun for the prediction band
  std::vector<std::optional<NormalPrior>> priors;  // per fitted parameter; none: uniform
  std::vector<SigmaModel> sigma;                   // per experiment
  // Lines of the study that only size the budget or the analysis (runs,
  // burn_in, predictive_runs): the store's fingerprint leaves them out, so
  // that a larger budget continues the same chains.
  std::vector<int> budget_lines;
  std::vector<std::string> warnings;  // shown with the summary
};

inline constexpr std::string_view kDreamMethodKeys[] = {"chains", "burn_in", "predictive_runs"};
inline constexpr std::string_view kDreamTables[] = {"likelihood"};
inline constexpr std::string_view kDreamParameterKeys[] = {"prior"};
inline constexpr std::string_view kDreamExperimentKeys[] = {"sigma"};

// Reads the settings into study.settings. Throws FitError naming the file and
// line for chains < 3, burn_in outside [0, 1), a sigma <= 0, a prior whose
// mean lies outside its box or whose sd is not > 0, an unknown likelihood
// model, an experiment without a sigma, a polish, or too few runs.
void read_dream(const StudyReader& reader, const toml::table* method, const toml::table& root,
                Study& study);

// The study's text with the budget lines blanked: those that hold nothing but
// `runs = ...`, `burn_in = ...` or `predictive_runs = ...` (and a comment); a
// line with more on it (an inline table) stays whole.
std::string dream_sampling_text(const Study& study);

}  // namespace lumora::fit
