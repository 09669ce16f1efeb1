// One x-y chart drawn into a rectangle of the page: grid, frame, ticks with
// labels, axis titles, the series, and marks on the x axis.
#pragma once

#include <string>
#include <vector>

#include "plot/decimate.h"
#include "plot/svg.h"
#include "plot/ticks.h"

namespace lumora {

struct Frame {
  double left = 0;  // px
  double top = 0;
  double width = 0;
  double height = 0;
};

struct Series {
  std::string id;    // element id, unique in the page
  std::string name;  // legend text
  std::string color;
  bool line = true;           // the points joined by a line,
  bool dashed = false;        // dashed,
  bool dots = false;          // and each point drawn as a dot
  std::vector<Point> points;  // in the units of the axes
  // Points without a line (measurements): their radius (px, 0: the usual)
  // and opacity, so that many of them leave the lines in front readable.
  double dot_radius = 0;
  double opacity = 1;
};

// A mark standing on the x axis (an error line), with its tooltip.
struct AxisMark {
  double x = 0;
  std::string tooltip;
};

struct Chart {
  std::string id;
  Frame frame;
  AxisScale x;
  AxisScale y;
  bool y_down = false;  // y grows downward (depth below the surface)
  std::string x_title;  // empty: none
  std::string y_title;
  std::vector<Series> series;  // points without a line are drawn first, behind the lines
  std::vector<AxisMark> marks;
  // Texts of the y ticks in place of their values (a logarithmic axis drawn
  // as exponents); empty: the values.
  std::vector<std::string> y_labels;
  std::string empty_note;  // shown when no series has a point
};

inline constexpr const char* kMarkColor = "#d62728";

// Draws the chart as one <g class="chart"> element.
void draw_chart(Svg& svg, const Chart& chart);

// Draws a row of legend entries (a sample of each series' style and its
// name) from x, y (px, baseline), as one <g class="legend"> element. With
// with_mark an entry for the axis marks ends the row.
void draw_legend(Svg& svg, double x, double y, const std::vector<const Series*>& entries,
                 bool with_mark);

// Approximate width (px) of text in the page's sans-serif font.
double text_width(const std::string& text, double font_size);

}  // namespace lumora
