/*
 * Keeps a fit's runs in parallel columns sorted by id: entry r of ids_, objectives_ and ok_ and
 * the block of dimensions_ numbers at r * dimensions_ in values_ belong to one run. Adding finds
 * the run's place by its id and changes the columns together so that they stay aligned; look-ups
 * turn an id into a row and read there. A row number holds only until a run with a lower id is
 * inserted.
 */
#include "fit/run_table.h"

#include <algorithm>
#include <limits>

namespace lumora::fit {

std::optional<std::size_t> RunTable::find(std::int64_t id) const {
  // Ids rise strictly, so where row `id` holds id, every id below it is there too.
  if (id >= 0 && static_cast<std::uint64_t>(id) < ids_.size() &&
      ids_[static_cast<std::size_t>(id)] == id) {
    return static_cast<std::size_t>(id);
  }
  // With ids 0, 1, 2, 5, id 2 is met above at row 2, while 5 is not below the size of 4 and is
  // found here at row 3. For an id not stored, lower_bound gives the next higher one or the end,
  // hence both tests.
  const auto found = std::lower_bound(ids_.begin(), ids_.end(), id);
  if (found == ids_.end() || *found != id) return std::nullopt;
  return static_cast<std::size_t>(found - ids_.begin());
}

std::optional<RunOutcome> RunTable::outcome(std::int64_t id) const {
  const std::optional<std::size_t> row = find(id);
  if (!row) return std::nullopt;
  return RunOutcome{ok(*row), objective(*row)};
}

void RunTable::add(const RunRecord& run) {
  // A record has a value per fitted parameter; one that had fewer reads NaN for the rest.
  auto copy_values = [&](std::vector<double>::iterator to) {
    const std::size_t given = std::min(run.values.size(), dimensions_);
    std::copy_n(run.values.begin(), given, to);
    std::fill_n(to + static_cast<std::ptrdiff_t>(given), dimensions_ - given,
                std::numeric_limits<double>::quiet_NaN());
  };
  const auto at = std::lower_bound(ids_.begin(), ids_.end(), run.id);
  const auto row = static_cast<std::size_t>(at - ids_.begin());
  const auto offset = static_cast<std::ptrdiff_t>(row * dimensions_);
  if (at != ids_.end() && *at == run.id) {
    ok_[row] = run.ok ? 1 : 0;
    objectives_[row] = run.objective;
    copy_values(values_.begin() + offset);
    return;
  }
  ids_.insert(at, run.id);
  objectives_.insert(objectives_.begin() + static_cast<std::ptrdiff_t>(row), run.objective);
  ok_.insert(ok_.begin() + static_cast<std::ptrdiff_t>(row), run.ok ? 1 : 0);
  // The zeros only open a gap of one block; the iterator is taken afresh below because the
  // insertion may have moved the array.
  values_.insert(values_.begin() + offset, dimensions_, 0.0);
  copy_values(values_.begin() + offset);
}

void RunTable::reserve(std::size_t runs) {
  ids_.reserve(runs);
  objectives_.reserve(runs);
  ok_.reserve(runs);
  values_.reserve(runs * dimensions_);
}

RunRecord RunTable::record(std::size_t row) const {
  RunRecord run;
  run.id = id(row);
  run.ok = ok(row);
  run.objective = objective(row);
  const std::span<const double> v = values(row);
  run.values.assign(v.begin(), v.end());
  return run;
}

}  // namespace lumora::fit
