// sobol: Saltelli's design of `runs` base rows from a scrambled Sobol'
// sequence, k+2 runs each, and each parameter's first-order and total
// indices with their bootstrap intervals.
#include <array>
#include <tuple>

#include "fit/method.h"
#include "fit/runner.h"
#include "fit/sobol_sequence.h"

namespace lumora::fit {

namespace {

// The sequence is balanced, and the estimates steady, at powers of two only.
void check_sobol(const StudyReader& reader, const toml::table* method, const toml::table&,
                 Study& study) {
  const auto runs = static_cast<std::uint64_t>(study.runs);
  if (is_power_of_two(runs)) return;
  const std::string nearest = runs < 2 ? "1 or 2"
                                       : std::to_string(power_of_two_below(runs)) + " or " +
                                             std::to_string(power_of_two_above(runs));
  const std::string message = "method.runs = " + std::to_string(runs) +
                              ": sobol takes a power of two of base samples; the nearest are " +
                              nearest;
  if (method != nullptr && method->get("runs") != nullptr)
    reader.fail(*method->get("runs"), message);
  if (method != nullptr) reader.fail(*method, message);
  reader.fail(message);
}

std::size_t sobol_runs(const Study& study) {
  return static_cast<std::size_t>(study.runs) * (study.fitted.size() + 2);
}

// The design's axes are in the fit's order (that of the parameter file), but
// the sequence's coordinates go to the parameters in the order the study file
// lists them: the first coordinates' estimates vary the least from seed to
// seed, and the parameter a study names first is the one its author cares for.
Design sobol_design(const Study& study) {
  const std::vector<std::size_t> order = study_order(study.fitted);
  std::vector<std::size_t> coordinate(order.size());
  for (std::size_t place = 0; place < order.size(); ++place) coordinate[order[place]] = place;
  return saltelli(static_cast<std::size_t>(study.runs), study.fitted.size(), study.seed,
                  coordinate);
}

void analyse_sobol(const Problem& problem, const Design&, FitResult& result) {
  const Study& study = problem.study();
  const std::vector<SobolIndex> indices =
      sobol_indices(study.fitted.size(), method_objectives(result, result.method_runs), study.seed);
  result.sensitivity.heading = "Sobol indices";
  result.sensitivity.rank_by = 1;
  result.sensitivity.names = {"S1", "ST"};
  for (const SobolIndex& s : indices) result.sensitivity.values.push_back({s.first, s.total});
}

// ST and S1 of each parameter as two bars with their intervals, the largest
// ST on top.
std::vector<Panel> sobol_panels(const Problem& problem, const FitResult& result) {
  if (result.sensitivity.empty()) return {};
  const auto& fitted = problem.study().fitted;
  Panel panel{"sobol", "Sobol ST and S1 (95% intervals)", "index", "", {}, false, {}};
  Series total = {"sobol-st", "ST", kBestColour, false, false, true, {}};
  Series first = {"sobol-s1", "S1", kObservedColour, false, false, true, {}};
  const std::vector<std::size_t> order = ranked(result.sensitivity, 1);
  for (std::size_t r = 0; r < order.size(); ++r) {
    const std::size_t i = order[r];
    const double y = row_y(r, order.size());
    const Estimate& s1 = result.sensitivity.values[i][0];
    const Estimate& st = result.sensitivity.values[i][1];
    panel.rows.push_back(fitted[i].key);
    panel.bars.push_back({y + 0.17, st.value, 0.15, kBestColour});
    panel.bars.push_back({y - 0.17, s1.value, 0.15, kObservedColour});
    for (const auto& [name, e, at] :
         {std::tuple{"st", st, y + 0.17}, std::tuple{"s1", s1, y - 0.17}}) {
      panel.series.push_back({"sobol-" + std::string(name) + "-" + fitted[i].key,
                              "",
                              "#222222",
                              true,
                              false,
                              false,
                              {{e.low, at}, {e.high, at}}});
    }
  }
  panel.series.push_back(total);  // for the legend
  panel.series.push_back(first);
  return {panel};
}

// Its coordinates once followed the fit's order of the parameters.
constexpr std::array<std::string_view, 1> kOlderSobolDesigns = {
    "scrambled Sobol' sequence, Joe-Kuo 6.21201"};

}  // namespace

extern const MethodEntry kSobolMethod{
    .name = "sobol",
    .design_version = "scrambled Sobol' sequence, Joe-Kuo 6.21201, coordinates in the study's order",
    .older_design_versions = kOlderSobolDesigns,
    .read = &check_sobol,
    .planned_runs = &sobol_runs,
    .design = &sobol_design,
    .analyse = &analyse_sobol,
    .panels = &sobol_panels,
    .summaries = true};

}  // namespace lumora::fit
