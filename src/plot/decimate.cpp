/*
 * Fills buckets one after another and, when their limit is reached, joins them in pairs so that
 * each holds twice as many points. add changes only the last bucket; the others are full, and
 * merge_pairs relies on that. The arrival index kept with each extreme lets points put low and
 * high back in order.
 */
#include "plot/decimate.h"

#include <algorithm>

namespace lumora {

// An odd limit is rounded up, 5 to 6, and 0 becomes 2, so that each bucket has a partner when
// pairs are joined.
Decimator::Decimator(std::size_t max_buckets)
    : max_buckets_(std::max<std::size_t>(2, max_buckets + max_buckets % 2)) {
  buckets_.reserve(max_buckets_);
}

void Decimator::add(double x, double y) {
  const Extreme here{{x, y}, added_++};
  if (buckets_.empty() || buckets_.back().count == bucket_size_) {
    if (buckets_.size() == max_buckets_) merge_pairs();
    // After a merge the last bucket is full at the doubled size: with a limit of 4, the fifth
    // point turns four buckets of 1 into two of 2 and opens a third.
    if (buckets_.empty() || buckets_.back().count == bucket_size_) {
      buckets_.push_back({here, here, 1});
      return;
    }
  }
  Bucket& bucket = buckets_.back();
  if (y < bucket.low.point.y) bucket.low = here;
  if (y >= bucket.high.point.y) bucket.high = here;
  ++bucket.count;
}

void Decimator::merge_pairs() {
  // Called when every bucket is full and their number is even.
  std::size_t kept = 0;
  for (std::size_t i = 0; i + 1 < buckets_.size(); i += 2) {
    const Bucket& early = buckets_[i];
    const Bucket& late = buckets_[i + 1];
    Bucket joined;
    joined.low = late.low.point.y < early.low.point.y ? late.low : early.low;
    joined.high = late.high.point.y >= early.high.point.y ? late.high : early.high;
    joined.count = early.count + late.count;
    buckets_[kept++] = joined;
  }
  buckets_.resize(kept);
  bucket_size_ *= 2;
}

std::vector<Point> Decimator::points() const {
  std::vector<Point> out;
  out.reserve(2 * buckets_.size());
  for (const Bucket& bucket : buckets_) {
    if (bucket.low.index == bucket.high.index) {
      out.push_back(bucket.low.point);
    } else if (bucket.low.index < bucket.high.index) {
      out.push_back(bucket.low.point);
      out.push_back(bucket.high.point);
    } else {
      out.push_back(bucket.high.point);
      out.push_back(bucket.low.point);
    }
  }
  return out;
}

}  // namespace lumora
