// Near-bed motion of a monochromatic wave by linear wave theory.
#pragma once

#include "cohesive/params.h"
#include "varnox-core/blocks.h"

namespace lumora {

// Wave of height ht (m) and period per (s; 0 means no waves) in water of
// depth d (m, above 0). Sets ub, the maximum orbital velocity at the bottom
// (m/s), and in oscl the bottom excursion amplitude ab (m) and the wave length
// wl (m); all three are 0 without waves, and in deep water (depth above twice
// the deep-water wave length) where the wave does not reach the bed.
// Returns the number of Newton steps taken on the dispersion relation (0 when
// it was not solved).
int oscil(const Mconst& mconst, Oscl& oscl, double ht, double per, double d, double& ub);

}  // namespace lumora
