// Dynamically dimensioned search (Tolson and Shoemaker 2007) in the unit cube,
// proposing its candidates in batches so that they can run side by side: each
// batch perturbs the best point of the batches before it. The batch size is
// fixed, and the random numbers come from the seed alone in the order of the
// runs, so the runs are the same whatever the number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "fit/random.h"

namespace lumora::fit {

class Dds {
 public:
  static constexpr std::size_t kBatch = 8;
  static constexpr double kPerturbation = 0.2;  // of the unit range, as in the paper

  Dds(std::size_t dimensions, std::size_t budget, std::uint64_t seed);

  // The points of the next batch (at most kBatch, none when the budget is
  // spent), row-major. The first batch is uniform at random.
  std::vector<double> propose();
  // The objectives of the batch proposed last, in its order (NaN: failed).
  void tell(const std::vector<double>& objectives);

  std::size_t proposed() const { return next_id_; }
  const std::vector<double>& best_point() const { return best_; }
  double best_objective() const { return best_objective_; }

 private:
  std::size_t dimensions_;
  std::size_t budget_;
  Random random_;
  std::size_t next_id_ = 0;
  std::vector<double> batch_;
  std::vector<double> best_;
  double best_objective_ = std::numeric_limits<double>::infinity();
};

}  // namespace lumora::fit
