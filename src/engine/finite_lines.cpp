#include "engine/finite_lines.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace lumora {

namespace {

// A double is not finite when its exponent bits are all ones. Adding one to
// the lowest exponent bit then carries into the sign bit, which no finite
// value reaches: integer steps only, which the compiler may do several at a
// time (a floating-point test would have to keep the order of the values).
constexpr std::uint64_t kExponent = 0x7ff0000000000000;
constexpr std::uint64_t kExponentUnit = 0x0010000000000000;
constexpr std::uint64_t kCarry = 0x8000000000000000;

std::uint64_t carries(const double* values, std::size_t n) {
  std::uint64_t any = 0;
  for (std::size_t i = 0; i < n; ++i) {
    any |= (std::bit_cast<std::uint64_t>(values[i]) & kExponent) + kExponentUnit;
  }
  return any;
}

std::uint64_t carries(double value) { return carries(&value, 1); }

// The first `shown` fields of a block of doubles.
template <std::size_t shown, typename Block>
std::uint64_t carries_of(const Block& block) {
  static_assert(sizeof(Block) % sizeof(double) == 0, "a block of doubles");
  constexpr std::size_t kDoubles = sizeof(Block) / sizeof(double);
  static_assert(shown <= kDoubles);
  const auto values = std::bit_cast<std::array<double, kDoubles>>(block);
  return carries(values.data(), shown);
}
template <typename Block>
std::uint64_t carries_of(const Block& block) {
  return carries_of<sizeof(Block) / sizeof(double)>(block);
}

// The fields of the core's results that the .da1 and .da2 lines show come
// first, up to edrate; of Fricf all but the roughness height rkb.
constexpr std::size_t kShownResults = offsetof(CoreResults, edrate) / sizeof(double);
constexpr std::size_t kShownFricf = offsetof(Fricf, rkb) / sizeof(double);

}  // namespace

bool finite_line(const CohesiveLine& line, const CoreLine* core) {
  std::uint64_t any = 0;
  if (line.error == 0) {
    const double scalars[] = {line.tau0eff, line.taucws, line.z,     line.zs,
                              line.edrate,  line.tconc,  line.sscmes};
    any |= carries(scalars, std::size(scalars));
    any |= carries(line.conc->data(), line.conc->size());
    any |= carries(line.bedcha->values.data(), 3 * static_cast<std::size_t>(line.bedcha->maxbed));
  }
  if (core != nullptr && !(core->error >= 1 && core->error <= 99)) {
    const CoreResults& r = *core->results;
    const CoreBlocks& b = *core->blocks;
    any |= carries_of<kShownResults>(r);
    any |= carries_of(b.oscl) | carries_of<kShownFricf>(b.fricf) | carries_of(b.timin) |
           carries_of(b.prof);
    any |= carries(core->rhow) | carries(core->visc);
  }
  return (any & kCarry) == 0;
}

}  // namespace lumora
