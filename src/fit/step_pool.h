// Threads kept for the life of a sampler, each step's evaluations spread over
// them: starting threads anew at every step costs more than a short run.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumora::fit {

class StepPool {
 public:
  // `threads` in all, the calling thread included (at least 1).
  explicit StepPool(int threads);
  ~StepPool();
  StepPool(const StepPool&) = delete;
  StepPool& operator=(const StepPool&) = delete;

  // Calls task(i) for every i below n, spread over the threads, and returns
  // once all are done; rethrows the first exception of a task (no task starts
  // after it).
  void run(std::size_t n, const std::function<void(std::size_t)>& task);

 private:
  void work();
  void take_tasks(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(std::size_t)>* task_ = nullptr;
  std::size_t count_ = 0, next_ = 0, finished_ = 0;
  std::size_t generation_ = 0;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> threads_;
};

}  // namespace lumora::fit
