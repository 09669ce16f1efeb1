#include "fit/runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <span>

#include "fit/interrupt.h"
#include "fit/method.h"
#include "fit/parameter_space.h"
#include "fit/polish.h"
#include "fit/pool.h"

namespace lumora::fit {

namespace {

using Clock = std::chrono::steady_clock;

// Stores finished runs in batches, so that a commit (and its sync to disk)
// is paid once per batch, not once per run: a stop loses at most a batch.
constexpr std::size_t kBatchRuns = 256;
// Looked at only when a run finishes, so runs that come in more slowly than this are stored one by
// one.
constexpr auto kBatchTime = std::chrono::milliseconds(250);

// Memory keeps of each run its point and objective (a RunTable), for the
// method and the analysis; its metrics and the reason of a failure stay in
// the store, and only the batch not yet stored is held whole.
class Session final : public RunSession {
 public:
  // `total`: the runs planned, stored ones included.
  Session(const Problem& problem, Store& store, int threads, const ProgressReport& progress,
          std::size_t total)
      : problem_(problem),
        store_(store),
        threads_(threads),
        progress_(progress),
        runs_(problem.dimensions()),
        total_(total) {
    runs_.reserve(total);
    store_.load([&](RunRecord&& run) {
      consider(run);
      runs_.add(run);
    });
  }

  std::optional<RunOutcome> stored(std::int64_t id) const override { return runs_.outcome(id); }

  // Runs the jobs not stored yet; they are stored in batches (see finish).
  void run(const std::vector<Job>& jobs) override {
    std::vector<Job> missing;
    for (const Job& job : jobs) {
      if (!runs_.find(job.id)) missing.push_back(job);
    }
    report();
    evaluate(
        problem_, missing, threads_, [&](RunRecord&& record) { done(std::move(record)); },
        [] { return stop_signal() != 0; });
    stop_if_asked();
  }

  int threads() const override { return threads_; }

  void note(std::string text) override {
    note_ = std::move(text);
    report();
  }

  void store(std::vector<RunRecord>&& records) override {
    for (RunRecord& record : records) done(std::move(record));
    stop_if_asked();
  }

  // Stores the runs of the last batch.
  void finish() { flush(); }

  double objective(std::int64_t id) const override {
    const std::optional<RunOutcome> run = runs_.outcome(id);
    return run && run->ok ? run->objective : std::numeric_limits<double>::quiet_NaN();
  }

  // The row of the best method run (lowest objective, earliest on ties) before `end`.
  std::optional<std::size_t> best_before(std::int64_t end) const {
    std::optional<std::size_t> best;
    for (std::size_t row = 0; row < runs_.size() && runs_.id(row) < end; ++row) {
      if (runs_.ok(row) && (!best || runs_.objective(row) < runs_.objective(*best))) best = row;
    }
    return best;
  }
  const RunTable& runs() const { return runs_; }

  // Every run by id, moved out of the session.
  RunTable take() { return std::move(runs_); }

 private:
  // Asked to stop by a signal: what is done is stored, and the same command
  // goes on from it.
  void stop_if_asked() {
    if (stop_signal() == 0) return;
    flush();
    throw Interrupted(stop_signal(), runs_.size(), std::max(total_, runs_.size()));
  }

  // A finished run: kept, stored in the next batch, reported.
  void done(RunRecord&& record) {
    consider(record);
    runs_.add(record);
    pending_.push_back(std::move(record));
    if (pending_.size() >= kBatchRuns || Clock::now() - last_flush_ >= kBatchTime) flush();
    report();
  }

  void flush() {
    if (pending_.empty()) return;
    store_.add(pending_);
    pending_.clear();
    last_flush_ = Clock::now();
  }

  void report() {
    if (progress_) progress_(runs_.size(), std::max(total_, runs_.size()), best_, note_);
  }

  void consider(const RunRecord& run) {
    // best_ starts as NaN, and every comparison with NaN is false. The negated >= therefore lets
    // the first ok run in, where a plain < would never replace the NaN.
    if (run.ok && !(run.objective >= best_)) best_ = run.objective;
  }

  const Problem& problem_;
  Store& store_;
  int threads_;
  const ProgressReport& progress_;
  RunTable runs_;
  std::vector<RunRecord> pending_;
  Clock::time_point last_flush_ = Clock::now();
  std::size_t total_ = 0;
  double best_ = std::numeric_limits<double>::quiet_NaN();
  std::string note_;
};

// The design's points handed to the threads this many at a time: their jobs
// (a copy of each point) are then held for a part of the design only.
constexpr std::size_t kJobsAtOnce = 65536;

void run_design(Session& session, const Design& design, const std::optional<Shard>& shard) {
  std::vector<Job> jobs;
  for (std::size_t begin = 0; begin < design.size(); begin += kJobsAtOnce) {
    jobs.clear();
    for (std::size_t i = begin; i < std::min(design.size(), begin + kJobsAtOnce); ++i) {
      if (shard && !owns(*shard, static_cast<std::int64_t>(i))) continue;
      const double* point = design.point(i);
      jobs.push_back(
          {static_cast<std::int64_t>(i), std::vector<double>(point, point + design.dimensions)});
    }
    session.run(jobs);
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
    // One job at a time: polish needs this objective back before it goes on.
    session.run({{id, point}});
    return session.objective(id);
  });
}

std::optional<std::size_t> best_of(const RunTable& runs) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (runs.ok(i) && (!best || runs.objective(i) < runs.objective(*best))) best = i;
  }
  return best;
}

}  // namespace

std::size_t planned_runs(const Study& study) { return study.method->planned_runs(study); }

FitResult run_fit(const Problem& problem, Store& store, int threads, const ProgressReport& progress,
                  std::optional<Shard> shard) {
  const Study& study = problem.study();
  FitResult result;
  result.method_runs = planned_runs(study);
  const bool polishing = study.polish != Polish::none && !shard;
  Session session(
      problem, store, threads, progress,
      shard ? owned_runs(*shard, result.method_runs)
            : result.method_runs + (polishing ? static_cast<std::size_t>(study.polish_runs) : 0));

  const MethodEntry& method = *study.method;
  Design design;
  if (method.drive) {
    result.method_runs = method.drive(session, problem);
  } else {
    design = method.design(study);
    run_design(session, design, shard);
  }
  if (polishing) {
    // The method's runs only: a resumed polish starts where the first one did.
    const std::optional<std::size_t> best =
        session.best_before(static_cast<std::int64_t>(result.method_runs));
    if (best) {
      const std::span<const double> values = session.runs().values(*best);
      std::vector<double> start(study.fitted.size());
      for (std::size_t i = 0; i < start.size(); ++i) {
        start[i] = std::clamp(to_unit(study.fitted[i], values[i]), 0.0, 1.0);
      }
      run_polish(session, study, static_cast<std::int64_t>(result.method_runs), start);
    }
  }
  session.finish();
  result.runs = session.take();
  result.best = best_of(result.runs);
  // The best run whole, metrics and all, for the console and the page.
  if (result.best) {
    std::optional<RunRecord> best = store.load_run(result.runs.id(*result.best));
    result.best_run = best ? std::move(*best) : result.runs.record(*result.best);
  }

  if (shard) return result;
  result.threads = threads;
  result.store = &store;
  if (method.analyse) method.analyse(problem, design, result);
  result.store = nullptr;
  return result;
}

}  // namespace lumora::fit
