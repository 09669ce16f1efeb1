// The chains of a dream study: DREAM(ZS) over the fitted parameters (and each
// sampled sigma) with the log posterior of the model's runs. The chains are a
// function of the stored runs: the driver runs what the store lacks, step by
// step, and the analysis replays the same steps from the finished runs, so a
// resumed or extended study retraces its chains exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fit/method.h"
#include "fit/prior.h"
#include "fit/problem.h"
#include "fit/run_table.h"

namespace lumora::fit {

// The axes of the sampler's box: the fitted parameters, then one sigma per
// experiment whose sigma is sampled (log scale between its min and max),
// named "sigma" for a single experiment or "sigma.LABEL".
std::vector<FittedParameter> dream_axes(const Problem& problem);
// Their priors.
Prior dream_prior(const Problem& problem);

// Runs every experiment at a point of the box (fitted values, then sampled
// sigmas): the record's objective is -ln L, the negative log likelihood.
RunRecord dream_evaluate(const Problem& problem, std::int64_t id, const double* point);

struct ChainState {
  std::int64_t run = -1;  // the run whose point the chain holds
  double log_posterior = 0;
  double log_likelihood = 0;
  std::vector<double> values;  // of the axes, in their own units
};

struct DreamResult {
  std::size_t chains = 0;
  std::size_t steps = 0;       // per chain, its start included
  std::size_t first_kept = 0;  // the step the analysis starts from
  std::vector<FittedParameter> axes;
  std::vector<ChainState> states;  // [step * chains + chain]
  std::size_t proposals = 0;       // after the start
  std::size_t accepted = 0;

  const ChainState& state(std::size_t step, std::size_t chain) const {
    return states[step * chains + chain];
  }
};

// The chains step by step: run id step * chains + chain for each proposal
// inside the box (one outside has none). `stored` tells how a stored run ended;
// those it lacks are run (between two additions to the archive each chain
// runs its steps on a thread of its own, up to `threads` at once) and handed
// to `store` after each such block of steps. Without `store` nothing is run,
// and a run `stored` lacks counts as failed.
using RunLookup = std::function<std::optional<RunOutcome>(std::int64_t id)>;
using RunStore = std::function<void(std::vector<RunRecord>&& records)>;
// Told after each block of steps: the chains so far (states of steps below
// `steps`) and the steps done.
using ChainProgress = std::function<void(const DreamResult& so_far, std::size_t steps)>;
DreamResult trace_chains(const Problem& problem, int threads, const RunLookup& stored,
                         const RunStore* store, const ChainProgress* progress = nullptr);

// The largest split-R-hat over the axes of the second halves of the chains'
// first `steps` steps; NaN while too short.
double largest_rhat(const DreamResult& chains, std::size_t steps);

// The method's driver: the chains, run through the session. Returns the ids
// it used: steps x chains.
std::size_t drive_dream(RunSession& session, const Problem& problem);

}  // namespace lumora::fit
