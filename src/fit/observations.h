// Observations and the model's values at their times, gathered while a
// simulation runs without keeping its lines.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <vector>

#include "lumora/lumora.h"

namespace lumora::fit {

struct Observation {
  double time = 0;  // s from the start of the run
  double value = 0;
  double weight = 1;
};

// A table of observations: columns time (s), value and an optional weight,
// separated by tabs, blanks or commas; a first line that does not start with a
// number is a header, lines starting with # are comments. Sorted by time on return.
// Throws FitError naming the file and line of a bad line, a negative weight
// or a file without observations.
std::vector<Observation> read_observations(const std::filesystem::path& path);

// A modelled value matched with an observed one.
struct Match {
  double time = 0;  // s
  double model = 0;
  double observed = 0;
  double weight = 1;
};

// The column `column` of the .tab table at the observation times: the value of
// the line at that time, or linear interpolation between the lines around it.
// Error lines carry no value; observations outside the lines get none. Or,
// with no observations given, the measured concentration of each data line of
// MODE 12/14: one match at the last sub-step line of each data line, with that
// line's SSCmeasured (in MODE 12 a negative value is no measurement).
class ObservationSink : public Sink {
 public:
  // `observations` must outlive the sink and be sorted by time.
  ObservationSink(std::size_t column, std::span<const Observation> observations);
  // The measurements of the MODE 12/14 lines.
  explicit ObservationSink(std::size_t column);

  void line(const CohesiveLine& line, const CoreLine* core) override;
  // Tells the sink that a data line has ended (the MODE 12/14 measurements).
  void end_of_data_line();

  const std::vector<Match>& matches() const { return matches_; }

 private:
  double value_of(const CohesiveLine& line) const;

  std::size_t column_;
  bool from_lines_;
  std::span<const Observation> observations_;
  std::size_t next_ = 0;  // the first observation not yet matched
  bool have_previous_ = false;
  double previous_time_ = 0, previous_value_ = 0;
  bool line_has_value_ = false;  // the current data line left a sub-step line
  Match last_of_line_;
  std::vector<Match> matches_;
};

// The column named so in the .tab table, or the table's size when none is.
std::size_t column_index(std::string_view name);

}  // namespace lumora::fit
