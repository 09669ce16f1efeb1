// The page of the bundled example: the program runs examples/tidal.in and
// lumora-plot draws what it wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "run_files.h"

namespace lumora {
namespace {

// The points a curve of n points keeps: all of them while they fit into the
// buckets, else two per bucket but one for a last bucket of a single point.
std::size_t kept_points(std::size_t n) {
  std::size_t bucket = 1;
  while ((n + bucket - 1) / bucket > Decimator::kDefaultBuckets) bucket *= 2;
  if (bucket == 1) return n;
  const std::size_t buckets = (n + bucket - 1) / bucket;
  return 2 * buckets - (n % bucket == 1 ? 1 : 0);
}

TEST(Example, DrawsTheBundledTidalRun) {
  const test::ScratchFolder folder;
  std::filesystem::copy_file(std::filesystem::path(LUMORA_SOURCE_DIR) / "examples" / "tidal.in",
                             folder / "tidal.in");
  const std::string command =
      "cd '" + folder.path().string() + "' && '" + LUMORA_BINARY + "' tidal.in >run.log 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << test::read_file(folder / "run.log");

  // Lines of the run, and those that are not error lines.
  std::istringstream dat(test::read_file(folder / "tidal.dat"));
  std::string line;
  std::size_t lines = 0;
  std::size_t drawn = 0;
  for (int header = 0; header < 2; ++header) std::getline(dat, line);
  while (std::getline(dat, line)) {
    ++lines;
    const std::size_t tab = line.find('\t');
    if (line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1) == "0") ++drawn;
  }
  ASSERT_EQ(lines, 75u * 30u + 1u);  // 75 half-hours of 30 one-minute steps, and the start

  const test::XmlElement root = test::plot_and_parse(folder / "tidal");
  // The run keeps the first 80 characters of the comment line.
  EXPECT_EQ(test::texts_of(root, "page-title"),
            std::vector<std::string>{
                "Tidal flat: three tides of bed stress over a four-layer mud bed (MODE 10)"});
  std::vector<std::string> panels;
  for (const test::XmlElement* panel : root.by_class("panel")) panels.push_back(panel->attr("id"));
  EXPECT_EQ(panels, (std::vector<std::string>{"panel-stress", "panel-concentration",
                                              "panel-elevation", "panel-profile"}));
  for (const char* id : {"curve-tconc", "curve-z"}) {
    const test::XmlElement* curve = root.by_id(id);
    ASSERT_NE(curve, nullptr) << id;
    EXPECT_EQ(test::point_count(*curve), kept_points(drawn)) << id;
  }
  // The stresses are steps: two corners for each point after the initial line.
  for (const char* id : {"curve-TauCWS", "curve-Tau0eff"}) {
    const test::XmlElement* curve = root.by_id(id);
    ASSERT_NE(curve, nullptr) << id;
    EXPECT_EQ(test::point_count(*curve), 2 * (kept_points(drawn) - 1)) << id;
  }
  EXPECT_EQ(root.by_id("curve-SSCmeasured"), nullptr);  // MODE 10 measures nothing
  EXPECT_EQ(
      test::texts_of(*root.by_id("chart-elevation")->by_class("axis-x").front(), "tick-label"),
      (std::vector<std::string>{"0", "10", "20", "30"}));  // inside the 37.5 h of the run
  EXPECT_EQ(test::point_count(*root.by_id("profile-Te-start")), 4u);  // the four layers

  const test::PngSize size = test::render(folder / "tidal.svg", folder / "tidal.png");
  EXPECT_EQ(size.width, 1000);
  EXPECT_EQ(size.height, std::lround(std::stod(root.attr("height"))));
}

// The consolidation example shows what it is for: no empty stress panel, the
// surface layer going from fresh mud to about 320 kg/m³, and the thin deposit's
// rows apart on the profile.
TEST(Example, DrawsTheBundledConsolidationRunAsADepositThatGainsDensity) {
  const test::ScratchFolder folder;
  for (const char* name : {"consolidation.in", "consolidation.cst"}) {
    std::filesystem::copy_file(std::filesystem::path(LUMORA_SOURCE_DIR) / "examples" / name,
                               folder / name);
  }
  const std::string command = "cd '" + folder.path().string() + "' && '" + LUMORA_BINARY +
                              "' consolidation.in consolidation consolidation.cst >run.log 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << test::read_file(folder / "run.log");

  const test::XmlElement root = test::plot_and_parse(folder / "consolidation");
  std::vector<std::string> panels;
  for (const test::XmlElement* panel : root.by_class("panel")) panels.push_back(panel->attr("id"));
  EXPECT_EQ(panels, (std::vector<std::string>{"panel-concentration", "panel-elevation",
                                              "panel-surface-density", "panel-profile"}));
  EXPECT_EQ(test::texts_of(root, "zero-note"),
            std::vector<std::string>{"0 throughout, no panel: TauCWS, Tau0eff (bed shear stress)"});
  const std::vector<std::string> density_ticks = test::texts_of(
      *root.by_id("chart-surface-density")->by_class("axis-y").front(), "tick-label");
  EXPECT_EQ(density_ticks.front(), "50");
  EXPECT_EQ(density_ticks.back(), "300");
  EXPECT_EQ(test::texts_of(*root.by_id("chart-density"), "axis-title").back(),
            "dry mass above (kg/m², log; surface at top)");
  // The 20 rows of the end: no two of the deposit's on one pixel.
  const auto rows = test::point_pairs(*root.by_id("profile-r-end"));
  ASSERT_EQ(rows.size(), 20u);
  for (std::size_t i = 2; i < rows.size(); ++i) EXPECT_GT(rows[i][1], rows[i - 1][1] + 0.5) << i;
}

}  // namespace
}  // namespace lumora
