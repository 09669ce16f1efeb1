/*
 * Checks the designs point by point, as coordinates in the unit cube, without running any model.
 * Each generator returns a Design whose points lie one after another in a flat array, so the tests
 * for trajectories and mixed rows find their blocks by index arithmetic alone. Random designs are
 * pinned by their structure and by repeatability from a seed, and the grid by its exact values.
 */
#include "fit/samplers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace lumora::fit {
namespace {

TEST(LatinHypercube, OnePointInEachStratumOfEachAxis) {
  const Design d = latin_hypercube(50, 3, 7);
  ASSERT_EQ(d.size(), 50u);
  for (std::size_t axis = 0; axis < 3; ++axis) {
    std::set<int> strata;
    for (std::size_t i = 0; i < d.size(); ++i) {
      const double x = d.point(i)[axis];
      ASSERT_GE(x, 0);
      ASSERT_LT(x, 1);
      // Truncation gives the stratum: 0.37 * 50 = 18.5 falls in stratum 18. The range checks above
      // keep the index within 0 to 49, so 50 distinct indices from 50 points leave no stratum
      // empty or shared.
      strata.insert(static_cast<int>(x * 50));
    }
    EXPECT_EQ(strata.size(), 50u);
  }
}

TEST(LatinHypercube, MadeWholeFromTheSeed) {
  EXPECT_EQ(latin_hypercube(20, 2, 3).values, latin_hypercube(20, 2, 3).values);
  EXPECT_NE(latin_hypercube(20, 2, 3).values, latin_hypercube(20, 2, 4).values);
  // A longer design does not start with a shorter one's points; but each is whole.
  EXPECT_EQ(latin_hypercube(0, 2, 3).size(), 0u);
}

TEST(FullGrid, LastAxisFastestAndBoundsIncluded) {
  const Design d = full_grid(3, 2);
  ASSERT_EQ(d.size(), 9u);
  // Read in pairs, one per point: (0, 0), (0, 0.5), (0, 1), (0.5, 0) and so on.
  const std::vector<double> expected = {0,   0,   0, 0.5, 0, 1, 0.5, 0, 0.5,
                                        0.5, 0.5, 1, 1,   0, 1, 0.5, 1, 1};
  EXPECT_EQ(d.values, expected);
  // A single level cannot include both bounds, so it sits at the middle of the axis.
  EXPECT_EQ(full_grid(1, 2).values, (std::vector<double>{0.5, 0.5}));
}

TEST(MorrisTrajectories, EachStepChangesOneCoordinateByDelta) {
  const std::size_t k = 4;
  const Design d = morris_trajectories(10, k, 5);
  ASSERT_EQ(d.size(), 10 * (k + 1));
  for (std::size_t t = 0; t < 10; ++t) {
    std::set<std::size_t> moved;
    for (std::size_t step = 0; step < k; ++step) {
      // A trajectory fills k + 1 = 5 consecutive points; trajectory 2 at step 1 compares points 11
      // and 12. The last point of one trajectory is never compared with the first of the next.
      const double* a = d.point(t * (k + 1) + step);
      const double* b = d.point(t * (k + 1) + step + 1);
      int changed = 0;
      for (std::size_t j = 0; j < k; ++j) {
        // Exact comparison: a coordinate that does not move must be carried over bit for bit,
        // while the size of a move may be off by rounding.
        if (a[j] != b[j]) {
          ++changed;
          moved.insert(j);
          EXPECT_NEAR(std::abs(b[j] - a[j]), kMorrisDelta, 1e-15);
        }
        EXPECT_GE(b[j], -1e-15);
        EXPECT_LE(b[j], 1 + 1e-15);
      }
      EXPECT_EQ(changed, 1);
    }
    EXPECT_EQ(moved.size(), k);  // every axis once per trajectory
  }
}

TEST(Saltelli, MixedRowsTakeOneCoordinateFromB) {
  const std::size_t k = 3;
  const Design d = saltelli(5, k, 9);
  ASSERT_EQ(d.size(), 5 * (k + 2));
  for (std::size_t row = 0; row < 5; ++row) {
    const double* a = d.point(row * (k + 2));
    const double* b = d.point(row * (k + 2) + 1);
    for (std::size_t i = 0; i < k; ++i) {
      // Each base row holds A, B and then k mixed points. With k = 3, row 1 starts at point 5, and
      // point 8 is its A with coordinate 1 taken from B.
      const double* mixed = d.point(row * (k + 2) + 2 + i);
      for (std::size_t j = 0; j < k; ++j) EXPECT_EQ(mixed[j], j == i ? b[j] : a[j]);
    }
  }
}

// Axis i takes coordinate c[i] of the sequence for A and k + c[i] for B: the
// same numbers as the plain design, moved between the axes.
TEST(Saltelli, CoordinatesGoToTheAxesAsGiven) {
  const std::size_t k = 3;
  const std::vector<std::size_t> coordinate = {2, 0, 1};
  const Design plain = saltelli(8, k, 4);
  const Design moved = saltelli(8, k, 4, coordinate);
  ASSERT_EQ(moved.size(), plain.size());
  for (std::size_t row = 0; row < 8; ++row) {
    for (std::size_t point : {std::size_t{0}, std::size_t{1}}) {  // A, B
      const double* p = plain.point(row * (k + 2) + point);
      const double* m = moved.point(row * (k + 2) + point);
      for (std::size_t i = 0; i < k; ++i) EXPECT_EQ(m[i], p[coordinate[i]]);
    }
  }
}

}  // namespace
}  // namespace lumora::fit
