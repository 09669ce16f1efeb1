// A whole fit: the method's runs (those the store does not hold yet), stored
// as they finish, then the polish and the sensitivity indices.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fit/problem.h"
#include "fit/run_table.h"
#include "fit/samplers.h"
#include "fit/sensitivity.h"
#include "fit/shard.h"
#include "fit/store.h"

namespace lumora::fit {

struct FitResult {
  // Every run, by id: its point and objective (the rest of each is in the store).
  RunTable runs;
  std::optional<std::size_t> best;  // row in runs of the lowest objective (earliest on ties)
  // The best run whole, its metrics read back from the store; set with best.
  RunRecord best_run;
  std::size_t method_runs = 0;      // runs of the method before the polish
  SensitivityIndices sensitivity;   // of a sensitivity method (morris, sobol)
  // Whatever else a method's analysis keeps for its own files and panels.
  std::shared_ptr<const void> analysis;
  int threads = 1;  // the study's, for an analysis that runs the model again
  // The study's store while the analysis runs, for runs of its own it keeps
  // there (dream's reruns for its band); nullptr after.
  Store* store = nullptr;
};

// Told after each finished run: runs done (stored ones included), runs planned,
// the best objective so far (NaN while none) and the driver's note (its state
// in a few words, or empty).
using ProgressReport =
    std::function<void(std::size_t done, std::size_t total, double best, const std::string& note)>;

// The number of runs of the method before the polish.
std::size_t planned_runs(const Study& study);

// With a shard, only the method's runs that fall to it: no polish and no
// sensitivity indices, which need every run (the merge makes them).
FitResult run_fit(const Problem& problem, Store& store, int threads, const ProgressReport& progress,
                  std::optional<Shard> shard = std::nullopt);

}  // namespace lumora::fit
