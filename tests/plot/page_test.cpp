// The page drawn for whole runs: its structure read back as XML, and its
// rendering by rsvg-convert.
#include "plot/page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "run_files.h"

namespace lumora {
namespace {

using test::DatLine;
using test::XmlElement;

// A tidal run of `lines` lines, one per minute from 0 s, with error lines
// after the lines listed in errors_after and a measured concentration on
// every measured_every-th line (0: none).
std::string tidal_dat(int lines, const std::set<int>& errors_after, int measured_every) {
  std::string text = test::dat_header("Tidal flat, three tides (MODE 12)");
  for (int i = 0; i < lines; ++i) {
    DatLine line;
    line.time = 60LL * i;
    line.taucws = 0.55 * std::fabs(std::sin(i / 120.0));
    line.tau0eff = 0.9 * line.taucws;
    line.tconc = 0.05 + 0.1 * line.taucws * line.taucws;
    line.z = -1e-7 * i;
    if (measured_every > 0 && i % measured_every == 0) line.ssc = 1.1 * line.tconc;
    text += test::dat_line(line);
    if (errors_after.count(i)) text += test::dat_line(DatLine{.code = 20});
  }
  return text;
}

std::string hydro_da1(int lines) {
  std::string text = test::da1_header();
  for (int i = 1; i < lines; ++i) text += test::da1_line(60LL * i, 0, 0.3, 0.01 * (i % 50));
  return text;
}

const XmlElement& get(const XmlElement& root, const std::string& id) {
  const XmlElement* found = root.by_id(id);
  if (found == nullptr) throw std::runtime_error("no element with id " + id);
  return *found;
}

// The plot area of the chart holding an element, as x, y, width, height.
std::array<double, 4> area_of(const XmlElement& chart) {
  const XmlElement& rect = *chart.by_class("plot-area").front();
  return {std::stod(rect.attr("x")), std::stod(rect.attr("y")), std::stod(rect.attr("width")),
          std::stod(rect.attr("height"))};
}

void expect_inside(const XmlElement& chart, const XmlElement& polyline) {
  const auto [x, y, width, height] = area_of(chart);
  for (const auto& [px, py] : test::point_pairs(polyline)) {
    ASSERT_GE(px, x - 0.05);
    ASSERT_LE(px, x + width + 0.05);
    ASSERT_GE(py, y - 0.05);
    ASSERT_LE(py, y + height + 0.05);
  }
}

void expect_renders(const std::filesystem::path& base, const XmlElement& root) {
  const test::PngSize size = test::render(base.string() + ".svg", base.string() + ".png");
  EXPECT_EQ(size.width, std::lround(std::stod(root.attr("width"))));
  EXPECT_EQ(size.height, std::lround(std::stod(root.attr("height"))));
}

TEST(Page, DrawsAStressRunInPanelsOverTime) {
  const test::ScratchFolder folder;
  const auto base = folder / "tidal";
  constexpr int kLines = 301;  // five hours
  test::write_file(base.string() + ".dat", tidal_dat(kLines, {100, 200}, 10));
  const XmlElement root = test::plot_and_parse(base);

  EXPECT_EQ(root.name, "svg");
  EXPECT_EQ(root.attr("width"), "1000");
  EXPECT_EQ(test::texts_of(root, "page-title"),
            std::vector<std::string>{"Tidal flat, three tides (MODE 12)"});
  std::vector<std::string> panels;
  for (const XmlElement* panel : root.by_class("panel")) panels.push_back(panel->attr("id"));
  EXPECT_EQ(panels, (std::vector<std::string>{"panel-stress", "panel-concentration",
                                              "panel-elevation", "panel-profile"}));

  // Every line but the error lines is a point while the run is short; the
  // stresses are steps, two corners for each line after the initial one.
  for (const char* id : {"curve-TauCWS", "curve-Tau0eff", "curve-tconc", "curve-z"}) {
    const XmlElement& curve = get(root, id);
    EXPECT_EQ(curve.name, "polyline");
    const bool steps = std::string(id).starts_with("curve-Tau");
    EXPECT_EQ(test::point_count(curve), static_cast<std::size_t>(steps ? 2 * (kLines - 1) : kLines))
        << id;
  }
  expect_inside(get(root, "chart-stress"), get(root, "curve-TauCWS"));
  expect_inside(get(root, "chart-elevation"), get(root, "curve-z"));
  EXPECT_EQ(get(root, "curve-SSCmeasured").by_name("circle").size(), 31u);

  // Ticks at round numbers of hours, on each time panel.
  const std::vector<std::string> hours = {"0", "1", "2", "3", "4", "5"};
  for (const char* id : {"chart-stress", "chart-concentration", "chart-elevation"}) {
    EXPECT_EQ(test::texts_of(*get(root, id).by_class("axis-x").front(), "tick-label"), hours);
  }
  std::vector<std::string> titles = test::texts_of(root, "axis-title");
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{
                        "critical erosion stress (Pa)", "depth below the surface (mm)",
                        "depth below the surface (mm)", "dry density (kg/m³)", "stress (Pa)",
                        "tconc (kg/m³)", "time (h)", "z (mm)"}));
  std::vector<std::string> legend = test::texts_of(get(root, "panel-stress"), "legend-entry");
  for (const XmlElement* entry : get(root, "panel-stress").by_class("legend-entry")) {
    legend.push_back(entry->by_name("text").front()->text);
  }
  EXPECT_EQ(std::count(legend.begin(), legend.end(), "TauCWS"), 1);
  EXPECT_EQ(std::count(legend.begin(), legend.end(), "Tau0eff"), 1);
  EXPECT_EQ(std::count(legend.begin(), legend.end(), "error line (not simulated)"), 1);

  // Two error lines, marked where the run had got to, on every time panel.
  for (const char* id : {"chart-stress", "chart-concentration", "chart-elevation"}) {
    const std::vector<const XmlElement*> marks = get(root, id).by_class("error-mark");
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0]->by_name("title").front()->text, "error line at 1.67 h (code 20)");
    EXPECT_EQ(marks[1]->by_name("title").front()->text, "error line at 3.33 h (code 20)");
  }

  // The bed at the start and at the end, four used rows each.
  for (const char* id :
       {"profile-Te-start", "profile-Te-end", "profile-r-start", "profile-r-end"}) {
    EXPECT_EQ(test::point_count(get(root, id)), 4u) << id;
  }
  expect_inside(get(root, "chart-density"), get(root, "profile-r-end"));
  expect_renders(base, root);
}

TEST(Page, AddsCurrentAndWavesForAHydrodynamicRun) {
  const test::ScratchFolder folder;
  const auto base = folder / "waves";
  test::write_file(base.string() + ".dat", tidal_dat(121, {}, 0));
  test::write_file(base.string() + ".da1", hydro_da1(121));
  const XmlElement root = test::plot_and_parse(base);
  ASSERT_NE(root.by_id("panel-hydro"), nullptr);
  // Steps: two corners for each of the 120 sub-steps.
  EXPECT_EQ(test::point_count(get(root, "curve-U100")), 240u);
  EXPECT_EQ(test::point_count(get(root, "curve-UB")), 240u);
  EXPECT_EQ(root.by_id("curve-SSCmeasured"), nullptr);  // no measurements
  // The time axis title goes under the last time panel only.
  EXPECT_EQ(test::texts_of(get(root, "chart-hydro"), "axis-title"),
            (std::vector<std::string>{"time (h)", "velocity (m/s)"}));
  EXPECT_EQ(test::texts_of(get(root, "chart-elevation"), "axis-title"),
            std::vector<std::string>{"z (mm)"});
  expect_renders(base, root);
}

TEST(Page, ThinsALongRunToAFewThousandPointsKeepingTheExtremes) {
  const test::ScratchFolder folder;
  const auto base = folder / "long";
  constexpr int kLines = 5000;
  constexpr int kSpike = 3001;
  std::string text = test::dat_header("long");
  for (int i = 0; i < kLines; ++i) {
    DatLine line{.time = 60LL * i, .taucws = i == kSpike ? 2.0 : 0.2 + 0.1 * std::sin(i / 50.0)};
    text += test::dat_line(line);
  }
  test::write_file(base.string() + ".dat", text);
  const XmlElement root = test::plot_and_parse(base);
  // 5000 lines fit into 2048 buckets of 4 lines: 1250 buckets, 2 points each,
  // drawn as steps: two corners for each point after the first.
  const XmlElement& curve = get(root, "curve-TauCWS");
  ASSERT_EQ(test::point_count(curve), 2u * 2499u);
  const auto points = test::point_pairs(curve);
  const auto top = std::min_element(points.begin(), points.end(),
                                    [](const auto& a, const auto& b) { return a[1] < b[1]; });
  const auto kept = (top - points.begin()) / 2 + 1;  // the kept point of the first corner
  EXPECT_EQ(kept / 2, kSpike / 4);                   // the spike's bucket kept it
  // Tau0eff stays 0 all along: two points per bucket, its first and its last.
  EXPECT_EQ(test::point_count(get(root, "curve-Tau0eff")), 2u * 2499u);
  expect_renders(base, root);
}

TEST(Page, DrawsARunOfOneLine) {
  const test::ScratchFolder folder;
  const auto base = folder / "one";
  test::write_file(base.string() + ".dat",
                   test::dat_header("one") +
                       test::dat_line(DatLine{.taucws = 0.3, .z = -0.002, .tconc = 0.05}));
  const XmlElement root = test::plot_and_parse(base);
  const XmlElement& curve = get(root, "curve-tconc");
  EXPECT_EQ(test::point_count(curve), 1u);
  // A line of one point has no length: the point is drawn as a dot.
  EXPECT_EQ(get(root, "chart-concentration").by_class("row-points").size(), 1u);
  EXPECT_EQ(test::texts_of(*get(root, "chart-stress").by_class("axis-x").front(), "tick-label"),
            (std::vector<std::string>{"0", "0.2", "0.4", "0.6", "0.8", "1.0"}));
  expect_renders(base, root);
}

TEST(Page, PadsTheAxisOfAConstantQuantity) {
  const test::ScratchFolder folder;
  const auto base = folder / "constant";
  std::string text = test::dat_header("constant");
  for (int i = 0; i < 30; ++i) {
    text += test::dat_line(DatLine{.time = 60LL * i, .taucws = 0.3, .z = -0.002, .tconc = 0.05});
  }
  test::write_file(base.string() + ".dat", text);
  const XmlElement root = test::plot_and_parse(base);
  for (const char* id : {"chart-stress", "chart-concentration", "chart-elevation"}) {
    const std::vector<std::string> labels =
        test::texts_of(*get(root, id).by_class("axis-y").front(), "tick-label");
    ASSERT_GE(labels.size(), 3u) << id;
    EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size()) << id;
    expect_inside(get(root, id), *get(root, id).by_name("polyline").front());
  }
  // The bed elevation of -2 mm gets an axis around it, not through it.
  EXPECT_EQ(test::texts_of(*get(root, "chart-elevation").by_class("axis-y").front(), "tick-label"),
            (std::vector<std::string>{"-2.2", "-2.1", "-2.0", "-1.9", "-1.8"}));
  expect_renders(base, root);
}

TEST(Page, SaysSoWhenThereIsNothingToDraw) {
  struct Case {
    std::string name;
    std::string dat;
    std::string note;
  };
  const Case cases[] = {
      {"empty", test::dat_header(" "), "no data line: the run wrote no output line"},
      {"errors",
       test::dat_header("x") + test::dat_line(DatLine{.code = 20}) +
           test::dat_line(DatLine{.code = 21}),
       "no line to draw: every line of the run is an error line"},
  };
  const test::ScratchFolder folder;
  for (const Case& c : cases) {
    const auto base = folder / c.name;
    test::write_file(base.string() + ".dat", c.dat);
    const XmlElement root = test::plot_and_parse(base);
    const std::vector<std::string> notes = test::texts_of(root, "note");
    EXPECT_EQ(notes, std::vector<std::string>(5, c.note)) << c.name;  // 3 time charts, 2 profile
    EXPECT_TRUE(root.by_name("polyline").empty()) << c.name;
    expect_renders(base, root);
  }
  // An empty comment line: the page is titled with the file.
  const XmlElement root = test::parse_xml(test::read_file(folder / "empty.svg"));
  EXPECT_EQ(test::texts_of(root, "page-title"), std::vector<std::string>{"empty.dat"});
}

TEST(Page, KeepsAnyTitleWellFormed) {
  const test::ScratchFolder folder;
  const auto base = folder / "title";
  // A comment line with markup characters, a tab and a Latin-1 letter.
  test::write_file(base.string() + ".dat",
                   test::dat_header("Flume <A> & \"B\"\tcaf\xe9") + test::dat_line(DatLine{}));
  const XmlElement root = test::plot_and_parse(base);
  EXPECT_EQ(test::texts_of(root, "page-title"),
            std::vector<std::string>{"Flume <A> & \"B\" caf\xc3\xa9"});
  EXPECT_EQ(root.by_name("title").front()->text, "Flume <A> & \"B\" caf\xc3\xa9");
  expect_renders(base, root);
}

// A run of 5.5 h: stresses 0.1 Pa, then 0.5 Pa, then 0.2 Pa, one line a minute
// after the initial line (stress 0, as the run writes it).
std::string stepped_dat() {
  std::string text = test::dat_header("Steps (MODE 12)") + test::dat_line(DatLine{.tconc = 0.1});
  for (int i = 1; i <= 330; ++i) {
    const double tau = i <= 100 ? 0.1 : (i <= 200 ? 0.5 : 0.2);
    text += test::dat_line(DatLine{.time = 60LL * i,
                                   .tau0eff = tau,
                                   .taucws = tau,
                                   .z = -1e-6 * i,
                                   .tconc = 0.1 + 0.001 * i,
                                   .ssc = i % 30 == 0 ? 0.2 : 0.0});
  }
  return text;
}

TEST(Page, EndsTheTimeAxisAtTheEndOfTheRunWithRoundTicksInside) {
  const test::ScratchFolder folder;
  const auto base = folder / "steps";
  test::write_file(base.string() + ".dat", stepped_dat());
  const XmlElement root = test::plot_and_parse(base);
  for (const char* chart_id : {"chart-stress", "chart-concentration", "chart-elevation"}) {
    const XmlElement& chart = get(root, chart_id);
    const auto [x, y, width, height] = area_of(chart);
    EXPECT_EQ(test::texts_of(*chart.by_class("axis-x").front(), "tick-label"),
              (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}))
        << chart_id;
    // The curves start at the left edge and end at the right one.
    for (const XmlElement* curve : chart.by_name("polyline")) {
      const auto points = test::point_pairs(*curve);
      EXPECT_NEAR(points.front()[0], x, 0.051) << curve->attr("id");
      EXPECT_NEAR(points.back()[0], x + width, 0.051) << curve->attr("id");
    }
  }
}

TEST(Page, LeavesAMarginOnValueAxes) {
  const test::ScratchFolder folder;
  const auto base = folder / "margins";
  std::string text = test::dat_header("margins");
  for (int i = 0; i < 30; ++i) {
    // z is constant; tconc runs from 0 to 0.29, exactly on round numbers.
    text += test::dat_line(DatLine{.time = 60LL * i, .taucws = 0.3, .z = -0.002, .tconc = 0.01 * i});
  }
  test::write_file(base.string() + ".dat", text);
  const XmlElement root = test::plot_and_parse(base);
  for (const char* id : {"curve-TauCWS", "curve-tconc", "curve-z"}) {
    const XmlElement& curve = get(root, id);
    const XmlElement* chart = nullptr;
    for (const XmlElement* c : root.by_class("chart")) {
      if (c->by_id(id) != nullptr) chart = c;
    }
    ASSERT_NE(chart, nullptr);
    const auto [x, y, width, height] = area_of(*chart);
    for (const auto& point : test::point_pairs(curve)) {
      // At least 4% of the height from the top and the bottom of the frame.
      EXPECT_GT(point[1], y + 0.04 * height) << id;
      EXPECT_LT(point[1], y + height - 0.04 * height) << id;
    }
    // And no tick outside the frame: the labels are the round numbers inside.
    for (const XmlElement* tick : chart->by_class("axis-y").front()->by_name("line")) {
      const double tick_y = std::stod(tick->attr("y1"));
      EXPECT_GE(tick_y, y - 0.05) << id;
      EXPECT_LE(tick_y, y + height + 0.05) << id;
    }
  }
  EXPECT_EQ(
      test::texts_of(*get(root, "chart-concentration").by_class("axis-y").front(), "tick-label"),
      (std::vector<std::string>{"0", "0.1", "0.2", "0.3"}));
}

TEST(Page, DrawsStressesAsStepsFromTheFirstSubStep) {
  const test::ScratchFolder folder;
  const auto base = folder / "steps";
  test::write_file(base.string() + ".dat", stepped_dat());
  const XmlElement root = test::plot_and_parse(base);
  const auto [x, y, width, height] = area_of(get(root, "chart-stress"));
  for (const char* id : {"curve-TauCWS", "curve-Tau0eff"}) {
    const auto points = test::point_pairs(get(root, id));
    ASSERT_EQ(points.size(), 2u * 330u) << id;
    // Every segment is level or upright: no ramp between two values.
    for (std::size_t i = 1; i < points.size(); ++i) {
      const bool level = std::fabs(points[i][1] - points[i - 1][1]) < 0.01;
      const bool upright = std::fabs(points[i][0] - points[i - 1][0]) < 0.01;
      ASSERT_TRUE(level || upright) << id << " segment " << i;
    }
    // From time 0 the first sub-step's 0.1 Pa, not the initial line's 0.
    EXPECT_NEAR(points[0][0], x, 0.051) << id;
    EXPECT_DOUBLE_EQ(points[0][1], points[1][1]) << id;
    EXPECT_DOUBLE_EQ(points[0][1], points[199][1]) << id;  // the corner at 100 min
    EXPECT_LT(points[200][1], points[0][1]) << id;         // 0.5 Pa is higher up
  }
  // Quantities that are not constant over a sub-step keep their lines.
  EXPECT_EQ(test::point_count(get(root, "curve-tconc")), 331u);
}

TEST(Page, DrawsTheCurrentAndWavesAsStepsFromTheStartOfTheRun) {
  const test::ScratchFolder folder;
  const auto base = folder / "waves";
  test::write_file(base.string() + ".dat", tidal_dat(121, {}, 0));
  test::write_file(base.string() + ".da1", hydro_da1(121));
  const XmlElement root = test::plot_and_parse(base);
  const auto [x, y, width, height] = area_of(get(root, "chart-hydro"));
  for (const char* id : {"curve-U100", "curve-UB"}) {
    const auto points = test::point_pairs(get(root, id));
    ASSERT_EQ(points.size(), 240u) << id;
    EXPECT_NEAR(points.front()[0], x, 0.051) << id;  // the first sub-step starts at 0 s
    EXPECT_NEAR(points.back()[0], x + width, 0.051) << id;
    for (std::size_t i = 1; i < points.size(); ++i) {
      const bool level = std::fabs(points[i][1] - points[i - 1][1]) < 0.01;
      const bool upright = std::fabs(points[i][0] - points[i - 1][0]) < 0.01;
      ASSERT_TRUE(level || upright) << id << " segment " << i;
    }
  }
}

TEST(Page, SaysTimesNaturallyAndDescribesTheRunForScreenReaders) {
  const test::ScratchFolder folder;
  const auto base = folder / "steps";
  test::write_file(base.string() + ".dat", stepped_dat());
  const XmlElement root = test::plot_and_parse(base);
  EXPECT_EQ(root.attr("role"), "img");
  ASSERT_GE(root.children.size(), 2u);
  EXPECT_EQ(root.children[0].name, "title");
  EXPECT_EQ(root.children[0].text, "Steps (MODE 12)");
  EXPECT_EQ(root.children[1].name, "desc");
  EXPECT_EQ(root.children[1].text,
            "Lumora run in a stress mode with measured concentrations (12 or 14), 5.5 h long, "
            "331 lines. Bed shear stress TauCWS 0.1 to 0.5 Pa; total suspended concentration "
            "tconc 0.1 to 0.43 kg/m³, measured SSCmeasured 0.2 kg/m³; bed elevation z -0.33 to "
            "0 mm.");
  EXPECT_EQ(test::texts_of(root, "page-subtitle"),
            std::vector<std::string>{"steps.dat: 331 lines; time 0 to 5.5 h"});
  std::vector<std::string> legend;
  for (const XmlElement* entry : get(root, "panel-profile").by_class("legend-entry")) {
    legend.push_back(entry->by_name("text").front()->text);
  }
  EXPECT_EQ(legend, (std::vector<std::string>{"start (0 s, 4 rows)", "end (5.5 h, 4 rows)"}));
}

TEST(Page, DrawsARunOfDaysAgainstDays) {
  const test::ScratchFolder folder;
  const auto base = folder / "weeks";
  std::string text = test::dat_header("weeks");
  for (int i = 0; i <= 12 * 144; ++i) {  // 12 d of ten-minute steps
    text += test::dat_line(DatLine{.time = 600LL * i, .z = 1e-5 * i, .tconc = 0.1});
  }
  test::write_file(base.string() + ".dat", text);
  const XmlElement root = test::plot_and_parse(base);
  const XmlElement& chart = get(root, "chart-elevation");
  EXPECT_EQ(test::texts_of(chart, "axis-title"), (std::vector<std::string>{"time (d)", "z (mm)"}));
  EXPECT_EQ(test::texts_of(*chart.by_class("axis-x").front(), "tick-label"),
            (std::vector<std::string>{"0", "2", "4", "6", "8", "10", "12"}));
  const auto [x, y, width, height] = area_of(chart);
  EXPECT_NEAR(test::point_pairs(get(root, "curve-z")).back()[0], x + width, 0.051);
  EXPECT_EQ(test::texts_of(root, "page-subtitle"),
            std::vector<std::string>{"weeks.dat: 1729 lines; time 0 to 12 d"});
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

std::vector<std::string> panel_ids(const XmlElement& root) {
  std::vector<std::string> ids;
  for (const XmlElement* panel : root.by_class("panel")) ids.push_back(panel->attr("id"));
  return ids;
}

TEST(Page, GivesAQuantityZeroThroughoutNoPanelAndSaysWhich) {
  struct Case {
    std::string name;
    double taucws;
    double tau0eff;
    double z_step;  // m per line
    std::vector<std::string> panels;
    std::vector<std::string> note;
  };
  const Case cases[] = {
      {"none zero", 0.3, 0.2, -1e-6,
       {"panel-stress", "panel-concentration", "panel-elevation", "panel-profile"}, {}},
      // One of two quantities of a panel: the other keeps the panel.
      {"one stress zero", 0.3, 0, -1e-6,
       {"panel-stress", "panel-concentration", "panel-elevation", "panel-profile"}, {}},
      {"stresses zero", 0, 0, -1e-6,
       {"panel-concentration", "panel-elevation", "panel-profile"},
       {"0 throughout, no panel: TauCWS, Tau0eff (bed shear stress)"}},
      {"stresses and elevation zero", 0, 0, 0,
       {"panel-concentration", "panel-profile"},
       {"0 throughout, no panel: TauCWS, Tau0eff (bed shear stress); z (bed elevation)"}},
  };
  const test::ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = test::dat_header(c.name);
    for (int i = 0; i < 40; ++i) {
      text += test::dat_line(DatLine{.time = 60LL * i, .tau0eff = c.tau0eff, .taucws = c.taucws,
                                     .z = c.z_step * i, .tconc = 0.1 + 0.001 * i});
    }
    const auto base = folder / "run";
    test::write_file(base.string() + ".dat", text);
    const XmlElement root = test::plot_and_parse(base);
    EXPECT_EQ(panel_ids(root), c.panels);
    EXPECT_EQ(test::texts_of(root, "zero-note"), c.note);
    // The note sits between the subtitle and the first panel's heading.
    const double heading = std::stod(root.by_class("panel-heading").front()->attr("y"));
    for (const XmlElement* note : root.by_class("zero-note")) {
      EXPECT_GT(std::stod(note->attr("y")), 54 + 12);
      EXPECT_LT(std::stod(note->attr("y")), heading - 12);
    }
    // The last panel over time carries the time axis' title.
    const std::vector<std::string> titles = test::texts_of(root, "axis-title");
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "time (h)"), 1);
    expect_renders(base, root);
  }
}

// A deposit of micrometres of fresh mud (19 rows) over 0.2 m of old bed, at the end.
DatLine thin_deposit_line(long long time) {
  DatLine line{.time = time, .taucws = 0.1, .z = 1e-6, .tconc = 0.1};
  for (int i = 0; i < 19; ++i) {
    line.depth[i] = 1e-8 * i;
    line.tau[i] = 0.05 + 0.01 * i;
    line.density[i] = 50 + 10 * i;
  }
  line.depth[19] = 0.2;
  line.tau[19] = 1;
  line.density[19] = 430;
  return line;
}

TEST(Page, DrawsAThinFreshDepositAgainstTheDryMassAbove) {
  const test::ScratchFolder folder;
  const auto base = folder / "deposit";
  std::string text = test::dat_header("deposit");
  for (int i = 0; i < 10; ++i) text += test::dat_line(DatLine{.time = 60LL * i, .taucws = 0.1, .tconc = 0.1});
  text += test::dat_line(thin_deposit_line(600));
  test::write_file(base.string() + ".dat", text);
  const XmlElement root = test::plot_and_parse(base);

  for (const char* id : {"chart-tau", "chart-density"}) {
    const XmlElement& chart = get(root, id);
    EXPECT_EQ(test::texts_of(chart, "axis-title").back(),
              "dry mass above (kg/m², log; surface at top)");
    // Decades from below the first row under the surface to above the whole bed's ~50 kg/m².
    const std::vector<std::string> ticks =
        test::texts_of(*chart.by_class("axis-y").front(), "tick-label");
    EXPECT_EQ(ticks.front(), "1e-06");
    EXPECT_EQ(ticks.back(), "100");
    EXPECT_EQ(ticks.size(), 9u);
  }
  // Every row of the deposit has a place of its own, deeper rows lower down.
  const auto rows = test::point_pairs(get(root, "profile-r-end"));
  ASSERT_EQ(rows.size(), 20u);
  for (std::size_t i = 2; i < rows.size(); ++i) EXPECT_GT(rows[i][1], rows[i - 1][1] + 1) << i;
  const auto [x, y, width, height] = area_of(get(root, "chart-density"));
  EXPECT_NEAR(rows[0][1], y, 0.05);  // the surface at the top
  // Above the 19th row, 18 layers of 1e-8 m from 50 to 230 kg/m³ hold 2.52e-5
  // kg/m² (the density linear between rows): it sits at log10 of that, on an
  // axis of 8 decades from 1e-6 to 100.
  EXPECT_NEAR(rows[18][1], y + (std::log10(2.52e-5) + 6) / 8 * height, 0.1);
  expect_renders(base, root);
}

TEST(Page, DrawsTheSurfaceDensityOfABedThatConsolidates) {
  struct Case {
    std::string log;  // BASE.txt; "none": no file
    bool panel;
  };
  const Case cases[] = {
      {"none", false},
      {"", false},
      {"Following default parameters for the cohesive algorithm were modified\n"
       "         DOCOMPACT was set to   1\n",
       true},
      {"         DOCOMPACT was set to   0\n", false},
  };
  const test::ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    const auto base = folder / "bed";
    std::filesystem::remove(base.string() + ".txt");
    if (c.log != "none") test::write_file(base.string() + ".txt", c.log);
    std::string text = test::dat_header("bed");
    for (int i = 0; i <= 48; ++i) {
      DatLine line{.time = 3600LL * i, .z = -1e-5 * i, .tconc = 0.01};
      line.density[0] = 50 + 5 * i;  // 50 to 290 kg/m³
      text += test::dat_line(line);
    }
    test::write_file(base.string() + ".dat", text);
    const XmlElement root = test::plot_and_parse(base);
    const std::vector<std::string> panels = panel_ids(root);
    EXPECT_EQ(std::count(panels.begin(), panels.end(), "panel-surface-density"), c.panel ? 1 : 0);
    if (!c.panel) continue;
    EXPECT_EQ(panels.end()[-2], "panel-surface-density");  // the last panel over time
    const XmlElement& chart = get(root, "chart-surface-density");
    EXPECT_EQ(test::texts_of(chart, "axis-title"),
              (std::vector<std::string>{"time (h)", "r1 (kg/m³)"}));
    const auto points = test::point_pairs(get(root, "curve-r1"));
    ASSERT_EQ(points.size(), 49u);
    const auto [x, y, width, height] = area_of(chart);
    // Rising from near the bottom to near the top of a 5% margin.
    EXPECT_NEAR(points.front()[1], y + height * (1 - 0.05 / 1.1), 2);
    EXPECT_NEAR(points.back()[1], y + height * 0.05 / 1.1, 2);
    expect_renders(base, root);
  }
}

TEST(Page, DrawsMeasuredPointsSmallLightAndBehindTheModelLine) {
  const test::ScratchFolder folder;
  const auto base = folder / "measured";
  test::write_file(base.string() + ".dat", tidal_dat(200, {}, 1));
  const XmlElement root = test::plot_and_parse(base);
  const XmlElement& series = *get(root, "chart-concentration").by_class("series").front();
  ASSERT_EQ(series.children.size(), 2u);
  // Drawn first, so the line covers them.
  EXPECT_EQ(series.children[0].attr("id"), "curve-SSCmeasured");
  EXPECT_EQ(series.children[1].attr("id"), "curve-tconc");
  const XmlElement& measured = series.children[0];
  EXPECT_LT(std::stod(measured.attr("fill-opacity")), 0.5);
  for (const XmlElement& dot : measured.children) {
    ASSERT_LT(std::stod(dot.attr("r")), 1.5);  // the line's own row dots are 2.2 px
  }
  EXPECT_EQ(measured.children.size(), 200u);
}

}  // namespace
}  // namespace lumora
