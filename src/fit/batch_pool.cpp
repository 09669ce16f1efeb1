/*
 * Runs a search's small batches on kept threads and leaves wider ones to the session. Task i works
 * in buffers_[i] alone, so n is capped at width_, the number of buffers.
 */
#include "fit/batch_pool.h"

#include <algorithm>
#include <utility>

namespace lumora::fit {

BatchPool::BatchPool(const Problem& problem, const RunSession& session, std::size_t width)
    : problem_(problem),
      width_(std::max<std::size_t>(width, 1)),
      pool_(static_cast<int>(
          std::min(width_, static_cast<std::size_t>(std::max(session.threads(), 1))))),
      buffers_(width_) {}

void BatchPool::run(RunSession& session, const std::vector<Job>& jobs) {
  if (jobs.size() > width_) {
    session.run(jobs);
    return;
  }
  std::vector<const Job*> missing;
  for (const Job& job : jobs) {
    if (!session.stored(job.id)) missing.push_back(&job);
  }
  // Each task fills the slot of its own index, so the records keep the jobs' order whichever run
  // ends first.
  std::vector<RunRecord> records(missing.size());
  each(missing.size(), [&](std::size_t i, RunBuffers& buffers) {
    records[i] = run_job(problem_, *missing[i], buffers);
  });
  session.store(std::move(records));
}

void BatchPool::each(std::size_t n, const std::function<void(std::size_t, RunBuffers&)>& task) {
  pool_.run(std::min(n, width_), [&](std::size_t i) { task(i, buffers_[i]); });
}

}  // namespace lumora::fit
