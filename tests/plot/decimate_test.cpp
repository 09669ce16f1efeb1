#include "plot/decimate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace lumora {
namespace {

TEST(Decimator, KeepsEveryPointWhileTheyFit) {
  Decimator curve(8);
  for (int i = 0; i < 8; ++i) curve.add(i, i * i);
  const std::vector<Point> points = curve.points();
  ASSERT_EQ(points.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(points[i].x, i);
    EXPECT_EQ(points[i].y, i * i);
  }
  EXPECT_EQ(curve.bucket_size(), 1u);
}

TEST(Decimator, KeepsTheLowestAndHighestOfEachBucketInTimeOrder) {
  // Nine points fit into four buckets once they hold 4 points each: 4, 4, 1.
  Decimator curve(4);
  const double ys[] = {5, 1, 9, 3, /**/ 2, 8, 8, 2, /**/ 7};
  for (int i = 0; i < 9; ++i) curve.add(i, ys[i]);
  EXPECT_EQ(curve.bucket_size(), 4u);
  const std::vector<Point> points = curve.points();
  // First bucket: low 1 at x=1, high 9 at x=2. Second: the earliest of the
  // equal lows (x=4) and the latest of the equal highs (x=6). Third: alone.
  ASSERT_EQ(points.size(), 5u);
  EXPECT_EQ(points[0].x, 1);
  EXPECT_EQ(points[1].x, 2);
  EXPECT_EQ(points[2].x, 4);
  EXPECT_EQ(points[3].x, 6);
  EXPECT_EQ(points[4].x, 8);
}

TEST(Decimator, PutsTheHighBeforeTheLowWhenItCameFirst) {
  Decimator curve(2);
  for (double y : {9.0, 4.0, 1.0, 6.0, /**/ 3.0}) curve.add(curve.added(), y);
  const std::vector<Point> points = curve.points();
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].y, 9.0);
  EXPECT_EQ(points[1].y, 1.0);
  EXPECT_EQ(points[2].y, 3.0);
}

TEST(Decimator, AConstantKeepsTheEndsOfEachBucket) {
  Decimator curve(4);
  for (int i = 0; i < 16; ++i) curve.add(i, 0.25);
  const std::vector<Point> points = curve.points();
  ASSERT_EQ(points.size(), 8u);
  for (std::size_t k = 0; k < points.size(); k += 2) {
    EXPECT_EQ(points[k].x, 2 * k);          // first point of the bucket
    EXPECT_EQ(points[k + 1].x, 2 * k + 3);  // its last point
  }
}

TEST(Decimator, AMillionPointsComeDownToAFewThousandWithTheirSpikes) {
  Decimator curve;  // the default used for every curve of the page
  constexpr int kPoints = 1'000'000;
  for (int i = 0; i < kPoints; ++i) {
    double y = std::sin(i * 1e-4);
    if (i == 123'457) y = 50.0;  // a one-line spike must survive
    if (i == 876'543) y = -50.0;
    curve.add(i, y);
  }
  const std::vector<Point> points = curve.points();
  const std::size_t buckets = (kPoints + curve.bucket_size() - 1) / curve.bucket_size();
  EXPECT_LE(buckets, Decimator::kDefaultBuckets);
  EXPECT_GT(buckets, Decimator::kDefaultBuckets / 2);
  EXPECT_EQ(points.size(), 2 * buckets);  // no bucket of a single point: 10^6 = 2^6 * 15625
  EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                             [](const Point& a, const Point& b) { return a.x < b.x; }));
  const auto highest = std::max_element(points.begin(), points.end(),
                                        [](const Point& a, const Point& b) { return a.y < b.y; });
  const auto lowest = std::min_element(points.begin(), points.end(),
                                       [](const Point& a, const Point& b) { return a.y < b.y; });
  EXPECT_EQ(highest->x, 123'457);
  EXPECT_EQ(lowest->x, 876'543);
}

}  // namespace
}  // namespace lumora
