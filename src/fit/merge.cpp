/*
 * Checks a set of shard stores as a whole, then hands over their runs. Each store is opened
 * read-only, compared with the study's fingerprint and with the first store's number of shards,
 * and read through to count the runs that fall to it. A store that does not belong ends the check
 * at once, while missing, repeated and unfinished shards are gathered into one error. The second
 * step opens the stores again, in the order the check returned.
 */
#include "fit/merge.h"

#include <map>
#include <optional>

#include "fit/fit_error.h"
#include "fit/runner.h"
#include "fit/shard.h"
#include "fit/store.h"

namespace lumora::fit {

namespace {

constexpr const char* kPrefix = "lumora-fit merge: ";

// A shard's store and how many of the runs that fall to it (of the method's) it holds.
struct ShardRuns {
  std::filesystem::path path;
  std::size_t owned = 0;
};

// Lines of problems with the set of shards, in the order of the shards.
std::string problems_of(const std::map<int, std::vector<ShardRuns>>& shards, int count,
                        std::size_t method_runs) {
  std::string out;
  auto add = [&](const std::string& line) {
    if (!out.empty()) out.push_back('\n');
    out.append(kPrefix).append(line);
  };
  // Goes through the expected indices rather than the map's entries, since a missing shard has no
  // entry.
  for (int index = 1; index <= count; ++index) {
    const Shard shard{index, count};
    const auto found = shards.find(index);
    if (found == shards.end()) {
      add(shard_name(shard) + " is missing");
      continue;
    }
    if (found->second.size() > 1) {
      add(shard_name(shard) + " is given twice (" + found->second[0].path.string() + ", " +
          found->second[1].path.string() + ")");
      continue;
    }
    const std::size_t planned = owned_runs(shard, method_runs);
    const std::size_t stored = found->second[0].owned;
    if (stored < planned) {
      add(shard_name(shard) + " is unfinished: " + std::to_string(stored) + " of " +
          std::to_string(planned) + " runs in " + found->second[0].path.string() +
          " (run it again: it resumes)");
    }
  }
  return out;
}

}  // namespace

std::vector<std::filesystem::path> checked_shards(
    const Problem& problem, const std::string& fingerprint,
    const std::vector<std::filesystem::path>& stores) {
  if (stores.empty()) {
    throw FitError(std::string(kPrefix) +
                   "name the stores of the shards (BASE.shard-I-of-N.sqlite)");
  }
  const std::size_t method_runs = planned_runs(problem.study());
  // Sorted by shard index, whatever order the stores were named in; the vector keeps a shard given
  // twice visible.
  std::map<int, std::vector<ShardRuns>> shards;
  std::optional<Shard> first;
  std::filesystem::path first_path;
  for (const std::filesystem::path& path : stores) {
    const Store store(path, problem, Store::ReadOnly{});
    if (!store.shard()) {
      throw FitError(std::string(kPrefix) + path.string() +
                     " is the store of a whole fit, not of a shard");
    }
    if (store.hash() != fingerprint) {
      throw FitError(std::string(kPrefix) + path.string() +
                     " holds the runs of another study (or of other input files) than " +
                     problem.study().path.string());
    }
    const Shard shard = *store.shard();
    // The first store sets the number of shards the others must share: shard 1 of 4 beside shard 2
    // of 3 is refused.
    if (!first) {
      first = shard;
      first_path = path;
    } else if (shard.count != first->count) {
      throw FitError(std::string(kPrefix) + path.string() + " is " + shard_name(shard) + " but " +
                     first_path.string() + " is " + shard_name(*first) +
                     ": the stores come from splits into different numbers of shards");
    }
    // Every row read (and checked) now, so that a damaged one stops the merge before it writes.
    ShardRuns runs{path, 0};
    store.load([&](RunRecord&& run) {
      // Other ids are read but not counted, so that `owned` compares directly with owned_runs in
      // problems_of.
      if (run.id >= 0 && static_cast<std::size_t>(run.id) < method_runs && owns(shard, run.id)) {
        ++runs.owned;
      }
    });
    shards[shard.index].push_back(std::move(runs));
  }
  // `first` is set here: the list was not empty, and each store that passed the checks had a
  // shard.
  const std::string problems = problems_of(shards, first->count, method_runs);
  if (!problems.empty()) throw FitError(problems);

  std::vector<std::filesystem::path> paths;
  // With no problems found, each expected shard has exactly one store, so the first entry is the
  // only one.
  for (const auto& [index, given] : shards) paths.push_back(given[0].path);
  return paths;
}

void each_merged_run(const Problem& problem, const std::vector<std::filesystem::path>& shards,
                     const std::function<void(RunRecord&&)>& each) {
  for (const std::filesystem::path& path : shards) {
    // The temporary store lives until its load returns, so the stores are open one after another.
    Store(path, problem, Store::ReadOnly{}).load(each);
  }
}

}  // namespace lumora::fit
