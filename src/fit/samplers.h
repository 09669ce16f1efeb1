// Sampling designs in the unit cube [0, 1]^k, made whole from a seed so that a
// run's id indexes its point whatever the number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lumora::fit {

// Points of a design, row-major: point i is values[i*dimensions .. +dimensions).
struct Design {
  std::size_t dimensions = 0;
  std::vector<double> values;

  std::size_t size() const { return dimensions == 0 ? 0 : values.size() / dimensions; }
  const double* point(std::size_t i) const { return values.data() + i * dimensions; }
};

// Latin hypercube: each axis cut into n equal strata, one point in each, the
// strata of the axes paired at random.
Design latin_hypercube(std::size_t n, std::size_t dimensions, std::uint64_t seed);

// A full grid of `levels` values per axis from 0 to 1 (0.5 for one level); the
// last axis varies fastest.
Design full_grid(std::size_t levels, std::size_t dimensions);

// Morris trajectories on a grid of 4 levels (0, 1/3, 2/3, 1) with the step
// 2/3: each of the r trajectories is k+1 points, the next point differing from
// the one before in one coordinate.
inline constexpr double kMorrisDelta = 2.0 / 3.0;
Design morris_trajectories(std::size_t r, std::size_t dimensions, std::uint64_t seed);

// Saltelli's scheme for Sobol indices: for each of n base rows the points
// A, B, then A with coordinate i taken from B for i = 1..k (n(k+2) points).
// Base row j is point j of a scrambled Sobol' sequence of 2k dimensions: A its
// first k coordinates, B the next k. Axis i of the design takes coordinate
// coordinates[i] of A and of B (empty: coordinate i), so that the design can
// keep its axes in one order and give the sequence's first coordinates to
// another (those of its steadiest estimates). n should be a power of two,
// where the sequence is balanced.
Design saltelli(std::size_t n, std::size_t dimensions, std::uint64_t seed,
                std::span<const std::size_t> coordinates = {});

// n points of a scrambled Sobol' sequence (k <= 98).
Design sobol_design(std::size_t n, std::size_t dimensions, std::uint64_t seed);

}  // namespace lumora::fit
