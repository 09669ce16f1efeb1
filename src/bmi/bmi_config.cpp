#include "bmi/bmi_config.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/input.h"
#include "lumora/lumora.h"
#include "text/freeform_read.h"

namespace lumora {

namespace {

std::string_view trim(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

class LineParser {
 public:
  LineParser(const std::string& name, int line)
      : where_(name + ":" + std::to_string(line) + ": ") {}

  [[noreturn]] void fail(const std::string& what) const { throw Error(where_ + what + "\n"); }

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
    const std::string_view rest = trim(text.substr(end));
    if (!rest.empty() && rest[0] != '#') fail("text after the value");
    return value;
  }

  double number(const std::string& text) const {
    std::string digits;
    for (char c : text) {
      if (c != '_') digits += c;
    }
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    if (digits.empty() || end != digits.c_str() + digits.size() || errno == ERANGE) {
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

BmiConfig parse_bmi_config(std::string_view text, const std::string& name,
                           const std::string& folder) {
  BmiConfig config;
  bool in_params = false;
  bool params_named = false;
  int number = 0;
  std::istringstream lines{std::string(text)};
  for (std::string raw; std::getline(lines, raw);) {
    const LineParser parser(name, ++number);
    const std::string_view line = trim(raw);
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
    bool is_string = false;
    const std::string value = parser.value(trim(line.substr(equals + 1)), is_string);
    if (in_params) {
      if (is_string) parser.fail("the parameter " + key + " takes a number");
      config.params.emplace_back(key, parser.number(value));
    } else if (key == "input" || key == "params") {
      if (!is_string) parser.fail(key + " takes a file name in quotes");
      if (key == "params" && params_named) parser.fail("params is named twice");
      if (key == "input" && !config.input.empty()) parser.fail("input is named twice");
      (key == "input" ? config.input : config.params_file) = path_from(folder, value);
      if (key == "params") params_named = true;
    } else {
      parser.fail("unknown key " + key + " (input, params)");
    }
  }
  if (config.input.empty()) throw Error(name + ": no input file (input = \"...\")\n");
  return config;
}

BmiConfig read_bmi_config(const std::string& path) {
  // Only a regular file: a folder cannot be read and a pipe would wait for ever.
  std::error_code error;
  std::ifstream in;
  if (std::filesystem::is_regular_file(path, error)) in.open(path, std::ios::binary);
  if (!in.is_open()) throw Error("Error during opening of the file " + path + "\n");
  // Line by line, so that a line beyond the limit is refused before it is kept whole.
  std::string text;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.size() > kMaxLineLength) throw Error(line_too_long_message(number, path));
    text += line;
    text += '\n';
  }
  return parse_bmi_config(text, path, std::filesystem::path(path).parent_path().string());
}

}  // namespace lumora
