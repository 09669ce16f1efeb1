// The core step for hydrodynamic input: waves and current to a bed shear
// velocity, then one cohesive step.
#pragma once

#include "cohesive/bed.h"
#include "cohesive/params.h"
#include "varnox-core/blocks.h"

namespace lumora {

// What a core step returns besides the blocks of the Model. rheight and
// rlength (m) go in holding the ripples of the data line and come back unchanged.
struct CoreResults {
  double ub = 0;       // m/s, bottom wave orbital velocity
  double fcw = 0;      // bottom (skin) friction factor
  double ua = 0;       // m/s, current used in the bottom stress
  double u100 = 0;     // m/s, current at 1 m
  double ustcws = 0;   // m/s, combined skin-friction shear velocity
  double ustcw = 0;    // m/s, combined total shear velocity
  double z0 = 0;       // m, bed roughness length
  double rheight = 0;  // m, ripple height (in/out)
  double rlength = 0;  // m, ripple length (in/out)
  double sedm = 0;     // kg/s/m, from the cohesive step
  double seddir = 0;   // degrees, the current direction
  double edrate = 0;   // kg/m2/s, from the cohesive step
  double zs = 0;       // m, from the cohesive step
  double taos = 0;     // Pa, from the cohesive step
  double tconc = 0;    // kg/m3, from the cohesive step
  double tau0eff = 0;  // Pa, from the cohesive step
};

// The waves and current of a hydrodynamic data line.
struct WaveCurrent {
  double d = 0;     // m, water depth
  double uz = 0;    // m/s, current speed at height z
  double z = 0;     // m, height of the current measurement
  double cdir = 0;  // degrees from north, current direction
  double ht = 0;    // m, wave height
  double per = 0;   // s, wave period
  double wdir = 0;  // degrees from north, wave direction
  double gd = 0;    // m, grain diameter, the fallback roughness
};

// One core step: the boundary layer of flow over a cohesive bed, then the
// cohesive step under it. rhow (kg/m3) and visc (Pa s) are the water's;
// advances conc and bedcha by timedr seconds under seaweed cover aulva.
// Rewrites blocks. Returns false only when the boundary-layer iteration did
// not converge (then the cohesive step has not run).
bool varnox(const Model& model, CoreBlocks& blocks, const WaveCurrent& flow, double rhow,
            double visc, Conc& conc, Bed& bedcha, double timedr, double aulva,
            CoreResults& results);

// The two halves of varnox. The boundary layer depends only on the data line
// (and the roughness parameters), so a driver may compute it on the first
// sub-step of a line and run only the cohesive step on the others: the blocks
// and results it leaves are the same every time. Returns false when the
// boundary-layer iteration did not converge.
bool varnox_boundary_layer(const Model& model, CoreBlocks& blocks, const WaveCurrent& flow,
                           CoreResults& results);
// One cohesive step (timedr s) in water of depth d (m) under the shear
// velocity and the current at 1 m that the boundary layer left in results;
// writes edrate, zs, sedm, tconc, taos and tau0eff.
void varnox_cohesive_step(const Model& model, double d, double rhow, double visc, Conc& conc,
                          Bed& bedcha, double timedr, double aulva, CoreResults& results);

}  // namespace lumora
