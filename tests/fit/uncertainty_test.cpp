#include "fit/uncertainty.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <sstream>

#include "fit/problem.h"
#include "likelihood_grid.h"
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

// Tab-separated rows by their first cell, each cell by its column's name.
using Table = std::map<std::string, std::map<std::string, std::string>>;
Table table_of(const std::string& tsv) {
  Table rows;
  std::stringstream in(tsv);
  std::vector<std::string> header;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::stringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    if (header.empty()) {
      header = cells;
      continue;
    }
    for (std::size_t c = 0; c < cells.size() && c < header.size(); ++c) {
      rows[cells[0]][header[c]] = cells[c];
    }
  }
  return rows;
}

// The sum of squared residuals of a twin's concentrations at (E0, RKERO),
// from the engine as the twin was made: nothing of the fit's goes into it.
struct Twin {
  Case input;
  std::vector<double> measured;

  double ssr(double e0, double rkero) const {
    Parameters p = true_parameters();
    p.set("E0", e0);
    p.set("RKERO", rkero);
    MemorySink lines;
    Simulation(p, input).run(lines);
    double sum = 0;
    for (std::size_t i = 0; i < measured.size(); ++i) {
      const double r = lines.rows()[i + 1][7] - measured[i];  // tconc at the end of line i
      sum += r * r;
    }
    return sum;
  }
};

// A twin experiment: what lumora-fit reports at the optimum (standard errors
// and 95% intervals in the parameters' units, from the Jacobian) against the
// likelihood itself, exp(-SSR / (2 s^2)) with s^2 = SSR/(n - k) at the
// optimum, integrated on a grid. A grid, not a dream study: on two parameters
// it is exact up to its spacing (checked against a grid half as fine) and
// the same every run, so the tolerances are set by how far the model departs
// from its linearisation, not by sampling luck; and it takes about 4,300 runs
// of 0.07 ms, where dream needs 16,000 for a bound of 25%. The grid follows
// the likelihood's own spread (laid by the answer under test only at first),
// so a wrong answer cannot hide behind a wrong grid.
//
// Five stress steps (to 0.5 Pa): with the sixth, the concentrations jump with
// a change of 1e-4 in log10 E0 near the optimum, and the fit rightly says
// "not smooth". E0 and RKERO trade along a ridge (a correlation near -0.997),
// which the grid's axes follow. Over the 15 of 20 noise seeds whose optimum
// is smooth here, the standard errors came within 3% of the likelihood's sds,
// the widths of the intervals within 4% of its quantiles', their centres
// within 0.15 of a half-width, sqrt(1 - rho^2) within 27%. A standard error in
// the unit cube's units, without ln 10, with s for s^2, or from a Jacobian off
// by 2, and an interval of 90% or 98% (0.84 or 1.19 of the width), all fail.
TEST(LocalUncertainty, TwinIntervalsAgreeWithTheLikelihoodOnAGrid) {
  const testing_files::TempFolder scratch;
  const std::filesystem::path folder = scratch.path();
  const std::size_t steps = 5;
  const std::vector<double> measured = measured_concentrations(0.02, 1, steps);
  const Twin twin{Case::from_text(twin_input(measured, steps)), measured};
  write_text(folder / "twin.in", twin_input(measured, steps));
  write_text(folder / "fit.toml", std::string(R"(out = "twin"
[[experiment]]
input = "twin.in"
[objective]
metric = "rmse"
[parameters]
KFLOC = 0.002
E0 = { min = 1e-5, max = 1e-4, scale = "log" }
RKERO = { min = 3, max = 9 }
)") + kTwinMethod);
  const Outcome o = fit({(folder / "fit.toml").string(), "--quiet", "--threads", "2"});
  ASSERT_EQ(o.status, 0) << o.err;
  Table estimates = table_of(read_text(folder / "twin.estimates.tsv"));
  Table correlations = table_of(read_text(folder / "twin.correlations.tsv"));
  for (const char* name : {"E0", "RKERO"}) ASSERT_EQ(estimates[name]["status"], "ok") << name;
  auto number = [&](const char* name, const char* column) {
    return std::stod(estimates[name][column]);
  };
  const double best_e0 = number("E0", "best"), best_rkero = number("RKERO", "best");
  const double rho = std::stod(correlations["E0"]["RKERO"]);

  // The reference sees the fit's residuals: its rmse at the best is the fit's.
  const double n = static_cast<double>(measured.size());
  const double ssr0 = twin.ssr(best_e0, best_rkero);
  const std::size_t at = o.out.find("objective ", o.out.find("best: run "));
  ASSERT_NE(at, std::string::npos) << o.out;
  EXPECT_NEAR(std::sqrt(ssr0 / n), std::stod(o.out.substr(at + 10)), 1e-5 * std::sqrt(ssr0 / n));
  const double s2 = ssr0 / (n - 2);

  // The grid is laid by the answer under test at first, then by the
  // likelihood's own spread.
  const LogLikelihood log_likelihood = [&](const std::array<double, 2>& x) {
    return -(twin.ssr(std::pow(10.0, x[0]), x[1]) - ssr0) / (2 * s2);
  };
  const double sd_log_e0 = std::log10(number("E0", "factor")) / 1.959963984540054;
  const double sd_rkero = number("RKERO", "std_error");
  const double c = rho * sd_log_e0 * sd_rkero;
  const Spread spread =
      hold(log_likelihood, {{std::log10(best_e0), best_rkero},
                            {{{sd_log_e0 * sd_log_e0, c}, {c, sd_rkero * sd_rkero}}}});
  // Axis i's moments and quantiles on the grid with axis i first.
  std::array<GridMoments, 2> reference;
  for (int first : {0, 1}) {
    const Grid grid = lay_grid(log_likelihood, spread, first, 41);
    reference[first] = moments(grid, {true, false});
    const GridMoments half = moments(grid, {true, false}, 2);
    ASSERT_LT(reference[first].edge, 1e-4) << "the grid does not hold the likelihood";
    for (int i = 0; i < 2; ++i) {
      ASSERT_NEAR(half.sd_own[i] / reference[first].sd_own[i], 1, 0.02) << "the grid is too coarse";
    }
  }

  // Standard errors in the parameters' own units, against the likelihood's sds.
  EXPECT_NEAR(number("E0", "std_error") / reference[0].sd_own[0], 1, 0.1);
  EXPECT_NEAR(number("RKERO", "std_error") / reference[1].sd_own[1], 1, 0.1);
  // The 95% intervals on each scale: their width against the likelihood's
  // 2.5% to 97.5% quantiles, and their centre near the quantiles'.
  const std::array<std::array<double, 2>, 2> intervals = {
      {{std::log10(number("E0", "ci95_low")), std::log10(number("E0", "ci95_high"))},
       {number("RKERO", "ci95_low"), number("RKERO", "ci95_high")}}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "E0" : "RKERO");
    const double half_width = (reference[i].q975 - reference[i].q025) / 2;
    const double centre = (reference[i].q975 + reference[i].q025) / 2;
    EXPECT_NEAR((intervals[i][1] - intervals[i][0]) / 2 / half_width, 1, 0.08);
    EXPECT_NEAR((intervals[i][1] + intervals[i][0]) / 2, centre, 0.25 * half_width);
  }
  // The ridge: the correlation's sign, and its size by what it leaves of a
  // parameter's spread when the other is known, sqrt(1 - rho^2).
  const auto& cov = reference[0].spread.cov;
  const double rho_ref = cov[0][1] / std::sqrt(cov[0][0] * cov[1][1]);
  EXPECT_EQ(rho < 0, rho_ref < 0);
  EXPECT_NEAR(std::sqrt(1 - rho * rho) / std::sqrt(1 - rho_ref * rho_ref), 1, 0.35);
}

TEST(BehaviouralSet, RunsWithinTheShareOfTheBestAndTheirRanges) {
  RunTable runs(2);
  const double objectives[] = {2.0, 2.09, 2.11, 3.0, 1.0};
  const double values[][2] = {{1, 10}, {3, 20}, {9, 90}, {0, 0}, {2, 5}};
  for (std::size_t i = 0; i < 5; ++i) {
    RunRecord run;
    run.id = static_cast<std::int64_t>(i);
    run.ok = i != 4;  // a failed run never belongs, whatever it recorded
    run.objective = objectives[i];
    run.values = {values[i][0], values[i][1]};
    runs.add(run);
  }
  const Behavioural set = behavioural_set(runs, 2.0, 0.05);
  EXPECT_EQ(set.threshold, 2.1);
  EXPECT_EQ(set.runs, 2u);
  EXPECT_EQ(set.ranges[0].low, 1);
  EXPECT_EQ(set.ranges[0].high, 3);
  EXPECT_EQ(set.ranges[1].low, 10);
  EXPECT_EQ(set.ranges[1].high, 20);
}

}  // namespace
}  // namespace lumora::fit
