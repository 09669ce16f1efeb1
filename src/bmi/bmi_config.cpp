/*
 * Turns a small TOML text into a BmiConfig and that into a Case, throwing Error at the first thing
 * it cannot use. read_bmi_config loads the file and passes its text and folder to
 * parse_bmi_config, which walks the lines with a fresh LineParser for each and checks the run as a
 * whole only after the last line. bmi_case then either opens the named input file or builds equal
 * data lines from the described run. It relies on the checks made while parsing, so a
 * configuration must pass through parse_bmi_config first.
 */
#include "bmi/bmi_config.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <sstream>
#include <system_error>

#include "lumora/lumora.h"

namespace lumora {

namespace {

// The result is a view into the caller's text, so it must not outlive it. Dropping '\r' as well
// lets files with Windows line ends parse like the others.
std::string_view trim(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// Holds only the "name:line: " prefix of its error messages. An array that runs over several lines
// is therefore reported at the line where its key stands.
class LineParser {
 public:
  LineParser(const std::string& name, int line)
      : where_(name + ":" + std::to_string(line) + ": ") {}

  [[noreturn]] void fail(const std::string& what) const { throw Error(where_ + what); }

  // A value: a quoted string (is_string set) or a number, then a comment at
  // most.
  std::string value(std::string_view text, bool& is_string) const {
    is_string = !text.empty() && (text[0] == '"' || text[0] == '\'');
    std::string value;
    std::size_t end = 0;
    if (is_string) {
      const char quote = text[0];
      std::size_t i = 1;
      for (; i < text.size() && text[i] != quote; ++i) {
        // Escapes count in double quotes only; single-quoted text is taken as it stands. Stepping
        // past the backslash here keeps an escaped quote from ending the string: "a\"b" gives a"b.
        if (quote == '"' && text[i] == '\\' && i + 1 < text.size()) {
          const char next = text[++i];
          if (next != '"' && next != '\\') fail("only \\\" and \\\\ are escapes here");
        }
        value += text[i];
      }
      if (i == text.size()) fail("a string without its closing quote");
      end = i + 1;
    } else {
      end = text.find('#');
      if (end == std::string_view::npos) end = text.size();
      value = std::string(trim(text.substr(0, end)));
      if (value.empty()) fail("a key without a value");
    }
    // For a number, end already lies at the '#' or at the end of the text, so this check can only
    // fail after a quoted string.
    const std::string_view rest = trim(text.substr(end));
    if (!rest.empty() && rest[0] != '#') fail("text after the value");
    return value;
  }

  // An array of numbers, or of arrays of numbers when `nested`: "[1, 2.5,]".
  std::vector<std::vector<double>> array(std::string_view text, bool nested) const {
    // The one reading position, shared by the lambdas below; each of them leaves it just after
    // what it has read.
    std::size_t at = 0;
    std::vector<std::vector<double>> rows;
    const auto skip = [&] {
      while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' ||
                                  text[at] == '\r')) {
        ++at;
      }
    };
    // Reads one bracketed list, calling item at the start of each element; item must move `at`
    // past that element. After a comma the loop looks for ']' again, so "[1, 2.5,]" gives two
    // values and "[]" none.
    const auto items = [&](auto&& item) {
      if (at >= text.size() || text[at] != '[') fail("an array in [ ] expected");
      ++at;
      for (;;) {
        skip();
        if (at < text.size() && text[at] == ']') break;
        item();
        skip();
        if (at < text.size() && text[at] == ',') {
          ++at;
        } else if (at >= text.size() || text[at] != ']') {
          fail("an array's values are separated by commas");
        }
      }
      ++at;
    };
    const auto numbers = [&](std::vector<double>& into) {
      items([&] {
        const std::size_t end = text.find_first_of(",] \t\r\n", at);
        // The first case is text that ends inside the array, the second an empty place such as the
        // one before the comma in "[,1]".
        if (end == std::string_view::npos || end == at) fail("a number expected in the array");
        into.push_back(number(std::string(text.substr(at, end - at))));
        at = end;
      });
    };
    if (nested) {
      items([&] {
        rows.emplace_back();
        numbers(rows.back());
      });
    } else {
      // A plain array always gives exactly one row, even when it is empty, so the caller can take
      // rows[0] without a check.
      rows.emplace_back();
      numbers(rows.back());
    }
    skip();
    if (at != text.size()) fail("text after the array");
    return rows;
  }

  // The range is checked before the cast, because converting a double that does not fit an int32
  // is undefined. The value is read as a double first, so 1e3 is accepted as 1000, while 2.5 and
  // -1 are refused.
  std::int32_t whole(const std::string& text) const {
    const double value = number(text);
    if (value != std::floor(value) || value < 0 || value > 2147483647.0) {
      fail("not a whole number of at most 2147483647: " + text);
    }
    return static_cast<std::int32_t>(value);
  }

  // Underscores are dropped wherever they stand, so 86_400 reads as 86400. The whole text must be
  // used up by strtod, which refuses "12abc".
  double number(const std::string& text) const {
    std::string digits;
    for (char c : text) {
      if (c != '_') digits += c;
    }
    // strtod sets errno on a range error but never clears it, so an old ERANGE would otherwise
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    if (digits.empty() || end != digits.c_str() + digits.size() || errno == ERANGE ||
        !std::isfinite(value)) {
      fail("not a number: " + text);
    }
    return value;
  }

 private:
  std::string where_;
};

std::string path_from(const std::string& folder, const std::string& path) {
  if (folder.empty() || std::filesystem::path(path).is_absolute()) return path;
  return (std::filesystem::path(folder) / path).string();
}

}  // namespace

namespace {

// An array's text without its comments, over as many lines as its brackets take.
std::string array_text(std::string_view first, const std::vector<std::string>& lines,
                       std::size_t& index, const LineParser& parser) {
  std::string text;
  int depth = 0;
  std::string_view line = first;
  for (;;) {
    for (std::size_t i = 0; i < line.size() && line[i] != '#'; ++i) {
      if (line[i] == '[') ++depth;
      if (line[i] == ']') --depth;
      text += line[i];
    }
    // Tested only at the end of a line. "[[0.0, 0.2, 150.0]," leaves depth at 1 and takes another
    // line; "[0.05, 0.8, 300.0]]" brings it to 0. A value without brackets returns at once and is
    // refused by LineParser::array.
    if (depth <= 0) return std::string(trim(text));
    // index belongs to the caller's loop, which so goes on after the array's last line.
    if (++index >= lines.size()) parser.fail("an array without its closing ]");
    // Keeps the last number of one line apart from the first of the next.
    text += '\n';
    line = lines[index];
  }
}

constexpr const char* kFirstLineKeys[] = {"mode",  "depth", "salinity", "temperature",
                                          "concentrations", "bed", "end_time", "time_step"};

bool first_line_key(std::string_view key) {
  for (const char* name : kFirstLineKeys) {
    if (key == name) return true;
  }
  return false;
}

}  // namespace

BmiConfig parse_bmi_config(std::string_view text, const std::string& name,
                           const std::string& folder) {
  BmiConfig config;
  // Nothing sets in_params back to false: every key after [params] is a parameter, even one called
  // depth. params_named is also set by params = "file", so a file and a table cannot both be
  // given.
  bool in_params = false;
  bool params_named = false;
  std::vector<std::string> lines;
  {
    std::istringstream in{std::string(text)};
    for (std::string raw; std::getline(in, raw);) lines.push_back(std::move(raw));
  }
  std::vector<std::string> given;  // the first line's keys, as given
  BmiFirstLine first;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const LineParser parser(name, static_cast<int>(index) + 1);
    const std::string_view line = trim(lines[index]);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos) parser.fail("a table name without its ]");
      const std::string_view rest = trim(line.substr(close + 1));
      if (!rest.empty() && rest[0] != '#') parser.fail("text after the table name");
      if (trim(line.substr(1, close - 1)) != "params") parser.fail("the only table is [params]");
      if (params_named) parser.fail("params is named twice");
      in_params = params_named = true;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) parser.fail("expected key = value");
    const std::string key(trim(line.substr(0, equals)));
    const std::string_view value_text = trim(line.substr(equals + 1));
    // Arrays are taken before the general value reading below, which sees one line only.
    if (!in_params && (key == "concentrations" || key == "bed")) {
      if (std::find(given.begin(), given.end(), key) != given.end()) {
        parser.fail(key + " is named twice");
      }
      given.push_back(key);
      const auto rows = parser.array(array_text(value_text, lines, index, parser), key == "bed");
      if (key == "concentrations") {
        first.concentrations = rows[0];
        // bmi_case copies these values without checking their number again.
        if (first.concentrations.size() > static_cast<std::size_t>(kClassCount)) {
          parser.fail("concentrations holds at most 21 values (kg/m3, one per class)");
        }
      } else {
        for (const std::vector<double>& row : rows) {
          if (row.size() != 3) {
            parser.fail("a bed row is [depth (m), critical erosion stress (Pa), dry density (kg/m3)]");
          }
          first.bed.push_back({row[0], row[1], row[2]});
        }
      }
      continue;
    }
    bool is_string = false;
    const std::string value = parser.value(value_text, is_string);
    if (in_params) {
      if (is_string) parser.fail("the parameter " + key + " takes a number");
      config.params.emplace_back(key, parser.number(value));
    } else if (key == "input" || key == "params") {
      if (!is_string) parser.fail(key + " takes a file name in quotes");
      if (key == "params" && params_named) parser.fail("params is named twice");
      if (key == "input" && !config.input.empty()) parser.fail("input is named twice");
      (key == "input" ? config.input : config.params_file) = path_from(folder, value);
      if (key == "params") params_named = true;
    } else if (first_line_key(key)) {
      if (is_string) parser.fail(key + " takes a number");
      if (std::find(given.begin(), given.end(), key) != given.end()) {
        parser.fail(key + " is named twice");
      }
      given.push_back(key);
      if (key == "mode") first.mode = parser.whole(value);
      if (key == "depth") first.depth = parser.number(value);
      if (key == "salinity") first.salinity = parser.number(value);
      if (key == "temperature") first.temperature = parser.number(value);
      if (key == "end_time") first.end_time = parser.whole(value);
      if (key == "time_step") first.time_step = parser.whole(value);
    } else {
      parser.fail("unknown key " + key +
                  " (input, params; or mode, depth, salinity, temperature, concentrations, bed, "
                  "end_time, time_step)");
    }
  }
  if (!config.input.empty() && !given.empty()) {
    throw Error(name + ": " + given[0] + " describes a run, and input names one: give one of them");
  }
  if (config.input.empty() && given.empty()) {
    throw Error(name + ": no input file (input = \"...\") and no run described (mode = ...)");
  }
  if (!given.empty()) {
    for (const char* key : kFirstLineKeys) {
      if (std::string_view(key) != "concentrations" &&
          std::find(given.begin(), given.end(), key) == given.end()) {
        throw Error(name + ": the run described has no " + key);
      }
    }
    const std::int32_t step = first.time_step;
    // 45 and 120 pass, 90 does not. Refusing 0 here also protects the remainder and the division
    // below.
    if (step == 0 || (step > 60 && step % 60 != 0)) {
      throw Error(name + ": time_step takes whole seconds from 1 to 60, or a multiple of 60");
    }
    // With a step of 60, 86400 passes and gives 1440 data lines; 100 is refused.
    if (first.end_time == 0 || first.end_time % step != 0) {
      throw Error(name + ": end_time takes a whole multiple of time_step (s)");
    }
    if (first.end_time / step > kMaxCoupledLines) {
      throw Error(name + ": end_time / time_step gives more than " +
                  std::to_string(kMaxCoupledLines) + " data lines");
    }
    // Set only once all checks have passed; bmi_case tells a described run from an input file by
    // its presence.
    config.first = std::move(first);
  }
  return config;
}

Case bmi_case(const BmiConfig& config, const std::string& name) {
  if (!config.first) return Case::from_file(config.input);
  const BmiFirstLine& given = *config.first;
  FirstLine first;
  const std::string comment = "Coupled by the Basic Model Interface (" + name + ")";
  // Exactly 80 characters: longer text is cut, shorter text filled with blanks. The fixed words
  // take 39, so a name of 11 characters leaves 30 blanks. The min keeps the unsigned subtraction
  // from wrapping round.
  first.comment = comment.substr(0, 80) + std::string(80 - std::min<std::size_t>(80, comment.size()), ' ');
  first.mode = given.mode;
  first.d = given.depth;
  first.salin = given.salinity;
  first.temp = given.temperature;
  std::copy(given.concentrations.begin(), given.concentrations.end(), first.conc.begin());
  first.nbed = static_cast<std::int32_t>(given.bed.size());
  if (given.bed.size() > static_cast<std::size_t>(kBedRows)) {
    throw Error(name + ": bed holds at most " + std::to_string(kBedRows) + " rows");
  }
  for (std::size_t i = 0; i < given.bed.size(); ++i) {
    // The bed profile's rows count from 1, the configuration's from 0.
    const int row = static_cast<int>(i) + 1;
    first.bedcha.z(row) = given.bed[i][0];
    first.bedcha.tau(row) = given.bed[i][1];
    first.bedcha.rho(row) = given.bed[i][2];
  }
  // Exact, since end_time is a multiple of time_step, which is not 0.
  const std::size_t count = static_cast<std::size_t>(given.end_time / given.time_step);
  // Modes up to 9 take hydrodynamic data lines, higher ones stress lines, of which only the
  // duration is set here.
  if (first.mode <= 9) {
    HydroLine line;
    line.dt = given.time_step;
    line.d = given.depth;
    // In water shallower than 1 m the height is the depth itself: 0.6 for a depth of 0.6, but 1
    // for a depth of 2.
    line.z = std::min(1.0, given.depth);  // m: the coupler's current is the one at 1 m
    line.salin = given.salinity;
    line.temp = given.temperature;
    std::vector<HydroLine> lines(count, line);
    // Data lines are numbered from 3, so the last one is count + 2.
    for (std::size_t i = 0; i < count; ++i) lines[i].input_line = static_cast<int>(i) + 3;
    return Case(std::move(first), std::move(lines));
  }
  StressLine line;
  line.dt = given.time_step;
  std::vector<StressLine> lines(count, line);
  for (std::size_t i = 0; i < count; ++i) lines[i].input_line = static_cast<int>(i) + 3;
  return Case(std::move(first), std::move(lines));
}

BmiConfig read_bmi_config(const std::string& path) {
  // Only a regular file: a folder cannot be read and a pipe would wait for ever.
  std::error_code error;
  std::ifstream in;
  // With the error_code argument a missing or unreachable path gives false instead of an
  // exception, and ends in the same message as a failed open.
  if (std::filesystem::is_regular_file(path, error)) in.open(path, std::ios::binary);
  if (!in.is_open()) throw Error("Error during opening of the file " + path);
  // Line by line, so that a line beyond the limit is refused before it is kept whole.
  std::string text;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.size() > kMaxInputLineLength) throw Error(line_too_long_message(number, path));
    text += line;
    text += '\n';
  }
  // For a bare file name the parent path is empty, and path_from then leaves relative paths as
  // they are.
  return parse_bmi_config(text, path, std::filesystem::path(path).parent_path().string());
}

}  // namespace lumora
