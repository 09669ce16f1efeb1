/*
 * Turns the result of a fit into one SVG page of text and charts. fit_page first gathers plain
 * Panel data from the experiments, the fitted parameters, the progress of the best objective and
 * the fitting method's own hooks. It also gathers the text lines, because the height of the page
 * follows from the number of both. Layout then gives each panel a cell in a grid of two columns,
 * and draw_panel turns panel and cell into SVG, setting the axis scales from the panel's data.
 * Without a best run the experiment panels and the parameter estimates are left out, while the
 * other panels are still built.
 */
#include "fit/page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fit/experiment.h"
#include "fit/method.h"
#include "fit/page_panel.h"
#include "fit/results.h"
#include "plot/chart.h"
#include "plot/decimate.h"
#include "plot/svg.h"
#include "plot/ticks.h"

namespace lumora::fit {

namespace {

// Twice kCellWidth, since Layout places two cells side by side; change the two together.
constexpr double kWidth = 960;       // px
constexpr double kCellWidth = 480;   // two charts a row
constexpr double kCellHeight = 260;  // heading, chart and axis titles
constexpr double kChartLeft = 70;    // from the cell's left: room for the y labels
// With kChartLeft this ends at 70 + 380 = 450 px, which leaves 30 px free before the next cell at
// 480.
constexpr double kChartWidth = 380;
constexpr double kChartTop = 30;
// The chart ends at 30 + 180 = 210 px of the cell's 260, so 50 px remain below it for the tick
// labels and the axis title.
constexpr double kChartHeight = 180;
constexpr double kPageTop = 40;

// The axis range over the finite x or y values of all the series. The first finite value replaces
// both ends; if there is none, nice_scale gets the inverted range lo = 1, hi = -1.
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

// A unit as the page writes it: "kg/m3" as "kg/m³".
std::string shown_unit(std::string_view text) {
  std::string unit(text);
  for (const auto& [plain, raised] : {std::pair{"m3", "m³"}, std::pair{"m2", "m²"}}) {
    // Replaces each occurrence in turn. The loop ends because the raised form no longer contains
    // the plain one; the 2 is the length of both plain forms.
    for (std::size_t at; (at = unit.find(plain)) != std::string::npos;) unit.replace(at, 2, raised);
  }
  return unit;
}

// " (kg/m³)" of a .tab column, empty for none.
std::string unit_of(const std::string& column) {
  // The result brings its own leading space, so callers append it straight to a title, and an
  // unknown or unitless column adds nothing.
  for (const Column& c : table_columns()) {
    if (c.name == column && c.unit != "-" && !c.unit.empty())
      return " (" + shown_unit(c.unit) + ")";
  }
  return {};
}

// Four significant digits, with an exponent where %g chooses one: 1234567 becomes 1.235e+06. The
// longest such text is far shorter than the buffer.
std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4g", value);
  return buffer;
}

// Places charts two a row, top to bottom.
class Layout {
 public:
  // `above`: px taken by the lines above the charts.
  explicit Layout(double above) : top_(kPageTop + above) {}
  // The integer division gives the row and the remainder the column: the third call has count_ =
  // 2, so left is 0 and top is top_ + 260.
  Frame next() {
    const double left = (count_ % 2) * kCellWidth;
    const double top = top_ + static_cast<double>(count_ / 2) * kCellHeight;
    ++count_;
    return {left, top, kCellWidth, kCellHeight};
  }
  // Counts the rows rounded up, so three charts take (3 + 1) / 2 = 2 rows, or 520 px, plus a
  // margin of 10. It covers the cells handed out so far, so call it after the last next().
  double height() const { return top_ + static_cast<double>((count_ + 1) / 2) * kCellHeight + 10; }

 private:
  double top_;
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
  // Holds pointers into panel.series, which stays unchanged throughout this function. Series
  // without a name get no legend entry.
  std::vector<const Series*> legend;
  for (const Series& s : panel.series) {
    if (!s.name.empty()) legend.push_back(&s);
  }
  if (!legend.empty()) {
    // The legend follows the heading on the same line, so the 13 given to text_width must match
    // the heading's font size.
    draw_legend(svg, cell.left + kChartLeft + text_width(panel.heading, 13) + 16, cell.top + 16,
                legend, false);
  }
  Chart chart;
  chart.id = "chart-" + panel.id;
  chart.frame = {cell.left + kChartLeft, cell.top + kChartTop, kChartWidth, kChartHeight};
  std::vector<Series> extent = panel.series;  // with the bars' ends
  // Bars start at zero, so the origin is put into the extent along with their ends. The loop below
  // relies on this series being the last one in extent.
  if (!panel.bars.empty()) extent.push_back({"", "", "", false, false, false, {{0, 0}}});
  for (const Bar& bar : panel.bars) extent.back().points.push_back({bar.value, bar.y});
  chart.x = scale_of(extent, false, false);
  chart.y = scale_of(extent, true, panel.include_zero);
  if (!panel.rows.empty()) {
    // One unit of y per row, so five rows give an axis from 0 to 5 and 36 px to each. This
    // replaces the scale computed from the data.
    chart.y = {0, static_cast<double>(panel.rows.size()), 1, {}};  // names, not numbers
  }
  chart.marks = panel.marks;
  chart.x_title = panel.x_title;
  chart.y_title = panel.y_title;
  chart.series = panel.series;
  chart.empty_note = "no run succeeded";
  draw_chart(svg, chart);
  // These two lambdas map data to pixels with the chart's final scales, so bars and labels line up
  // with what draw_chart drew. They divide by hi - lo, which must not be zero.
  auto x_px = [&](double x) {
    return chart.frame.left + (x - chart.x.lo) / (chart.x.hi - chart.x.lo) * chart.frame.width;
  };
  // SVG's y grows downwards, so the value is measured up from the chart's bottom edge.
  auto y_px = [&](double y) {
    return chart.frame.top + chart.frame.height -
           (y - chart.y.lo) / (chart.y.hi - chart.y.lo) * chart.frame.height;
  };
  for (const Bar& bar : panel.bars) {
    // A negative bar runs leftwards from zero: for -3 the left edge is at -3 and the right edge at
    // 0. That keeps the width from going negative.
    const double left = x_px(std::min(0.0, bar.value)), right = x_px(std::max(0.0, bar.value));
    const double top = y_px(bar.y + bar.half_height), bottom = y_px(bar.y - bar.half_height);
    svg.empty("rect", {{"class", "bar"},
                       {"x", px(left)},
                       {"y", px(top)},
                       {"width", px(std::max(right - left, 0.5))},
                       {"height", px(bottom - top)},
                       {"fill", bar.colour},
                       {"fill-opacity", "0.6"}});
  }
  // Row names beside the axis, each in its own row: a size that fits the row's height.
  const double row_height =
      panel.rows.empty() ? 0 : chart.frame.height / static_cast<double>(panel.rows.size());
  // Two pixels less than the row, held between 6 and 11: 10 rows of 18 px get size 11, and 20 rows
  // of 9 px get size 7.
  const std::string row_font = px(std::min(11.0, std::max(6.0, row_height - 2)));
  for (std::size_t i = 0; i < panel.rows.size(); ++i) {
    svg.text_element("text",
                     {{"class", "label"},
                      {"x", px(chart.frame.left - 4)},
                      {"y", px(y_px(row_y(i, panel.rows.size())) + 4)},
                      {"text-anchor", "end"},
                      {"font-size", row_font},
                      {"fill", "#222222"}},
                     panel.rows[i]);
  }
  // The text starts 5 px right of and above its point, so that it does not cover the marker.
  for (const Label& label : panel.labels) {
    const double x = x_px(label.x);
    const double y = y_px(label.y);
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

// Up to three panels per experiment: the values over time, the residuals, and modelled against
// observed. The experiments, their metrics in the best run and the details share the index e.
std::vector<Panel> experiment_panels(const Problem& problem, const FitResult& result) {
  std::vector<Panel> panels;
  if (!result.best) return panels;
  const RunRecord& best = result.best_run;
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
    const std::string unit = unit_of(experiment.plan.quantity);
    panel.y_title = experiment.plan.quantity + unit;
    panel.include_zero = true;
    Series observed = dots(panel.id + "-observed", "observed", kObservedColour);
    // The best run at every sub-step, thinned to a few thousand points.
    Series model{panel.id + "-model", "best run", kModelColour, true, false, false, {}};
    try {
      // The points are assigned only once the whole trace has run, so an exception leaves the
      // curve empty rather than cut short.
      Decimator curve;
      for (const TracePoint& p : experiment_trace(experiment, study.fitted, best.values)) {
        curve.add(p.time / 3600.0, p.value);
      }
      model.points = curve.points();
    } catch (const Error&) {
      // The best run ran: it cannot fail now. Without its trace the points stay.
    }
    Series residuals = dots(panel.id + "-residuals", "", kModelColour);
    Series pairs = dots(panel.id + "-pairs", "", kModelColour);
    // Starts inverted, so that low > high still holds after the loop when there were no matches.
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (const Match& m : details[e].matches) {
      observed.points.push_back({m.time / 3600.0, m.observed});
      residuals.points.push_back({m.time / 3600.0, m.model - m.observed});
      pairs.points.push_back({m.observed, m.model});
      low = std::min({low, m.observed, m.model});
      high = std::max({high, m.observed, m.model});
    }
    // A summary experiment gets just the curve of the best run, without observations, residuals or
    // pairs.
    if (experiment.plan.summary) {
      panel.series = {model};
      panels.push_back(std::move(panel));
      continue;
    }
    panel.series = {observed, model};
    // Copied before the move below, because the ids of the next two panels are built from it.
    const std::string id = panel.id;
    panels.push_back(std::move(panel));

    Panel residual{id + "-residuals",
                   experiment.plan.label + ": residuals",
                   "time (h)",
                   "modelled - observed" + unit,
                   {},
                   true,
                   {}};
    Series zero{residual.id + "-zero", "", kRunsColour, true, true, false, {}};
    if (!residuals.points.empty()) {
      // The matches are in order of time, so the first and last residual give the ends of the zero
      // line.
      zero.points = {{residuals.points.front().x, 0}, {residuals.points.back().x, 0}};
    }
    residual.series = {zero, residuals};
    panels.push_back(std::move(residual));

    Panel scatter{id + "-pairs",
                  experiment.plan.label + ": modelled against observed",
                  "observed" + unit,
                  "modelled" + unit,
                  {},
                  true,
                  {}};
    Series one_to_one{scatter.id + "-one-to-one", "1:1", kRunsColour, true, true, false, {}};
    // The line spans both ranges: with observed values 1 to 4 and modelled values 2 to 6 it runs
    // from (1, 1) to (6, 6). Without matches it has no points.
    if (low <= high) one_to_one.points = {{low, low}, {high, high}};
    scatter.series = {one_to_one, pairs};
    panels.push_back(std::move(scatter));
  }
  return panels;
}

// The runs a dotty plot shows: all of them up to kMostDots; beyond, the
// kMostDots/2 lowest objectives (the envelope that matters) and an even
// share of the others, so that a page of a million runs stays small.
constexpr std::size_t kMostDots = 4000;

// Returns indices into the run table, in table order, of successful runs only.
std::vector<std::size_t> dotty_runs(const FitResult& result) {
  std::vector<std::size_t> ok;
  const RunTable& runs = result.runs;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    if (runs.ok(r)) ok.push_back(r);
  }
  if (ok.size() <= kMostDots) return ok;
  std::vector<std::size_t> by_objective = ok;
  // Only the split between low and high objectives is needed, so a partial ordering does instead
  // of a full sort. It works on a copy because the loop below needs ok in run order.
  std::nth_element(
      by_objective.begin(), by_objective.begin() + kMostDots / 2, by_objective.end(),
      [&](std::size_t a, std::size_t b) { return runs.objective(a) < runs.objective(b); });
  const double cut = runs.objective(by_objective[kMostDots / 2]);
  std::vector<std::size_t> shown;
  // Keeps the total within kMostDots: for 10000 runs the stride is 20000 / 4000 + 1 = 6, so at
  // most 1667 runs join the at most 2000 that lie below the cut.
  const std::size_t stride = 2 * ok.size() / kMostDots + 1;
  for (std::size_t n = 0; n < ok.size(); ++n) {
    // The comparison is strict, so runs that tie with the cut are shown only where the stride
    // picks them. Many equal objectives therefore cannot exceed the limit.
    if (runs.objective(ok[n]) < cut || n % stride == 0) shown.push_back(ok[n]);
  }
  return shown;
}

// One panel per fitted parameter, all showing the same choice of runs. Parameters on a log scale
// are plotted as log10, so 0.01 stands at -2, and the axis title says so.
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
      (result.best && r == *result.best ? best : runs)
          .points.push_back({x_of(result.runs.values(r)[i]), result.runs.objective(r)});
    }
    panel.series = {runs, best};
    panels.push_back(std::move(panel));
  }
  return panels;
}

// A failed run repeats the best value reached before it: objective 5, a failure, then 3 give 5, 5,
// 3. Runs before the first success add no point, as best is still infinite.
Panel best_so_far_panel(const FitResult& result, bool polished) {
  Panel panel{"best-so-far", "best objective so far", "runs", "objective", {}, false, {}};
  Series line{"best-so-far-line", "", kBestColour, true, false, false, {}};
  double best = HUGE_VAL;
  Decimator curve;  // a few thousand points whatever the number of runs
  const RunTable& runs = result.runs;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    if (runs.ok(r) && runs.objective(r) < best) best = runs.objective(r);
    if (std::isfinite(best)) curve.add(static_cast<double>(runs.id(r) + 1), best);
  }
  line.points = curve.points();
  panel.series = {line};
  if (polished && result.runs.size() > result.method_runs) {
    // Half a step past the method's last run: with 100 method runs the mark stands at 100.5,
    // between the points at 100 and 101.
    panel.marks.push_back({static_cast<double>(result.method_runs) + 0.5, "the polish starts"});
  }
  return panel;
}

}  // namespace

// Positions in indices.values, largest value of the chosen index first: 0.2, NaN, 0.7 gives 2, 0,
// 1. NaN counts as minus infinity, since comparing it directly would break the ordering the sort
// requires. Equal values keep their order.
std::vector<std::size_t> ranked(const SensitivityIndices& indices, std::size_t index) {
  std::vector<std::size_t> order(indices.values.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto value = [&](std::size_t i) {
    const double v = indices.values[i][index].value;
    return std::isnan(v) ? -HUGE_VAL : v;
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return value(a) > value(b); });
  return order;
}

// The best values with their 95% intervals and units, one line each.
std::vector<std::string> estimate_lines(const Problem& problem, const FitResult& result,
                                        const LocalUncertainty& uncertainty) {
  std::vector<std::string> lines;
  if (!result.best || problem.study().summary) return lines;
  const auto& fitted = problem.study().fitted;
  const RunRecord& best = result.best_run;
  for (std::size_t i = 0; i < fitted.size(); ++i) {
    std::string unit;
    for (const ParameterInfo& info : parameter_table()) {
      if (info.key == fitted[i].key && info.unit != "-") unit = " " + shown_unit(info.unit);
    }
    std::string line = fitted[i].key + " = " + number(best.values[i]) + unit;
    // The uncertainty may hold fewer estimates than there are fitted parameters, or none; the line
    // then ends after the value and unit. A NaN low end likewise leaves out the interval.
    if (i < uncertainty.estimates.size()) {
      const ParameterEstimate& e = uncertainty.estimates[i];
      if (!std::isnan(e.low)) line += ", 95% interval " + number(e.low) + " .. " + number(e.high);
      if (e.status != EstimateStatus::ok) line += " (" + std::string(status_name(e.status)) + ")";
    }
    lines.push_back(line);
  }
  return lines;
}

std::string fit_page(const Problem& problem, const FitResult& result,
                     const LocalUncertainty& uncertainty) {
  std::vector<Panel> panels = experiment_panels(problem, result);
  for (Panel& p : dotty_panels(problem, result)) panels.push_back(std::move(p));
  panels.push_back(best_so_far_panel(result, problem.study().polish != Polish::none));
  // Both hooks of the method, panels here and page_lines below, are optional and are called only
  // when set.
  if (const auto draw = problem.study().method->panels) {
    for (Panel& p : draw(problem, result)) panels.push_back(std::move(p));
  }

  std::vector<std::string> estimates = estimate_lines(problem, result, uncertainty);
  if (const auto lines = problem.study().method->page_lines) {
    for (std::string& line : lines(problem, result)) estimates.push_back(std::move(line));
  }
  constexpr double kLine = 15;  // px
  // Room for the lines plus their heading: three lines take 15 * 4 + 8 = 68 px. The charts then
  // start at 108, below the last line's baseline at 97.
  Layout layout(estimates.empty() ? 0 : kLine * static_cast<double>(estimates.size() + 1) + 8);
  std::vector<Frame> cells;
  // All cells are handed out before the Svg is made, because its height depends on how many there
  // are.
  for (std::size_t i = 0; i < panels.size(); ++i) cells.push_back(layout.next());
  Svg svg(kWidth, layout.height());
  // Drawn first so that it lies behind everything else.
  svg.empty("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "#ffffff"}});
  std::string title = "lumora-fit " + problem.study().path.filename().string() + ": " +
                      std::string(problem.study().method->name) + ", " +
                      std::to_string(result.runs.size()) + " runs";
  if (result.best) {
    // The id is printed as stored, whereas the best-so-far chart places the same run at id + 1.
    title += ", best objective " + number(result.best_run.objective) + " (run " +
             std::to_string(result.best_run.id) + ")";
  }
  svg.text_element("text", {{"x", "20"}, {"y", "24"}, {"font-size", "15"}, {"font-weight", "bold"}},
                   title);
  if (const std::string flat = flat_objective_warning(result); !flat.empty()) {
    // Its baseline at 37 fits between the title at 24 and kPageTop at 40, so the warning needs no
    // extra room in the layout.
    svg.text_element("text",
                     {{"id", "flat-objective"},
                      {"x", "20"},
                      {"y", "37"},
                      {"font-size", "11"},
                      {"fill", "#b00000"}},
                     flat);
  }
  if (!estimates.empty()) {
    svg.open("g", {{"id", "estimates"}, {"font-size", "12"}, {"fill", "#222222"}});
    svg.text_element("text", {{"x", "20"}, {"y", px(kPageTop + 12)}, {"font-weight", "bold"}},
                     "best values at the optimum");
    for (std::size_t i = 0; i < estimates.size(); ++i) {
      svg.text_element("text",
                       {{"class", "estimate"},
                        {"x", "20"},
                        {"y", px(kPageTop + 12 + kLine * static_cast<double>(i + 1))}},
                       estimates[i]);
    }
    svg.close();
  }
  for (std::size_t i = 0; i < panels.size(); ++i) draw_panel(svg, cells[i], panels[i]);
  return svg.finish();
}

}  // namespace lumora::fit
