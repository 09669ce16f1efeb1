// Rows of doubles equal bit for bit (NaN and signed zeros included), for
// runs that must give the same results whichever way they are driven.
#pragma once

#include <algorithm>
#include <vector>

#include "cohesive/same_bits.h"

namespace lumora {

inline bool same_bits(const std::vector<std::vector<double>>& a,
                      const std::vector<std::vector<double>>& b) {
  const auto same_row = [](const std::vector<double>& x, const std::vector<double>& y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [](double u, double v) { return same_bits(u, v); });
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same_row);
}

}  // namespace lumora
