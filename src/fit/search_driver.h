// The driver of a search that proposes points a batch at a time and learns
// from their objectives before it proposes more (dds; sceua has its own,
// sceua_driver, which runs its complexes apart within a shuffle).
#pragma once

#include <cstdint>
#include <vector>

#include "fit/batch_pool.h"
#include "fit/method.h"

namespace lumora::fit {

// Runs `search`'s batches through the session until it proposes no more: the
// runs are numbered in the order proposed, so a resumed study finds them in
// the store and the search retraces its path without running them again.
// `Search` has proposed() (points so far), propose() (the next batch, k
// values a point, empty at the end) and tell(objectives of the batch).
// Batches of up to `width` runs run on threads kept for the whole search
// (BatchPool), wider ones on every thread of the study. Returns the run ids
// used.
template <typename Search>
std::size_t drive_search(RunSession& session, const Problem& problem, std::size_t k,
                         std::size_t width, Search& search) {
  BatchPool pool(problem, session, width);
  for (;;) {
    const std::size_t first = search.proposed();
    const std::vector<double> points = search.propose();
    if (points.empty()) break;
    std::vector<Job> jobs;
    for (std::size_t c = 0; c * k < points.size(); ++c) {
      jobs.push_back({static_cast<std::int64_t>(first + c),
                      std::vector<double>(points.begin() + c * k, points.begin() + (c + 1) * k)});
    }
    pool.run(session, jobs);
    std::vector<double> objectives;
    for (const Job& job : jobs) objectives.push_back(session.objective(job.id));
    search.tell(objectives);
  }
  return search.proposed();
}

}  // namespace lumora::fit
