// The driver of a search that proposes points a batch at a time and learns
// from their objectives before it proposes more: dds, and sceua where its
// complexes do not run apart (sceua_driver).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fit/batch_pool.h"
#include "fit/method.h"

namespace lumora::fit {

// Point a of a batch of points, k values each.
inline std::vector<double> point_of(const std::vector<double>& points, std::size_t a,
                                    std::size_t k) {
  return {points.begin() + static_cast<std::ptrdiff_t>(a * k),
          points.begin() + static_cast<std::ptrdiff_t>((a + 1) * k)};
}

// Runs `search`'s next batch through the session, numbered from the points
// proposed so far, and tells the search their objectives; false when it
// proposes no more. `Search` has proposed() (points so far), propose() (the
// next batch, k values a point, empty at the end) and tell(objectives of the
// batch).
template <typename Search>
bool run_next_batch(RunSession& session, BatchPool& pool, std::size_t k, Search& search) {
  const std::size_t first = search.proposed();
  const std::vector<double> points = search.propose();
  if (points.empty()) return false;
  std::vector<Job> jobs;
  for (std::size_t a = 0; a * k < points.size(); ++a) {
    jobs.push_back({static_cast<std::int64_t>(first + a), point_of(points, a, k)});
  }
  pool.run(session, jobs);
  std::vector<double> objectives;
  for (const Job& job : jobs) objectives.push_back(session.objective(job.id));
  search.tell(objectives);
  return true;
}

// Runs `search`'s batches through the session until it proposes no more: the
// runs are numbered in the order proposed, so a resumed study finds them in
// the store and the search retraces its path without running them again.
// Batches of up to `width` runs run on threads kept for the whole search
// (BatchPool), wider ones on every thread of the study. Returns the run ids
// used.
template <typename Search>
std::size_t drive_search(RunSession& session, const Problem& problem, std::size_t k,
                         std::size_t width, Search& search) {
  BatchPool pool(problem, session, width);
  while (run_next_batch(session, pool, k, search)) {
  }
  return search.proposed();
}

}  // namespace lumora::fit
