// What a dream study reports: the posterior of each axis (mean, sd,
// quantiles, split-R-hat and bulk ESS over the kept halves of the chains),
// the kept chain states as a table, the estimates table, the console text and
// the R-hat warning.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fit/dream_runner.h"
#include "fit/estimates.h"

namespace lumora::fit {

struct PosteriorAxis {
  std::string name;
  double mean = 0, sd = 0;
  double q025 = 0, q50 = 0, q975 = 0;  // quantiles, in the axis' own units
  double rhat = 0, ess = 0;
};

// Over the kept states (steps first_kept .. steps - 1 of every chain).
std::vector<PosteriorAxis> posterior_summary(const DreamResult& result);

// The kept state of the highest log posterior (earliest on ties); nullptr
// when no state has a finite one.
const ChainState* map_state(const DreamResult& result);

// BASE.posterior.tsv: chain, step, log_posterior, log_likelihood, each
// axis, run (its id in the store); one line per kept state, 17 digits.
std::string posterior_table(const DreamResult& result);

// The posterior's columns of BASE.estimates.tsv, after the local ones: map
// (the maximum a-posteriori state), post_mean, post_sd, post_q2.5, post_q50,
// post_q97.5, rhat, ess; a row for each sampled sigma.
void add_posterior_columns(const DreamResult& result, const std::vector<PosteriorAxis>& posterior,
                           EstimatesTable& table);

// R-hat above this reads as chains that have not converged.
inline constexpr double kRhatLimit = 1.05;
// "not converged (R-hat 1.31 for RKERO): run again with more runs; it
// continues the chains" for the largest R-hat above the limit.
std::optional<std::string> rhat_warning(const std::vector<PosteriorAxis>& posterior);

// The closing summary: runs, acceptance, the maximum a-posteriori run and
// the table of the posterior.
std::string dream_summary(const DreamResult& result, const std::vector<PosteriorAxis>& posterior);

}  // namespace lumora::fit
