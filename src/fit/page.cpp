#include "fit/page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fit/method.h"
#include "fit/page_panel.h"
#include "fit/results.h"
#include "plot/chart.h"
#include "plot/decimate.h"
#include "plot/svg.h"
#include "plot/ticks.h"

namespace lumora::fit {

namespace {

constexpr double kWidth = 960;       // px
constexpr double kCellWidth = 480;   // two charts a row
constexpr double kCellHeight = 260;  // heading, chart and axis titles
constexpr double kChartLeft = 70;    // from the cell's left: room for the y labels
constexpr double kChartWidth = 380;
constexpr double kChartTop = 30;
constexpr double kChartHeight = 180;
constexpr double kPageTop = 40;

AxisScale scale_of(const std::vector<Series>& series, bool of_y, bool include_zero) {
  double lo = 1, hi = -1;
  bool any = false;
  for (const Series& s : series) {
    for (const Point& p : s.points) {
      const double v = of_y ? p.y : p.x;
      if (!std::isfinite(v)) continue;
      if (!any) lo = hi = v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      any = true;
    }
  }
  return nice_scale(lo, hi, include_zero, 5, 8);
}

std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4g", value);
  return buffer;
}

// Places charts two a row, top to bottom.
class Layout {
 public:
  Frame next() {
    const double left = (count_ % 2) * kCellWidth;
    const double top = kPageTop + static_cast<double>(count_ / 2) * kCellHeight;
    ++count_;
    return {left, top, kCellWidth, kCellHeight};
  }
  double height() const {
    return kPageTop + static_cast<double>((count_ + 1) / 2) * kCellHeight + 10;
  }

 private:
  int count_ = 0;
};

void draw_panel(Svg& svg, const Frame& cell, const Panel& panel) {
  svg.open("g", {{"class", "panel"}, {"id", "panel-" + panel.id}});
  svg.text_element("text",
                   {{"x", px(cell.left + kChartLeft)},
                    {"y", px(cell.top + 16)},
                    {"font-size", "13"},
                    {"font-weight", "bold"},
                    {"fill", "#222222"}},
                   panel.heading);
  std::vector<const Series*> legend;
  for (const Series& s : panel.series) {
    if (!s.name.empty()) legend.push_back(&s);
  }
  if (!legend.empty()) {
    draw_legend(svg, cell.left + kChartLeft + text_width(panel.heading, 13) + 16, cell.top + 16,
                legend, false);
  }
  Chart chart;
  chart.id = "chart-" + panel.id;
  chart.frame = {cell.left + kChartLeft, cell.top + kChartTop, kChartWidth, kChartHeight};
  chart.x = scale_of(panel.series, false, false);
  chart.y = scale_of(panel.series, true, panel.include_zero);
  chart.x_title = panel.x_title;
  chart.y_title = panel.y_title;
  chart.series = panel.series;
  chart.empty_note = "no run succeeded";
  draw_chart(svg, chart);
  for (const Label& label : panel.labels) {
    const double x =
        chart.frame.left + (label.x - chart.x.lo) / (chart.x.hi - chart.x.lo) * chart.frame.width;
    const double y = chart.frame.top + chart.frame.height -
                     (label.y - chart.y.lo) / (chart.y.hi - chart.y.lo) * chart.frame.height;
    svg.text_element("text",
                     {{"class", "label"},
                      {"x", px(x + 5)},
                      {"y", px(y - 5)},
                      {"font-size", "11"},
                      {"fill", "#222222"}},
                     label.text);
  }
  svg.close();
}

std::vector<Panel> experiment_panels(const Problem& problem, const FitResult& result) {
  std::vector<Panel> panels;
  if (!result.best) return panels;
  const RunRecord& best = result.runs[*result.best];
  const auto details = problem.details(best.values);
  const Study& study = problem.study();
  for (std::size_t e = 0; e < details.size(); ++e) {
    const Experiment& experiment = problem.experiments()[e];
    Panel panel;
    panel.id = "experiment-" + std::to_string(e + 1);
    const double metric = best.metrics[e][static_cast<std::size_t>(study.metric)];
    panel.heading =
        experiment.plan.label + ": " + std::string(objective_name(study)) + " " + number(metric);
    panel.x_title = "time (h)";
    panel.y_title = experiment.plan.quantity;
    panel.include_zero = true;
    Series observed = dots(panel.id + "-observed", "observed", kObservedColour);
    Series model{panel.id + "-model", "best run", kModelColour, true, false, false, {}};
    for (const Match& m : details[e].matches) {
      observed.points.push_back({m.time / 3600.0, m.observed});
      model.points.push_back({m.time / 3600.0, m.model});
    }
    panel.series = {observed, model};
    panels.push_back(std::move(panel));
  }
  return panels;
}

// The runs a dotty plot shows: all of them up to kMostDots; beyond, the
// kMostDots/2 lowest objectives (the envelope that matters) and an even
// share of the others, so that a page of a million runs stays small.
constexpr std::size_t kMostDots = 4000;

std::vector<std::size_t> dotty_runs(const FitResult& result) {
  std::vector<std::size_t> ok;
  for (std::size_t r = 0; r < result.runs.size(); ++r) {
    if (result.runs[r].ok) ok.push_back(r);
  }
  if (ok.size() <= kMostDots) return ok;
  std::vector<std::size_t> by_objective = ok;
  std::nth_element(by_objective.begin(), by_objective.begin() + kMostDots / 2, by_objective.end(),
                   [&](std::size_t a, std::size_t b) {
                     return result.runs[a].objective < result.runs[b].objective;
                   });
  const double cut = result.runs[by_objective[kMostDots / 2]].objective;
  std::vector<std::size_t> shown;
  const std::size_t stride = 2 * ok.size() / kMostDots + 1;
  for (std::size_t n = 0; n < ok.size(); ++n) {
    if (result.runs[ok[n]].objective < cut || n % stride == 0) shown.push_back(ok[n]);
  }
  return shown;
}

std::vector<Panel> dotty_panels(const Problem& problem, const FitResult& result) {
  std::vector<Panel> panels;
  const auto& fitted = problem.study().fitted;
  const std::vector<std::size_t> shown = dotty_runs(result);
  for (std::size_t i = 0; i < fitted.size(); ++i) {
    const bool log = fitted[i].scale == Scale::log;
    auto x_of = [&](double v) { return log ? std::log10(v) : v; };
    Panel panel;
    panel.id = "dotty-" + fitted[i].key;
    panel.heading = "objective against " + fitted[i].key;
    panel.x_title = log ? "log10 " + fitted[i].key : fitted[i].key;
    panel.y_title = "objective";
    Series runs = dots(panel.id + "-runs", "", kRunsColour);
    Series best = dots(panel.id + "-best", "best", kBestColour);
    for (std::size_t r : shown) {
      const RunRecord& run = result.runs[r];
      (result.best && r == *result.best ? best : runs)
          .points.push_back({x_of(run.values[i]), run.objective});
    }
    panel.series = {runs, best};
    panels.push_back(std::move(panel));
  }
  return panels;
}

Panel best_so_far_panel(const FitResult& result) {
  Panel panel{"best-so-far", "best objective so far", "runs", "objective", {}, false, {}};
  Series line{"best-so-far-line", "", kBestColour, true, false, false, {}};
  double best = HUGE_VAL;
  Decimator curve;  // a few thousand points whatever the number of runs
  for (const RunRecord& run : result.runs) {
    if (run.ok && run.objective < best) best = run.objective;
    if (std::isfinite(best)) curve.add(static_cast<double>(run.id + 1), best);
  }
  line.points = curve.points();
  panel.series = {line};
  return panel;
}

}  // namespace

std::string fit_page(const Problem& problem, const FitResult& result) {
  std::vector<Panel> panels = experiment_panels(problem, result);
  for (Panel& p : dotty_panels(problem, result)) panels.push_back(std::move(p));
  panels.push_back(best_so_far_panel(result));
  if (const auto draw = problem.study().method->panels) {
    for (Panel& p : draw(problem, result)) panels.push_back(std::move(p));
  }

  Layout layout;
  std::vector<Frame> cells;
  for (std::size_t i = 0; i < panels.size(); ++i) cells.push_back(layout.next());
  Svg svg(kWidth, layout.height());
  svg.empty("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "#ffffff"}});
  std::string title = "lumora-fit " + problem.study().path.filename().string() + ": " +
                      std::string(problem.study().method->name) + ", " +
                      std::to_string(result.runs.size()) + " runs";
  if (result.best) {
    title += ", best objective " + number(result.runs[*result.best].objective) + " (run " +
             std::to_string(result.runs[*result.best].id) + ")";
  }
  svg.text_element("text", {{"x", "20"}, {"y", "24"}, {"font-size", "15"}, {"font-weight", "bold"}},
                   title);
  if (const std::string flat = flat_objective_warning(result); !flat.empty()) {
    svg.text_element("text",
                     {{"id", "flat-objective"},
                      {"x", "20"},
                      {"y", "37"},
                      {"font-size", "11"},
                      {"fill", "#b00000"}},
                     flat);
  }
  for (std::size_t i = 0; i < panels.size(); ++i) draw_panel(svg, cells[i], panels[i]);
  return svg.finish();
}

}  // namespace lumora::fit
