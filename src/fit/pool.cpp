#include "fit/pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "fit/method.h"

namespace lumora::fit {

namespace {

// How often the calling thread collects the finished runs.
constexpr auto kCollect = std::chrono::milliseconds(20);

}  // namespace

RunRecord run_job(const Problem& problem, const Job& job, RunBuffers& buffers) {
  const MethodEntry& method = *problem.study().method;
  return method.evaluate ? method.evaluate(problem, job.id, job.unit.data())
                         : problem.evaluate(job.id, job.unit.data(), buffers);
}

void evaluate(const Problem& problem, const std::vector<Job>& jobs, int threads,
              const std::function<void(RunRecord&&)>& done, const std::function<bool()>& stopping) {
  // Each thread runs in buffers of its own, kept from run to run (see RunBuffers).
  const std::size_t workers =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), jobs.size());
  if (workers <= 1) {
    RunBuffers buffers;
    for (const Job& job : jobs) {
      if (stopping()) return;
      done(run_job(problem, job, buffers));
    }
    return;
  }
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable ready;
  std::vector<RunRecord> finished;
  std::size_t running = workers;
  std::exception_ptr failure;
  {
    std::vector<std::jthread> pool;
    for (std::size_t w = 0; w < workers; ++w) {
      pool.emplace_back([&] {
        try {
          RunBuffers buffers;
          for (std::size_t i; !stopping() && (i = next.fetch_add(1)) < jobs.size();) {
            RunRecord record = run_job(problem, jobs[i], buffers);
            // No wake-up per run: a wake-up is a system call (slow on a virtual
            // machine), and the calling thread looks in every kCollect anyway.
            std::lock_guard lock(mutex);
            finished.push_back(std::move(record));
          }
        } catch (...) {
          std::lock_guard lock(mutex);
          if (!failure) failure = std::current_exception();
          next = jobs.size();
        }
        std::lock_guard lock(mutex);
        --running;
        ready.notify_one();
      });
    }
    std::vector<RunRecord> batch;
    bool stopped = false;  // `done` failed: the rest of the records are dropped
    for (;;) {
      {
        std::unique_lock lock(mutex);
        ready.wait_for(lock, kCollect, [&] { return running == 0; });
        batch.swap(finished);
        if (batch.empty() && running == 0) break;
      }
      try {
        for (RunRecord& record : batch) {
          if (!stopped) done(std::move(record));
        }
      } catch (...) {
        stopped = true;
        next = jobs.size();  // the threads stop after their current run
        std::lock_guard lock(mutex);
        if (!failure) failure = std::current_exception();
      }
      batch.clear();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace lumora::fit
