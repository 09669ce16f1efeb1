// A chart of the fit's page (BASE.fit.svg) as data: what the page draws for
// the experiments, the runs and each method's analysis.
#pragma once

#include <string>
#include <vector>

#include "fit/sensitivity.h"
#include "plot/chart.h"

namespace lumora::fit {

inline constexpr const char* kObservedColour = "#1f77b4";
inline constexpr const char* kModelColour = "#d62728";
inline constexpr const char* kRunsColour = "#7f7f7f";
inline constexpr const char* kBestColour = "#d62728";

// A text at a point of the chart, in the units of its axes.
struct Label {
  double x = 0, y = 0;
  std::string text;
};

// A horizontal bar from 0 to `value` around `y` (in the units of the axes).
struct Bar {
  double y = 0, value = 0;
  double half_height = 0.15;
  const char* colour = kBestColour;
};

struct Panel {
  std::string id, heading, x_title, y_title;
  std::vector<Series> series;
  bool include_zero = false;
  std::vector<Label> labels;  // named points
  // A bar chart: the bars, and the names of its rows from the top (row i
  // around y = rows - i - 0.5), written beside the axis in place of its numbers.
  std::vector<Bar> bars = {};
  std::vector<std::string> rows = {};
  std::vector<AxisMark> marks = {};  // on the x axis
};

// The y of row i of a bar chart of n rows.
inline double row_y(std::size_t i, std::size_t n) { return static_cast<double>(n - i) - 0.5; }

// The fitted parameters by an index, largest first (a NaN last).
std::vector<std::size_t> ranked(const SensitivityIndices& indices, std::size_t index);

// Points without a line.
inline Series dots(const std::string& id, const std::string& name, const char* colour) {
  return {id, name, colour, false, false, true, {}};
}

// An interval as a vertical line of two points.
inline Series interval(const std::string& id, const char* colour, double x, const Estimate& e) {
  return {id, "", colour, true, false, false, {{x, e.low}, {x, e.high}}};
}

}  // namespace lumora::fit
