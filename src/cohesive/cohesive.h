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

// Drag reduction by suspended sediment: scales the bed stress tau0 (Pa) for
// the total concentration tconc1 (kg/m3) and sets the erosion limit of the
// step maxemass (kg/m2) for the depth d (m). A cdragred of 0 or above means no
// reduction and no limit in practice (1e10 kg/m2).
void dragred(const Cconst& cconst, double& tau0, double tconc1, double d, double& maxemass);

// Adds to tau0 (Pa) the stress taos (Pa) that an Ulva cover of fraction aulva
// (0..1) passes on to the bed, and records the result as cconst.tau0eff.
void solulva(Cconst& cconst, double& tau0, double aulva, double& taos);

}  // namespace lumora
