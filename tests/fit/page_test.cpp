#include "fit/page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "../plot/mini_xml.h"
#include "fit/command.h"
#include "twin_fixture.h"

namespace lumora::fit {
namespace {

using namespace testing;

std::string page_of(const std::string& method) {
  const testing_files::TempFolder folder_scratch;
  const std::filesystem::path folder = folder_scratch.path();
  const auto study = write_twin(folder, 0.02, method);
  std::ostringstream out, err;
  EXPECT_EQ(fit_command({study.string(), "--quiet"}, out, err, false), 0) << err.str();
  std::string page = read_text(folder / "twin.fit.svg");
  std::filesystem::remove_all(folder);
  return page;
}

// Points of a series: its circles, or the vertices of its path.
std::size_t dots_of(const lumora::test::XmlElement& root, const std::string& id) {
  const auto* series = root.by_id(id);
  // A missing series counts as 0 points, so the caller's comparison fails instead of a null
  // pointer being followed.
  return series == nullptr ? 0 : series->by_name("circle").size();
}

TEST(FitPage, ObservedAndBestRunDottyPlotsAndTheBestSoFar) {
  const auto root = lumora::test::parse_xml(page_of("[method]\nname = \"lhs\"\nruns = 40\n"));
  for (const char* id :
       {"panel-experiment-1", "panel-dotty-E0", "panel-dotty-KFLOC", "panel-best-so-far"}) {
    EXPECT_NE(root.by_id(id), nullptr) << id;
  }
  EXPECT_EQ(root.by_id("panel-sobol"), nullptr);
  // 160 measured lines; every run a dot, the best one apart.
  EXPECT_EQ(dots_of(root, "experiment-1-observed"), 160u);
  EXPECT_EQ(dots_of(root, "dotty-E0-runs") + dots_of(root, "dotty-E0-best"), 40u);
  EXPECT_EQ(dots_of(root, "dotty-E0-best"), 1u);
  // The residuals against time and modelled against observed, one dot each.
  EXPECT_EQ(dots_of(root, "experiment-1-residuals"), 160u);
  EXPECT_EQ(dots_of(root, "experiment-1-pairs"), 160u);
  ASSERT_NE(root.by_id("experiment-1-pairs-one-to-one"), nullptr);
  // Axes with units; the best values with their intervals and units.
  const std::string page = page_of("[method]\nname = \"lhs\"\nruns = 40\n");
  EXPECT_NE(page.find(">tconc (kg/m³)<"), std::string::npos);
  const auto* estimates = root.by_id("estimates");
  ASSERT_NE(estimates, nullptr);
  const auto lines = estimates->by_class("estimate");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->text.rfind("E0 = ", 0), 0u) << lines[0]->text;
  EXPECT_NE(lines[0]->text.find(" kg/m²/s, 95% interval "), std::string::npos) << lines[0]->text;
}

// The best run's curve has a point at every sub-step, not only at the
// observations inside the window; the best-so-far curve marks where the
// polish starts.
TEST(FitPage, TheBestRunsWholeTraceAndThePolishMark) {
  const testing_files::TempFolder folder_scratch;
  const std::filesystem::path folder = folder_scratch.path();
  const auto study = write_twin(
      folder, 0.02, "[method]\nname = \"lhs\"\nruns = 20\npolish = \"sbplx\"\npolish_runs = 10\n");
  std::string text = read_text(study);
  text.replace(text.find("input = \"twin.in\"\n"), 17, "input = \"twin.in\"\nwindow = [0, 6000]\n");
  write_text(study, text);
  std::ostringstream out, err;
  ASSERT_EQ(fit_command({study.string(), "--quiet"}, out, err, false), 0) << err.str();
  const auto root = lumora::test::parse_xml(read_text(folder / "twin.fit.svg"));
  std::filesystem::remove_all(folder);
  const auto* model = root.by_id("experiment-1-model");
  ASSERT_NE(model, nullptr);
  const std::string points = model->attr("points");
  const std::size_t observed = dots_of(root, "experiment-1-observed");
  EXPECT_GT(observed, 10u);
  EXPECT_GT(static_cast<std::size_t>(std::count(points.begin(), points.end(), ' ')), observed + 20);
  const auto* best_so_far = root.by_id("panel-best-so-far");
  ASSERT_NE(best_so_far, nullptr);
  EXPECT_FALSE(best_so_far->by_class("error-marks").empty());
}

TEST(FitPage, SensitivityChartsNameTheirParameters) {
  const auto sobol = lumora::test::parse_xml(page_of("[method]\nname = \"sobol\"\nruns = 8\n"));
  ASSERT_NE(sobol.by_id("panel-sobol"), nullptr);
  std::vector<std::string> labels;
  for (const auto* label : sobol.by_id("panel-sobol")->by_class("label"))
    labels.push_back(label->text);
  // Bars ranked by ST, the names beside the axis.
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(labels, (std::vector<std::string>{"E0", "KFLOC"}));
  EXPECT_EQ(sobol.by_id("panel-sobol")->by_class("bar").size(), 4u);
  const auto morris = lumora::test::parse_xml(page_of("[method]\nname = \"morris\"\nruns = 4\n"));
  EXPECT_NE(morris.by_id("panel-morris"), nullptr);
}

}  // namespace
}  // namespace lumora::fit
