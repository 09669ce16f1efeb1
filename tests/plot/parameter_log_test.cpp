/*
 * Feeds short log texts to log_switches_consolidation_on through a string stream and compares the
 * answer with the one expected for that text.
 */
#include "plot/parameter_log.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lumora {
namespace {

TEST(ParameterLog, SwitchesConsolidationOnOnlyForADocompactOtherThanZero) {
  // The last setting wins, so 1 followed by 0 gives false, and a value that is no number leaves it
  // off.
  const std::pair<const char*, bool> cases[] = {
      {"", false},
      {"Following default parameters for the cohesive algorithm were modified\n"
       "         E0 was set to   0.002\n",
       false},
      {"         DOCOMPACT was set to   1\n", true},
      {"         DOCOMPACT was set to   0\n", false},
      {"         DOCOMPACT was set to   1\n         DOCOMPACT was set to   0\n", false},
      {"         DOCOMPACT was set to   2", true},  // a last line without its end
      {"         DOCOMPACT was set to   x\n", false},
  };
  for (const auto& [log, on] : cases) {
    std::istringstream in(log);
    EXPECT_EQ(log_switches_consolidation_on(in), on) << log;
  }
}

}  // namespace
}  // namespace lumora
