// The shards of a study brought together: their stores checked to be the
// shards of this study, each given once, none missing and each whole, before
// anything is written; then their runs read one at a time, never all held.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fit/problem.h"

namespace lumora::fit {

// The stores in the order of their shards, each read whole to check its
// rows. Throws FitError, one line for each shard that is missing, given twice
// or not finished, or naming a store of another study or one that is not a
// shard's.
std::vector<std::filesystem::path> checked_shards(const Problem& problem,
                                                  const std::string& fingerprint,
                                                  const std::vector<std::filesystem::path>& stores);

// Every run of the checked stores handed over one at a time, shard by shard
// and by id within each.
void each_merged_run(const Problem& problem, const std::vector<std::filesystem::path>& shards,
                     const std::function<void(RunRecord&&)>& each);

}  // namespace lumora::fit
