#include "fit/experiment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cohesive/same_bits.h"
#include "fit/problem.h"
#include "twin_fixture.h"

namespace lumora::fit {
namespace {

using namespace testing;

bool same_metrics(const MetricValues& a, const MetricValues& b) {
  for (std::size_t m = 0; m < a.size(); ++m) {
    if (!same_bits(a[m], b[m])) return false;
  }
  return true;
}

bool same_matches(const std::vector<Match>& a, const std::vector<Match>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!same_bits(a[i].time, b[i].time) || !same_bits(a[i].model, b[i].model) ||
        !same_bits(a[i].observed, b[i].observed) || !same_bits(a[i].weight, b[i].weight)) {
      return false;
    }
  }
  return true;
}

// A pool thread runs one experiment after another in the same buffers: what
// one run leaves there (its matches, pairs, trace, or a run cut short by an
// error) must not reach the next. Experiments of every kind, a failing run
// among them, and the same experiment with and without a window.
TEST(RunBuffers, RunsInOneThreadsBuffersGiveWhatFreshRunsGive) {
  const testing_files::TempFolder folder;
  write_text(folder / "twin.in", twin_input(measured_concentrations(0.02, 1)));
  std::string observed = "time\tvalue\tweight\n";
  for (int t = 90; t < 9600; t += 270) {
    char line[64];
    std::snprintf(line, sizeof line, "%d\t%.4f\t%d\n", t, 0.01 + 1e-6 * t, 1 + t % 3);
    observed += line;
  }
  write_text(folder / "obs.tsv", observed);
  const std::string parameters =
      "[parameters]\nE0 = { min = 1e-6, max = 1e-3, scale = \"log\" }\n"
      "KFLOC = { min = 0.0002, max = 0.02, scale = \"log\" }\n";
  write_text(folder / "misfit.toml",
             "[[experiment]]\ninput = \"twin.in\"\n"  // the measurements of the lines
             "[[experiment]]\ninput = \"twin.in\"\nobserved = \"obs.tsv\"\nwindow = [1800, 7200]\n"
             "[[experiment]]\ninput = \"twin.in\"\nobserved = \"obs.tsv\"\n" +
                 parameters);
  write_text(folder / "summary.toml",
             "[[experiment]]\ninput = \"twin.in\"\nquantity = \"tconc\"\nwindow = [600, 5400]\n"
             "[objective]\nmetric = \"integral\"\n" +
                 parameters);
  const Problem misfit(read_study(folder / "misfit.toml"));
  const Problem summary(read_study(folder / "summary.toml"));

  // E0 below its domain fails with the engine's error before the run.
  const std::vector<std::vector<double>> points = {
      {3e-5, 0.002}, {-1.0, 0.002}, {1e-6, 0.0002}, {1e-3, 0.02}, {2e-4, 0.001}};
  RunBuffers buffers;
  int failures = 0;
  for (const std::vector<double>& values : points) {
    for (const Problem* problem : {&misfit, &summary}) {
      for (const Experiment& experiment : problem->experiments()) {
        const std::vector<FittedParameter>& fitted = problem->study().fitted;
        const ExperimentResult fresh = run_experiment(experiment, fitted, values);
        const ExperimentResult reused = run_experiment(experiment, fitted, values, buffers);
        SCOPED_TRACE(experiment.plan.where + " E0 " + std::to_string(values[0]));
        EXPECT_EQ(reused.ok, fresh.ok);
        EXPECT_EQ(reused.failure, fresh.failure);
        EXPECT_TRUE(same_metrics(reused.metrics, fresh.metrics));
        EXPECT_TRUE(same_matches(buffers.matches, fresh.matches));
        EXPECT_TRUE(reused.matches.empty());
        failures += fresh.ok ? 0 : 1;
      }
    }
  }
  EXPECT_EQ(failures, 4);  // the point outside the domain, in each experiment
}

}  // namespace
}  // namespace lumora::fit
