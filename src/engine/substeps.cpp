/*
 * Cuts a data line into sub-steps and tests whether their end overruns the clock.
 */
#include "engine/substeps.h"

#include <limits>

namespace lumora {

SubSteps choose_substeps(std::int32_t first_code, std::int32_t dt, std::int32_t mode) {
  if (first_code != 0) return {1, 0.0};
  if (dt <= 60 || mode == 11) return {1, static_cast<double>(dt)};
  return {dt / 60, 60.0};
}

bool passes_time_limit(std::int32_t time, SubSteps substeps) {
  // timedr makes the sum a double, so it cannot wrap.
  return time + substeps.nbstep * substeps.timedr > std::numeric_limits<std::int32_t>::max();
}

}  // namespace lumora
