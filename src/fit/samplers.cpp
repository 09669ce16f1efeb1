/*
 * Builds whole designs of points in the unit cube, one row-major array each. The random designs
 * draw from a single generator in a fixed order of loops, so the same seed and sizes give the same
 * points in the same places. Since a run's id is the index of its point, changing the order of
 * draws or of rows would give stored ids other points.
 */
#include "fit/samplers.h"

#include <algorithm>
#include <numeric>

#include "fit/random.h"
#include "fit/sobol_sequence.h"

namespace lumora::fit {

namespace {

// Fisher-Yates with our own random numbers (std::shuffle is not the same everywhere).
void shuffle(std::vector<std::size_t>& items, Random& random) {
  // Position i - 1 is settled by a swap with one of the first i items, itself included, so no
  // later swap touches it.
  for (std::size_t i = items.size(); i > 1; --i) {
    std::swap(items[i - 1], items[random.below(i)]);
  }
}

}  // namespace

Design latin_hypercube(std::size_t n, std::size_t dimensions, std::uint64_t seed) {
  Design design{dimensions, std::vector<double>(n * dimensions)};
  Random random(seed);
  std::vector<std::size_t> strata(n);
  for (std::size_t axis = 0; axis < dimensions; ++axis) {
    std::iota(strata.begin(), strata.end(), 0);
    shuffle(strata, random);
    // Point i lies at a random place inside its stratum: with n = 4, stratum 2 and a draw of 0.5
    // it gets 2.5 / 4 = 0.625. The strata are a permutation, so no two points share one on this
    // axis.
    for (std::size_t i = 0; i < n; ++i) {
      design.values[i * dimensions + axis] =
          (static_cast<double>(strata[i]) + random.uniform()) / static_cast<double>(n);
    }
  }
  return design;
}

Design full_grid(std::size_t levels, std::size_t dimensions) {
  std::size_t count = 1;
  for (std::size_t axis = 0; axis < dimensions; ++axis) count *= levels;
  Design design{dimensions, std::vector<double>(count * dimensions)};
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t rest = i;
    // The index is read as a number in base `levels`, last axis first. With 3 levels and 2 axes,
    // point 5 gives level 2 on the last axis (1.0) and level 1 on the first (0.5).
    for (std::size_t axis = dimensions; axis-- > 0;) {
      const std::size_t level = rest % levels;
      rest /= levels;
      design.values[i * dimensions + axis] =
          levels == 1 ? 0.5 : static_cast<double>(level) / static_cast<double>(levels - 1);
    }
  }
  return design;
}

Design morris_trajectories(std::size_t r, std::size_t dimensions, std::uint64_t seed) {
  Design design{dimensions, {}};
  design.values.reserve(r * (dimensions + 1) * dimensions);
  Random random(seed);
  std::vector<std::size_t> order(dimensions);
  std::vector<double> point(dimensions);
  for (std::size_t t = 0; t < r; ++t) {
    // A start on the 4 levels; each coordinate then steps up from 0 or 1/3
    // and down from 2/3 or 1, so it stays in the cube.
    for (double& x : point) x = static_cast<double>(random.below(4)) / 3.0;
    std::iota(order.begin(), order.end(), 0);
    shuffle(order, random);
    design.values.insert(design.values.end(), point.begin(), point.end());
    for (std::size_t axis : order) {
      // The moves are 0 to 2/3, 1/3 to 1, 2/3 to 0 and 1 to 1/3. Each axis comes once in `order`,
      // so a trajectory moves every coordinate exactly once. The order itself is not kept in the
      // design; it shows only in which coordinate differs between neighbouring points.
      point[axis] += point[axis] < 0.5 ? kMorrisDelta : -kMorrisDelta;
      design.values.insert(design.values.end(), point.begin(), point.end());
    }
  }
  return design;
}

Design saltelli(std::size_t n, std::size_t dimensions, std::uint64_t seed,
                std::span<const std::size_t> coordinates) {
  const std::size_t k = dimensions;
  std::vector<std::size_t> coordinate(k);
  // Given coordinates must number at least k and each be below k, since they index both halves of
  // the 2k numbers of a sequence point.
  for (std::size_t i = 0; i < k; ++i) coordinate[i] = coordinates.empty() ? i : coordinates[i];
  std::vector<double> a(k), b(k);
  Design design{k, std::vector<double>(n * (k + 2) * k)};
  const SobolSequence sequence(2 * k, seed);
  std::vector<double> ab(2 * k);
  for (std::size_t row = 0; row < n; ++row) {
    sequence.point(row, ab.data());
    for (std::size_t i = 0; i < k; ++i) {
      a[i] = ab[coordinate[i]];
      b[i] = ab[k + coordinate[i]];
    }
    // Each base row fills k + 2 consecutive points. With k = 3, base row 2 starts at point 10: A
    // is 10, B is 11, and 12 to 14 are A with one coordinate of B.
    double* out = design.values.data() + row * (k + 2) * k;
    std::copy(a.begin(), a.end(), out);
    std::copy(b.begin(), b.end(), out + k);
    for (std::size_t i = 0; i < k; ++i) {
      double* mixed = out + (2 + i) * k;
      std::copy(a.begin(), a.end(), mixed);
      mixed[i] = b[i];
    }
  }
  return design;
}

Design sobol_design(std::size_t n, std::size_t dimensions, std::uint64_t seed) {
  return {dimensions, sobol_points(n, dimensions, seed)};
}

}  // namespace lumora::fit
