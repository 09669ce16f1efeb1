// Runs of a fit spread over threads. Each thread makes its own simulations;
// the Problem (cases, parameters, observations) is shared read-only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "fit/problem.h"

namespace lumora::fit {

struct Job {
  std::int64_t id = 0;
  std::vector<double> unit;  // the point in the unit cube
};

// One job's run record: the method's own evaluation when it has one, else the
// Problem's, in the calling thread's buffers.
RunRecord run_job(const Problem& problem, const Job& job, RunBuffers& buffers);

// Evaluates the jobs on `threads` threads (at least 1) and hands each record to
// `done` on the calling thread as it finishes, in no particular order. Once
// `stopping` says so, no job is started: the runs under way end and are
// handed over, the rest are left undone.
void evaluate(
    const Problem& problem, const std::vector<Job>& jobs, int threads,
    const std::function<void(RunRecord&&)>& done,
    const std::function<bool()>& stopping = [] { return false; });

}  // namespace lumora::fit
