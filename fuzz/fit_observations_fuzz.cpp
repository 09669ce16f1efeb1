// lumora-fit's reader of observation tables on arbitrary bytes as the table.
//
// Checked besides the sanitizers: the reader either refuses the table with a
// FitError (never another exception) or returns at least one observation,
// sorted by time, with finite times and values and finite weights of 0 or
// more.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fit/fit_error.h"
#include "fit/observations.h"
#include "require.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzz::scratch() / "observed.tsv";
  fuzz::write_bytes(path, std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<lumora::fit::Observation> observations;
  try {
    observations = lumora::fit::read_observations(path);
  } catch (const lumora::fit::FitError&) {
    return 0;
  }
  require(!observations.empty());
  require(std::is_sorted(observations.begin(), observations.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; }));
  for (const auto& o : observations) {
    require(std::isfinite(o.time) && std::isfinite(o.value));
    require(std::isfinite(o.weight) && o.weight >= 0);
  }
  return 0;
}
