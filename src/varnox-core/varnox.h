// The core step for hydrodynamic input: waves and current to a bed shear
// velocity, then one cohesive step.
#pragma once

#include "cohesive/bed.h"
#include "cohesive/cohesive.h"
#include "cohesive/params.h"
#include "varnox-core/blocks.h"

namespace lumora {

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

// The boundary layer of a flow over a cohesive bed: what the cohesive step
// needs, and what the .da1 and .da2 lines show of it.
struct BoundaryLayer {
  bool converged = false;  // false when the iteration did not converge (the rest unusable)
  Oscl oscl;               // the wave orbit at the bed
  Fricf fricf;             // friction and shear velocities
  double ub = 0;           // m/s, bottom wave orbital velocity
  double fcw = 0;          // bottom (skin) friction factor
  double ua = 0;           // m/s, current used in the bottom stress
  double u100 = 0;         // m/s, current at 1 m
  double ustcws = 0;       // m/s, combined skin-friction shear velocity
  double ustcw = 0;        // m/s, combined total shear velocity
  double z0 = 0;           // m, bed roughness length
};

// The boundary layer of `flow`. It depends only on the data line (and the
// roughness parameters), so a driver may compute it on the first sub-step of
// a line and run only the cohesive step on the others.
BoundaryLayer varnox_boundary_layer(const Model& model, const WaveCurrent& flow);

// What a cohesive step under a boundary layer runs in.
struct CoreStepInput {
  double d = 0;       // m, water depth
  double rhow = 0;    // kg/m3, water density
  double visc = 0;    // Pa s, dynamic viscosity
  double timedr = 0;  // s, the length of the step
  double aulva = 0;   // 0..1, seaweed cover
  double ustcws = 0;  // m/s, the boundary layer's combined skin-friction shear velocity
  double u100 = 0;    // m/s, the boundary layer's current at 1 m
};
// One cohesive step: advances conc (kg/m3) and bedcha.
CohesiveResult varnox_cohesive_step(const Model& model, const CoreStepInput& in, Conc& conc,
                                    Bed& bedcha);

// One core step: the boundary layer of the flow, then the cohesive step
// under it (only when the boundary layer converged; otherwise conc and
// bedcha stay as they are and the step's results are 0).
struct VarnoxInput {
  WaveCurrent flow;
  double rhow = 0;    // kg/m3, water density
  double visc = 0;    // Pa s, dynamic viscosity
  double timedr = 0;  // s, the length of the step
  double aulva = 0;   // 0..1, seaweed cover
};
struct VarnoxResult {
  BoundaryLayer layer;
  CohesiveResult step;
};
VarnoxResult varnox(const Model& model, const VarnoxInput& in, Conc& conc, Bed& bedcha);

}  // namespace lumora
