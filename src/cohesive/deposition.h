// Settling of the suspended classes and the deposit on the bed.
#pragma once

#include "cohesive/bed.h"
#include "cohesive/params.h"

namespace lumora {

// Settling velocity (m/s) of flocs at the total concentration tconc1 (kg/m3,
// above cconst.clim1) in water of density rhow (kg/m3) and kinematic
// viscosity visk (m2/s): flocculation, hindered settling, then the dense range.
double floc_velocity(const Cconst& cconst, double tconc1, double rhow, double visk);

// Lets the classes conc (kg/m3) settle for timedr seconds over the depth d (m)
// under the bed stress tau0 (Pa), in water of density rhow (kg/m3) and
// kinematic viscosity visk (m2/s). tconc1 (kg/m3, above 0) is the total at the
// start of the step and sets the floc settling; tconc2 (kg/m3) is the total
// after settling, dmass (kg/m2, not negative) the deposited dry mass.
void depos(const Cconst& cconst, const Wsclass& wsclass, double d, double timedr, Conc& conc,
           double tau0, double rhow, double tconc1, double& tconc2, double visk, double& dmass);

// Puts the dry mass dmass (kg/m2) on top of bedcha as fresh mud, thickening a
// thin fresh-mud surface layer or adding a row (removing one first from a full
// table); nbed (used rows) follows. The surface stress is capped by the bed
// stress tau0 (Pa). zs (m, positive downward) decreases by the deposit's
// thickness.
void beddep(const Cconst& cconst, int& nbed, Bed& bedcha, double tau0, double dmass, double& zs);

}  // namespace lumora
