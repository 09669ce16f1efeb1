/*
 * Spreads a batch of tasks over the calling thread and the waiting workers. run sets the batch up
 * under mutex_ and raises generation_; each thread then claims indices from next_ in take_tasks,
 * unlocked only while its task runs, and run returns once finished_ reaches count_. One run at a
 * time: a second would overwrite the shared batch.
 */
#include "fit/step_pool.h"

namespace lumora::fit {

StepPool::StepPool(int threads) {
  for (int t = 1; t < threads; ++t) threads_.emplace_back([this] { work(); });
}

StepPool::~StepPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void StepPool::take_tasks(std::unique_lock<std::mutex>& lock) {
  while (next_ < count_) {
    const std::size_t i = next_++;
    const auto* task = task_;
    lock.unlock();
    std::exception_ptr failure;
    try {
      (*task)(i);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (failure && !failure_) {
      failure_ = failure;
      count_ = next_;  // no task starts after it; those running finish
    }
    ++finished_;
  }
  if (finished_ == count_) done_.notify_all();
}

void StepPool::work() {
  std::unique_lock lock(mutex_);
  // A worker that first gets the lock after run has begun sits that batch out; the caller alone
  // can finish it.
  std::size_t seen = generation_;
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    take_tasks(lock);
  }
}

void StepPool::run(std::size_t n, const std::function<void(std::size_t)>& task) {
  if (n == 0) return;
  std::unique_lock lock(mutex_);
  task_ = &task;
  count_ = n;
  next_ = finished_ = 0;
  failure_ = nullptr;
  ++generation_;
  if (!threads_.empty() && n > 1) wake_.notify_all();
  take_tasks(lock);
  done_.wait(lock, [&] { return finished_ == count_; });
  task_ = nullptr;
  if (failure_) std::rethrow_exception(failure_);
}

}  // namespace lumora::fit
