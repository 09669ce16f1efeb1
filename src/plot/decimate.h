// Thins a curve of any length to a few thousand points while it streams in,
// keeping the extremes: the points are cut, in the order they come, into
// buckets of equal count, and each bucket keeps its lowest and its highest
// point. Memory stays bounded whatever the number of points.
#pragma once

#include <cstddef>
#include <vector>

namespace lumora {

struct Point {
  double x = 0;
  double y = 0;
};

class Decimator {
 public:
  // The buckets never exceed max_buckets (even, at least 2), so at most
  // 2 * max_buckets points come out.
  explicit Decimator(std::size_t max_buckets = kDefaultBuckets);

  static constexpr std::size_t kDefaultBuckets = 2048;

  void add(double x, double y);

  // The kept points in the order they came: every point while their number
  // fits into max_buckets; beyond, each bucket's lowest point (the earliest
  // of equal ones) and highest point (the latest of equal ones), one point
  // for a bucket of a single point. So a bucket of a constant value keeps its
  // first and last point.
  std::vector<Point> points() const;

  // Points added so far, and how many of them share one bucket (a power of 2).
  std::size_t added() const { return added_; }
  std::size_t bucket_size() const { return bucket_size_; }

 private:
  struct Extreme {
    Point point;
    std::size_t index = 0;  // order of arrival
  };
  struct Bucket {
    Extreme low;
    Extreme high;
    std::size_t count = 0;
  };

  // Halves the number of buckets by joining neighbours.
  void merge_pairs();

  std::size_t max_buckets_;
  std::size_t bucket_size_ = 1;
  std::size_t added_ = 0;
  std::vector<Bucket> buckets_;
};

}  // namespace lumora
