// Erosion of the layered bed and release of the eroded mud into suspension.
#pragma once

#include "cohesive/bed.h"
#include "cohesive/params.h"

namespace lumora {

// Linear interpolation through (x1, y1) and (x2, y2), at x.
double lin(double x1, double x2, double y1, double y2, double x);

// Works down through the nbed used rows of bedcha under the stress tau0 (Pa)
// for timedr seconds, eroding at most maxemass (kg/m2). emass enters as 0 and
// returns the eroded dry mass (kg/m2, the trapezoid mass above zs); zs (m) is
// the depth of the new surface below the old one, tauce (Pa) the critical
// stress there. The table is not changed.
void eros1(const Cconst& cconst, int nbed, const Bed& bedcha, double tau0, double maxemass,
           double& emass, double& zs, double timedr, double& tauce);

// Cuts the bed above the depth zs (m) off bedcha, so that row 1 is the new
// surface at depth 0; nbed (used rows) follows.
void bedero(int& nbed, Bed& bedcha, double zs);

// Releases the eroded mass emass (kg/m2) over the depth d (m) into conc
// (kg/m3), spread over the classes around the fastest one that stays in
// suspension under tau0 (Pa, in water of density rhow kg/m3) and is not
// broken up at the surface stress tauce (Pa). tconc2 (kg/m3) is the new total.
void eros2(const Cconst& cconst, const Wsclass& wsclass, double tauce, double d, double rhow,
           double tau0, Conc& conc, double emass, double& tconc2);

}  // namespace lumora
