// Random numbers made from a seed alone, the same on every platform and
// standard library (the standard distributions are not specified bit for bit).
#pragma once

#include <cstdint>
#include <random>

namespace lumora::fit {

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}

  // Uniform in [0, 1), 53 random bits.
  double uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  // Uniform over 0 .. n-1 (n > 0), without the bias of a plain modulo.
  std::uint64_t below(std::uint64_t n);
  // Standard normal, by the Box-Muller transform.
  double normal();

 private:
  std::mt19937_64 engine_;
};

}  // namespace lumora::fit
