// grid: `runs` levels on every axis, levels^k runs.
#include "fit/method.h"

namespace lumora::fit {

namespace {

// A grid's size, refused before anything is made when it would not fit in
// memory or in a lifetime.
constexpr double kMostRuns = 1e8;

void check_grid(const StudyReader& reader, const toml::table* method, const toml::table&,
                Study& study) {
  if (method == nullptr) return;  // a grid is named in [method]
  double count = 1;
  for (std::size_t i = 0; i < study.fitted.size(); ++i) count *= study.runs;
  if (count > kMostRuns) {
    reader.fail(
        method->get("runs") ? *method->get("runs") : static_cast<const toml::node&>(*method),
        "a grid of " + std::to_string(study.runs) + " levels on " +
            std::to_string(study.fitted.size()) + " parameters is " + shown(count) +
            " runs, more than " + shown(kMostRuns));
  }
}

Design grid_design(const Study& study) {
  return full_grid(static_cast<std::size_t>(study.runs), study.fitted.size());
}

}  // namespace

std::size_t grid_runs(const Study& study) {
  std::size_t count = 1;
  for (std::size_t i = 0; i < study.fitted.size(); ++i)
    count *= static_cast<std::size_t>(study.runs);
  return count;
}

extern const MethodEntry kGridMethod{.name = "grid",
                                     .least_runs = 2,
                                     .read = &check_grid,
                                     .planned_runs = &grid_runs,
                                     .design = &grid_design,
                                     .behavioural_set = true};

}  // namespace lumora::fit
