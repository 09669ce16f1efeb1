// Whether the lines of a sub-step show only finite numbers. The simulation
// asks it of every line before a sink sees it, so it is cheap: inline, where
// the line's values were just worked out and are still at hand.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "cohesive/bed.h"
#include "engine/core_record.h"
#include "lumora/case.h"
#include "lumora/sink.h"

namespace lumora {

namespace finite_bits {

// x - x is +0 for every finite x and NaN for an infinity or a NaN, so the
// bits of such differences ORed together are nonzero exactly when a value is
// not finite. The differences are independent and the ORs are integer steps:
// no chain of floating-point additions, and several values at a time.
inline std::uint64_t of(double x) { return std::bit_cast<std::uint64_t>(x - x); }

// Of N values one after another, in four chains of ORs that do not wait on
// one another.
template <std::size_t N>
std::uint64_t of(const double* values) {
  std::uint64_t bits[4] = {};
  for (std::size_t i = 0; i + 4 <= N; i += 4) {
    for (std::size_t k = 0; k < 4; ++k) bits[k] |= of(values[i + k]);
  }
  for (std::size_t i = N - N % 4; i < N; ++i) bits[0] |= of(values[i]);
  return (bits[0] | bits[1]) | (bits[2] | bits[3]);
}

}  // namespace finite_bits

// Nonzero exactly when a value the .da1/.da2 lines show of `layer` (all but
// the bed roughness height rkb) or `seddir` is not finite.
std::uint64_t shown_layer_bits(const BoundaryLayer& layer, double seddir);

// True when every value the columns show of `line` (its bed profile read from
// `bed`, the table it is copied from, which a sink may not have asked for)
// and, in the hydrodynamic modes, of the .da1/.da2 line fill_core_line makes
// of `core`, rhow and visc (core null in the stress modes) is a finite
// number. The values an error line shows as zeros are not looked at. Of the
// layer and seddir it reads core->layer_bits alone.
inline bool shows_only_finite(const CohesiveLine& line, const Bed& bed, const CoreRecord* core,
                              double rhow, double visc) {
  std::uint64_t bits = 0;
  if (line.error == 0) {
    bits |= finite_bits::of(line.tau0eff) | finite_bits::of(line.taucws) | finite_bits::of(line.z) |
            finite_bits::of(line.zs);
    bits |=
        finite_bits::of(line.edrate) | finite_bits::of(line.tconc) | finite_bits::of(line.sscmes);
    bits |= finite_bits::of<kClassCount>(line.conc.data());
    // The profile shows the table's first kBedRows rows (copy_profile).
    bits |= finite_bits::of<3 * kBedRows>(bed.values.data());
  }
  // Codes 1 to 99 are critical errors: the core lines show no values.
  const bool critical = line.error >= 1 && line.error <= 99;
  if (core != nullptr && !critical) {
    // Of the rest of the .da1 and .da2 lines only the step's transport, the
    // ripples and the water may differ from one sub-step to the next.
    bits |= core->layer_bits | finite_bits::of(core->rheight) | finite_bits::of(core->rlength) |
            finite_bits::of(core->sedm) | finite_bits::of(rhow) | finite_bits::of(visc);
  }
  return bits == 0;
}

}  // namespace lumora
