// morris: `runs` trajectories of k+1 points each, and the elementary effects
// of each parameter (mu, mu*, sigma) with their bootstrap intervals.
#include "fit/method.h"
#include "fit/runner.h"

namespace lumora::fit {

namespace {

std::size_t morris_runs(const Study& study) {
  return static_cast<std::size_t>(study.runs) * (study.fitted.size() + 1);
}

Design morris_design(const Study& study) {
  return morris_trajectories(static_cast<std::size_t>(study.runs), study.fitted.size(), study.seed);
}

void analyse_morris(const Problem& problem, const Design& design, FitResult& result) {
  const std::vector<MorrisIndex> indices =
      morris_indices(design, method_objectives(result, result.method_runs), problem.study().seed);
  result.sensitivity.heading = "Morris elementary effects";
  result.sensitivity.rank_by = 1;
  result.sensitivity.names = {"mu", "mu_star", "sigma"};
  for (const MorrisIndex& m : indices)
    result.sensitivity.values.push_back({m.mu, m.mu_star, m.sigma});
}

// mu* of each parameter as a bar with its interval, largest on top, and
// sigma as a dot beside it: a sigma as large as mu* is an interaction or a
// curve, not a straight effect.
std::vector<Panel> morris_panels(const Problem& problem, const FitResult& result) {
  if (result.sensitivity.empty()) return {};
  const auto& fitted = problem.study().fitted;
  Panel panel{
      "morris", "Morris: mu* (bars, 95% intervals) and sigma (dots)", "mu*, sigma", "", {}, false,
      {}};
  Series sigma = dots("morris-sigma", "sigma", kRunsColour);
  const std::vector<std::size_t> order = ranked(result.sensitivity, 1);
  for (std::size_t r = 0; r < order.size(); ++r) {
    const std::size_t i = order[r];
    const double y = row_y(r, order.size());
    const Estimate& mu_star = result.sensitivity.values[i][1];
    const Estimate& s = result.sensitivity.values[i][2];
    panel.rows.push_back(fitted[i].key);
    panel.bars.push_back({y, mu_star.value, 0.3, kBestColour});
    panel.series.push_back({"morris-" + fitted[i].key + "-mu",
                            "",
                            "#222222",
                            true,
                            false,
                            false,
                            {{mu_star.low, y}, {mu_star.high, y}}});
    sigma.points.push_back({s.value, y});
  }
  panel.series.push_back(sigma);
  return {panel};
}

}  // namespace

extern const MethodEntry kMorrisMethod{.name = "morris",
                                       .planned_runs = &morris_runs,
                                       .design = &morris_design,
                                       .analyse = &analyse_morris,
                                       .panels = &morris_panels,
                                       .summaries = true};

}  // namespace lumora::fit
