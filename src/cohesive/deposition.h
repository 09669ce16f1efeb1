// Settling of the suspended classes and the deposit on the bed.
#pragma once

#include "cohesive/bed.h"
#include "cohesive/params.h"

namespace lumora {

// Settling velocity (m/s) of flocs at the total concentration tconc1 (kg/m3,
// above cconst.clim1) in water of density rhow (kg/m3) and kinematic
// viscosity visk (m2/s): flocculation, hindered settling, then the dense range.
double floc_velocity(const Cconst& cconst, double tconc1, double rhow, double visk);

// What the classes settle in: the depth d (m) over timedr seconds under the
// bed stress tau0 (Pa), in water of density rhow (kg/m3) and kinematic
// viscosity visk (m2/s). tconc1 (kg/m3, above 0) is the total at the start
// of the step and sets the floc settling.
struct DeposInput {
  double d = 0;
  double timedr = 0;
  double tau0 = 0;
  double rhow = 0;
  double tconc1 = 0;
  double visk = 0;
};
struct DeposResult {
  double tconc2 = 0;  // kg/m3, the total after settling
  double dmass = 0;   // kg/m2, not negative, the deposited dry mass
};
// Lets the classes conc (kg/m3) settle.
DeposResult depos(const Cconst& cconst, const Wsclass& wsclass, const DeposInput& in, Conc& conc);

// Puts the dry mass dmass (kg/m2) on top of bedcha as fresh mud, thickening a
// thin fresh-mud surface layer or adding a row (removing one first from a full
// table); nbed (used rows) follows. The surface stress is capped by the bed
// stress tau0 (Pa). zs (m, positive downward) decreases by the deposit's
// thickness.
void beddep(const Cconst& cconst, int& nbed, Bed& bedcha, double tau0, double dmass, double& zs);

}  // namespace lumora
