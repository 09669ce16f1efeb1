/*
 * Checks that the runs of a fit survive being stored in a file and read again, and that a store
 * made for other inputs is not taken up by mistake. A twin study gives the Problem, and a Store is
 * opened on a path with that problem and a fingerprint text. The first store has to be closed
 * before the second opens the same file, so the tests end its life by a scope or a temporary. The
 * last test checks the fingerprint itself against a changed input file.
 */
#include "fit/store.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fit/fit_error.h"
#include "twin_fixture.h"

namespace lumora::fit {
namespace {

using namespace testing;

TEST(Store, RunsComeBackAsStoredByIdFailuresAndNaNIncluded) {
  const auto folder = fresh_folder("store");
  const auto study = write_twin(folder, 0.0, "[method]\nruns = 4\n");
  const Problem problem(read_study(study));
  const auto path = folder / "runs.sqlite";
  std::vector<RunRecord> runs(3);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // The ids run 2, 1, 0, so loaded[j] has to match runs[2 - j] when load() sorts by id.
    runs[i].id = static_cast<std::int64_t>(2 - i);  // stored out of order
    // 0.1 / 3 has no short decimal form, so a store that rounded its numbers would fail the exact
    // comparison below.
    runs[i].values = {1e-5 * static_cast<double>(i + 1), 0.1 / 3};
    runs[i].metrics.assign(1, MetricValues{});
    for (std::size_t m = 0; m < kMetricCount; ++m)
      runs[i].metrics[0][m] = 0.1 * static_cast<double>(m) + static_cast<double>(i);
    runs[i].ok = i != 1;
    runs[i].objective = runs[i].ok ? 1.0 / 3 + static_cast<double>(i) : std::nan("");
  }
  runs[1].failure = "twin: the wave-current boundary layer does not converge";
  runs[1].metrics[0][5] = std::nan("");
  {
    // Two calls of add show that a later batch joins the earlier one. The closing brace destroys
    // the store before the file is opened again.
    Store store(path, problem, "abc", false);
    store.add({runs[0]});
    store.add({runs[1], runs[2]});
  }
  Store again(path, problem, "abc", false);
  const std::vector<RunRecord> loaded = again.load();
  ASSERT_EQ(loaded.size(), 3u);
  for (std::size_t j = 0; j < 3; ++j) {
    const RunRecord& a = loaded[j];
    const RunRecord& b = runs[2 - j];
    EXPECT_EQ(a.id, static_cast<std::int64_t>(j));
    EXPECT_EQ(a.ok, b.ok);
    EXPECT_EQ(a.failure, b.failure);
    // NaN is unequal to itself, so EXPECT_EQ on a failed run's objective would fail even when it
    // came back right.
    EXPECT_EQ(std::isnan(a.objective), std::isnan(b.objective));
    if (a.ok) {
      EXPECT_EQ(a.objective, b.objective);  // the same double
    }
    EXPECT_EQ(a.values, b.values);
    for (std::size_t m = 0; m < kMetricCount; ++m) {
      if (std::isnan(b.metrics[0][m])) {
        EXPECT_TRUE(std::isnan(a.metrics[0][m]));
      } else {
        EXPECT_EQ(a.metrics[0][m], b.metrics[0][m]);
      }
    }
  }
  // No shared-memory or write-ahead files beside it.
  EXPECT_FALSE(std::filesystem::exists(folder / "runs.sqlite-wal"));
  EXPECT_FALSE(std::filesystem::exists(folder / "runs.sqlite-shm"));
  std::filesystem::remove_all(folder);
}

TEST(Store, AnotherFingerprintIsRefusedUnlessFresh) {
  const auto folder = fresh_folder("store-refuse");
  const Problem problem(read_study(write_twin(folder, 0.0, "[method]\nruns = 4\n")));
  const auto path = folder / "runs.sqlite";
  {
    // The temporary store is destroyed at the end of this statement, which leaves a file with one
    // run under "abc".
    Store(path, problem, "abc", false)
        .add({RunRecord{0, {1e-5, 0.001}, true, "", 1.0, {MetricValues{}}}});
  }
  // "abd" differs from "abc" in one letter, which is enough for a refusal. With the last argument
  // true the same file is accepted and starts with no runs.
  EXPECT_THROW(Store(path, problem, "abd", false), FitError);
  Store fresh(path, problem, "abd", true);
  EXPECT_TRUE(fresh.load().empty());
  std::filesystem::remove_all(folder);
}

TEST(Store, FingerprintFollowsTheInputFiles) {
  const auto folder = fresh_folder("fingerprint");
  const auto study = write_twin(folder, 0.0, "[method]\nruns = 4\n");
  const std::string before = fingerprint(Problem(read_study(study)));
  EXPECT_EQ(fingerprint(Problem(read_study(study))), before);
  // The study file stays the same and one data line is added to its input, so the change can only
  // be noticed through the input's contents.
  write_text(folder / "twin.in", read_text(folder / "twin.in") + "60 0.0 0.01\n");
  EXPECT_NE(fingerprint(Problem(read_study(study))), before);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lumora::fit
