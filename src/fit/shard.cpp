/*
 * Reads a shard from its I/N form and works out which runs it holds and what its store is called.
 * The index counts from 1 for people, while the remainder of a run id counts from 0, hence the - 1
 * in the arithmetic.
 */
#include "fit/shard.h"

#include <charconv>

#include "fit/fit_error.h"

namespace lumora::fit {

namespace {

// The number must fill the whole text: "3x", " 3", an empty text and a value too large for int are
// all refused.
bool whole_number(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && rest == end;
}

}  // namespace

Shard parse_shard(const std::string& text) {
  const std::size_t slash = text.find('/');
  Shard shard;
  if (slash == std::string::npos ||
      !whole_number(std::string_view(text).substr(0, slash), shard.index) ||
      !whole_number(std::string_view(text).substr(slash + 1), shard.count) || shard.count < 1) {
    throw FitError("lumora-fit: --shard " + text + ": give it as I/N, shard I of N (1 to N)");
  }
  if (shard.index < 1 || shard.index > shard.count) {
    throw FitError("lumora-fit: --shard " + text + ": the shard must be 1 to " +
                   std::to_string(shard.count));
  }
  return shard;
}

bool owns(const Shard& shard, std::int64_t id) { return id % shard.count == shard.index - 1; }

std::size_t owned_runs(const Shard& shard, std::size_t runs) {
  const auto first = static_cast<std::size_t>(shard.index - 1);
  const auto count = static_cast<std::size_t>(shard.count);
  // Rounds up: of 10 runs, shard 2 of 4 gets (10 - 1 + 3) / 4 = 3, the ids 1, 5 and 9. The test
  // first keeps the unsigned subtraction from wrapping.
  return runs <= first ? 0 : (runs - first + count - 1) / count;
}

std::filesystem::path shard_store_path(const std::filesystem::path& base, const Shard& shard) {
  return std::filesystem::path(base.string() + ".shard-" + std::to_string(shard.index) + "-of-" +
                               std::to_string(shard.count) + ".sqlite");
}

std::string shard_name(const Shard& shard) {
  return "shard " + std::to_string(shard.index) + " of " + std::to_string(shard.count);
}

}  // namespace lumora::fit
