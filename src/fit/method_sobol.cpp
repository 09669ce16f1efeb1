// sobol: Saltelli's design of `runs` base rows, k+2 runs each, and each
// parameter's first-order and total indices with their bootstrap intervals.
#include "fit/method.h"
#include "fit/runner.h"

namespace lumora::fit {

namespace {

std::size_t sobol_runs(const Study& study) {
  return static_cast<std::size_t>(study.runs) * (study.fitted.size() + 2);
}

Design sobol_design(const Study& study) {
  return saltelli(static_cast<std::size_t>(study.runs), study.fitted.size(), study.seed);
}

void analyse_sobol(const Problem& problem, const Design&, FitResult& result) {
  const Study& study = problem.study();
  const std::vector<SobolIndex> indices = sobol_indices(
      study.fitted.size(), method_objectives(result, result.method_runs), study.seed);
  result.sensitivity.names = {"S1", "ST"};
  for (const SobolIndex& s : indices) result.sensitivity.values.push_back({s.first, s.total});
}

// S1 and ST of each parameter side by side, with their intervals.
std::vector<Panel> sobol_panels(const Problem& problem, const FitResult& result) {
  if (result.sensitivity.empty()) return {};
  const auto& fitted = problem.study().fitted;
  Panel panel{"sobol", "Sobol S1 and ST (95% intervals)", "parameter", "index", {}, true, {}};
  Series first = dots("sobol-s1", "S1", kObservedColour);
  Series total = dots("sobol-st", "ST", kBestColour);
  for (std::size_t i = 0; i < fitted.size(); ++i) {
    const Estimate& s1 = result.sensitivity.values[i][0];
    const Estimate& st = result.sensitivity.values[i][1];
    const double x = static_cast<double>(i + 1);
    first.points.push_back({x - 0.1, s1.value});
    total.points.push_back({x + 0.1, st.value});
    panel.series.push_back(interval("sobol-s1-" + fitted[i].key, kObservedColour, x - 0.1, s1));
    panel.series.push_back(interval("sobol-st-" + fitted[i].key, kBestColour, x + 0.1, st));
    panel.labels.push_back({x + 0.1, st.value, fitted[i].key});
  }
  panel.series.push_back(first);
  panel.series.push_back(total);
  return {panel};
}

}  // namespace

extern const MethodEntry kSobolMethod{.name = "sobol",
                                      .planned_runs = &sobol_runs,
                                      .design = &sobol_design,
                                      .analyse = &analyse_sobol,
                                      .panels = &sobol_panels};

}  // namespace lumora::fit
