// The shards of a study brought together: their stores checked to be the
// shards of this study, each given once, none missing and each whole, before
// anything is written.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "fit/problem.h"

namespace lumora::fit {

// Every run of the stores, by id. Throws FitError, one line for each shard
// that is missing, given twice or not finished, or naming a store of another
// study or one that is not a shard's.
std::vector<RunRecord> merged_runs(const Problem& problem, const std::string& fingerprint,
                                   const std::vector<std::filesystem::path>& stores);

}  // namespace lumora::fit
