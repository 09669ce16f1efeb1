#include "fit/memory_check.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "fit/fit_error.h"
#include "fit/method.h"

namespace lumora::fit {

namespace {

// Per run, per fitted parameter: its point in the design, in its job and in its record.
constexpr std::uint64_t kBytesPerValue = 3 * sizeof(double);
// Per run: its record (point and objective; its metrics stay in the store),
// the map node and heap blocks that hold it, its place in the result, and
// the jobs of a part of the design. Measured: peak memory grows by about 415
// bytes a run with two parameters (lhs on the flume, 100,000 to 300,000 runs).
constexpr std::uint64_t kBytesPerRun = 370;

std::string gigabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g GB", static_cast<double>(bytes) / 1e9);
  return text;
}

}  // namespace

std::uint64_t memory_needed(const Study& study) {
  const std::uint64_t runs =
      study.method->planned_runs(study) +
      (study.polish == Polish::none ? 0 : static_cast<std::uint64_t>(study.polish_runs));
  const std::uint64_t per_run = kBytesPerRun + kBytesPerValue * study.fitted.size();
  return runs * per_run;
}

std::uint64_t memory_available() {
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  std::uint64_t available =
      pages > 0 && page > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page)
                            : UINT64_MAX;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    available = std::min<std::uint64_t>(available, limit.rlim_cur);
  }
  return available;
}

void check_memory(const Study& study, std::uint64_t available) {
  const std::uint64_t needed = memory_needed(study);
  if (needed <= available) return;
  throw FitError(study.path.string() + ": " + std::to_string(study.method->planned_runs(study)) +
                 " runs of " + std::string(study.method->name) + " would need about " +
                 gigabytes(needed) + " of memory, more than the " + gigabytes(available) +
                 " there are: make method.runs smaller");
}

}  // namespace lumora::fit
