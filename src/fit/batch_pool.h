// A search's batches run on threads kept for the whole search: a batch of a
// few runs (sceua's complexes, a dds batch) does not pay for starting threads,
// nor for the memory of their runs (RunBuffers), anew at every batch.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "fit/method.h"
#include "fit/step_pool.h"

namespace lumora::fit {

class BatchPool {
 public:
  // `width`: the most runs of the search's batches, run side by side on the
  // smaller of it and the session's threads.
  BatchPool(const Problem& problem, const RunSession& session, std::size_t width);

  // Runs the jobs the session does not hold yet and stores them with it, in
  // the jobs' order. A batch wider than `width` (a first population) goes to
  // session.run, on every thread of the study.
  void run(RunSession& session, const std::vector<Job>& jobs);

  // Calls task(i, buffers of place i) for every i below n (at most `width`)
  // on the kept threads, and returns once all are done.
  void each(std::size_t n, const std::function<void(std::size_t, RunBuffers&)>& task);

 private:
  const Problem& problem_;
  std::size_t width_;
  StepPool pool_;
  std::vector<RunBuffers> buffers_;  // one per place in a batch
};

}  // namespace lumora::fit
