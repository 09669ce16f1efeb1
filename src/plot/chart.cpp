/*
 * Turns a chart description into nested SVG elements, appended to the caller's Svg in paint order.
 * draw_chart opens the outer group and hands the Svg to helpers for axes, series and marks; these
 * place data through x_px and y_px, both resting on to_px, so ticks, curves and marks line up.
 * Each open needs its close before a helper returns, or later elements would nest in the wrong
 * group. draw_legend works without a chart and repeats the dash pattern and mark shape, so a
 * change of style belongs in both places.
 */
#include "plot/chart.h"

#include <cstddef>

namespace lumora {
namespace {

constexpr double kTickLength = 5;       // px
constexpr double kTickFont = 11;        // px
constexpr double kTitleFont = 12;       // px
constexpr double kDotRadius = 2.2;      // px
constexpr double kLoneDotRadius = 3.5;  // px, a curve of a single point
constexpr double kMarkHalfWidth = 4;    // px
constexpr double kMarkHeight = 7;       // px
constexpr const char* kAxisColor = "#333333";
constexpr const char* kGridColor = "#e4e4e4";

// Maps lo to start and hi to start + length, which may be negative to run backwards. With a scale
// of 0 to 10, start 100 and length 200, the value 5 gives 200. The ends must differ, as their
// difference is the divisor, and a value outside them lands outside the span, since nothing is
// clamped.
double to_px(double value, const AxisScale& scale, double start, double length) {
  return start + (value - scale.lo) / (scale.hi - scale.lo) * length;
}

double x_px(const Chart& chart, double x) {
  return to_px(x, chart.x, chart.frame.left, chart.frame.width);
}

double y_px(const Chart& chart, double y) {
  const Frame& f = chart.frame;
  if (chart.y_down) return to_px(y, chart.y, f.top, f.height);
  // Page y grows downward, so an upward axis starts at the bottom edge with a negative length:
  // with top 20, height 100 and a scale of 0 to 10, the value 0 lands at 120 and 10 at 20.
  return to_px(y, chart.y, f.top + f.height, -f.height);
}

std::string points_text(const Chart& chart, const std::vector<Point>& points) {
  std::string text;
  text.reserve(points.size() * 12);
  for (const Point& p : points) {
    if (!text.empty()) text += ' ';
    text += px(x_px(chart, p.x)) + "," + px(y_px(chart, p.y));
  }
  return text;
}

// Labels pair with ticks by index, and a tick past the end of y_labels falls back to its value.
// The axis title is spaced by these same texts, so both uses must come through here.
std::string y_tick_text(const Chart& chart, std::size_t i) {
  if (i < chart.y_labels.size()) return chart.y_labels[i];
  return tick_label(chart.y.ticks[i], chart.y);
}

void draw_grid_and_ticks(Svg& svg, const Chart& chart) {
  const Frame& f = chart.frame;
  const double bottom = f.top + f.height;
  svg.open("g", {{"class", "grid"}, {"stroke", kGridColor}, {"stroke-width", "1"}});
  for (double tick : chart.x.ticks) {
    const std::string x = px(x_px(chart, tick));
    svg.empty("line", {{"x1", x}, {"y1", px(f.top)}, {"x2", x}, {"y2", px(bottom)}});
  }
  for (double tick : chart.y.ticks) {
    const std::string y = px(y_px(chart, tick));
    svg.empty("line", {{"x1", px(f.left)}, {"y1", y}, {"x2", px(f.left + f.width)}, {"y2", y}});
  }
  svg.close();

  svg.open("g", {{"class", "axis axis-x"},
                 {"font-size", px(kTickFont)},
                 {"text-anchor", "middle"},
                 {"fill", kAxisColor}});
  for (double tick : chart.x.ticks) {
    const double x = x_px(chart, tick);
    svg.empty("line", {{"x1", px(x)},
                       {"y1", px(bottom)},
                       {"x2", px(x)},
                       {"y2", px(bottom + kTickLength)},
                       {"stroke", kAxisColor}});
    // The y of a text is its baseline: 5 + 11 + 1 puts it 17 px below the frame, clear of the tick
    // line.
    svg.text_element(
        "text",
        {{"class", "tick-label"}, {"x", px(x)}, {"y", px(bottom + kTickLength + kTickFont + 1)}},
        tick_label(tick, chart.x));
  }
  if (!chart.x_title.empty()) {
    svg.text_element("text",
                     {{"class", "axis-title"},
                      {"x", px(f.left + f.width / 2)},
                      {"y", px(bottom + kTickLength + kTickFont + kTitleFont + 10)},
                      {"font-size", px(kTitleFont)}},
                     chart.x_title);
  }
  svg.close();

  svg.open("g", {{"class", "axis axis-y"},
                 {"font-size", px(kTickFont)},
                 {"text-anchor", "end"},
                 {"fill", kAxisColor}});
  for (std::size_t i = 0; i < chart.y.ticks.size(); ++i) {
    const double tick = chart.y.ticks[i];
    const double y = y_px(chart, tick);
    svg.empty("line", {{"x1", px(f.left - kTickLength)},
                       {"y1", px(y)},
                       {"x2", px(f.left)},
                       {"y2", px(y)},
                       {"stroke", kAxisColor}});
    // The group's end anchor makes x the right edge of the label, 8 px left of the frame; lowering
    // the baseline by 3.85 px roughly centres the digits on the tick.
    svg.text_element("text",
                     {{"class", "tick-label"},
                      {"x", px(f.left - kTickLength - 3)},
                      {"y", px(y + kTickFont * 0.35)}},
                     y_tick_text(chart, i));
  }
  if (!chart.y_title.empty()) {
    // The title must clear the longest label: if that has four characters, 0.56 * 11 * 4 = 24.64
    // px, the title stands 5 + 3 + 24.64 + 8 = 40.64 px left of the frame.
    double widest = 0;
    for (std::size_t i = 0; i < chart.y.ticks.size(); ++i) {
      const double width = text_width(y_tick_text(chart, i), kTickFont);
      if (width > widest) widest = width;
    }
    const double x = f.left - kTickLength - 3 - widest - 8;
    const double y = f.top + f.height / 2;
    // Rotating about the text's own anchor keeps it centred at mid height while it reads upward;
    // without that centre it would turn about the origin and move away.
    svg.text_element("text",
                     {{"class", "axis-title"},
                      {"x", px(x)},
                      {"y", px(y)},
                      {"font-size", px(kTitleFont)},
                      {"text-anchor", "middle"},
                      {"transform", "rotate(-90 " + px(x) + " " + px(y) + ")"}},
                     chart.y_title);
  }
  svg.close();
}

// An empty id leaves the attribute out: for a curve's dots the polyline already carries series.id,
// which must stay unique in the page.
void draw_dots(Svg& svg, const Chart& chart, const Series& series, const std::string& id,
               const char* css_class, double radius) {
  const std::string opacity = px(series.opacity);
  if (id.empty()) {
    svg.open("g", {{"class", css_class}, {"fill", series.color}, {"fill-opacity", opacity}});
  } else {
    svg.open("g", {{"class", css_class},
                   {"id", id},
                   {"fill", series.color},
                   {"fill-opacity", opacity}});
  }
  for (const Point& p : series.points) {
    svg.empty("circle",
              {{"cx", px(x_px(chart, p.x))}, {"cy", px(y_px(chart, p.y))}, {"r", px(radius)}});
  }
  svg.close();
}

void draw_series(Svg& svg, const Chart& chart, const Series& series) {
  if (series.points.empty()) return;
  if (!series.line) {
    draw_dots(svg, chart, series, series.id, "points",
              series.dot_radius > 0 ? series.dot_radius : kDotRadius);
    return;
  }
  const std::string dashes = series.dashed ? "6 3" : "none";
  svg.empty("polyline", {{"class", "curve"},
                         {"id", series.id},
                         {"points", points_text(chart, series.points)},
                         {"fill", "none"},
                         {"stroke", series.color},
                         {"stroke-width", "1.5"},
                         {"stroke-dasharray", dashes},
                         {"stroke-linejoin", "round"}});
  // A line of one point has no length: show the point itself.
  if (series.points.size() == 1) {
    draw_dots(svg, chart, series, "", "row-points", kLoneDotRadius);
  } else if (series.dots) {
    draw_dots(svg, chart, series, "", "row-points", kDotRadius);
  }
}

void draw_marks(Svg& svg, const Chart& chart) {
  if (chart.marks.empty()) return;
  const Frame& f = chart.frame;
  const double bottom = f.top + f.height;
  svg.open("g", {{"class", "error-marks"}, {"fill", kMarkColor}, {"stroke", kMarkColor}});
  for (const AxisMark& mark : chart.marks) {
    const double x = x_px(chart, mark.x);
    svg.open("g", {{"class", "error-mark"}});
    // SVG viewers show a title child as the tooltip of its enclosing group, hence one group per
    // mark around both line and triangle.
    svg.text_element("title", {}, mark.tooltip);
    svg.empty("line", {{"x1", px(x)},
                       {"y1", px(f.top)},
                       {"x2", px(x)},
                       {"y2", px(bottom)},
                       {"stroke-width", "1"},
                       {"stroke-opacity", "0.35"}});
    // The triangle stands on its tip: with x 100 and bottom 300 the path runs from 100,300 to
    // 96,293, across to 104,293 and back. Its stroke is turned off because it would otherwise
    // inherit the group's and grow by the outline.
    svg.empty("path",
              {{"d", std::string("M") + px(x) + "," + px(bottom) + " l" + px(-kMarkHalfWidth) +
                         "," + px(-kMarkHeight) + " h" + px(2 * kMarkHalfWidth) + " z"},
               {"stroke", "none"}});
    svg.close();
  }
  svg.close();
}

}  // namespace

double text_width(const std::string& text, double font_size) {
  // Counts characters, not bytes, of the UTF-8 text.
  std::size_t characters = 0;
  for (char c : text) {
    // UTF-8 continuation bytes have 10 as their top two bits; skipping them counts a character of
    // several bytes once.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  }
  return 0.56 * font_size * static_cast<double>(characters);
}

void draw_chart(Svg& svg, const Chart& chart) {
  const Frame& f = chart.frame;
  svg.open("g", {{"class", "chart"}, {"id", chart.id}});
  svg.empty("rect", {{"class", "plot-area"},
                     {"x", px(f.left)},
                     {"y", px(f.top)},
                     {"width", px(f.width)},
                     {"height", px(f.height)},
                     {"fill", "#ffffff"}});
  draw_grid_and_ticks(svg, chart);
  bool any_point = false;
  svg.open("g", {{"class", "series"}});
  // SVG paints later elements over earlier ones, so the first pass draws the series without a line
  // and the second the curves on top; within a pass the order of chart.series holds.
  for (bool lines : {false, true}) {
    for (const Series& series : chart.series) {
      if (series.line != lines) continue;
      draw_series(svg, chart, series);
      any_point = any_point || !series.points.empty();
    }
  }
  svg.close();
  if (!any_point && !chart.empty_note.empty()) {
    svg.text_element("text",
                     {{"class", "note"},
                      {"x", px(f.left + f.width / 2)},
                      {"y", px(f.top + f.height / 2)},
                      {"font-size", px(kTitleFont)},
                      {"text-anchor", "middle"},
                      {"fill", "#777777"}},
                     chart.empty_note);
  }
  draw_marks(svg, chart);
  // The frame comes last and unfilled, so its border covers the ends of the grid lines without
  // hiding the plot.
  svg.empty("rect", {{"class", "frame"},
                     {"x", px(f.left)},
                     {"y", px(f.top)},
                     {"width", px(f.width)},
                     {"height", px(f.height)},
                     {"fill", "none"},
                     {"stroke", kAxisColor}});
  svg.close();
}

void draw_legend(Svg& svg, double x, double y, const std::vector<const Series*>& entries,
                 bool with_mark) {
  constexpr double kFont = 12;
  constexpr double kSample = 22;  // px of line sample
  svg.open("g", {{"class", "legend"}, {"font-size", px(kFont)}, {"fill", kAxisColor}});
  const double mid = y - kFont * 0.35;
  for (const Series* series : entries) {
    svg.open("g", {{"class", "legend-entry"}});
    if (!series->line) {
      svg.empty("circle", {{"cx", px(x + kSample / 2)},
                           {"cy", px(mid)},
                           {"r", px(kDotRadius + 0.5)},
                           {"fill", series->color}});
    } else {
      svg.empty("line", {{"x1", px(x)},
                         {"y1", px(mid)},
                         {"x2", px(x + kSample)},
                         {"y2", px(mid)},
                         {"stroke", series->color},
                         {"stroke-width", "2"},
                         {"stroke-dasharray", series->dashed ? "6 3" : "none"}});
    }
    svg.text_element("text", {{"x", px(x + kSample + 5)}, {"y", px(y)}}, series->name);
    svg.close();
    // The next entry starts after the estimated width of this one: a name of five characters takes
    // 22 + 5 + 33.6 + 16 = 76.6 px. The row never wraps, so the caller must leave room for it.
    x += kSample + 5 + text_width(series->name, kFont) + 16;
  }
  if (with_mark) {
    svg.open("g", {{"class", "legend-entry"}});
    const double centre = x + kSample / 2;
    // Starting half the mark's height below mid and rising 7 px centres the triangle there, from
    // mid + 3.5 to mid - 3.5.
    svg.empty("path", {{"d", std::string("M") + px(centre) + "," + px(mid + kMarkHeight / 2) +
                                 " l" + px(-kMarkHalfWidth) + "," + px(-kMarkHeight) + " h" +
                                 px(2 * kMarkHalfWidth) + " z"},
                       {"fill", kMarkColor}});
    svg.text_element("text", {{"x", px(x + kSample + 5)}, {"y", px(y)}},
                     "error line (not simulated)");
    svg.close();
  }
  svg.close();
}

}  // namespace lumora
