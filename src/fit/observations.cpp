/*
 * Reads observations from a text file and pairs them with the model's values as a run produces its
 * lines. read_observations takes the file line by line through LineSource, settles the separator
 * and the columns from the first line with content, and returns observations whose times do not go
 * back. ObservationSink relies on that order: it walks the observations once beside the model's
 * lines and interpolates between them. In its other mode it takes the measured value that the
 * model's own lines carry.
 */
#include "fit/observations.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <system_error>
#include <string>

#include "fit/fit_error.h"
#include "fit/iso_time.h"
#include "lumora/columns.h"

namespace lumora::fit {

namespace {

// constexpr, so that the column constants below are fixed at compile time and can serve as case
// labels in value_of.
constexpr std::size_t place(std::string_view name) {
  return static_cast<std::size_t>(value_index(kCohesiveColumns, name));
}
constexpr std::size_t kTimeColumn = place("time");
constexpr std::size_t kTconcColumn = place("tconc");
constexpr std::size_t kMeasuredColumn = place("SSCmeasured");

bool parse(std::string_view text, double& value) {
  // from_chars does not accept a leading plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "12abc" is refused, and so are "inf" and "nan", which
  // from_chars itself accepts.
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// A field without its blanks and the quotes a spreadsheet may put around it.
std::string_view strip(std::string_view text) {
  text = trim(text);
  // The size test keeps a single quote character from counting as both the opening and the closing
  // one.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}

// The fields of a line: split at each separator, or at runs of blanks.
std::vector<std::string_view> split(std::string_view line, char separator) {
  std::vector<std::string_view> out;
  // Runs of blanks make no empty fields, while a real separator does: "1;;2" gives three fields,
  // the middle one empty. The fields are views into the line and last only as long as its text.
  if (separator == ' ') {
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && is_blank(line[i])) ++i;
      const std::size_t start = i;
      while (i < line.size() && !is_blank(line[i])) ++i;
      if (i > start) out.push_back(strip(line.substr(start, i - start)));
    }
    return out;
  }
  for (std::size_t start = 0;;) {
    const std::size_t end = line.find(separator, start);
    out.push_back(strip(line.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

// An empty field, or na, nan or n/a in either case, stands for a missing value.
bool is_gap(std::string_view field) {
  if (field.empty()) return true;
  std::string lower;
  for (const char c : field) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return lower == "na" || lower == "nan" || lower == "n/a";
}

// Digits, a comma and digits, after an optional sign: a decimal comma.
bool has_decimal_comma(std::string_view field) {
  if (!field.empty() && (field.front() == '+' || field.front() == '-')) field.remove_prefix(1);
  const std::size_t comma = field.find(',');
  if (comma == std::string_view::npos || comma == 0 || comma + 1 == field.size()) return false;
  // A second comma is no digit and fails here, so "1,5" passes and "1,2,3" does not.
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (i != comma && !is_digit(field[i])) return false;
  }
  return true;
}

// A field that begins like a number or a date: not a name.
bool looks_numeric(std::string_view field) {
  // "-3" and ".5" count as numeric; a lone "-" does not, as nothing is left after the sign.
  if (!field.empty() && (field.front() == '+' || field.front() == '-' || field.front() == '.')) {
    field.remove_prefix(1);
  }
  return !field.empty() && is_digit(field.front());
}

// Whether a line closed with a newline or ran into the end of the file.
enum class LineEnd { ended, cut };

// The lines of a file, with the line-length limit of every reader here: a
// longer line stops the read as soon as it is seen.
class LineSource {
 public:
  // Both arguments are kept as references and must outlive the source.
  LineSource(std::istream& in, const std::string& where) : in_(in), where_(where) {}

  // The next line without its line end; false at the end of the file.
  bool next(std::string& line, LineEnd& end) {
    line.clear();
    bool any = false;
    char piece[4096];
    for (;;) {
      // Takes at most 4095 characters. When the newline comes later, getline sets failbit, which
      // marks a full piece and not an error.
      in_.getline(piece, sizeof piece);
      const auto got = static_cast<std::size_t>(in_.gcount());
      if (got == 0 && in_.fail()) {
        if (!any) return false;
        end = LineEnd::cut;
        break;
      }
      any = true;
      const bool full = in_.fail() && !in_.eof();  // the piece was full: the line goes on
      const bool ended = !in_.fail() && !in_.eof();
      // gcount also counts the newline that getline took out but did not store, hence the minus
      // one.
      line.append(piece, ended ? got - 1 : got);
      // Tested after each piece, so an endless line cannot fill the memory. The one character of
      // slack is for a '\r' that is removed below, after which the exact limit is tested. The line
      // is not yet counted, hence number_ + 1.
      if (line.size() > kMaxInputLineLength + 1) too_long(number_ + 1);
      if (!full) {
        end = ended ? LineEnd::ended : LineEnd::cut;
        break;
      }
      // With failbit still set the next getline would read nothing.
      in_.clear(in_.rdstate() & ~std::ios::failbit);
    }
    ++number_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxInputLineLength) too_long(number_);
    return true;
  }
  int number() const { return number_; }

 private:
  [[noreturn]] void too_long(int line) const {
    throw FitError(where_ + ":" + std::to_string(line) + ": the line is longer than " +
                   std::to_string(kMaxInputLineLength) + " characters");
  }

  std::istream& in_;
  const std::string& where_;
  int number_ = 0;
};

// The column of a name in the header, or its default.
std::optional<std::size_t> find_column(const std::vector<std::string>& header,
                                       const std::string& key_name, std::string_view usual,
                                       std::optional<std::size_t> fallback,
                                       const std::string& where, std::string_view key) {
  // A name given by the study must be in the header, whereas the usual name may be absent and then
  // gives the fallback. Of two columns with the same name the first is taken.
  const std::string& name = key_name.empty() ? std::string(usual) : key_name;
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i] == name) return i;
  }
  if (!key_name.empty()) {
    std::string names;
    for (const std::string& h : header) names += (names.empty() ? "" : ", ") + h;
    throw FitError(where + ": " + std::string(key) + " = \"" + key_name +
                   "\" names no column of the header (" + names + ")");
  }
  return fallback;
}

}  // namespace

// Throws FitError on the first line it cannot accept. `notes` may be null, and then a last line
// without its end is dropped without a message.
std::vector<Observation> read_observations(const std::filesystem::path& path,
                                           const ObservationFormat& format,
                                           std::vector<std::string>* notes) {
  const std::string name = path.string();
  const std::string lead = format.where.empty() ? "" : format.where + ": ";
  // A pipe or a device could make the read wait for ever, or never end.
  std::error_code error;
  std::ifstream file;
  if (std::filesystem::is_regular_file(path, error)) file.open(path, std::ios::binary);
  if (!file.is_open()) throw FitError(lead + "Error during opening of the file " + name);
  const std::string where = lead + name;
  LineSource lines(file, where);
  // Returns the error instead of throwing it, so that each caller writes throw and the compiler
  // sees the path end there. The line number is read at the moment of the call.
  const auto fail = [&](const std::string& message) -> FitError {
    return FitError(where + ":" + std::to_string(lines.number()) + ": " + message);
  };

  char separator = 0;
  bool seen_first = false;
  std::optional<std::size_t> time_column = 0, value_column = 1, weight_column;
  bool header = false;
  bool by_position = true;
  std::vector<Observation> observations;
  std::string line;
  LineEnd end = LineEnd::ended;
  while (lines.next(line, end)) {
    const std::string_view text = trim(line);
    if (text.empty() || text.front() == '#') continue;
    // Comes after the test for blanks and comments, so a final comment without a line end makes no
    // note.
    if (end == LineEnd::cut) {
      // Only a file cut short (a run killed while writing it) ends so.
      if (notes != nullptr) {
        notes->push_back(where + ":" + std::to_string(lines.number()) +
                         ": the last line has no line end, as a file cut short: it is left out");
      }
      break;
    }
    // Chosen once, from the first line with content. The semicolon is tried before the comma, so
    // "0;1,5" splits into 0 and 1,5 and the decimal comma survives.
    if (separator == 0) {
      separator = text.find('\t') != std::string_view::npos   ? '\t'
                  : text.find(';') != std::string_view::npos ? ';'
                  : text.find(',') != std::string_view::npos ? ','
                                                             : ' ';
    }
    const std::vector<std::string_view> fields = split(text, separator);
    // Gaps count as neither, so "12;NA" is still a line of data.
    std::size_t numbers = 0, names = 0;
    for (const std::string_view field : fields) {
      if (is_gap(field)) continue;
      (looks_numeric(field) ? numbers : names) += 1;
    }
    const bool first = !seen_first;
    seen_first = true;
    // Names are accepted only on the first line with content, and the columns are then found by
    // name for the rest of the file.
    if (numbers == 0 && names > 0) {
      if (!first) throw fail("a line of names where observations were expected");
      header = true;
      std::vector<std::string> columns(fields.begin(), fields.end());
      const std::string at = where + ":" + std::to_string(lines.number());
      time_column = find_column(columns, format.time, "time", 0, at, "time");
      value_column = find_column(columns, format.value, "value", 1, at, "value");
      weight_column = find_column(columns, format.weight, "weight", std::nullopt, at, "weight");
      by_position = false;
      continue;
    }
    if (names > 0) {
      // A typo such as 6OO is no header: its line is refused, not passed over.
      throw fail("\"" + std::string(text) + "\" mixes names and numbers");
    }
    // Without a header the study's names could not be looked up, and reading by position might
    // take the wrong column.
    if (first && !header && (!format.time.empty() || !format.value.empty() ||
                             !format.weight.empty())) {
      throw FitError(where + ": the columns are named by the study, but the file has no header "
                             "line");
    }
    if (by_position) {
      if (fields.size() < 2 || fields.size() > 3) {
        throw fail("expected time (s), value and an optional weight");
      }
      // Set anew for each line, so lines with and without a weight may be mixed.
      weight_column = fields.size() == 3 ? std::optional<std::size_t>(2) : std::nullopt;
    }
    // A row shorter than the header gives an empty field, which counts as a gap for the value and
    // the weight but is refused as a time.
    const auto field_at = [&](std::size_t column) {
      return column < fields.size() ? fields[column] : std::string_view();
    };
    const auto number_of = [&](std::string_view field, double& value) {
      if (parse(field, value)) return true;
      // With ';' as separator "1,5" is read as 1.5. With tabs or blanks it is refused, and with
      // commas it has already been split in two.
      if (has_decimal_comma(field)) {
        if (separator != ';') {
          throw fail(std::string(field) + ": a decimal comma? Observations use a decimal point");
        }
        std::string dotted(field);
        dotted[dotted.find(',')] = '.';
        return parse(dotted, value);
      }
      return false;
    };
    Observation observation;
    const std::string_view time = field_at(*time_column);
    // A plain number is tried first and kept as it is. A time stamp is turned into the distance
    // from format.start, so both kinds end on the model's time scale.
    if (!number_of(time, observation.time)) {
      const std::optional<double> stamp = parse_iso_time(time);
      if (!stamp) throw fail("\"" + std::string(time) + "\" is no time");
      if (!format.start) {
        throw fail("\"" + std::string(time) +
                   "\" is a time stamp: give the experiment the time of its input's first data "
                   "line (start = \"...\")");
      }
      observation.time = *stamp - *format.start;
    }
    // Equal times may follow each other. The comparison is with the last observation kept, so rows
    // left out as gaps do not take part.
    if (!observations.empty() && observation.time < observations.back().time) {
      throw fail("the time " + std::string(time) + " goes back from the line before");
    }
    const std::string_view value = field_at(*value_column);
    // Stands after the checks on the time, so even a row without a value needs a readable time
    // that does not go back.
    if (is_gap(value)) continue;
    if (!number_of(value, observation.value)) {
      throw fail("\"" + std::string(value) + "\" is no value");
    }
    observation.value *= format.scale;
    if (weight_column) {
      const std::string_view weight = field_at(*weight_column);
      // A gap leaves the weight that Observation starts with.
      if (!is_gap(weight) && !number_of(weight, observation.weight)) {
        throw fail("\"" + std::string(weight) + "\" is no weight");
      }
    }
    // Zero is allowed.
    if (observation.weight < 0) throw fail("a weight must not be negative");
    observations.push_back(observation);
  }
  if (observations.empty()) throw FitError(where + ": holds no observation");
  return observations;
}

// An unknown name gives the number of columns, one past the last valid position.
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
  // Relies on the bed columns standing together in the table, from z1 to r20.
  return column >= column_index("z1") && column <= column_index("r20");
}

}  // namespace

// The observations are only viewed and must outlive the sink. `storage` hands over a used vector
// whose memory serves again: its old matches are cleared, its capacity stays.
ObservationSink::ObservationSink(std::size_t column, std::span<const Observation> observations,
                                 std::vector<Match> storage)
    : Sink(is_bed_column(column), false),  // .tab columns only
      column_(column),
      from_lines_(false),
      observations_(observations),
      matches_(std::move(storage)) {
  matches_.clear();
  matches_.reserve(observations.size());
}

// Without observations the measured value comes from the model's lines, and end_of_data_line
// stores the matches.
ObservationSink::ObservationSink(std::size_t column, std::vector<Match> storage)
    : Sink(is_bed_column(column), false),
      column_(column),
      from_lines_(true),
      matches_(std::move(storage)) {
  matches_.clear();
}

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
  // Left before the previous point is updated, so interpolation bridges an error line from the
  // good line before it to the next one.
  if (line.error != 0) return;  // an error line has no model values
  const double time = line.time;
  const double value = value_of(line);
  // Several lines may come before end_of_data_line; each overwrites the last, so one match is
  // stored per data line.
  if (from_lines_) {
    line_has_value_ = true;
    last_of_line_ = {time, value, line.sscmes, 1.0};
    return;
  }
  // next_ only moves forward, which is why the observations must be in order of time. Those later
  // than the last model line are never reached and get no match.
  while (next_ < observations_.size() && observations_[next_].time <= time) {
    const Observation& o = observations_[next_++];
    // An exact hit needs no earlier line, so an observation at the time of the first line is
    // matched too.
    if (o.time == time) {
      matches_.push_back({o.time, value, o.value, o.weight});
    } else if (have_previous_ && o.time > previous_time_) {
      // With lines at 10 and 20 holding 2 and 4, an observation at 15 has a share of 0.5 and is
      // set against 3. The divisor is above zero because the observation lies strictly between the
      // two times.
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
  // A negative measured value counts as no measurement.
  if (from_lines_ && line_has_value_ && last_of_line_.observed >= 0) {
    matches_.push_back(last_of_line_);
  }
  // Reset here, so that a data line with nothing but error lines does not store the match of the
  // one before again.
  line_has_value_ = false;
}

}  // namespace lumora::fit
