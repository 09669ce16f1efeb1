/*
 * Turns waves and current into shear velocities at the bed, then runs one cohesive step under
 * them. Of the boundary layer, the cohesive step receives just ustcws and u100; the other fields
 * go back to the caller in the result.
 */
#include "varnox-core/varnox.h"

#include "cohesive/cohesive.h"
#include "varnox-core/friction.h"
#include "varnox-core/oscil.h"

namespace lumora {

BoundaryLayer varnox_boundary_layer(const Model& model, const WaveCurrent& flow) {
  BoundaryLayer layer;
  const double d = flow.d, uz = flow.uz, z = flow.z, cdir = flow.cdir;
  const double ht = flow.ht, per = flow.per, wdir = flow.wdir, gd = flow.gd;
  // The bed is always the cohesive one (iopt1 7).
  oscil(model.mconst, layer.oscl, ht, per, d, layer.ub);
  // Needs oscil to have run first, since that call supplies the oscl and ub passed in here.
  const FricfacResult friction =
      fricfac(model.cconst, model.mconst, layer.oscl, {uz, z, cdir, layer.ub, per, wdir, gd});
  if (!friction.converged) return layer;  // no answer: the bed is left alone
  layer.fricf = friction.fricf;
  layer.z0 = friction.z0;
  layer.fcw = friction.fcw;
  layer.ua = friction.ua;
  layer.u100 = friction.u100;
  layer.ustcws = friction.ustcws;

  const Fricf& f = layer.fricf;
  // The larger of the two, not their sum: ustc 0.02 and ustw 0.03 give 0.03.
  layer.ustcw = f.ustc >= f.ustw ? f.ustc : f.ustw;
  // A ustcws of exactly 0 from fricfac is replaced by the larger skin value.
  if (layer.ustcws == 0) layer.ustcws = f.ustcs >= f.ustws ? f.ustcs : f.ustws;
  layer.converged = true;
  return layer;
}

CohesiveResult varnox_cohesive_step(const Model& model, const CoreStepInput& in, Conc& conc,
                                    Bed& bedcha) {
  // For example, 1.1e-3 Pa s over 1000 kg/m3 gives 1.1e-6 m2/s.
  const double visk = in.visc / in.rhow;  // kinematic viscosity, m2/s
  return cohesive(model.cconst, model.wsclass,
                  {in.timedr, in.ustcws, in.u100, in.d, in.rhow, visk, in.aulva}, conc, bedcha);
}

VarnoxResult varnox(const Model& model, const VarnoxInput& in, Conc& conc, Bed& bedcha) {
  VarnoxResult out;
  out.layer = varnox_boundary_layer(model, in.flow);
  if (!out.layer.converged) return out;
  out.step = varnox_cohesive_step(
      model, {in.flow.d, in.rhow, in.visc, in.timedr, in.aulva, out.layer.ustcws, out.layer.u100},
      conc, bedcha);
  return out;
}

}  // namespace lumora
