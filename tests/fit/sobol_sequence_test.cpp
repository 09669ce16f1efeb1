#include "fit/sobol_sequence.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace lumora::fit {
namespace {

// The first eight points of the plain sequence in Gray-code order, worked out
// by hand from Joe and Kuo's direction numbers: dimension 1 (all m = 1),
// dimension 2 (s = 1, m = 1), dimension 3 (s = 2, a = 1, m = 1 3) and
// dimension 7 (s = 4, a = 4, m = 1 3 5 13).
TEST(SobolSequence, FirstPlainPointsFollowThePublishedDirectionNumbers) {
  const SobolSequence plain(7, std::nullopt);
  const double expected[8][4] = {
      {0, 0, 0, 0},
      {0.5, 0.5, 0.5, 0.5},
      {0.75, 0.25, 0.25, 0.25},
      {0.25, 0.75, 0.75, 0.75},
      {0.375, 0.375, 0.625, 0.375},
      {0.875, 0.875, 0.125, 0.875},
      {0.625, 0.125, 0.875, 0.125},
      {0.125, 0.625, 0.375, 0.625},
  };
  const std::size_t shown[] = {0, 1, 2, 6};
  std::vector<double> point(7);
  for (std::size_t i = 0; i < 8; ++i) {
    plain.point(i, point.data());
    for (std::size_t c = 0; c < 4; ++c) EXPECT_EQ(point[shown[c]], expected[i][c]) << i << " " << c;
  }
}

// Scrambling keeps what makes the sequence worth having: the first 2^m points
// put one point in each of the 2^m equal cells of every axis, and two axes
// together fill each of the 2^m cells of a 2^(m/2) by 2^(m/2) grid.
TEST(SobolSequence, ScrambledPointsStayBalancedAndComeFromTheSeed) {
  constexpr std::size_t n = 256, dims = 12;
  const std::vector<double> a = sobol_points(n, dims, 5);
  EXPECT_EQ(a, sobol_points(n, dims, 5));
  EXPECT_NE(a, sobol_points(n, dims, 6));
  for (std::size_t d = 0; d < dims; ++d) {
    std::set<std::size_t> cells;
    for (std::size_t i = 0; i < n; ++i) cells.insert(static_cast<std::size_t>(a[i * dims + d] * n));
    EXPECT_EQ(cells.size(), n) << d;
  }
  for (std::size_t d : {0, 5, 10}) {
    std::set<std::size_t> cells;
    for (std::size_t i = 0; i < n; ++i) {
      cells.insert(static_cast<std::size_t>(a[i * dims + d] * 16) * 16 +
                   static_cast<std::size_t>(a[i * dims + d + 1] * 16));
    }
    EXPECT_EQ(cells.size(), n) << d;
  }
}

TEST(SobolSequence, PowersOfTwo) {
  struct Case {
    std::uint64_t n, below, above;
    bool power;
  };
  for (const Case& c : {Case{1, 1, 1, true}, Case{1000, 512, 1024, false},
                        Case{1024, 1024, 1024, true}, Case{3, 2, 4, false}}) {
    EXPECT_EQ(is_power_of_two(c.n), c.power) << c.n;
    EXPECT_EQ(power_of_two_below(c.n), c.below) << c.n;
    EXPECT_EQ(power_of_two_above(c.n), c.above) << c.n;
  }
}

}  // namespace
}  // namespace lumora::fit
