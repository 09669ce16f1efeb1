// A fit holds its design and each run's point and objective in memory while
// it runs (the rest of a run's record is in the store): a study whose runs
// would not fit is refused before anything is written.
#pragma once

#include <cstdint>

#include "fit/study.h"

namespace lumora::fit {

// Bytes a fit of the study holds at most (design, table of runs, working copies), about.
std::uint64_t memory_needed(const Study& study);
// Bytes the process may use: the machine's memory, or its address-space limit if smaller.
std::uint64_t memory_available();

// Throws FitError naming the study, its runs and the memory they would need
// when that is more than `available`.
void check_memory(const Study& study, std::uint64_t available = memory_available());

}  // namespace lumora::fit
