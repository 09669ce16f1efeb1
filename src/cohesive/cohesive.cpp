#include "cohesive/cohesive.h"

#include <cmath>

#include "cohesive/consolidation.h"
#include "cohesive/deposition.h"
#include "cohesive/erosion.h"

namespace lumora {

void dragred(const Cconst& cconst, double& tau0, double tconc1, double d, double& maxemass) {
  if (cconst.cdragred < 0.0) {
    tau0 = tau0 * std::exp(cconst.cdragred * tconc1);
    // The mass that, spread over the depth, would halve the reduction factor.
    maxemass = d * static_cast<double>(-0.693147f) / cconst.cdragred;
  } else {
    // A positive factor is taken as no reduction, so that the limit is
    // always defined.
    maxemass = 1e10;
  }
}

void solulva(const Cconst& cconst, double& tau0, double aulva, double& taos) {
  taos = 0.0;
  if (aulva > 0.0) {
    // Rises from 0 at tmulva to its peak at 0.8*trulva and falls back to 0
    // at trulva.
    if (tau0 <= cconst.tmulva || tau0 >= cconst.trulva) {
      taos = 0.0;
    } else if (tau0 <= 0.8 * cconst.trulva) {
      taos = aulva * cconst.csulva * (tau0 - cconst.tmulva);
    } else {
      taos = aulva * cconst.csulva * (cconst.trulva - tau0) / (0.2 * cconst.trulva) *
             (0.8 * cconst.trulva - cconst.tmulva);
    }
    tau0 = tau0 + taos;
  }
}

CohesiveResult cohesive(const Cconst& cconst, const Wsclass& wsclass, const CohesiveInput& in,
                        Conc& conc, Bed& bedcha) {
  const double timedr = in.timedr, ustcws = in.ustcws, u100 = in.u100, d = in.d;
  const double rhow = in.rhow, visk = in.visk, aulva = in.aulva;
  CohesiveResult result;
  double& zs = result.zs;
  double& tconc = result.tconc;
  zs = 0.0;
  double emass = 0.0;  // kg/m2, eroded in the step
  double dmass = 0.0;  // kg/m2, deposited in the step
  int nbed = count_nbed(bedcha);
  double tconc1 = 0.0;  // kg/m3, total at the start of the step
  for (int i = 1; i <= nbconc; ++i) tconc1 = tconc1 + conc[i - 1];

  // Effective bed stress.
  double tau0 = rhow * (ustcws * ustcws);
  double maxemass = 0.0;
  dragred(cconst, tau0, tconc1, d, maxemass);
  solulva(cconst, tau0, aulva, result.taos);
  result.tau0eff = tau0;

  // Erode when the flow beats the surface; at a tie only if the bed does not
  // get stronger below it.
  double tauce = 0.0;  // Pa, critical stress at the new surface
  if (tau0 > bedcha.tau(1) || (tau0 == bedcha.tau(1) && (nbed == 1 || tau0 >= bedcha.tau(2)))) {
    eros1(cconst, nbed, bedcha, tau0, maxemass, emass, zs, timedr, tauce);
    bedero(nbed, bedcha, zs);
  }

  // Settle what was in suspension at the start of the step.
  if (tconc1 == 0.0) {
    tconc = 0.0;
  } else {
    const DeposResult settled = depos(cconst, wsclass, {d, timedr, tau0, rhow, tconc1, visk}, conc);
    tconc = settled.tconc2;
    dmass = settled.dmass;
    beddep(cconst, nbed, bedcha, tau0, dmass, zs);
  }

  // Only now release the eroded mud: it cannot settle in the step that
  // eroded it.
  if (emass > 0.0) eros2(cconst, wsclass, tauce, d, rhow, tau0, conc, emass, tconc);

  result.edrate = (emass - dmass) / timedr;
  result.sedm = (tconc1 + tconc) * 0.5 * d * u100;

  if (cconst.docompact != 0) compact(cconst, bedcha, timedr, zs);
  return result;
}

}  // namespace lumora
