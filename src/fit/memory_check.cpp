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

// Per run, per fitted parameter: its point in the design and its values in
// the table of runs (the jobs hold a part of the design at a time).
constexpr std::uint64_t kBytesPerValue = 2 * sizeof(double);
// Per run: its id, objective and ok flag in the table of runs (17 bytes; its
// metrics stay in the store), and the working copies of the analysis and the
// page (the objectives by id, the rows of the dotty plots). Measured: peak
// memory grows by about 64 bytes a run with two parameters (lhs on the flume,
// 100,000 to 300,000 runs; sobol 58, 131,072 to 262,144 runs), 421 when each
// run was kept as a record of its own.
constexpr std::uint64_t kBytesPerRun = 32;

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
