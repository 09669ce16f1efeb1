#include "engine/finite_lines.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace lumora {

namespace {

// x - x is +0 for every finite x and NaN for an infinity or a NaN, so the
// bits of such differences ORed together are nonzero exactly when a value is
// not finite. The differences are independent and the ORs are integer steps:
// no chain of floating-point additions, and several values at a time.
inline std::uint64_t not_finite_bits(double x) { return std::bit_cast<std::uint64_t>(x - x); }

template <std::size_t N>
std::uint64_t not_finite_bits(const double (&values)[N]) {
  std::uint64_t bits = 0;
  for (double x : values) bits |= not_finite_bits(x);
  return bits;
}

std::uint64_t not_finite_bits(const double* values, std::size_t count) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < count; ++i) bits |= not_finite_bits(values[i]);
  return bits;
}

// Codes 1 to 99 are critical errors: the line has no values to show.
bool is_critical(std::int32_t code) { return code >= 1 && code <= 99; }

}  // namespace

bool shows_only_finite(const CohesiveLine& line, const Bed& bed, const CoreLine* core) {
  std::uint64_t bits = 0;
  if (line.error == 0) {
    const double scalars[] = {line.tau0eff, line.taucws, line.z,     line.zs,
                              line.edrate,  line.tconc,  line.sscmes};
    bits |= not_finite_bits(scalars);
    bits |= not_finite_bits(line.conc.data(), line.conc.size());
    bits |= not_finite_bits(bed.values.data(), static_cast<std::size_t>(3 * bed.maxbed));
  }
  if (core != nullptr && !is_critical(core->error)) {
    // What the .da1 and .da2 lines show: every real of the line, which lie
    // one after another from ub to visc.
    static_assert(std::is_standard_layout_v<CoreLine>);
    constexpr std::size_t first = offsetof(CoreLine, ub);
    constexpr std::size_t count = (offsetof(CoreLine, visc) - first) / sizeof(double) + 1;
    static_assert(count == 26 && first % alignof(double) == 0);
    double values[count];
    std::memcpy(values, reinterpret_cast<const char*>(core) + first, sizeof values);
    bits |= not_finite_bits(values);
  }
  return bits == 0;
}

}  // namespace lumora
