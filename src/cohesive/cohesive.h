// One time step of the cohesive sediment algorithm.
#pragma once

#include "cohesive/bed.h"
#include "cohesive/params.h"

namespace lumora {

// Advances conc (kg/m3) and bedcha by one step of timedr seconds under the
// skin-friction shear velocity ustcws (m/s). u100 (m/s) is the current at 1 m,
// d (m) the depth, rhow (kg/m3) the water density, visk (m2/s) the kinematic
// viscosity, aulva (0..1) the Ulva cover. Results: edrate (kg/m2/s, positive
// for erosion), zs (m, lowering of the surface), sedm (kg/s/m), tconc (kg/m3),
// taos (Pa). Writes cconst.tau0eff.
void cohesive(Cconst& cconst, const Wsclass& wsclass, Conc& conc, Bed& bedcha, double timedr,
              double ustcws, double u100, double d, double rhow, double visk, double aulva,
              double& edrate, double& zs, double& sedm, double& tconc, double& taos);

}  // namespace lumora
