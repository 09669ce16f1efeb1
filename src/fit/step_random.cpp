#include "fit/step_random.h"

#include <cmath>
#include <numbers>

namespace lumora::fit {
namespace {

// The finaliser of SplitMix64: a bijection of 64-bit words whose output bits
// each depend on every input bit.
std::uint64_t mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15ULL;

}  // namespace

StepRandom::StepRandom(std::uint64_t seed, std::uint64_t stream, std::uint64_t step)
    // Each part is mixed in turn, so nearby seeds, streams and steps give
    // unrelated keys.
    : key_(mix(mix(mix(seed + kGolden) ^ (stream + 2 * kGolden)) ^ (step + 3 * kGolden))) {}

std::uint64_t StepRandom::next() { return mix(key_ + ++counter_ * kGolden); }

std::uint64_t StepRandom::below(std::uint64_t n) {
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  for (;;) {
    const std::uint64_t draw = next();
    if (draw < limit) return draw % n;
  }
}

double StepRandom::normal() {
  const double u1 = 1.0 - uniform();  // in (0, 1]: its logarithm is finite
  const double u2 = uniform();
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

}  // namespace lumora::fit
