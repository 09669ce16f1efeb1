// Whether the lines of a sub-step show only finite numbers. The simulation
// asks it of every line before a sink sees it, so it is cheap: inline, where
// the line's values were just worked out, and one addition a value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cohesive/bed.h"
#include "engine/core_record.h"
#include "lumora/case.h"
#include "lumora/columns.h"
#include "lumora/sink.h"

namespace lumora {

namespace finite_sums {

// The sum of the values of two arrays (N and M values), in eight chains of
// additions that do not wait on one another. It is finite when every value
// is, unless it overflows; an infinity or a NaN among the values makes it
// infinite or NaN.
template <std::size_t N, std::size_t M>
[[gnu::always_inline]] inline double of(const double* first, const double* second) {
  double sums[8] = {};
  for (std::size_t i = 0; i + 8 <= N; i += 8) {
    for (std::size_t k = 0; k < 8; ++k) sums[k] += first[i + k];
  }
  for (std::size_t i = N - N % 8; i < N; ++i) sums[i % 8] += first[i];
  for (std::size_t i = 0; i + 8 <= M; i += 8) {
    for (std::size_t k = 0; k < 8; ++k) sums[k] += second[i + k];
  }
  for (std::size_t i = M - M % 8; i < M; ++i) sums[(i + N) % 8] += second[i];
  return ((sums[0] + sums[1]) + (sums[2] + sums[3])) + ((sums[4] + sums[5]) + (sums[6] + sums[7]));
}

}  // namespace finite_sums

// Nonzero exactly when a value the .da1/.da2 lines show of `layer` (all but
// the bed roughness height rkb) or `seddir` is not finite.
std::uint64_t shown_layer_bits(const BoundaryLayer& layer, double seddir);

// shows_only_finite value by value, for the rare line whose sum is not finite.
bool shows_only_finite_by_value(const CohesiveLine& line, const Bed& bed, const CoreRecord* core,
                                double rhow, double visc);

// True when every value the columns show of `line` (its bed profile read from
// `bed`, the table it is copied from, which a sink may not have asked for)
// and, in the hydrodynamic modes, of the .da1/.da2 line fill_core_line makes
// of `core`, rhow and visc (core null in the stress modes) is a finite
// number. The values an error line shows as zeros are not looked at. Of the
// layer and seddir it reads core->layer_bits alone.
inline bool shows_only_finite(const CohesiveLine& line, const Bed& bed, const CoreRecord* core,
                              double rhow, double visc) {
  // A critical code's core lines show no values.
  const bool critical = is_critical(line.error);
  const bool shows_core = core != nullptr && !critical;
  if (shows_core && core->layer_bits != 0) return false;
  double sum = 0.0;
  if (line.error == 0) {
    sum = ((line.tau0eff + line.taucws) + (line.z + line.zs)) +
          ((line.edrate + line.tconc) + line.sscmes);
    // The profile shows the table's first kBedRows rows (copy_profile).
    sum += finite_sums::of<kClassCount, 3 * kBedRows>(line.conc.data(), bed.values.data());
  }
  if (shows_core) {
    // Of the rest of the .da1 and .da2 lines only the step's transport, the
    // ripples and the water may differ from one sub-step to the next.
    sum += ((core->rheight + core->rlength) + core->sedm) + (rhow + visc);
  }
  // sum - sum is +0 for a finite sum, NaN else. A sum that is not finite
  // means a value that is not, or an overflow: the values tell which.
  if (sum - sum == 0.0) return true;
  return shows_only_finite_by_value(line, bed, core, rhow, visc);
}

}  // namespace lumora
