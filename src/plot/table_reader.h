// Line-by-line reading of a run's tab-separated tables (.dat, .da1): one line
// at a time, so a file of a million lines is never held in memory.
#pragma once

#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// Reads one value as the run writes it ("60", "-0.5", "1.E-005", "2.5E+010",
// "0."). False unless the whole text is one finite number.
bool parse_value(std::string_view text, double& value);

class TableReader {
 public:
  // file_name is only used in messages.
  TableReader(std::istream& in, std::string file_name);

  // The next line without its line end (a carriage return before it belongs
  // to the line end). False at the end of the file.
  bool next_line(std::string& line);

  // Reads the next line and checks that it is the column header: the names,
  // separated by single tabs. Throws PlotError otherwise.
  void expect_header(std::span<const std::string> names);

  // Reads the next line as one value per name of `names`, separated by single
  // tabs, into values. False at the end of the file; throws PlotError for a
  // line of the wrong length or a value that is not a number. A last line
  // without its line end was cut (a run killed while writing it): it is left
  // out, and cut_line() gives its number.
  bool next_values(std::span<const std::string> names, std::vector<double>& values);
  // The number of the cut last line left out; 0 when there was none.
  long long cut_line() const { return cut_line_; }

  // Throws PlotError with "file:line: message" for the line last read.
  [[noreturn]] void fail(const std::string& message) const;
  // The same for the line that the end of the file kept from coming.
  [[noreturn]] void fail_at_end(const std::string& message) const;

  // Checks that values[column] holds an integer (a code or a time in seconds)
  // and returns it; throws PlotError naming the column otherwise.
  long long integer_at(std::span<const std::string> names, const std::vector<double>& values,
                       std::size_t column) const;

  const std::string& file_name() const { return file_name_; }
  long long line_number() const { return line_number_; }

 private:
  std::istream& in_;
  std::string file_name_;
  long long line_number_ = 0;
  bool line_ended_ = true;  // the line last read had its line end
  long long cut_line_ = 0;
  std::string line_;
  std::vector<std::string_view> fields_;
};

}  // namespace lumora
