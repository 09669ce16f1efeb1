// Observations and the model's values at their times, gathered while a
// simulation runs without keeping its lines.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "lumora/lumora.h"

namespace lumora::fit {

struct Observation {
  double time = 0;  // s from the start of the run
  double value = 0;
  double weight = 1;
};

// How a table of observations is read: the study's `observed` key.
struct ObservationFormat {
  std::string where;  // "fit.toml:7" of the observed key, which messages begin with
  // The columns by their names in the header line: time (default the
  // column named "time", else the first), value (default "value", else the
  // second) and weight (only a column named so: default "weight", else none).
  std::string time, value, weight;
  double scale = 1;  // multiplies the values (mg/L to kg/m3: 0.001)
  // s since 1970-01-01T00:00:00Z of the input's first data line: times may
  // then be ISO 8601 time stamps.
  std::optional<double> start;
};

// Reads a table of observations, in file order:
// - lines that are empty or start with # are passed over;
// - the first line that is not decides the separator: a tab if it holds one,
//   else a semicolon, else a comma, else runs of blanks;
// - a header is a line no field of which is a number; it may only be the
//   first, and a line that mixes names and numbers is refused;
// - without a header the columns are time, value and an optional weight;
// - a time is seconds from the start of the run, or with a start an ISO 8601
//   time stamp; times must not go backwards;
// - empty, NA and nan values are gaps, left out; a number with a decimal
//   comma is refused unless the file is semicolon-separated (where it is one);
// - a last line without line end (a file cut short) is left out, with a note
//   in `notes`.
// The file must be a regular file of lines of at most kMaxLineLength
// characters. Throws FitError, its message starting with format.where, then
// the file and line: a time that does not parse, times that go backwards, a
// negative weight, a table without a usable observation.
std::vector<Observation> read_observations(const std::filesystem::path& path,
                                           const ObservationFormat& format = {},
                                           std::vector<std::string>* notes = nullptr);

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
//
// `storage` is memory to keep the matches in (its contents dropped, its
// capacity kept), taken back with take_matches: a thread that runs one case
// after another then allocates no block of the size of the case per run.
class ObservationSink : public Sink {
 public:
  // `observations` must outlive the sink and be sorted by time.
  ObservationSink(std::size_t column, std::span<const Observation> observations,
                  std::vector<Match> storage = {});
  // The measurements of the MODE 12/14 lines.
  explicit ObservationSink(std::size_t column, std::vector<Match> storage = {});

  void line(const CohesiveLine& line, const CoreLine* core) override;
  // Tells the sink that a data line has ended (the MODE 12/14 measurements).
  void end_of_data_line();

  const std::vector<Match>& matches() const { return matches_; }
  // The matches, moved out of the sink.
  std::vector<Match> take_matches() { return std::move(matches_); }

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
