#include "fit/observations.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string>

#include "fit/fit_error.h"
#include "lumora/columns.h"

namespace lumora::fit {

namespace {

constexpr std::size_t kTimeColumn = 0;
constexpr std::size_t kTconcColumn = 7;
constexpr std::size_t kMeasuredColumn = 91;

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() &&
           (line[i] == ' ' || line[i] == '\t' || line[i] == ',' || line[i] == '\r')) {
      ++i;
    }
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',' &&
           line[i] != '\r') {
      ++i;
    }
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

bool parse(std::string_view text, double& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

}  // namespace

std::vector<Observation> read_observations(const std::filesystem::path& path) {
  std::ifstream file(path);
  const std::string name = path.string();
  if (!file) throw FitError(name + ": cannot be opened");
  std::vector<Observation> observations;
  std::string line;
  bool first = true;
  for (int number = 1; std::getline(file, line); ++number) {
    const std::vector<std::string_view> cells = fields(line);
    if (cells.empty() || cells[0].front() == '#') continue;
    Observation observation;
    const bool numbers = (cells.size() == 2 || cells.size() == 3) &&
                         parse(cells[0], observation.time) && parse(cells[1], observation.value) &&
                         (cells.size() == 2 || parse(cells[2], observation.weight));
    double unused = 0;
    if (!numbers) {
      if (first && !parse(cells[0], unused)) {  // a header line: names, not numbers
        first = false;
        continue;
      }
      throw FitError(name + ":" + std::to_string(number) +
                     ": expected time (s), value and an optional weight");
    }
    first = false;
    if (observation.weight < 0) {
      throw FitError(name + ":" + std::to_string(number) + ": a weight must not be negative");
    }
    observations.push_back(observation);
  }
  if (observations.empty()) throw FitError(name + ": holds no observation");
  std::stable_sort(observations.begin(), observations.end(),
                   [](const Observation& a, const Observation& b) { return a.time < b.time; });
  return observations;
}

std::size_t column_index(std::string_view name) {
  const auto columns = table_columns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == name) return i;
  }
  return columns.size();
}

namespace {

// Whether a column shows a value of the bed profile (z1 to r20).
bool is_bed_column(std::size_t column) {
  return column >= column_index("z1") && column <= column_index("r20");
}

}  // namespace

ObservationSink::ObservationSink(std::size_t column, std::span<const Observation> observations)
    : Sink(is_bed_column(column), false),  // .tab columns only
      column_(column),
      from_lines_(false),
      observations_(observations) {
  matches_.reserve(observations.size());
}

ObservationSink::ObservationSink(std::size_t column)
    : Sink(is_bed_column(column), false), column_(column), from_lines_(true) {}

double ObservationSink::value_of(const CohesiveLine& line) const {
  // The common columns straight from the line; the others as the files show them.
  switch (column_) {
    case kTimeColumn:
      return line.time;
    case kTconcColumn:
      return line.tconc;
    case kMeasuredColumn:
      return line.sscmes;
    default:
      return cohesive_values(line)[column_];
  }
}

void ObservationSink::line(const CohesiveLine& line, const CoreLine*) {
  if (line.error != 0) return;  // an error line has no model values
  const double time = line.time;
  const double value = value_of(line);
  if (from_lines_) {
    line_has_value_ = true;
    last_of_line_ = {time, value, line.sscmes, 1.0};
    return;
  }
  while (next_ < observations_.size() && observations_[next_].time <= time) {
    const Observation& o = observations_[next_++];
    if (o.time == time) {
      matches_.push_back({o.time, value, o.value, o.weight});
    } else if (have_previous_ && o.time > previous_time_) {
      const double share = (o.time - previous_time_) / (time - previous_time_);
      matches_.push_back(
          {o.time, previous_value_ + share * (value - previous_value_), o.value, o.weight});
    }
    // else: before the first line, no model value
  }
  have_previous_ = true;
  previous_time_ = time;
  previous_value_ = value;
}

void ObservationSink::end_of_data_line() {
  if (from_lines_ && line_has_value_ && last_of_line_.observed >= 0) {
    matches_.push_back(last_of_line_);
  }
  line_has_value_ = false;
}

}  // namespace lumora::fit
