// sceua: shuffled complex evolution, a driver whose complexes evolve side by
// side on the threads. Its defaults do not depend on the threads: 4 complexes
// of 2k+1 points, the search ending when the best has improved by less than
// pcento (a fraction) over kstop shuffles, or when `runs` is spent (checked
// between shuffles).
#include <array>

#include "fit/method.h"
#include "fit/sceua.h"
#include "fit/sceua_driver.h"

namespace lumora::fit {

namespace {

constexpr std::array<std::string_view, 3> kSceuaSettings = {"complexes", "kstop", "pcento"};

struct SceuaSettings final : MethodSettings {
  SceuaOptions options;
};

SceuaOptions options_of(const Study& study) {
  const SceuaSettings* settings = settings_of<SceuaSettings>(study);
  return settings ? settings->options : SceuaOptions{};
}

void read_sceua(const StudyReader& reader, const toml::table* method, const toml::table&,
                Study& study) {
  auto settings = std::make_shared<SceuaSettings>();
  SceuaOptions& options = settings->options;
  if (method != nullptr) {
    if (const toml::node* complexes = method->get("complexes")) {
      options.complexes =
          static_cast<std::size_t>(reader.whole(*complexes, "method.complexes", 1, 4096));
    }
    if (const toml::node* kstop = method->get("kstop")) {
      options.kstop = static_cast<std::size_t>(reader.whole(*kstop, "method.kstop", 1, 1000000));
    }
    if (const toml::node* pcento = method->get("pcento")) {
      options.pcento = reader.number(*pcento, "method.pcento");
      if (!(options.pcento >= 0 && options.pcento < 1)) {
        reader.fail(*pcento, "method.pcento must be a fraction from 0 to below 1");
      }
    }
  }
  // The first population is run whole before the budget is looked at.
  const std::size_t k = study.fitted.size();
  const std::size_t population = options.complexes * (2 * k + 1);
  if (static_cast<std::size_t>(study.runs) < population) {
    const std::string message =
        "method.runs = " + std::to_string(study.runs) + " is less than the first population of " +
        "sceua: " + std::to_string(population) + " runs (" + std::to_string(options.complexes) +
        " complexes of " + std::to_string(2 * k + 1) + " points)";
    if (method != nullptr && method->get("runs") != nullptr)
      reader.fail(*method->get("runs"), message);
    if (method != nullptr) reader.fail(*method, message);
    reader.fail(message);
  }
  study.settings = std::move(settings);
}

std::size_t sceua_runs(const Study& study) { return static_cast<std::size_t>(study.runs); }

std::size_t drive_sceua(RunSession& session, const Problem& problem) {
  const Study& study = problem.study();
  const std::size_t k = study.fitted.size();
  const SceuaOptions options = options_of(study);
  Sceua sceua(k, static_cast<std::size_t>(study.runs), study.seed, options);
  return drive_sceua_search(session, problem, sceua, options.complexes);
}

}  // namespace

extern const MethodEntry kSceuaMethod{.name = "sceua",
                                      .settings = kSceuaSettings,
                                      .read = &read_sceua,
                                      .planned_runs = &sceua_runs,
                                      .drive = &drive_sceua};

}  // namespace lumora::fit
