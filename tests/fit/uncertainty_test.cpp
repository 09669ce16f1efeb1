#include "fit/uncertainty.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fit/problem.h"
#include "twin_fixture.h"

namespace lumora::fit {
namespace {

using namespace testing;

Problem twin_problem(const std::filesystem::path& folder, const std::string& parameters) {
  write_text(folder / "twin.in", twin_input(measured_concentrations(0.0, 1)));
  write_text(folder / "fit.toml",
             "[[experiment]]\ninput = \"twin.in\"\n[parameters]\nKFLOC = 0.002\n" + parameters);
  return Problem(read_study(folder / "fit.toml"));
}

TEST(LocalUncertainty, TheErosionRidgeShowsAsACorrelationNearOne) {
  const auto folder = fresh_folder("ridge");
  // E0*exp(RKERO*(tau - tauce)^0.5): a larger E0 and a smaller RKERO erode alike.
  const Problem problem = twin_problem(
      folder, "E0 = { min = 1e-5, max = 1e-4, scale = \"log\" }\nRKERO = { min = 3, max = 9 }\n");
  // Fitted parameters are in file order: RKERO before E0.
  const LocalUncertainty u = local_uncertainty(problem, {5.88, kTrueE0});
  ASSERT_TRUE(u.ok);
  EXPECT_LT(u.correlation[0][1], -0.95);
  EXPECT_EQ(u.correlation[0][1], u.correlation[1][0]);
  EXPECT_DOUBLE_EQ(u.correlation[0][0], 1.0);
  for (double se : u.standard_errors) EXPECT_GE(se, 0);
  // Off the optimum the residuals are larger, and so are the standard errors.
  const LocalUncertainty off = local_uncertainty(problem, {5.88, 0.8 * kTrueE0});
  ASSERT_TRUE(off.ok);
  EXPECT_GT(off.standard_errors[1], 10 * u.standard_errors[1]);
  std::filesystem::remove_all(folder);
}

TEST(LocalUncertainty, AParameterWithoutEffectMakesNoCovariance) {
  const auto folder = fresh_folder("singular");
  // Without consolidation the dry density of fresh mud changes nothing measured here.
  const Problem problem = twin_problem(
      folder,
      "E0 = { min = 1e-5, max = 1e-4, scale = \"log\" }\nRHOMUD = { min = 40, max = 60 }\n");
  EXPECT_FALSE(local_uncertainty(problem, {kTrueE0, 50}).ok);
  std::filesystem::remove_all(folder);
}

TEST(BehaviouralSet, RunsWithinTheShareOfTheBestAndTheirRanges) {
  std::vector<RunRecord> runs(5);
  const double objectives[] = {2.0, 2.09, 2.11, 3.0, 1.0};
  const double values[][2] = {{1, 10}, {3, 20}, {9, 90}, {0, 0}, {2, 5}};
  for (std::size_t i = 0; i < runs.size(); ++i) {
    runs[i].ok = i != 4;  // a failed run never belongs, whatever it recorded
    runs[i].objective = objectives[i];
    runs[i].values = {values[i][0], values[i][1]};
  }
  const Behavioural set = behavioural_set(runs, 2.0, 0.05, 2);
  EXPECT_EQ(set.threshold, 2.1);
  EXPECT_EQ(set.runs, 2u);
  EXPECT_EQ(set.ranges[0].low, 1);
  EXPECT_EQ(set.ranges[0].high, 3);
  EXPECT_EQ(set.ranges[1].low, 10);
  EXPECT_EQ(set.ranges[1].high, 20);
}

}  // namespace
}  // namespace lumora::fit
