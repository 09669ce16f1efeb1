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
// per (s), over a roughness height rkb (m). Sets the friction factor fcw, the
// current ua (m/s) at the top of the wave boundary layer, the angle phib
// (rad), u100 (m/s), the shear velocities of current ustc, waves ustw and both
// ustcw (m/s), the layer height deltacw (m) and the apparent roughness height
// rkbc (m). When the wave layer is no thicker than the roughness length, the
// current is taken alone and rkb is replaced. Returns the number of outer
// passes, or 0 when an iteration did not converge (results then unusable).
int fric2(const Mconst& mconst, double uz, double z, double phi100, double ub, double per,
          double& rkb, double& rkbc, double& fcw, double& ua, double& phib, double& u100,
          double& ustc, double& ustw, double& ustcw, double& deltacw);

// Friction and shear velocities for a current uz (m/s) at height z (m)
// towards cdir (degrees) and a wave of bottom orbital velocity ub (m/s) and
// period per (s) towards wdir (degrees), with the excursion ab of oscl and the
// cohesive roughness of cconst; gd (m) is the fallback grain diameter. Below
// 0.01 m/s of orbital velocity the waves count as absent. Sets the roughness
// length z0 (m), fcw, ua and u100 (m/s), ustcws (m/s, waves and current only,
// else 0), ustcw (always 0) and every field of fricf. Returns false when the
// wave-current iteration did not converge.
bool fricfac(const Cconst& cconst, const Mconst& mconst, const Oscl& oscl, Fricf& fricf, double uz,
             double z, double cdir, double ub, double per, double wdir, double gd, double& z0,
             double& fcw, double& ua, double& u100, double& ustcws, double& ustcw);

}  // namespace lumora
