// The optimisers on Rosenbrock's function over [-2, 2]^2 (minimum 0 at 1, 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "fit/dds.h"
#include "fit/polish.h"
#include "fit/sceua.h"

namespace lumora::fit {
namespace {

double rosenbrock(const std::vector<double>& u) {
  const double x = -2 + 4 * u[0], y = -2 + 4 * u[1];
  return 100 * (y - x * x) * (y - x * x) + (1 - x) * (1 - x);
}

using Objective = double (*)(const std::vector<double>&);

// Griewank's function in 10 dimensions over [-600, 600]^10 (minimum 0 at the
// origin), many local minima on a bowl.
double griewank(const std::vector<double>& u) {
  double sum = 0, product = 1;
  for (std::size_t i = 0; i < u.size(); ++i) {
    const double x = -600 + 1200 * u[i];
    sum += x * x / 4000;
    product *= std::cos(x / std::sqrt(static_cast<double>(i + 1)));
  }
  return 1 + sum - product;
}

double run_dds(Objective f, std::size_t k, std::size_t budget, std::uint64_t seed,
               std::size_t batch = 1, std::vector<double>* best = nullptr) {
  Dds dds(k, budget, seed, batch);
  for (std::vector<double> points; !(points = dds.propose()).empty();) {
    std::vector<double> objectives;
    for (std::size_t c = 0; c * k < points.size(); ++c) {
      objectives.push_back(f({points.begin() + c * k, points.begin() + (c + 1) * k}));
    }
    dds.tell(objectives);
  }
  if (best) *best = dds.best_point();
  return dds.best_objective();
}

double median_of_five(const std::function<double(std::uint64_t)>& run) {
  std::vector<double> results;
  for (std::uint64_t seed = 1; seed <= 5; ++seed) results.push_back(run(seed));
  std::sort(results.begin(), results.end());
  return results[2];
}

// DDS is a global search: it finds the valley, not its floor (the polish does
// that). The median of five seeds comes close to the minimum; batches of 8
// cost some of the way with the same budget.
TEST(Dds, ApproachesTheMinimaOfRosenbrockAndGriewank) {
  struct Case {
    const char* name;
    Objective f;
    std::size_t k, budget, batch;
    double within;
  };
  for (const Case& c : {Case{"rosenbrock", rosenbrock, 2, 3000, 1, 0.06},
                        Case{"rosenbrock in batches", rosenbrock, 2, 3000, 8, 0.06},
                        Case{"griewank", griewank, 10, 5000, 1, 0.4},
                        Case{"griewank in batches", griewank, 10, 5000, 8, 0.6}}) {
    const double median = median_of_five(
        [&](std::uint64_t seed) { return run_dds(c.f, c.k, c.budget, seed, c.batch); });
    EXPECT_LT(median, c.within) << c.name;
    // From the seed alone.
    EXPECT_EQ(run_dds(c.f, c.k, c.budget, 1, c.batch), run_dds(c.f, c.k, c.budget, 1, c.batch));
  }
}

double run_sceua(Objective f, std::size_t k, std::size_t budget, std::uint64_t seed,
                 SceuaOptions options = {}, std::size_t* used = nullptr) {
  Sceua sceua(k, budget, seed, options);
  for (std::vector<double> points; !(points = sceua.propose()).empty();) {
    // Never more points at once than complexes, after the first population.
    if (sceua.proposed() > sceua.population()) {
      EXPECT_LE(points.size(), k * options.complexes);
    }
    std::vector<double> objectives;
    for (std::size_t c = 0; c * k < points.size(); ++c) {
      objectives.push_back(f({points.begin() + c * k, points.begin() + (c + 1) * k}));
    }
    sceua.tell(objectives);
  }
  if (used) *used = sceua.proposed();
  return sceua.best_objective();
}

// SCE-UA reaches the floor of Rosenbrock's valley and the global minimum of
// Griewank's function, and stops by itself once it no longer improves.
TEST(Sceua, FindsTheMinimaOfRosenbrockAndGriewank) {
  struct Case {
    const char* name;
    Objective f;
    std::size_t k, budget;
    double within;
  };
  for (const Case& c : {Case{"rosenbrock", rosenbrock, 2, 3000, 1e-6},
                        Case{"griewank", griewank, 10, 8000, 0.02}}) {
    std::size_t used = 0;
    const double median = median_of_five(
        [&](std::uint64_t seed) { return run_sceua(c.f, c.k, c.budget, seed, {}, &used); });
    EXPECT_LT(median, c.within) << c.name;
    EXPECT_LT(used, c.budget) << c.name;  // converged before the budget
    EXPECT_EQ(run_sceua(c.f, c.k, c.budget, 3), run_sceua(c.f, c.k, c.budget, 3));
  }
}

TEST(Sceua, ChecksItsBudgetBetweenShuffles) {
  // 4 complexes of 5 points: a first population of 20, then at most 4 * 5
  // steps of up to 3 points a shuffle before the budget is looked at again.
  std::size_t used = 0;
  run_sceua(rosenbrock, 2, 30, 1, {}, &used);
  EXPECT_GE(used, 30u);
  EXPECT_LE(used, 30u + 60u);
  // Failed points sort last and the search goes on without them.
  Sceua sceua(2, 200, 4);
  std::size_t rounds = 0;
  for (std::vector<double> points; !(points = sceua.propose()).empty(); ++rounds) {
    std::vector<double> objectives;
    for (std::size_t c = 0; c * 2 < points.size(); ++c) {
      objectives.push_back(points[2 * c] > 0.5 ? std::nan("")
                                               : rosenbrock({points[2 * c], points[2 * c + 1]}));
    }
    sceua.tell(objectives);
  }
  EXPECT_GT(rounds, 10u);
  EXPECT_LE(sceua.best_point()[0], 0.5);
}

TEST(Dds, ThenPolishReachesTheFloorOfTheValley) {
  std::vector<double> best;
  run_dds(rosenbrock, 2, 3000, 1, 1, &best);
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

}  // namespace
}  // namespace lumora::fit
