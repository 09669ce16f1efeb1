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

// The first N doubles of a block of them (the values its lines show), read
// where they lie, two at a time: gathering the fields one by one into an
// array first cost a third more in the hydrodynamic modes.
template <std::size_t N, typename Block>
std::uint64_t not_finite_bits_of_first(const Block& block) {
  static_assert(std::is_trivially_copyable_v<Block> && N * sizeof(double) <= sizeof(Block));
  double values[N];
  std::memcpy(values, &block, sizeof values);
  return not_finite_bits(values);
}

std::uint64_t not_finite_bits(const double* values, std::size_t count) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < count; ++i) bits |= not_finite_bits(values[i]);
  return bits;
}

// Codes 1 to 99 are critical errors: the line has no values to show.
bool is_critical(std::int32_t code) { return code >= 1 && code <= 99; }

}  // namespace

bool shows_only_finite(const CohesiveLine& line, const CoreLine* core) {
  std::uint64_t bits = 0;
  if (line.error == 0) {
    const double scalars[] = {line.tau0eff, line.taucws, line.z,     line.zs,
                              line.edrate,  line.tconc,  line.sscmes};
    bits |= not_finite_bits(scalars);
    bits |= not_finite_bits(line.conc->data(), line.conc->size());
    bits |= not_finite_bits(line.bedcha->values.data(),
                            static_cast<std::size_t>(3 * line.bedcha->maxbed));
  }
  if (core != nullptr && !is_critical(core->error)) {
    // What the .da1 and .da2 lines show: the first fields of each block.
    static_assert(offsetof(CoreResults, ustcrb) == 0 &&
                  offsetof(CoreResults, c0a) == 18 * sizeof(double));
    static_assert(offsetof(Oscl, wl) == sizeof(double));
    static_assert(offsetof(Fricf, z0c) == 0 && offsetof(Fricf, rplcoef) == 10 * sizeof(double));
    static_assert(offsetof(Timin, tb1) == 0 && offsetof(Timin, persusp) == 5 * sizeof(double));
    static_assert(offsetof(Prof, taocws) == sizeof(double));
    const CoreBlocks& blocks = *core->blocks;
    bits |= not_finite_bits_of_first<19>(*core->results);
    bits |= not_finite_bits_of_first<2>(blocks.oscl);
    bits |= not_finite_bits_of_first<11>(blocks.fricf);
    bits |= not_finite_bits_of_first<6>(blocks.timin);
    bits |= not_finite_bits_of_first<2>(blocks.prof);
    bits |= not_finite_bits(core->rhow) | not_finite_bits(core->visc);
  }
  return bits == 0;
}

}  // namespace lumora
