#include "fit/run_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumora::fit {
namespace {

RunRecord run(std::int64_t id, bool ok = true) {
  RunRecord r;
  r.id = id;
  r.ok = ok;
  r.objective = ok ? 0.5 * static_cast<double>(id) : std::nan("");
  r.values = {static_cast<double>(id), -static_cast<double>(id)};
  return r;
}

// Runs finish in any order (threads, a resume filling holes, a dream block
// stored chain by chain): the rows come out by id, each with its own values.
TEST(RunTable, RowsByIdWhateverTheOrderAdded) {
  const std::vector<std::vector<std::int64_t>> orders = {
      {0, 1, 2, 3, 4, 5},        // a design's, in order
      {5, 4, 3, 2, 1, 0},        // the worst order
      {1, 0, 3, 2, 5, 4},        // threads finishing close to their order
      {0, 2, 4, 1, 3, 5},        // holes of a resume filled after
      {-7, 0, 1, 2, 3, 1 << 30}  // ids a store may hold outside the design
  };
  for (const std::vector<std::int64_t>& order : orders) {
    RunTable table(2);
    for (std::int64_t id : order) table.add(run(id, id % 3 != 2));
    std::vector<std::int64_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(table.size(), sorted.size());
    for (std::size_t row = 0; row < table.size(); ++row) {
      const std::int64_t id = sorted[row];
      SCOPED_TRACE(id);
      EXPECT_EQ(table.id(row), id);
      EXPECT_EQ(table.ok(row), id % 3 != 2);
      EXPECT_EQ(std::isnan(table.objective(row)), id % 3 == 2);
      ASSERT_EQ(table.values(row).size(), 2u);
      EXPECT_EQ(table.values(row)[0], static_cast<double>(id));
      EXPECT_EQ(table.values(row)[1], -static_cast<double>(id));
      EXPECT_EQ(table.find(id), row);
    }
  }
}

TEST(RunTable, LookUpTellsStoredFromMissingAndARunAgainReplacesIt) {
  RunTable table(2);
  for (std::int64_t id : {0, 1, 3, 4}) table.add(run(id));  // 2 missing: ids 3, 4 not at their row
  table.add(run(1, false));
  EXPECT_EQ(table.size(), 4u);
  EXPECT_FALSE(table.find(2));
  EXPECT_FALSE(table.find(-1));
  EXPECT_FALSE(table.find(5));
  EXPECT_EQ(table.find(4), 3u);
  ASSERT_TRUE(table.outcome(1));
  EXPECT_FALSE(table.outcome(1)->ok);
  ASSERT_TRUE(table.outcome(3));
  EXPECT_TRUE(table.outcome(3)->ok);
  EXPECT_EQ(table.outcome(3)->objective, 1.5);
  EXPECT_EQ(table.values(*table.find(4))[0], 4.0);
  const RunRecord back = table.record(*table.find(3));
  EXPECT_EQ(back.id, 3);
  EXPECT_EQ(back.values, (std::vector<double>{3.0, -3.0}));
  EXPECT_TRUE(back.metrics.empty());
}

}  // namespace
}  // namespace lumora::fit
