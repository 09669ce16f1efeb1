// Sobol' low-discrepancy points in [0, 1)^d with the direction numbers of
// Joe and Kuo (2008, their set of 21201 dimensions; the first 98 are kept
// here), optionally scrambled by a random lower-triangular linear matrix and
// a digital shift (Matousek 1998), both drawn from a seed. 32 bits a
// coordinate: up to 2^32 points. Points come in Gray-code order, the first
// one (unscrambled) at the origin.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace lumora::fit {

inline constexpr std::size_t kSobolMostDimensions = 98;

class SobolSequence {
 public:
  // `seed`: scrambled from it; none: the plain sequence. dimensions <= kSobolMostDimensions.
  SobolSequence(std::size_t dimensions, std::optional<std::uint64_t> seed);

  std::size_t dimensions() const { return directions_.size(); }
  // Point i (0-based) into out[0 .. dimensions).
  void point(std::uint64_t i, double* out) const;

 private:
  std::vector<std::array<std::uint32_t, 32>> directions_;  // per dimension, digit 1 first
  std::vector<std::uint32_t> shifts_;
};

// `n` points of a d-dimensional scrambled sequence, row-major.
std::vector<double> sobol_points(std::size_t n, std::size_t dimensions, std::uint64_t seed);

// Whether n is a power of two (1, 2, 4...), and the powers of two either side of n.
bool is_power_of_two(std::uint64_t n);
std::uint64_t power_of_two_below(std::uint64_t n);
std::uint64_t power_of_two_above(std::uint64_t n);

}  // namespace lumora::fit
