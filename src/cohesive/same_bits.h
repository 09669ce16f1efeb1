// Bit-for-bit equality of doubles, for reusing a result worked out from the
// same arguments: -0.0 is not taken for 0.0 and a NaN matches itself.
#pragma once

#include <bit>
#include <cstdint>

namespace lumora {

inline bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace lumora
