/*
 * Starts from the hardware count, lets the affinity mask replace it and a Slurm value only lower
 * it, never below 1.
 */
#include "fit/threads.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace lumora::fit {

int default_threads() {
  int cpus = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) cpus = std::max(1, CPU_COUNT(&mask));
  if (const char* slurm = std::getenv("SLURM_CPUS_PER_TASK")) {
    int given = 0;
    const char* end = slurm + std::strlen(slurm);
    const auto [at, error] = std::from_chars(slurm, end, given);
    // On 16 CPUs "4" gives 4 and "32" leaves 16; "4x" and "0" are ignored.
    if (error == std::errc() && at == end && given >= 1) cpus = std::min(cpus, given);
  }
  return cpus;
}

}  // namespace lumora::fit
