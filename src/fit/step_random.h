// Random numbers drawn from a key (seed, stream, step) and a counter, with no
// state carried from one step to the next: a chain's draws at a step are the
// same whichever thread makes them, in whatever order the steps run, and a
// resumed study needs no saved generator.
#pragma once

#include <cstdint>

namespace lumora::fit {

class StepRandom {
 public:
  StepRandom(std::uint64_t seed, std::uint64_t stream, std::uint64_t step);

  // Uniform in [0, 1), 53 random bits.
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  // Uniform over 0 .. n-1 (n > 0), without the bias of a plain modulo.
  std::uint64_t below(std::uint64_t n);
  // Standard normal, by the Box-Muller transform.
  double normal();

 private:
  std::uint64_t next();

  std::uint64_t key_;
  std::uint64_t counter_ = 0;
};

}  // namespace lumora::fit
