#include "varnox-core/varnox.h"

#include "cohesive/cohesive.h"
#include "varnox-core/friction.h"
#include "varnox-core/oscil.h"

namespace lumora {

bool varnox_boundary_layer(const Model& model, CoreBlocks& blocks, const WaveCurrent& flow,
                           CoreResults& results) {
  CoreResults& r = results;
  // Transport of non-cohesive sediment is not modelled: none until the
  // cohesive step (its columns in the tables are 0).
  r.sedm = 0;

  const double d = flow.d, uz = flow.uz, z = flow.z, cdir = flow.cdir;
  const double ht = flow.ht, per = flow.per, wdir = flow.wdir, gd = flow.gd;
  // The bed is always the cohesive one (iopt1 7).
  oscil(model.mconst, blocks.oscl, ht, per, d, r.ub);
  const FricfacResult friction =
      fricfac(model.cconst, model.mconst, blocks.oscl, {uz, z, cdir, r.ub, per, wdir, gd});
  if (!friction.converged) return false;  // the boundary layer has no answer: leave the bed alone
  blocks.fricf = friction.fricf;
  r.z0 = friction.z0;
  r.fcw = friction.fcw;
  r.ua = friction.ua;
  r.u100 = friction.u100;
  r.ustcws = friction.ustcws;

  const Fricf& f = blocks.fricf;
  r.ustcw = f.ustc >= f.ustw ? f.ustc : f.ustw;
  if (r.ustcws == 0) r.ustcws = f.ustcs >= f.ustws ? f.ustcs : f.ustws;
  r.seddir = cdir;
  return true;
}

void varnox_cohesive_step(const Model& model, double d, double rhow, double visc, Conc& conc,
                          Bed& bedcha, double timedr, double aulva, CoreResults& results) {
  CoreResults& r = results;
  const double visk = visc / rhow;  // kinematic viscosity, m2/s
  const CohesiveResult step = cohesive(
      model.cconst, model.wsclass, {timedr, r.ustcws, r.u100, d, rhow, visk, aulva}, conc, bedcha);
  r.edrate = step.edrate;
  r.zs = step.zs;
  r.sedm = step.sedm;
  r.tconc = step.tconc;
  r.taos = step.taos;
  r.tau0eff = step.tau0eff;
}

bool varnox(const Model& model, CoreBlocks& blocks, const WaveCurrent& flow, double rhow,
            double visc, Conc& conc, Bed& bedcha, double timedr, double aulva,
            CoreResults& results) {
  if (!varnox_boundary_layer(model, blocks, flow, results)) return false;
  varnox_cohesive_step(model, flow.d, rhow, visc, conc, bedcha, timedr, aulva, results);
  return true;
}

}  // namespace lumora
