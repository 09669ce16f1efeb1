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
  const testing_files::TempFolder folder_scratch;
  const std::filesystem::path folder = folder_scratch.path();
  // E0*exp(RKERO*(tau - tauce)^0.5): a larger E0 and a smaller RKERO erode alike.
  const Problem problem = twin_problem(
      folder, "E0 = { min = 1e-5, max = 1e-4, scale = \"log\" }\nRKERO = { min = 3, max = 9 }\n");
  // Fitted parameters are in file order: RKERO before E0.
  const LocalUncertainty u = local_uncertainty(problem, {5.88, kTrueE0});
  ASSERT_TRUE(u.ok);
  EXPECT_LT(u.correlation[0][1], -0.95);
  EXPECT_EQ(u.correlation[0][1], u.correlation[1][0]);
  EXPECT_DOUBLE_EQ(u.correlation[0][0], 1.0);
  for (const ParameterEstimate& e : u.estimates) EXPECT_GT(e.std_error, 0);
  // Off the optimum the residuals are larger, and so are the standard errors.
  const LocalUncertainty off = local_uncertainty(problem, {5.88, 0.8 * kTrueE0});
  ASSERT_TRUE(off.ok);
  EXPECT_GT(off.estimates[1].std_error, 10 * u.estimates[1].std_error);
  std::filesystem::remove_all(folder);
}

TEST(LocalUncertainty, AParameterWithoutEffectIsNamedAndTheOthersKeepTheirErrors) {
  const testing_files::TempFolder folder_scratch;
  const std::filesystem::path folder = folder_scratch.path();
  // Without consolidation the dry density of fresh mud changes nothing measured here.
  const Problem problem = twin_problem(
      folder,
      "E0 = { min = 1e-5, max = 1e-4, scale = \"log\" }\nRHOMUD = { min = 40, max = 60 }\n");
  const LocalUncertainty u = local_uncertainty(problem, {kTrueE0, 50});
  ASSERT_TRUE(u.ok);
  EXPECT_EQ(u.estimates[0].status, EstimateStatus::ok);
  EXPECT_GT(u.estimates[0].std_error, 0);
  EXPECT_EQ(u.estimates[1].status, EstimateStatus::no_effect);
  EXPECT_TRUE(std::isnan(u.estimates[1].std_error));
  EXPECT_TRUE(std::isnan(u.correlation[0][1]));
  std::filesystem::remove_all(folder);
}

// A straight line y = a t + b fitted to five points, a linear in [0, 10] and
// b = 10^c on a log scale from 0.1 to 10, through residuals a t + log10 b - y
// (so log10 b is the intercept): the standard errors of least squares, in
// the parameters' own units. A third parameter that changes nothing is named
// and leaves them alone; one whose response has steps is marked.
TEST(LocalUncertainty, StandardErrorsInOwnUnitsNoEffectAndNotSmooth) {
  const std::vector<double> t = {0, 1, 2, 3, 4}, y = {0.1, 2.2, 3.8, 6.1, 8.0};
  // Least squares: slope 1.98, intercept 0.12, s^2 = SSR/3; var(a) = s^2/10,
  // var(c) = s^2 (1/5 + 4/10).
  const double a = 1.98, c = 0.12;
  double ssr = 0;
  for (std::size_t j = 0; j < t.size(); ++j) ssr += std::pow(a * t[j] + c - y[j], 2);
  const double se_a = std::sqrt(ssr / 3 / 10), se_c = std::sqrt(ssr / 3 * 0.6);
  const std::vector<FittedParameter> line = {{"A", 0, 10, Scale::linear},
                                             {"B", 0.1, 10, Scale::log}};
  struct Case {
    const char* name;
    double third_slope, third_steps;  // of the third parameter, per unit of its cube
    EstimateStatus third;
  };
  for (const Case& k :
       {Case{"none", 0, 0, EstimateStatus::ok}, Case{"no effect", 0, 0, EstimateStatus::no_effect},
        Case{"steps", 0.1, 1, EstimateStatus::not_smooth}}) {
    SCOPED_TRACE(k.name);
    std::vector<FittedParameter> fitted = line;
    std::vector<double> values = {a, std::pow(10.0, c)};
    if (k.third != EstimateStatus::ok) {
      fitted.push_back({"C", 0, 1, Scale::linear});
      values.push_back(0.50045);  // between two steps of 1e-3
    }
    const Residuals residuals = [&](const std::vector<double>& u, std::vector<double>& out) {
      const double slope = 10 * u[0], intercept = -1 + 2 * u[1];
      // Steps of 1e-3 in the third: a finer difference sees none of them.
      const double third =
          u.size() > 2 ? k.third_slope * u[2] + k.third_steps * std::floor(u[2] * 1000) / 1000 : 0;
      out.clear();
      for (std::size_t j = 0; j < t.size(); ++j) {
        out.push_back(slope * t[j] + intercept - y[j] + third * (t[j] - 2) * (t[j] - 2));
      }
      return true;
    };
    const LocalUncertainty u = local_uncertainty(fitted, values, residuals);
    ASSERT_TRUE(u.ok);
    const ParameterEstimate& ea = u.estimates[0];
    const ParameterEstimate& eb = u.estimates[1];
    if (k.third != EstimateStatus::not_smooth) {
      EXPECT_NEAR(ea.std_error, se_a, 1e-6 * se_a);
      EXPECT_NEAR(ea.low, a - 1.959964 * se_a, 1e-5);
      EXPECT_TRUE(std::isnan(ea.factor));
      EXPECT_NEAR(eb.std_error, std::pow(10.0, c) * std::log(10.0) * se_c, 1e-6);
      EXPECT_NEAR(eb.factor, std::pow(10.0, 1.959964 * se_c), 1e-5);
      EXPECT_NEAR(eb.low * eb.factor, std::pow(10.0, c), 1e-12);
    }
    EXPECT_EQ(ea.status, EstimateStatus::ok);
    EXPECT_EQ(eb.status, EstimateStatus::ok);
    if (k.third != EstimateStatus::ok) {
      EXPECT_EQ(u.estimates[2].status, k.third);
    }
  }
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
