// Friction factors and bottom shear velocities of waves and current over a
// cohesive bed, after the Grant-Madsen wave-current boundary layer.
#pragma once

#include "cohesive/params.h"
#include "varnox-core/blocks.h"

namespace lumora {

// Logarithmic current profile: current uz (m/s) measured at height z (m) over
// a bed of roughness height rkb (m; 0 is replaced by 2.5 times the grain
// diameter gd, m). Sets the shear velocity ustc (m/s), the speed u100 at 1 m
// (m/s) and ua = u100.
void fric1(double uz, double z, double gd, double& rkb, double& ua, double& u100, double& ustc);

// Wave friction factor fcw for a bottom excursion ab (m) over a roughness
// height rkb (m), capped at 0.28 for very rough beds.
void fric3(double ab, double rkb, double& fcw);

// Combined wave-current boundary layer: current uz (m/s) at height z (m) at an
// angle phi100 (rad) to a wave of bottom orbital velocity ub (m/s) and period
// per (s), over a roughness height rkb (m).
struct Fric2Input {
  double uz = 0, z = 0, phi100 = 0, ub = 0, per = 0, rkb = 0;
};
struct Fric2Result {
  int passes = 0;      // outer passes; 0 when an iteration did not converge (the rest unusable)
  double rkb = 0;      // m, the roughness height: the input's, or the current's own (below)
  double rkbc = 0;     // m, apparent roughness height the current sees
  double fcw = 0;      // wave friction factor
  double ua = 0;       // m/s, current at the top of the wave boundary layer
  double phib = 0;     // rad, wave-current angle in the boundary layer
  double u100 = 0;     // m/s, current at 1 m
  double ustc = 0;     // m/s, current shear velocity
  double ustw = 0;     // m/s, wave shear velocity
  double ustcw = 0;    // m/s, combined shear velocity
  double deltacw = 0;  // m, height of the wave-current boundary layer
};
// When the wave layer is no thicker than the roughness length, the current is
// taken alone and rkb is replaced.
Fric2Result fric2(const Mconst& mconst, const Fric2Input& in);

// A current uz (m/s) at height z (m) towards cdir (degrees) and a wave of
// bottom orbital velocity ub (m/s) and period per (s) towards wdir (degrees);
// gd (m) is the fallback grain diameter.
struct FricfacInput {
  double uz = 0, z = 0, cdir = 0, ub = 0, per = 0, wdir = 0, gd = 0;
};
struct FricfacResult {
  bool converged = false;  // false when the wave-current iteration did not converge
  Fricf fricf;             // every field
  double z0 = 0;           // m, roughness length
  double fcw = 0;          // friction factor
  double ua = 0;           // m/s, current used in the bottom stress
  double u100 = 0;         // m/s, current at 1 m
  double ustcws = 0;  // m/s, combined skin-friction shear velocity (waves and current only, else 0)
};
// Friction and shear velocities for the flow `in`, with the excursion ab of
// oscl and the cohesive roughness of cconst. Below 0.01 m/s of orbital
// velocity the waves count as absent.
FricfacResult fricfac(const Cconst& cconst, const Mconst& mconst, const Oscl& oscl,
                      const FricfacInput& in);

}  // namespace lumora
