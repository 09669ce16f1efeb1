// Shards of a design: I/N read or refused, and every run in exactly one shard.
#include "fit/shard.h"

#include <gtest/gtest.h>

#include "fit/fit_error.h"

namespace lumora::fit {
namespace {

// The index counts from 1, and the store path is the given stem with the shard added, so shards of
// one design write to different files.
TEST(Shard, ReadsIOverN) {
  const Shard shard = parse_shard("3/4");
  EXPECT_EQ(shard.index, 3);
  EXPECT_EQ(shard.count, 4);
  EXPECT_EQ(shard_store_path("out/flume", shard), "out/flume.shard-3-of-4.sqlite");
  EXPECT_EQ(shard_name(shard), "shard 3 of 4");
}

TEST(Shard, RefusesWhatIsNotAShard) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"5/4", "lumora-fit: --shard 5/4: the shard must be 1 to 4"},
      {"0/4", "lumora-fit: --shard 0/4: the shard must be 1 to 4"},
      {"-1/4", "lumora-fit: --shard -1/4: the shard must be 1 to 4"},
      {"1/0", "lumora-fit: --shard 1/0: give it as I/N, shard I of N (1 to N)"},
      {"2", "lumora-fit: --shard 2: give it as I/N, shard I of N (1 to N)"},
      {"1/4x", "lumora-fit: --shard 1/4x: give it as I/N, shard I of N (1 to N)"},
      {"/4", "lumora-fit: --shard /4: give it as I/N, shard I of N (1 to N)"},
  };
  for (const auto& c : cases) {
    try {
      parse_shard(c.text);
      // Reached only if nothing was thrown; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << c.text << " was taken";
    } catch (const FitError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(Shard, EveryRunFallsToExactlyOneShard) {
  for (int count : {1, 2, 3, 7}) {
    // Includes no runs at all and fewer runs than shards, such as 5 runs over 7 shards, where some
    // shards must own nothing.
    for (std::size_t runs : {0u, 1u, 5u, 22u}) {
      std::vector<int> owners(runs, 0);
      std::size_t owned = 0;
      for (int index = 1; index <= count; ++index) {
        const Shard shard{index, count};
        // Run ids count from 0 although shard indices count from 1.
        for (std::size_t id = 0; id < runs; ++id)
          owners[id] += owns(shard, static_cast<std::int64_t>(id));
        owned += owned_runs(shard, runs);
        std::size_t counted = 0;
        for (std::size_t id = 0; id < runs; ++id)
          counted += owns(shard, static_cast<std::int64_t>(id));
        EXPECT_EQ(owned_runs(shard, runs), counted) << index << "/" << count << " of " << runs;
      }
      EXPECT_EQ(owned, runs);
      // The total alone could hide an error: owners of 2, 0, 1, 1, 1 also add up to 5 runs.
      for (int owners_of_run : owners) EXPECT_EQ(owners_of_run, 1);
    }
  }
}

}  // namespace
}  // namespace lumora::fit
