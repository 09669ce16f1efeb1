// Dynamically dimensioned search (Tolson and Shoemaker 2007) in the unit
// cube: after a few uniform points, each candidate perturbs the best point so
// far in a random subset of the coordinates that shrinks as the budget is
// spent. One candidate at a time (batch 1) is the algorithm itself; a batch
// of K candidates, each perturbed from the best of the batches before, lets
// K runs go side by side at some cost in quality. The random numbers come
// from the seed alone in the order of the runs, so the runs are the same
// whatever the number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "fit/random.h"

namespace lumora::fit {

class Dds {
 public:
  static constexpr double kPerturbation = 0.2;  // of the unit range, as in the paper

  Dds(std::size_t dimensions, std::size_t budget, std::uint64_t seed, std::size_t batch = 1);

  // The uniform points the search starts from: max(5, 0.5% of the budget),
  // at least one batch, at most the budget.
  std::size_t initial_points() const { return initial_; }

  // The points of the next proposal (none when the budget is spent),
  // row-major: first every initial point at once, then a batch at a time.
  std::vector<double> propose();
  // The objectives of the points proposed last, in their order (NaN: failed).
  void tell(const std::vector<double>& objectives);

  std::size_t proposed() const { return next_id_; }
  const std::vector<double>& best_point() const { return best_; }
  double best_objective() const { return best_objective_; }

 private:
  std::size_t dimensions_;
  std::size_t budget_;
  std::size_t batch_size_;
  std::size_t initial_;
  Random random_;
  std::size_t next_id_ = 0;
  std::vector<double> proposal_;
  std::vector<double> best_;
  double best_objective_ = std::numeric_limits<double>::infinity();
};

}  // namespace lumora::fit
