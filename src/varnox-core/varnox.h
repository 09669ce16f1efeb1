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
  double ustcrb = 0, ustcrs = 0, ustup = 0;  // m/s, always 0
  double ub = 0;                             // m/s, bottom wave orbital velocity
  double fcw = 0;                            // bottom (skin) friction factor
  double ua = 0;                             // m/s, current used in the bottom stress
  double u100 = 0;                           // m/s, current at 1 m
  double ustcws = 0;                         // m/s, combined skin-friction shear velocity
  double ustcw = 0;                          // m/s, combined total shear velocity
  double z0 = 0;                             // m, bed roughness length
  double rheight = 0;                        // m, ripple height (in/out)
  double rlength = 0;                        // m, ripple length (in/out)
  double qs = 0, qsdir = 0;                  // always 0
  double sedm = 0;                           // kg/s/m, from the cohesive step
  double sed = 0;                            // always 0
  double seddir = 0;                         // degrees, the current direction
  double fall = 0, c0a = 0;                  // always 0
  double edrate = 0;                         // kg/m2/s, from the cohesive step
  double zs = 0;                             // m, from the cohesive step
  double taos = 0;                           // Pa, from the cohesive step
  double tconc = 0;                          // kg/m3, from the cohesive step
  double tau0eff = 0;                        // Pa, from the cohesive step
};

// Depth d (m), current uz (m/s) at height z (m) towards cdir (degrees), wave
// of height ht (m), period per (s) towards wdir (degrees); gd (m), beta, rhos
// and iopt1 as the driver fixes them; rhow (kg/m3), visc (Pa s). Advances conc
// and bedcha by timedr seconds under seaweed cover aulva. Rewrites blocks.
// Returns false only when the boundary-layer iteration did not converge (then
// the cohesive step has not run).
bool varnox(const Model& model, CoreBlocks& blocks, double d, double uz, double z, double cdir,
            double ht, double per, double wdir, double gd, double beta, double rhos, double rhow,
            int iopt1, double visc, Conc& conc, Bed& bedcha, double timedr, double aulva,
            CoreResults& results);

// The two halves of varnox. The boundary layer depends only on the data line
// (and the roughness parameters), so a driver may compute it on the first
// sub-step of a line and run only the cohesive step on the others: the blocks
// and results it leaves are the same every time. Returns false when the
// boundary-layer iteration did not converge.
bool varnox_boundary_layer(const Model& model, CoreBlocks& blocks, double d, double uz, double z,
                           double cdir, double ht, double per, double wdir, double gd,
                           CoreResults& results);
// One cohesive step (timedr s) under the shear velocity and the current at
// 1 m that the boundary layer left in results; writes edrate, zs, sedm, tconc,
// taos and tau0eff.
void varnox_cohesive_step(const Model& model, double d, double rhow, double visc, Conc& conc,
                          Bed& bedcha, double timedr, double aulva, CoreResults& results);

}  // namespace lumora
