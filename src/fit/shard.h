// A shard of a sampling design: shard I of N holds the runs whose id % N is
// I - 1, so that every shard gets a share of each part of the design (the
// blocks of a Sobol design, the trajectories of a Morris one) and costs about
// the same. Shards run apart (array tasks of a cluster) and are merged.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace lumora::fit {

struct Shard {
  int index = 1;  // 1 to count
  int count = 1;
};

// "I/N" with 1 <= I <= N; throws FitError naming the text otherwise.
Shard parse_shard(const std::string& text);

// Whether the run of this id falls to the shard.
bool owns(const Shard& shard, std::int64_t id);

// How many of the runs 0 .. runs - 1 fall to the shard.
std::size_t owned_runs(const Shard& shard, std::size_t runs);

// BASE.shard-I-of-N.sqlite
std::filesystem::path shard_store_path(const std::filesystem::path& base, const Shard& shard);

// "shard I of N", for messages.
std::string shard_name(const Shard& shard);

}  // namespace lumora::fit
