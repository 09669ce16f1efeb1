/*
 * Runs a whole fit on a small generated study and inspects the SVG page it leaves behind. page_of
 * writes the study with a given method section, runs the command and returns the page text; the
 * tests parse that text and look up panels and series by id. Which panels appear depends on the
 * method chosen.
 */
#include "fit/page.h"

#include <gtest/gtest.h>

#include <sstream>

#include "../plot/mini_xml.h"
#include "fit/command.h"
#include "twin_fixture.h"

namespace lumora::fit {
namespace {

using namespace testing;

std::string page_of(const std::string& method) {
  const auto folder = fresh_folder("page");
  const auto study = write_twin(folder, 0.02, method);
  std::ostringstream out, err;
  // A non-fatal check, because the fatal kind cannot be used in a function that returns a value.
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
  // The best run is drawn in its own series and left out of the others: 39 + 1 = 40.
  EXPECT_EQ(dots_of(root, "dotty-E0-runs") + dots_of(root, "dotty-E0-best"), 40u);
  EXPECT_EQ(dots_of(root, "dotty-E0-best"), 1u);
}

TEST(FitPage, SensitivityChartsNameTheirParameters) {
  const auto sobol = lumora::test::parse_xml(page_of("[method]\nname = \"sobol\"\nruns = 8\n"));
  // Fatal, because the loop below follows this pointer.
  ASSERT_NE(sobol.by_id("panel-sobol"), nullptr);
  std::vector<std::string> labels;
  for (const auto* label : sobol.by_id("panel-sobol")->by_class("label"))
    labels.push_back(label->text);
  // The whole list is compared, so a missing, extra or reordered label fails.
  EXPECT_EQ(labels, (std::vector<std::string>{"E0", "KFLOC"}));
  const auto morris = lumora::test::parse_xml(page_of("[method]\nname = \"morris\"\nruns = 4\n"));
  EXPECT_NE(morris.by_id("panel-morris"), nullptr);
}

}  // namespace
}  // namespace lumora::fit
