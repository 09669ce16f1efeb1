// lhs: `runs` points spread over the box, a Monte Carlo sample: a Latin
// hypercube, or with `sample = "sobol"` the first points of a scrambled
// Sobol' sequence.
#include <array>

#include "fit/method.h"

namespace lumora::fit {

namespace {

constexpr std::array<std::string_view, 1> kLhsSettings = {"sample"};
constexpr std::array<std::string_view, 2> kSamples = {"latin", "sobol"};

struct LhsSettings final : MethodSettings {
  bool sobol = false;
};

void read_lhs(const StudyReader& reader, const toml::table* method, const toml::table&,
              Study& study) {
  // Without a [method] table or a sample key no settings are stored, and lhs_design then falls
  // back on the Latin hypercube.
  const toml::node* sample = method == nullptr ? nullptr : method->get("sample");
  if (sample == nullptr) return;
  auto settings = std::make_shared<LhsSettings>();
  // The answer is compared with 1, the place of "sobol" in kSamples, so reordering that array
  // would swap the two designs.
  settings->sobol = reader.choice(*sample, "method.sample", kSamples) == 1;
  study.settings = std::move(settings);
}

std::size_t lhs_runs(const Study& study) { return static_cast<std::size_t>(study.runs); }

Design lhs_design(const Study& study) {
  const auto n = static_cast<std::size_t>(study.runs);
  // Null when read_lhs stored nothing, which is why the pointer is tested before its flag is read.
  // Both designs get the same count, dimension and seed, so the planned number of runs does not
  // depend on the choice.
  const LhsSettings* settings = settings_of<LhsSettings>(study);
  if (settings != nullptr && settings->sobol)
    return sobol_design(n, study.fitted.size(), study.seed);
  return latin_hypercube(n, study.fitted.size(), study.seed);
}

}  // namespace

extern const MethodEntry kLhsMethod{.name = "lhs",
                                    .settings = kLhsSettings,
                                    .read = &read_lhs,
                                    .planned_runs = &lhs_runs,
                                    .design = &lhs_design,
                                    .behavioural_set = true,
                                    .summaries = true};

}  // namespace lumora::fit
