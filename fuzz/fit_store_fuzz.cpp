// lumora-fit's store opened from arbitrary bytes, as a resumed fit opens its
// own store and as a merge opens the shards' stores.
//
// The study is the one in fuzz/fit_store_study (its seed stores in
// fuzz/corpus/fit_store were made by fitting it). Checked besides the
// sanitizers: every way in either refuses the file with a FitError (never
// another exception) or gives runs by id, each with a value for every fitted
// parameter and metrics for every experiment.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "fit/fit_error.h"
#include "fit/merge.h"
#include "fit/problem.h"
#include "fit/store.h"
#include "fit/study.h"
#include "require.h"
#include "scratch.h"

namespace {

namespace fit = lumora::fit;

struct Fixture {
  fit::Study study = fit::read_study(LUMORA_FUZZ_STUDY);
  fit::Problem problem{study};
  std::string hash = fit::fingerprint(problem);
};

const Fixture& fixture() {
  static const Fixture made;
  return made;
}

void check(const std::vector<fit::RunRecord>& runs) {
  const fit::Problem& problem = fixture().problem;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    require(i == 0 || runs[i - 1].id < runs[i].id);
    require(runs[i].values.size() == problem.dimensions());
    require(runs[i].metrics.size() == problem.experiments().size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fixture& f = fixture();
  const auto path = fuzz::scratch() / "flume.fit.sqlite";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::filesystem::remove(path.string() + "-journal");
  fuzz::write_bytes(path, bytes);
  try {
    check(fit::Store(path, f.problem, fit::Store::ReadOnly{}).load());
  } catch (const fit::FitError&) {
  }
  try {
    std::vector<fit::RunRecord> merged;
    fit::each_merged_run(f.problem, fit::checked_shards(f.problem, f.hash, {path}),
                         [&](fit::RunRecord&& run) { merged.push_back(std::move(run)); });
    check(merged);
  } catch (const fit::FitError&) {
  }
  fuzz::write_bytes(path, bytes);  // as it was: the merge only reads, but be sure
  try {
    fit::Store store(path, f.problem, f.hash, false);
    check(store.load());
  } catch (const fit::FitError&) {
  }
  return 0;
}
