// A time as a reader says it: "45 s", "2 min", "6.25 h", "37.5 h", "12 d".
#pragma once

#include <string>

namespace lumora {

// seconds in the largest unit that keeps the number readable: seconds below
// a minute, minutes below an hour, hours below two days, days beyond; three
// significant digits.
std::string natural_time(double seconds);

}  // namespace lumora
