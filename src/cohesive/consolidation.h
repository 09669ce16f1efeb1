// Consolidation of the bed under its own weight.
#pragma once

#include "cohesive/bed.h"
#include "cohesive/params.h"

namespace lumora {

// Over timedr seconds, moves each row's dry density of bedcha towards the
// consolidated density for the mass above it (never loosening it), raises the
// critical stresses to what the new densities call for (never lowering them),
// and thins the layers so that each keeps its trapezoid mass. The lowering of
// the surface (m) is added to zs. The capacity must not exceed 50 rows.
void compact(const Cconst& cconst, Bed& bedcha, double timedr, double& zs);

}  // namespace lumora
