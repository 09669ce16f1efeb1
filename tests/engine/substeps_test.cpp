#include "engine/substeps.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(ChooseSubsteps, CutsADataLineIntoMinutes) {
  const struct {
    int first_code, dt, mode;
    int nbstep;
    double timedr;
  } cases[] =
      {
          {0, 60, 10, 1, 60.0},    {0, 45, 10, 1, 45.0},
          {0, 1, 12, 1, 1.0},      {0, 300, 10, 5, 60.0},
          {0, 3600, 14, 60, 60.0}, {0, 120, 12, 2, 60.0},
          {0, 300, 11, 1, 300.0},                         // MODE 11: one sub-step of the whole line
          {0, 30, 11, 1, 30.0},    {0, 150, 7, 2, 60.0},  // the odd 30 s are dropped
          {0, 0, 7, 1, 0.0},       {0, -5, 7, 1, -5.0},
          {20, 90, 10, 1, 0.0},  // an error line: one sub-step of no time
          {21, 300, 11, 1, 0.0},   {17, 600, 7, 1, 0.0},
      };
  for (const auto& c : cases) {
    const SubSteps steps = choose_substeps(c.first_code, c.dt, c.mode);
    EXPECT_EQ(steps.nbstep, c.nbstep) << c.first_code << " " << c.dt << " " << c.mode;
    EXPECT_EQ(steps.timedr, c.timedr) << c.first_code << " " << c.dt << " " << c.mode;
  }
}

// Fault pinned: the time of a MODE 11 run of long lines went past the 32-bit
// count of seconds (an out-of-range conversion); such a line gets code 20.
TEST(PassesTimeLimit, KeepsTheTimeWithin32Bits) {
  const struct {
    std::int32_t time;
    SubSteps substeps;
    bool passes;
  } cases[] = {
      {0, {1, 2147483647.0}, false},  {1, {1, 2147483647.0}, true},
      {2147483640, {1, 7.0}, false},  {2147483640, {1, 60.0}, true},
      {2147483587, {1, 60.0}, false}, {2147483588, {1, 60.0}, true},
      {0, {35791394, 60.0}, false},   {60, {35791394, 60.0}, true},
      {2147483647, {1, 0.0}, false},  // an error line takes no time
  };
  for (const auto& c : cases) {
    EXPECT_EQ(passes_time_limit(c.time, c.substeps), c.passes)
        << c.time << " " << c.substeps.nbstep << " " << c.substeps.timedr;
  }
}

}  // namespace
}  // namespace lumora
