// The runs of a fit as memory holds them: per run its id, whether it
// succeeded, its objective and its fitted values, in flat columns in the
// order of the ids (k values a run in one array, no block of memory per
// run). A run's metrics and the reason of a failure stay in the store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "fit/problem.h"

namespace lumora::fit {

// What a look-up by id tells of a stored run.
struct RunOutcome {
  bool ok = false;
  double objective = 0;  // NaN when failed
};

class RunTable {
 public:
  RunTable() = default;
  // `dimensions`: the fitted values of each run.
  explicit RunTable(std::size_t dimensions) : dimensions_(dimensions) {}

  // Rows 0 .. size() - 1, by rising id.
  std::size_t size() const { return ids_.size(); }
  bool empty() const { return ids_.empty(); }
  std::size_t dimensions() const { return dimensions_; }
  std::int64_t id(std::size_t row) const { return ids_[row]; }
  bool ok(std::size_t row) const { return ok_[row] != 0; }
  double objective(std::size_t row) const { return objectives_[row]; }
  std::span<const double> values(std::size_t row) const {
    return {values_.data() + row * dimensions_, dimensions_};
  }

  // The row of an id, if stored: at once where the ids run 0, 1, 2... up to
  // it (a design's), else by bisection.
  std::optional<std::size_t> find(std::int64_t id) const;
  std::optional<RunOutcome> outcome(std::int64_t id) const;

  // Keeps the run's point and outcome, in place of those of its id if
  // stored. At the end when its id is above the others' (the usual order:
  // runs finish about in the order of their ids), else the rows above it
  // move up one.
  void add(const RunRecord& run);
  // Room for this many runs, so that a table filled to a known size is
  // allocated once, not grown by copies.
  void reserve(std::size_t runs);

  // The run of a row as a record, without metrics or failure text.
  RunRecord record(std::size_t row) const;

 private:
  std::size_t dimensions_ = 0;
  std::vector<std::int64_t> ids_;
  std::vector<double> objectives_;
  std::vector<unsigned char> ok_;
  std::vector<double> values_;  // [row * dimensions + parameter]
};

}  // namespace lumora::fit
