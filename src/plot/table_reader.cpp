/*
 * Takes a tab-separated table apart line by line: a line is read and counted, split at its tabs,
 * and its fields are compared with the expected names or turned into numbers. The fields are views
 * into the buffer of the line last read, so the next read makes them stale. The line count gives
 * the place named in a message.
 */
#include "plot/table_reader.h"

#include <charconv>
#include <cmath>

#include "plot/plot_error.h"

namespace lumora {
namespace {

// The fields point into line and hold only while it is unchanged. Empty fields count: two tabs in
// a row enclose one, a tab at the end adds one, and an empty line gives a single empty field.
void split_tabs(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

// A value quoted in a message: short, so a garbled line does not flood the console.
std::string quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string shown(text.substr(0, kShown));
  if (text.size() > kShown) shown += "...";
  return "\"" + shown + "\"";
}

}  // namespace

// from_chars follows no locale and skips no blanks, so " 60" is refused. The test on end refuses
// text after the number, as in "60s"; isfinite refuses "nan" and "inf", which from_chars itself
// accepts.
bool parse_value(std::string_view text, double& value) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first == last) return false;
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  return error == std::errc() && end == last && std::isfinite(value);
}

TableReader::TableReader(std::istream& in, std::string file_name)
    : in_(in), file_name_(std::move(file_name)) {}

bool TableReader::next_line(std::string& line) {
  if (!std::getline(in_, line)) return false;
  ++line_number_;
  line_ended_ = !in_.eof();  // getline stopped at the end of the file, not at a line end
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void TableReader::fail(const std::string& message) const {
  throw PlotError(file_name_ + ":" + std::to_string(line_number_) + ": " + message);
}

void TableReader::fail_at_end(const std::string& message) const {
  throw PlotError(file_name_ + ":" + std::to_string(line_number_ + 1) + ": " + message);
}

void TableReader::expect_header(std::span<const std::string> names) {
  if (!next_line(line_)) fail_at_end("the file ends before the column header line");
  split_tabs(line_, fields_);
  if (fields_.size() != names.size()) {
    fail("expected a column header of " + std::to_string(names.size()) +
         " names separated by tabs, found " + std::to_string(fields_.size()) +
         (fields_.size() == 1 ? " name" : " names"));
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (fields_[i] != names[i]) {
      fail("column " + std::to_string(i + 1) + " of the header is " + quoted(fields_[i]) +
           ", expected " + quoted(names[i]));
    }
  }
}

bool TableReader::next_values(std::span<const std::string> names, std::vector<double>& values) {
  if (!next_line(line_)) return false;
  // Tested before the fields are looked at, because a cut number can still read as a valid one:
  // "12" left of "125".
  if (!line_ended_) {
    cut_line_ = line_number_;
    return false;
  }
  split_tabs(line_, fields_);
  if (fields_.size() != names.size()) {
    fail("expected " + std::to_string(names.size()) + " values separated by tabs, found " +
         std::to_string(fields_.size()));
  }
  values.resize(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!parse_value(fields_[i], values[i])) {
      fail("value " + std::to_string(i + 1) + " (" + names[i] +
           ") is not a number: " + quoted(fields_[i]));
    }
  }
  return true;
}

long long TableReader::integer_at(std::span<const std::string> names,
                                  const std::vector<double>& values, std::size_t column) const {
  constexpr double kLargest = 9.0e15;  // integers above this are not exact in a double
  const double value = values[column];
  // The limit also keeps the cast below within long long. The message quotes fields_, so values
  // must come from the line last read.
  if (value != std::floor(value) || std::fabs(value) > kLargest) {
    fail("value " + std::to_string(column + 1) + " (" + names[column] +
         ") is not an integer: " + quoted(fields_[column]));
  }
  return static_cast<long long>(value);
}

}  // namespace lumora
