// The blocks of a run: the cohesive parameters and constants (Model, fixed
// once a run starts, so many runs may share one), and the result blocks that
// the wave-current core rewrites on every call (CoreBlocks, one per run).
#pragma once

#include "cohesive/params.h"

namespace lumora {

struct Oscl {
  double ab = 0;  // m, excursion amplitude of the bottom wave orbit
  double wl = 0;  // m, wave length at the water depth
};

struct Fricf {
  double z0c = 0;      // m, apparent roughness length seen by the current
  double phib = 0;     // rad, wave-current angle in the boundary layer
  double phi100 = 0;   // rad, wave-current angle at 1 m, 0..pi/2
  double deltacw = 0;  // m, height of the wave-current boundary layer
  double ustcs = 0;    // m/s, current skin-friction shear velocity
  double ustws = 0;    // m/s, wave skin-friction shear velocity
  double ustcwse = 0;  // m/s, effective combined skin-friction shear velocity
  double ustcwsb = 0;  // m/s, transport-related combined shear velocity
  double ustc = 0;     // m/s, total current shear velocity
  double ustw = 0;     // m/s, total wave shear velocity
  double rplcoef = 0;  // ripple coefficient
  double rkb = 0;      // m, bed roughness height
};

struct Model {
  Cconst cconst;
  Wsclass wsclass;
  Mconst mconst;
};

struct CoreBlocks {
  Oscl oscl;
  Fricf fricf;
};

}  // namespace lumora
