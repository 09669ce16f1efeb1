/*
 * Pins the text natural_time gives around its unit switches: minutes from 60 s, hours from 3600 s,
 * days from 172800 s.
 */
#include "plot/natural_time.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(NaturalTime, ChoosesTheUnitByTheSize) {
  // The unit follows the unrounded seconds: 172799 s is 47.9997 h, so it reads "48 h", not "2 d".
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "0 s"},           {45, "45 s"},          {59.5, "59.5 s"},
      {60, "1 min"},        {120, "2 min"},        {3599, "60 min"},  // 59.98 to 3 digits
      {3600, "1 h"},        {22500, "6.25 h"},     {135000, "37.5 h"},
      {120000, "33.3 h"},   {172799, "48 h"},      {172800, "2 d"},
      {1036800, "12 d"},    {1.5 * 86400 * 365, "548 d"},
  };
  for (const auto& c : cases) EXPECT_EQ(natural_time(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace lumora
