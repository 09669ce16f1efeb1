// The optimisers on Rosenbrock's function over [-2, 2]^2 (minimum 0 at 1, 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fit/dds.h"
#include "fit/fit_error.h"
#include "fit/polish.h"

namespace lumora::fit {
namespace {

double rosenbrock(const std::vector<double>& u) {
  const double x = -2 + 4 * u[0], y = -2 + 4 * u[1];
  return 100 * (y - x * x) * (y - x * x) + (1 - x) * (1 - x);
}

double run_dds(std::uint64_t seed, std::vector<double>* best = nullptr) {
  Dds dds(2, 3000, seed);
  for (std::vector<double> batch; !(batch = dds.propose()).empty();) {
    std::vector<double> objectives;
    for (std::size_t c = 0; c * 2 < batch.size(); ++c) {
      objectives.push_back(rosenbrock({batch[2 * c], batch[2 * c + 1]}));
    }
    dds.tell(objectives);
  }
  if (best) *best = dds.best_point();
  return dds.best_objective();
}

// DDS is a global search: it finds the valley, not its floor (the polish does
// that), and a seed may end up a little higher along it. The median of five
// seeds comes within 0.05 of the minimum, all within 0.5.
TEST(Dds, ApproachesTheMinimumOfRosenbrock) {
  std::vector<double> results;
  for (std::uint64_t seed = 1; seed <= 5; ++seed) results.push_back(run_dds(seed));
  std::sort(results.begin(), results.end());
  EXPECT_LT(results[2], 0.05);
  EXPECT_LT(results[4], 0.5);
  EXPECT_EQ(run_dds(1), run_dds(1));  // from the seed alone
}

TEST(Dds, ThenPolishReachesTheFloorOfTheValley) {
  std::vector<double> best;
  run_dds(1, &best);
  const std::vector<double> x = polish(Polish::bobyqa, 500, best, rosenbrock);
  EXPECT_LT(rosenbrock(x), 1e-8);
}

TEST(Dds, SpendsItsBudgetAndSkipsFailedRuns) {
  Dds dds(3, 20, 2);
  std::size_t proposed = 0;
  for (std::vector<double> batch; !(batch = dds.propose()).empty();) {
    proposed += batch.size() / 3;
    for (double x : batch) {
      EXPECT_GE(x, 0);
      EXPECT_LE(x, 1);
    }
    dds.tell(std::vector<double>(batch.size() / 3, std::nan("")));
  }
  EXPECT_EQ(proposed, 20u);
  EXPECT_TRUE(dds.best_point().empty());
}

TEST(Polish, EachMethodFindsTheMinimumOfRosenbrock) {
  for (Polish method : {Polish::bobyqa, Polish::neldermead, Polish::sbplx}) {
    int calls = 0;
    const std::vector<double> x =
        polish(method, 3000, {0.4, 0.6}, [&](const std::vector<double>& u) {
          ++calls;
          return rosenbrock(u);
        });
    EXPECT_NEAR(-2 + 4 * x[0], 1, 1e-3) << static_cast<int>(method);
    EXPECT_NEAR(-2 + 4 * x[1], 1, 2e-3) << static_cast<int>(method);
    EXPECT_LE(calls, 3000);
  }
}

TEST(Polish, KeepsToItsBudgetAndSurvivesFailures) {
  int calls = 0;
  polish(Polish::bobyqa, 25, {0.5, 0.5}, [&](const std::vector<double>& u) {
    ++calls;
    return u[0] > 0.52 ? std::nan("") : rosenbrock(u);
  });
  EXPECT_LE(calls, 25);
}

// An error of a run (a store that cannot be written) ends the polish at once
// and reaches the caller unchanged, with NLopt's optimiser freed: the
// AddressSanitizer build's leak check fails this test otherwise.
TEST(Polish, AFailedRunEndsItWithItsErrorAndFreesTheOptimiser) {
  for (Polish method : {Polish::bobyqa, Polish::neldermead, Polish::sbplx}) {
    int calls = 0;
    try {
      polish(method, 100, {0.5, 0.5}, [&](const std::vector<double>& u) {
        if (++calls == 3) throw FitError("flume.fit.sqlite: cannot be written");
        return rosenbrock(u);
      });
      ADD_FAILURE() << static_cast<int>(method);
    } catch (const FitError& error) {
      EXPECT_STREQ(error.what(), "flume.fit.sqlite: cannot be written");
    }
    EXPECT_EQ(calls, 3) << static_cast<int>(method);
  }
}

}  // namespace
}  // namespace lumora::fit
