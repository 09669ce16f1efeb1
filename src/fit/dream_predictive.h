// The prediction band of a dream study: the model's quantity at every
// sub-step time (thinned to at most 4,096 times) rerun for a subsample of the
// kept states, its 2.5%, 50% and 97.5% over them, and the same with the error
// model's noise added; the observations alongside.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fit/dream_runner.h"
#include "fit/store.h"

namespace lumora::fit {

struct PredictiveBand {
  std::string experiment;                                // its label
  std::vector<double> times;                             // s
  std::vector<double> model_low, model_mid, model_high;  // 2.5%, 50%, 97.5% of the model
  std::vector<double> noisy_low, noisy_mid, noisy_high;  // the same with the noise added
  std::vector<double> observed_times, observed;          // the observations in the window
  std::size_t inside = 0;  // observations inside the noisy band at their own times
  std::size_t runs = 0;    // reruns the band is made of
};

inline constexpr std::size_t kMostBandTimes = 4096;

// `runs` kept states evenly spread over the kept steps and chains, each rerun
// (their noise drawn from the seed and the state's place); reruns that fail
// are left out. One band per experiment; the reruns on `threads` threads
// (the band does not depend on them). With a store, a rerun it holds (by run
// id and experiment) is read from it, and the others are stored a batch at a
// time; a stop signal then ends the reruns with an Interrupted that counts
// them after the `chain_runs`.
std::vector<PredictiveBand> predictive_bands(const Problem& problem, const DreamResult& chains,
                                             std::size_t runs, int threads,
                                             Store* store = nullptr, std::size_t chain_runs = 0);

// BASE.predictive.tsv: experiment, time, model_q2.5, model_q50, model_q97.5,
// noisy_q2.5, noisy_q50, noisy_q97.5, observed (empty where none is at that
// time); observations between the band's times get lines of their own.
std::string predictive_table(const std::vector<PredictiveBand>& bands);

}  // namespace lumora::fit
