// How a data line is cut into sub-steps.
#pragma once

#include <cstdint>

namespace lumora {

struct SubSteps {
  std::int32_t nbstep;  // number of sub-steps
  double timedr;        // s, duration of each
};

// An error line gets one sub-step of 0 s; a line of up to 60 s, or any line in
// MODE 11, one of dt; a longer line whole minutes (the remainder is dropped).
SubSteps choose_substeps(std::int32_t first_code, std::int32_t dt, std::int32_t mode);

// True when sub-steps that start at time (s) would end past the largest time a
// 32-bit count of seconds holds (about 68 years).
bool passes_time_limit(std::int32_t time, SubSteps substeps);

}  // namespace lumora
