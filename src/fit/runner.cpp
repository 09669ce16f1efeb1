#include "fit/runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>

#include "fit/dds.h"
#include "fit/interrupt.h"
#include "fit/parameter_space.h"
#include "fit/polish.h"
#include "fit/pool.h"

namespace lumora::fit {

namespace {

using Clock = std::chrono::steady_clock;

// Stores finished runs in batches, so that a commit (and its sync to disk)
// is paid once per batch, not once per run: a stop loses at most a batch.
constexpr std::size_t kBatchRuns = 256;
constexpr auto kBatchTime = std::chrono::milliseconds(250);

class Session {
 public:
  Session(const Problem& problem, Store& store, int threads, const ProgressReport& progress)
      : problem_(problem), store_(store), threads_(threads), progress_(progress) {
    for (RunRecord& run : store_.load()) {
      consider(run);
      const std::int64_t id = run.id;
      runs_.emplace(id, std::move(run));
    }
  }

  void plan(std::size_t total) { total_ = total; }

  // The stored run of an id, or nullptr.
  const RunRecord* stored(std::int64_t id) const {
    const auto found = runs_.find(id);
    return found == runs_.end() ? nullptr : &found->second;
  }

  // Runs the jobs not stored yet; they are stored in batches (see finish).
  void run(const std::vector<Job>& jobs) {
    std::vector<Job> missing;
    for (const Job& job : jobs) {
      if (stored(job.id) == nullptr) missing.push_back(job);
    }
    report();
    evaluate(
        problem_, missing, threads_,
        [&](RunRecord&& record) {
          consider(record);
          pending_.push_back(record);
          const std::int64_t id = record.id;
          runs_.insert_or_assign(id, std::move(record));
          if (pending_.size() >= kBatchRuns || Clock::now() - last_flush_ >= kBatchTime) flush();
          report();
        },
        [] { return stop_signal() != 0; });
    if (stop_signal() != 0) {
      // Asked to stop: what is done is stored, and the same command goes on from it.
      flush();
      throw Interrupted(stop_signal(), runs_.size(), std::max(total_, runs_.size()));
    }
  }

  // Stores the runs of the last batch.
  void finish() { flush(); }

  double objective(std::int64_t id) const {
    const RunRecord* run = stored(id);
    return run != nullptr && run->ok ? run->objective : std::numeric_limits<double>::quiet_NaN();
  }

  // The best method run (lowest objective, earliest on ties) before `end`.
  std::optional<RunRecord> best_before(std::int64_t end) const {
    const RunRecord* best = nullptr;
    for (auto it = runs_.begin(); it != runs_.end() && it->first < end; ++it) {
      if (it->second.ok && (best == nullptr || it->second.objective < best->objective)) {
        best = &it->second;
      }
    }
    return best == nullptr ? std::nullopt : std::optional<RunRecord>(*best);
  }

  // Every run by id, moved out of the session.
  std::vector<RunRecord> take() {
    std::vector<RunRecord> out;
    out.reserve(runs_.size());
    for (auto& [id, run] : runs_) out.push_back(std::move(run));
    runs_.clear();
    return out;
  }

 private:
  void flush() {
    if (pending_.empty()) return;
    store_.add(pending_);
    pending_.clear();
    last_flush_ = Clock::now();
  }

  void report() {
    if (progress_) progress_(runs_.size(), std::max(total_, runs_.size()), best_);
  }

  void consider(const RunRecord& run) {
    if (run.ok && !(run.objective >= best_)) best_ = run.objective;
  }

  const Problem& problem_;
  Store& store_;
  int threads_;
  const ProgressReport& progress_;
  std::map<std::int64_t, RunRecord> runs_;
  std::vector<RunRecord> pending_;
  Clock::time_point last_flush_ = Clock::now();
  std::size_t total_ = 0;
  double best_ = std::numeric_limits<double>::quiet_NaN();
};

Design design_of(const Study& study) {
  const std::size_t k = study.fitted.size();
  const std::size_t n = static_cast<std::size_t>(study.runs);
  switch (study.method) {
    case Method::lhs:
      return latin_hypercube(n, k, study.seed);
    case Method::grid:
      return full_grid(n, k);
    case Method::morris:
      return morris_trajectories(n, k, study.seed);
    case Method::sobol:
      return saltelli(n, k, study.seed);
    case Method::dds:
      break;
  }
  return {k, {}};
}

void run_design(Session& session, const Design& design, const std::optional<Shard>& shard) {
  std::vector<Job> jobs;
  jobs.reserve(design.size());
  for (std::size_t i = 0; i < design.size(); ++i) {
    if (shard && !owns(*shard, static_cast<std::int64_t>(i))) continue;
    const double* point = design.point(i);
    jobs.push_back(
        {static_cast<std::int64_t>(i), std::vector<double>(point, point + design.dimensions)});
  }
  session.run(jobs);
}

void run_dds(Session& session, const Study& study) {
  const std::size_t k = study.fitted.size();
  Dds dds(k, static_cast<std::size_t>(study.runs), study.seed);
  for (;;) {
    const std::size_t first = dds.proposed();
    const std::vector<double> points = dds.propose();
    if (points.empty()) break;
    std::vector<Job> jobs;
    for (std::size_t c = 0; c * k < points.size(); ++c) {
      jobs.push_back({static_cast<std::int64_t>(first + c),
                      std::vector<double>(points.begin() + c * k, points.begin() + (c + 1) * k)});
    }
    session.run(jobs);
    std::vector<double> objectives;
    for (const Job& job : jobs) objectives.push_back(session.objective(job.id));
    dds.tell(objectives);
  }
}

// Local refinement of the best run's point, each evaluation a run with the
// next id. A run done before gives its stored objective, so a resumed polish
// retraces its steps.
void run_polish(Session& session, const Study& study, std::int64_t first_id,
                const std::vector<double>& start) {
  std::int64_t next_id = first_id;
  polish(study.polish, study.polish_runs, start, [&](const std::vector<double>& point) {
    const std::int64_t id = next_id++;
    session.run({{id, point}});
    return session.objective(id);
  });
}

std::optional<std::size_t> best_of(const std::vector<RunRecord>& runs) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].ok && (!best || runs[i].objective < runs[*best].objective)) best = i;
  }
  return best;
}

std::vector<double> objectives_of(const std::vector<RunRecord>& runs, std::size_t count) {
  std::vector<double> values(count, std::numeric_limits<double>::quiet_NaN());
  for (const RunRecord& run : runs) {
    if (run.id >= 0 && static_cast<std::size_t>(run.id) < count && run.ok) {
      values[static_cast<std::size_t>(run.id)] = run.objective;
    }
  }
  return values;
}

}  // namespace

std::size_t planned_runs(const Study& study) {
  const std::size_t k = study.fitted.size();
  const std::size_t n = static_cast<std::size_t>(study.runs);
  switch (study.method) {
    case Method::grid: {
      std::size_t count = 1;
      for (std::size_t i = 0; i < k; ++i) count *= n;
      return count;
    }
    case Method::morris:
      return n * (k + 1);
    case Method::sobol:
      return n * (k + 2);
    default:
      return n;
  }
}

FitResult run_fit(const Problem& problem, Store& store, int threads, const ProgressReport& progress,
                  std::optional<Shard> shard) {
  const Study& study = problem.study();
  Session session(problem, store, threads, progress);
  FitResult result;
  result.method_runs = planned_runs(study);
  const bool polishing = study.polish != Polish::none && !shard;
  session.plan(shard ? owned_runs(*shard, result.method_runs)
                     : result.method_runs +
                           (polishing ? static_cast<std::size_t>(study.polish_runs) : 0));

  Design design;
  if (study.method == Method::dds) {
    run_dds(session, study);
  } else {
    design = design_of(study);
    run_design(session, design, shard);
  }
  if (polishing) {
    // The method's runs only: a resumed polish starts where the first one did.
    const std::optional<RunRecord> best =
        session.best_before(static_cast<std::int64_t>(result.method_runs));
    if (best) {
      std::vector<double> start(study.fitted.size());
      for (std::size_t i = 0; i < start.size(); ++i) {
        start[i] = std::clamp(to_unit(study.fitted[i], best->values[i]), 0.0, 1.0);
      }
      run_polish(session, study, static_cast<std::int64_t>(result.method_runs), start);
    }
  }
  session.finish();
  result.runs = session.take();
  result.best = best_of(result.runs);

  if (shard) return result;
  if (study.method == Method::morris) {
    result.morris =
        morris_indices(design, objectives_of(result.runs, result.method_runs), study.seed);
  } else if (study.method == Method::sobol) {
    result.sobol = sobol_indices(study.fitted.size(),
                                 objectives_of(result.runs, result.method_runs), study.seed);
  }
  return result;
}

}  // namespace lumora::fit
