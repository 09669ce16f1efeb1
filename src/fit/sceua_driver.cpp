#include "fit/sceua_driver.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "fit/batch_pool.h"
#include "fit/interrupt.h"
#include "fit/search_driver.h"

namespace lumora::fit {

namespace {

// A complex's runs of one shuffle, in the order it made them.
struct ComplexRuns {
  std::vector<std::vector<double>> points;  // in the unit cube
  std::vector<RunRecord> records;           // their ids not given yet
};

// Complex c's runs of the shuffle that `search` begins, made in a copy of the
// search told c's objectives only: the other complexes' points are not run.
// Ends early at a stop signal.
ComplexRuns complex_shuffle(const Problem& problem, const Sceua& search, std::size_t c,
                            RunBuffers& buffers) {
  ComplexRuns runs;
  Sceua own = search;
  const std::size_t k = problem.study().fitted.size();
  const std::size_t shuffle = own.shuffles();
  while (own.shuffles() == shuffle) {
    const std::vector<double> points = own.propose();
    if (points.empty()) break;
    const std::vector<std::size_t>& asked = own.proposed_complexes();
    std::vector<double> objectives(asked.size(), std::numeric_limits<double>::quiet_NaN());
    for (std::size_t a = 0; a < asked.size(); ++a) {
      if (asked[a] != c) continue;
      if (stop_signal() != 0) return runs;
      Job job{0, point_of(points, a, k)};
      RunRecord record = run_job(problem, job, buffers);
      // As the session gives it: NaN for a failed run.
      if (record.ok) objectives[a] = record.objective;
      runs.points.push_back(std::move(job.unit));
      runs.records.push_back(std::move(record));
    }
    own.tell(objectives);
  }
  return runs;
}

// The shuffle replayed by the search itself, a batch at a time as it proposes
// them: each point is its complex's next run, numbered as proposed and stored;
// a point without its run (a stop came first) is run here.
void replay_shuffle(RunSession& session, BatchPool& pool, Sceua& search, std::size_t k,
                    std::vector<ComplexRuns>& runs) {
  std::vector<std::size_t> next(runs.size(), 0);
  const std::size_t shuffle = search.shuffles();
  while (search.shuffles() == shuffle) {
    const std::size_t first = search.proposed();
    const std::vector<double> points = search.propose();
    if (points.empty()) break;
    const std::vector<std::size_t>& asked = search.proposed_complexes();
    std::vector<Job> jobs;
    std::vector<RunRecord> made;
    for (std::size_t a = 0; a < asked.size(); ++a) {
      Job job{static_cast<std::int64_t>(first + a), point_of(points, a, k)};
      ComplexRuns& own = runs[asked[a]];
      const std::size_t n = next[asked[a]]++;
      if (n < own.records.size() && own.points[n] == job.unit &&
          !session.stored(job.id)) {
        own.records[n].id = job.id;
        made.push_back(std::move(own.records[n]));
      }
      jobs.push_back(std::move(job));
    }
    session.store(std::move(made));
    pool.run(session, jobs);  // those not stored yet
    std::vector<double> objectives;
    for (const Job& job : jobs) objectives.push_back(session.objective(job.id));
    search.tell(objectives);
  }
}

// Whether the store holds a run of the shuffle the search begins: its first
// batch is every complex's reflection.
bool shuffle_begun(const RunSession& session, const Sceua& search, std::size_t complexes) {
  for (std::size_t c = 0; c < complexes; ++c) {
    if (session.stored(static_cast<std::int64_t>(search.proposed() + c)).has_value()) return true;
  }
  return false;
}

}  // namespace

std::size_t drive_sceua_search(RunSession& session, const Problem& problem, Sceua& search,
                               std::size_t complexes) {
  const std::size_t k = problem.study().fitted.size();
  BatchPool pool(problem, session, complexes);
  const bool side_by_side = complexes > 1 && session.threads() > 1;
  for (;;) {
    if (side_by_side && search.at_shuffle_start() && !shuffle_begun(session, search, complexes)) {
      std::vector<ComplexRuns> runs(complexes);
      pool.each(complexes, [&](std::size_t c, RunBuffers& buffers) {
        runs[c] = complex_shuffle(problem, search, c, buffers);
      });
      replay_shuffle(session, pool, search, k, runs);
      continue;
    }
    if (!run_next_batch(session, pool, k, search)) break;
  }
  return search.proposed();
}

}  // namespace lumora::fit
