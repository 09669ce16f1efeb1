#include "plot/page.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "plot/chart.h"
#include "plot/natural_time.h"
#include "plot/steps.h"
#include "plot/svg.h"
#include "plot/ticks.h"

namespace lumora {
namespace {

// Page geometry, px.
constexpr double kWidth = 1000;
constexpr double kLeft = 90;
constexpr double kPlotWidth = 880;
constexpr double kFirstPanelTop = 76;
constexpr double kPanelHeight = 200;  // one time panel, gap included
constexpr double kChartOffset = 24;   // from the panel top to its chart
constexpr double kTimeChartHeight = 140;
constexpr double kTimeTitleSpace = 34;  // below the last time chart, for its time title
constexpr double kProfileChartHeight = 240;
constexpr double kProfileChartWidth = 380;
constexpr double kProfileGap = 120;   // between the two profile charts
constexpr double kProfileBelow = 62;  // below a profile chart: ticks, title, margin
constexpr double kNoteSpace = 18;     // above the first panel, for the line naming quantities 0 throughout

// Most ticks on the value axis of a time chart, and on either axis of a profile chart.
constexpr int kTimeChartTicks = 7;
constexpr int kProfileTicks = 9;

constexpr double kSecondsPerHour = 3600;
constexpr double kSecondsPerDay = 86400;
// Runs longer than this are drawn against days (a consolidation over weeks),
// shorter ones against hours.
constexpr double kLongestInHours = 4 * kSecondsPerDay;

// The unit of the time axis.
struct TimeUnit {
  // Times are divided by this to reach axis units; the default holds unless draw_page finds a
  // longer run.
  double seconds = kSecondsPerHour;
  const char* title = "time (h)";
};
constexpr double kMillimetresPerMetre = 1000;

constexpr const char* kBlue = "#1f77b4";
constexpr const char* kOrange = "#ff7f0e";
constexpr const char* kGreen = "#2ca02c";
constexpr const char* kPurple = "#9467bd";
constexpr const char* kBrown = "#8c564b";
constexpr const char* kCyan = "#17becf";

// A value axis leaves this fraction of its span free at each end.
constexpr double kValueMargin = 0.05;

// A profile whose rows lie, for the most part, within this fraction of its
// depth from the surface is drawn against the dry mass above each row on a
// logarithmic axis: a fresh deposit of micrometres over a bed of decimetres.
constexpr double kSqueezedDepthFraction = 0.01;
// Most decades of a logarithmic mass axis; rows with less mass above sit at its top.
constexpr int kMostDecades = 8;

// Three significant digits, with an exponent for large values: 0.00012345 gives 0.000123 and 12345
// gives 1.23e+04.
std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

std::vector<Point> scaled(const std::vector<Point>& points, double x_factor, double y_factor) {
  std::vector<Point> out;
  out.reserve(points.size());
  for (const Point& p : points) out.push_back({p.x * x_factor, p.y * y_factor});
  return out;
}

// Takes the thinned points from seconds to axis units; against hours, a point at 7200 s lands at
// 2.
std::vector<Point> against_time(const Decimator& curve, TimeUnit unit, double y_factor = 1.0) {
  return scaled(curve.points(), 1.0 / unit.seconds, y_factor);
}

Series line_series(const std::string& id, const std::string& name, const char* color, bool dashed,
                   std::vector<Point> points) {
  return {id, name, color, true, dashed, false, std::move(points)};
}

// The scale over every y value (or x value) of the series, with a margin.
AxisScale scale_of(const std::vector<Series>& series, bool of_y, bool include_zero,
                   int most_ticks) {
  // When no series has a point, lo stays above hi, and inner_scale receives the same 1 and -1 that
  // draw_page passes for a page without times.
  double lo = 1;
  double hi = -1;
  bool any = false;
  for (const Series& s : series) {
    for (const Point& p : s.points) {
      const double v = of_y ? p.y : p.x;
      // The first value sets both ends, so that the 1 and -1 above do not enter the range.
      if (!any) lo = hi = v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      any = true;
    }
  }
  return inner_scale(lo, hi, include_zero, kValueMargin, 5, most_ticks);
}

// The comment line without its outer spaces and tabs; a blank one gives way to the file name.
std::string title_of(const DatRun& dat, const std::string& dat_name) {
  const std::size_t first = dat.title.find_first_not_of(" \t");
  if (first == std::string::npos) return dat_name;
  const std::size_t last = dat.title.find_last_not_of(" \t");
  return dat.title.substr(first, last - first + 1);
}

std::string codes_text(const std::vector<long long>& codes, long long lines) {
  std::string text = codes.size() == 1 ? "code " : "codes ";
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(codes[i]);
  }
  // Only a few distinct codes are kept; say so when there may be more.
  if (codes.size() == ErrorMarks::kMaxCodes && lines > static_cast<long long>(codes.size())) {
    // Twelve codes on twelve lines are one per line and so complete; from the thirteenth line on a
    // further code may have been dropped.
    text += ", ...";
  }
  return text;
}

std::string lines_text(long long lines) {
  return std::to_string(lines) + (lines == 1 ? " line" : " lines");
}

std::string subtitle_of(const DatRun& dat, const std::string& dat_name, const Da1Run* da1,
                        const std::string& da1_name) {
  std::string text = dat_name + ": " + lines_text(dat.lines);
  const long long errors = dat.errors.lines();
  if (errors > 0) {
    text += ", " + std::to_string(errors) + (errors == 1 ? " error line (" : " error lines (") +
            codes_text(dat.errors.codes(), errors) + ") marked on the time axis";
  }
  // A range with lo above hi passes both tests by, and no time is named; equal ends give a single
  // time.
  if (dat.time_lo < dat.time_hi) {
    // A start at 0 is written without a unit, so a run of 7200 s reads "time 0 to 2 h".
    text += "; time " + (dat.time_lo == 0 ? "0" : natural_time(dat.time_lo)) + " to " +
            natural_time(dat.time_hi);
  } else if (dat.time_lo == dat.time_hi) {
    text += "; time " + natural_time(dat.time_lo);
  }
  if (da1 != nullptr) text += "; " + da1_name + ": " + lines_text(da1->lines);
  return text;
}

std::vector<AxisMark> marks_of(const ErrorMarks& errors, TimeUnit unit) {
  std::vector<AxisMark> marks;
  for (const ErrorMark& mark : errors.marks()) {
    std::string tooltip =
        mark.lines == 1 ? "error line" : std::to_string(mark.lines) + " error lines";
    tooltip += " at " + natural_time(mark.time) + " (" + codes_text(mark.codes, mark.lines) + ")";
    // The position is in axis units, while the tooltip chooses its own: on an axis in days, a mark
    // at 7200 s stands at 0.0833 and reads "2 h".
    marks.push_back({mark.time / unit.seconds, tooltip});
  }
  return marks;
}

// What differs from one time panel to the next; the time axis, marks and unit are shared and
// passed separately. include_zero is set for stress, concentration and velocity, and left off for
// the bed elevation, where a forced 0 could flatten small changes.
struct TimePanel {
  std::string id;  // "stress": the panel is "panel-stress", its chart "chart-stress"
  std::string heading;
  std::string y_title;
  bool include_zero = false;
  std::vector<Series> series;
};

void draw_heading(Svg& svg, double x, double y, const std::string& text) {
  svg.text_element("text",
                   {{"class", "panel-heading"},
                    {"x", px(x)},
                    {"y", px(y)},
                    {"font-size", "13"},
                    {"font-weight", "bold"},
                    {"fill", "#222222"}},
                   text);
}

// The pointers refer into series, which must outlive them and not grow meanwhile; the callers here
// use the result within one draw_legend call.
std::vector<const Series*> legend_entries(const std::vector<Series>& series) {
  std::vector<const Series*> entries;
  for (const Series& s : series) entries.push_back(&s);
  return entries;
}

// Draws one panel as a group, with positions measured from top: the heading's baseline at 14 px
// and the chart from 24 to 164 px, which leaves 36 px before the next panel.
void draw_time_panel(Svg& svg, const TimePanel& panel, double top, const AxisScale& time_axis,
                     TimeUnit unit, const std::vector<AxisMark>& marks, bool first, bool last,
                     const std::string& empty_note) {
  svg.open("g", {{"class", "panel"}, {"id", "panel-" + panel.id}});
  draw_heading(svg, kLeft, top + 14, panel.heading);
  // The legend begins 30 px after the estimated end of the heading, so the 13 here must match the
  // font size in draw_heading. The entry for the marks appears in the first panel alone, though
  // the marks stand in each time chart.
  draw_legend(svg, kLeft + text_width(panel.heading, 13) + 30, top + 14,
              legend_entries(panel.series), first && !marks.empty());
  Chart chart;
  chart.id = "chart-" + panel.id;
  chart.frame = {kLeft, top + kChartOffset, kPlotWidth, kTimeChartHeight};
  chart.x = time_axis;
  chart.y = scale_of(panel.series, true, panel.include_zero, kTimeChartTicks);
  // The panels share one time axis, so only the lowest names it; kTimeTitleSpace keeps room for
  // that title above the profile panel.
  chart.x_title = last ? unit.title : "";
  chart.y_title = panel.y_title;
  chart.series = panel.series;
  chart.marks = marks;
  chart.empty_note = empty_note;
  draw_chart(svg, chart);
  svg.close();
}

// A profile against its depth axis, each row a dot; dashed for the end
// profile, so that it stays visible where it covers the start.
Series profile_series(const std::string& id, const std::string& name, const char* color,
                      bool dashed, const std::vector<double>& values,
                      const std::vector<double>& depth) {
  Series series{id, name, color, true, dashed, true, {}};
  for (std::size_t i = 0; i < values.size(); ++i) series.points.push_back({values[i], depth[i]});
  return series;
}

// The dry mass of bed above each row (kg/m2): the density taken as linear
// between rows, 0 at the surface row.
std::vector<double> mass_above(const DrawnProfile& profile) {
  std::vector<double> mass(profile.depth.size(), 0.0);
  for (std::size_t i = 1; i < mass.size(); ++i) {
    mass[i] = mass[i - 1] + (profile.depth[i] - profile.depth[i - 1]) *
                                (profile.density[i] + profile.density[i - 1]) / 2;
  }
  return mass;
}

// Whether most rows below the surface lie within a small fraction of the
// profile's depth, where a depth axis draws them as one point.
bool squeezed(const DrawnProfile& profile) {
  const std::size_t rows = profile.depth.size();
  if (rows < 3) return false;
  const double deepest = profile.depth.back();
  if (!(deepest > 0)) return false;
  std::size_t near_surface = 0;
  for (std::size_t i = 1; i < rows; ++i) {
    if (profile.depth[i] < kSqueezedDepthFraction * deepest) ++near_surface;
  }
  return 2 * near_surface > rows - 1;
}

// The depth axis of both profile charts: depth below the surface (mm), or
// the dry mass above as decades (log10 of kg/m2) with their ticks' texts.
struct DepthAxis {
  bool mass = false;
  double lowest_decade = 0;  // log10 of the mass at the top of a mass axis
  AxisScale scale;
  std::vector<std::string> labels;
  std::string title = "depth below the surface (mm)";
};

std::vector<double> depth_values(const DepthAxis& axis, const DrawnProfile& profile) {
  std::vector<double> values;
  if (!axis.mass) {
    for (double depth : profile.depth) values.push_back(depth * kMillimetresPerMetre);
    return values;
  }
  for (double mass : mass_above(profile)) {
    values.push_back(mass > 0 ? std::max(std::log10(mass), axis.lowest_decade)
                              : axis.lowest_decade);
  }
  return values;
}

DepthAxis mass_axis(const DrawnProfile& start, const DrawnProfile& end) {
  double lo = 0;
  double hi = 0;
  bool any = false;
  for (const DrawnProfile* profile : {&start, &end}) {
    for (double mass : mass_above(*profile)) {
      if (!(mass > 0)) continue;
      const double decade = std::log10(mass);
      if (!any) lo = hi = decade;
      lo = std::min(lo, decade);
      hi = std::max(hi, decade);
      any = true;
    }
  }
  DepthAxis axis;
  if (!any) return axis;
  axis.mass = true;
  const double top = std::ceil(hi);
  double bottom = std::floor(lo);
  if (bottom == top) bottom -= 1;
  bottom = std::max(bottom, top - kMostDecades);
  axis.lowest_decade = bottom;
  axis.scale.lo = bottom;
  axis.scale.hi = top;
  for (double decade = bottom; decade <= top; decade += 1) {
    axis.scale.ticks.push_back(decade);
    axis.labels.push_back(number_text(std::pow(10.0, decade)));
  }
  axis.title = "dry mass above (kg/m², log; surface at top)";
  return axis;
}

void draw_profile_panel(Svg& svg, const DatRun& dat, double top, const std::string& empty_note) {
  std::vector<Series> tau;
  std::vector<Series> density;
  const std::string heading = "Bed profile";
  DepthAxis axis;
  if (dat.start && dat.end && (squeezed(*dat.start) || squeezed(*dat.end))) {
    axis = mass_axis(*dat.start, *dat.end);
  }
  if (dat.start && dat.end) {
    const std::string start = "start (" + natural_time(dat.start->time) + ", " +
                              std::to_string(dat.start->depth.size()) + " rows)";
    const std::string end = "end (" + natural_time(dat.end->time) + ", " +
                            std::to_string(dat.end->depth.size()) + " rows)";
    const std::vector<double> start_depth = depth_values(axis, *dat.start);
    const std::vector<double> end_depth = depth_values(axis, *dat.end);
    tau.push_back(
        profile_series("profile-Te-start", start, kBlue, false, dat.start->tau, start_depth));
    tau.push_back(profile_series("profile-Te-end", end, kOrange, true, dat.end->tau, end_depth));
    density.push_back(profile_series("profile-r-start", start, kBlue, false, dat.start->density,
                                     start_depth));
    density.push_back(
        profile_series("profile-r-end", end, kOrange, true, dat.end->density, end_depth));
  }
  svg.open("g", {{"class", "panel"}, {"id", "panel-profile"}});
  draw_heading(svg, kLeft, top + 14, heading);
  draw_legend(svg, kLeft + text_width(heading, 13) + 30, top + 14, legend_entries(tau), false);

  // Both charts show the same rows: one depth axis.
  const AxisScale depth_axis = axis.mass ? axis.scale : scale_of(tau, true, true, kProfileTicks);
  Chart left;
  left.id = "chart-tau";
  left.frame = {kLeft, top + kChartOffset + 4, kProfileChartWidth, kProfileChartHeight};
  left.x = scale_of(tau, false, true, kProfileTicks);
  left.y = depth_axis;
  left.y_down = true;
  left.x_title = "critical erosion stress (Pa)";
  left.y_title = axis.title;
  left.y_labels = axis.labels;
  left.series = tau;
  left.empty_note = empty_note;
  draw_chart(svg, left);

  Chart right = left;
  right.id = "chart-density";
  right.frame.left = kLeft + kProfileChartWidth + kProfileGap;
  right.x = scale_of(density, false, false, kProfileTicks);
  right.x_title = "dry density (kg/m³)";
  right.series = density;
  draw_chart(svg, right);
  svg.close();
}

// The lowest and highest value of a curve, as "lo to hi unit" (the
// decimator keeps the extremes, so they are those of the whole run).
std::string range_text(const std::vector<Point>& points, const std::string& unit,
                       double factor = 1.0) {
  if (points.empty()) return "none";
  double lo = points.front().y;
  double hi = lo;
  for (const Point& p : points) {
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
  }
  // A constant curve gives one number. The factor is applied only when printing, so values from
  // -0.002 to 0.001 m with factor 1000 read "-2 to 1 mm".
  if (lo == hi) return number_text(lo * factor) + " " + unit;
  return number_text(lo * factor) + " to " + number_text(hi * factor) + " " + unit;
}

// What the page shows, for a reader that cannot see it. The .dat file does
// not name the mode: a .da1 file tells a hydrodynamic run, measured values a
// run of mode 12 or 14.
std::string description_of(const DatRun& dat, const Da1Run* da1) {
  std::string text = "Lumora run";
  // The .da1 file decides first; measured values are looked at only when there is none.
  if (da1 != nullptr) {
    text += " in a hydrodynamic mode (waves and current)";
  } else if (dat.ssc_measured.added() > 0) {
    text += " in a stress mode with measured concentrations (12 or 14)";
  } else {
    text += " in a stress mode";
  }
  // The length comes from the .dat times alone, while the axis in draw_page may be widened by the
  // .da1 file.
  if (dat.time_lo <= dat.time_hi) text += ", " + natural_time(dat.time_hi - dat.time_lo) + " long";
  // The stress of the initial line is no sub-step's: it is left out as on the page.
  text += ", " + lines_text(dat.lines) + ". Bed shear stress TauCWS " +
          range_text(step_corners(dat.taucws.points()), "Pa") + "; total suspended concentration tconc " +
          range_text(dat.tconc.points(), "kg/m³");
  if (dat.ssc_measured.added() > 0) {
    text += ", measured SSCmeasured " + range_text(dat.ssc_measured.points(), "kg/m³");
  }
  text += "; bed elevation z " + range_text(dat.z.points(), "mm", kMillimetresPerMetre);
  if (dat.errors.lines() > 0) text += "; " + std::to_string(dat.errors.lines()) + " error lines";
  return text + ".";
}

// Whether every point of every series of the panel is 0 (and there is one).
bool zero_throughout(const TimePanel& panel) {
  bool any = false;
  for (const Series& series : panel.series) {
    for (const Point& p : series.points) {
      if (p.y != 0.0) return false;
      any = true;
    }
  }
  return any;
}

// Takes the panels whose quantities are 0 throughout off the page, and says
// which they were: "0 throughout, no panel: TauCWS, Tau0eff (bed shear
// stress)"; empty when none is.
std::string drop_zero_panels(std::vector<TimePanel>& panels) {
  std::string note;
  std::vector<TimePanel> kept;
  for (TimePanel& panel : panels) {
    if (!zero_throughout(panel)) {
      kept.push_back(std::move(panel));
      continue;
    }
    note += note.empty() ? "0 throughout, no panel: " : "; ";
    for (std::size_t i = 0; i < panel.series.size(); ++i) {
      note += (i > 0 ? ", " : "") + panel.series[i].name;
    }
    std::string heading = panel.heading;
    if (!heading.empty()) heading[0] = static_cast<char>(std::tolower(heading[0]));
    note += " (" + heading + ")";
  }
  panels = std::move(kept);
  return note;
}

}  // namespace

std::string draw_page(const DatRun& dat, const std::string& dat_name, const Da1Run* da1,
                      const std::string& da1_name, bool consolidates) {
  double time_lo = dat.time_lo;
  double time_hi = dat.time_hi;
  if (da1 != nullptr && da1->time_lo <= da1->time_hi) {
    if (time_lo > time_hi) {
      time_lo = da1->time_lo;
      time_hi = da1->time_hi;
    }
    time_lo = std::min(time_lo, da1->time_lo);
    time_hi = std::max(time_hi, da1->time_hi);
  }
  TimeUnit unit;
  if (time_lo <= time_hi && time_hi - time_lo > kLongestInHours) unit = {kSecondsPerDay, "time (d)"};
  // The time axis ends where the run ends.
  const AxisScale time_axis =
      time_lo <= time_hi ? inner_scale(time_lo / unit.seconds, time_hi / unit.seconds, false, 0.0)
                         : inner_scale(1, -1, false, 0.0);

  std::vector<TimePanel> panels;
  panels.push_back(
      {"stress",
       "Bed shear stress",
       "stress (Pa)",
       true,
       {line_series("curve-TauCWS", "TauCWS", kBlue, false,
                    step_corners(against_time(dat.taucws, unit))),
        line_series("curve-Tau0eff", "Tau0eff", kOrange, true,
                    step_corners(against_time(dat.tau0eff, unit)))}});
  panels.push_back({"concentration",
                    "Total suspended concentration",
                    "tconc (kg/m³)",
                    true,
                    {line_series("curve-tconc", "tconc", kGreen, false, against_time(dat.tconc, unit))}});
  if (dat.ssc_measured.added() > 0) {
    // Measurements come by the thousand: small, light and behind the model's line.
    Series measured = line_series("curve-SSCmeasured", "SSCmeasured", kPurple, false,
                                  against_time(dat.ssc_measured, unit));
    measured.line = false;
    measured.dot_radius = 1.3;
    measured.opacity = 0.4;
    panels.back().series.push_back(measured);
  }
  panels.push_back(
      {"elevation",
       "Bed elevation",
       "z (mm)",
       false,
       {line_series("curve-z", "z", kBrown, false, against_time(dat.z, unit, kMillimetresPerMetre))}});
  if (da1 != nullptr) {
    // The first sub-step of the .da1 file starts where the run starts.
    std::optional<double> start;
    if (dat.time_lo <= dat.time_hi) start = dat.time_lo / unit.seconds;
    panels.push_back(
        {"hydro",
         "Current at 1 m and wave orbital velocity",
         "velocity (m/s)",
         true,
         {line_series("curve-U100", "U100", kBlue, false,
                      step_corners(against_time(da1->u100, unit), start)),
          line_series("curve-UB", "UB", kCyan, true, step_corners(against_time(da1->ub, unit), start))}});
  }

  if (consolidates) {
    panels.push_back({"surface-density",
                      "Dry density of the surface layer",
                      "r1 (kg/m³)",
                      false,
                      {line_series("curve-r1", "r1", kPurple, false,
                                   against_time(dat.surface_density, unit))}});
  }
  const std::string zero_note = drop_zero_panels(panels);

  const std::vector<AxisMark> marks = marks_of(dat.errors, unit);
  const std::string empty_note = dat.lines == 0
                                     ? "no data line: the run wrote no output line"
                                     : "no line to draw: every line of the run is an error line";

  const double first_panel_top = kFirstPanelTop + (zero_note.empty() ? 0 : kNoteSpace);
  const double profile_top =
      first_panel_top + static_cast<double>(panels.size()) * kPanelHeight + kTimeTitleSpace;
  const double height = profile_top + kChartOffset + 4 + kProfileChartHeight + kProfileBelow;
  Svg svg(kWidth, height);
  const std::string title = title_of(dat, dat_name);
  svg.text_element("title", {}, title);
  svg.text_element("desc", {}, description_of(dat, da1));
  svg.empty("rect", {{"class", "background"},
                     {"x", "0"},
                     {"y", "0"},
                     {"width", px(kWidth)},
                     {"height", px(height)},
                     {"fill", "#ffffff"}});
  svg.open("g", {{"font-family", "DejaVu Sans, Verdana, Arial, sans-serif"}});
  svg.text_element("text",
                   {{"class", "page-title"},
                    {"x", px(kLeft)},
                    {"y", "32"},
                    {"font-size", "18"},
                    {"font-weight", "bold"},
                    {"fill", "#111111"}},
                   title);
  svg.text_element("text",
                   {{"class", "page-subtitle"},
                    {"x", px(kLeft)},
                    {"y", "54"},
                    {"font-size", "12"},
                    {"fill", "#555555"}},
                   subtitle_of(dat, dat_name, da1, da1_name));
  if (!zero_note.empty()) {
    svg.text_element("text",
                     {{"class", "legend zero-note"},
                      {"x", px(kLeft)},
                      {"y", "74"},
                      {"font-size", "12"},
                      {"fill", "#555555"}},
                     zero_note);
  }
  for (std::size_t i = 0; i < panels.size(); ++i) {
    draw_time_panel(svg, panels[i], first_panel_top + static_cast<double>(i) * kPanelHeight,
                    time_axis, unit, marks, i == 0, i + 1 == panels.size(), empty_note);
  }
  draw_profile_panel(svg, dat, profile_top, empty_note);
  return svg.finish();
}

}  // namespace lumora
