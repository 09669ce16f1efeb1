/*
 * Draws integers and normal values from one engine, so the order of calls decides every later
 * number.
 */
#include "fit/random.h"

#include <cmath>
#include <numbers>

namespace lumora::fit {

std::uint64_t Random::below(std::uint64_t n) {
  // The limit is a multiple of n, so each remainder has equally many draws below it.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  for (;;) {
    const std::uint64_t draw = engine_();
    if (draw < limit) return draw % n;
  }
}

double Random::normal() {
  const double u1 = 1.0 - uniform();  // in (0, 1]: its logarithm is finite
  const double u2 = uniform();
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

}  // namespace lumora::fit
