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

// sigma against mu*, each with its interval, the points named.
std::vector<Panel> morris_panels(const Problem& problem, const FitResult& result) {
  if (result.sensitivity.empty()) return {};
  const auto& fitted = problem.study().fitted;
  Panel panel{"morris", "Morris: sigma against mu* (95% intervals)", "mu*", "sigma", {}, true, {}};
  for (std::size_t i = 0; i < fitted.size(); ++i) {
    const Estimate& mu_star = result.sensitivity.values[i][1];
    const Estimate& sigma = result.sensitivity.values[i][2];
    Series point = dots("morris-" + fitted[i].key, "", kBestColour);
    point.points.push_back({mu_star.value, sigma.value});
    panel.series.push_back(point);
    panel.labels.push_back({mu_star.value, sigma.value, fitted[i].key});
    panel.series.push_back({"morris-" + fitted[i].key + "-mu",
                            "",
                            kRunsColour,
                            true,
                            false,
                            false,
                            {{mu_star.low, sigma.value}, {mu_star.high, sigma.value}}});
    panel.series.push_back(
        interval("morris-" + fitted[i].key + "-sigma", kRunsColour, mu_star.value, sigma));
  }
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
