// Reading a study file's values with their checks, each failure naming the
// file and line ("fit.toml:7: ..."). Shared by the study and by the methods,
// which read their own settings from [method] and their own tables.
#pragma once

#include <toml++/toml.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace lumora::fit {

class StudyReader {
 public:
  explicit StudyReader(std::string file) : file_(std::move(file)) {}

  // "fit.toml:7"
  std::string at(const toml::node& node) const { return at(node.source()); }
  std::string at(const toml::source_region& region) const;
  [[noreturn]] void fail(const toml::node& node, const std::string& message) const;
  [[noreturn]] void fail(const std::string& message) const;

  // Only the keys listed may appear in a table: a misspelt key is an error, not a default.
  void check_keys(const toml::table& table, std::string_view table_name,
                  std::span<const std::string_view> allowed) const;
  void check_keys(const toml::table& table, std::string_view table_name,
                  std::initializer_list<std::string_view> allowed) const {
    check_keys(table, table_name,
               std::span<const std::string_view>(allowed.begin(), allowed.size()));
  }

  double number(const toml::node& node, const std::string& what) const;
  std::string text(const toml::node& node, const std::string& what) const;
  // A whole number from `least` to `most`, the value named when it is outside.
  std::int64_t whole(const toml::node& node, const std::string& what, std::int64_t least,
                     std::int64_t most = INT64_MAX) const;
  // The position of the node's text in `names`.
  std::size_t choice(const toml::node& node, const std::string& what,
                     std::span<const std::string_view> names) const;

 private:
  std::string file_;
};

// Numbers with 17 significant digits, as in the messages.
std::string shown(double value);

}  // namespace lumora::fit
