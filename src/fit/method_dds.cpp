// dds: dynamically dimensioned search, a driver: each candidate is perturbed
// from the best run before it. Sequential, so one run at a time (on one
// thread) after the initial points; `batch = K` proposes K at a time.
#include <array>

#include "fit/dds.h"
#include "fit/method.h"
#include "fit/search_driver.h"

namespace lumora::fit {

namespace {

constexpr std::array<std::string_view, 1> kDdsSettings = {"batch"};
constexpr std::int64_t kMostBatch = 65536;
// Its perturbed share once counted the iterations after the initial points.
constexpr std::array<std::string_view, 1> kOlderDdsDesigns = {"sequential from the initial points"};

struct DdsSettings final : MethodSettings {
  std::size_t batch = 1;
};

void read_dds(const StudyReader& reader, const toml::table* method, const toml::table&,
              Study& study) {
  const toml::node* batch = method == nullptr ? nullptr : method->get("batch");
  if (batch == nullptr) return;
  auto settings = std::make_shared<DdsSettings>();
  settings->batch = static_cast<std::size_t>(reader.whole(*batch, "method.batch", 1, kMostBatch));
  study.settings = std::move(settings);
}

std::size_t dds_runs(const Study& study) { return static_cast<std::size_t>(study.runs); }

std::size_t drive_dds(RunSession& session, const Problem& problem) {
  const Study& study = problem.study();
  const std::size_t k = study.fitted.size();
  const DdsSettings* settings = settings_of<DdsSettings>(study);
  const std::size_t batch = settings ? settings->batch : 1;
  Dds dds(k, static_cast<std::size_t>(study.runs), study.seed, batch);
  return drive_search(session, problem, k, batch, dds);
}

}  // namespace

extern const MethodEntry kDdsMethod{.name = "dds",
                                    .settings = kDdsSettings,
                                    .design_version = "sequential, perturbed share over the whole budget",
                                    .older_design_versions = kOlderDdsDesigns,
                                    .read = &read_dds,
                                    .planned_runs = &dds_runs,
                                    .drive = &drive_dds};

}  // namespace lumora::fit
