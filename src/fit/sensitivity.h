// Sensitivity indices from the values of a function over a Morris or a
// Saltelli design (samplers.h), with bootstrap 95% intervals. A NaN value
// (a failed run) leaves out the trajectory or base row it belongs to.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fit/samplers.h"

namespace lumora::fit {

struct Estimate {
  double value = 0;
  double low = 0;   // bootstrap 2.5% percentile
  double high = 0;  // bootstrap 97.5% percentile
};

struct MorrisIndex {
  Estimate mu, mu_star, sigma;
};

struct SobolIndex {
  Estimate first, total;  // S1 and ST
};

// The indices of a sensitivity method, as the result files show them: per
// fitted parameter, one estimate for each name ("mu_star").
struct SensitivityIndices {
  std::string heading;      // "Morris elementary effects"
  std::size_t rank_by = 0;  // the index the console ranks by (mu*, ST)
  std::vector<std::string> names;
  std::vector<std::vector<Estimate>> values;  // [parameter][index]
  bool empty() const { return values.empty(); }
};

inline constexpr int kBootstrapSamples = 1000;

// Elementary effects of each coordinate, in the unit cube's terms.
std::vector<MorrisIndex> morris_indices(const Design& design, std::span<const double> values,
                                        std::uint64_t seed);

// S1 by Saltelli (2010), ST by Jansen (1999), both over the variance of the
// A and B values, of the values less their mean (a constant changes no index).
std::vector<SobolIndex> sobol_indices(std::size_t dimensions, std::span<const double> values,
                                      std::uint64_t seed);

}  // namespace lumora::fit
