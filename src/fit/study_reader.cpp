/*
 * Gives typed access to TOML nodes and turns a mismatch into a FitError that starts with the file
 * and, where a node is at hand, its line. The readers either return a checked value or end in
 * fail, which never returns, so callers use results without testing them.
 */
#include "fit/study_reader.h"

#include <sstream>

#include "fit/fit_error.h"

namespace lumora::fit {

std::string StudyReader::at(const toml::source_region& region) const {
  return file_ + ":" + std::to_string(region.begin.line);
}

void StudyReader::fail(const toml::node& node, const std::string& message) const {
  throw FitError(at(node) + ": " + message);
}

void StudyReader::fail(const std::string& message) const { throw FitError(file_ + ": " + message); }

void StudyReader::check_keys(const toml::table& table, std::string_view table_name,
                             std::span<const std::string_view> allowed) const {
  // Stops at the first unknown key in the table's iteration order and reports the line of its
  // value.
  for (const auto& [key, node] : table) {
    bool known = false;
    for (std::string_view name : allowed) known = known || key.str() == name;
    if (!known) {
      fail(node, "unknown key \"" + std::string(key.str()) + "\" in " + std::string(table_name));
    }
  }
}

double StudyReader::number(const toml::node& node, const std::string& what) const {
  // The type test limits the conversion to real numbers: 3 gives 3.0, while "3" and true are
  // refused. inf and nan pass, so callers test for them.
  if (auto value = node.value<double>(); value && (node.is_integer() || node.is_floating_point())) {
    return *value;
  }
  fail(node, what + " must be a number");
}

std::string StudyReader::text(const toml::node& node, const std::string& what) const {
  if (const auto* value = node.as_string()) return value->get();
  fail(node, what + " must be a string");
}

std::int64_t StudyReader::whole(const toml::node& node, const std::string& what, std::int64_t least,
                                std::int64_t most) const {
  // No conversion here: 3.0 is a float in TOML and is refused.
  const auto* value = node.as_integer();
  if (value == nullptr) fail(node, what + " must be a whole number");
  if (value->get() < least) fail(node, what + " must be at least " + std::to_string(least));
  if (value->get() > most) {
    fail(node, what + " = " + std::to_string(value->get()) + " is too large: at most " +
                   std::to_string(most));
  }
  return value->get();
}

std::size_t StudyReader::choice(const toml::node& node, const std::string& what,
                                std::span<const std::string_view> names) const {
  const std::string name = text(node, what);
  std::string list;
  // The list of names grows during the search, so it is complete exactly when nothing matched and
  // the message needs it.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
    list += (i == 0 ? "" : " | ") + std::string(names[i]);
  }
  fail(node, what + " \"" + name + "\" is not one of " + list);
}

std::string shown(double value) {
  std::ostringstream out;
  // 17 digits tell any two doubles apart, at the price of 0.1 showing as 0.10000000000000001.
  out.precision(17);
  out << value;
  return out.str();
}

}  // namespace lumora::fit
