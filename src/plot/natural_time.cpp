/*
 * Picks the unit by the size of the time, whatever its sign, and prints the value with that unit.
 */
#include "plot/natural_time.h"

#include <cmath>
#include <cstdio>

namespace lumora {

std::string natural_time(double seconds) {
  constexpr double kMinute = 60;
  constexpr double kHour = 3600;
  constexpr double kDay = 86400;
  const double size = std::fabs(seconds);
  double value = seconds;
  const char* unit = "s";
  // Days begin only at two: 135000 s gives 37.5 h, 172800 s gives 2 d.
  if (size >= 2 * kDay) {
    value = seconds / kDay;
    unit = "d";
  } else if (size >= kHour) {
    value = seconds / kHour;
    unit = "h";
  } else if (size >= kMinute) {
    value = seconds / kMinute;
    unit = "min";
  }
  char text[48];
  std::snprintf(text, sizeof text, "%.3g %s", value, unit);
  return text;
}

}  // namespace lumora
