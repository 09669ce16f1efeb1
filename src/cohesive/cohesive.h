// One time step of the cohesive sediment algorithm.
#pragma once

#include "cohesive/bed.h"
#include "cohesive/params.h"

namespace lumora {

// What one cohesive step returns.
struct CohesiveResult {
  double edrate = 0;   // kg/m2/s, net rate, positive for erosion
  double zs = 0;       // m, lowering of the surface
  double sedm = 0;     // kg/s/m, suspended transport
  double tconc = 0;    // kg/m3, total concentration after the step
  double taos = 0;     // Pa, stress passed on by an Ulva cover
  double tau0eff = 0;  // Pa, effective bed stress (drag reduction and Ulva included)
};

// What one cohesive step runs under.
struct CohesiveInput {
  double timedr = 0;  // s, the length of the step
  double ustcws = 0;  // m/s, skin-friction shear velocity
  double u100 = 0;    // m/s, current at 1 m
  double d = 0;       // m, depth
  double rhow = 0;    // kg/m3, water density
  double visk = 0;    // m2/s, kinematic viscosity
  double aulva = 0;   // 0..1, Ulva cover
};

// Advances conc (kg/m3) and bedcha by one step.
CohesiveResult cohesive(const Cconst& cconst, const Wsclass& wsclass, const CohesiveInput& in,
                        Conc& conc, Bed& bedcha);

// Drag reduction by suspended sediment: scales the bed stress tau0 (Pa) for
// the total concentration tconc1 (kg/m3) and sets the erosion limit of the
// step maxemass (kg/m2) for the depth d (m). A cdragred of 0 or above means no
// reduction and no limit in practice (1e10 kg/m2).
void dragred(const Cconst& cconst, double& tau0, double tconc1, double d, double& maxemass);

// Adds to tau0 (Pa) the stress taos (Pa) that an Ulva cover of fraction aulva
// (0..1) passes on to the bed.
void solulva(const Cconst& cconst, double& tau0, double aulva, double& taos);

}  // namespace lumora
