// Correction for the sediment that diffuses out of the Gyroflume while it
// rotates (MODE 14): the modelled and the measured concentrations lose the
// same share, so that the two stay comparable.
#pragma once

#include "cohesive/params.h"

namespace lumora {

// What the correction keeps from one sub-step to the next for a whole run.
struct Gyroflume {
  double tdiff = 0;  // kg/m3, loss of the measured concentration since the rotation started
};

// Removes the loss of one sub-step of timedr seconds. tconc (kg/m3) is the
// total concentration after the cohesive step; conc (kg/m3) is scaled in place
// by the share that stays in the flume; sscmes (kg/m3) is the measured
// concentration, corrected in place by the loss accumulated in state.tdiff and
// by its own loss of this sub-step. obs2 (kg/m3) is the concentration against
// which the flume content is exchanged, rot the rotation value of the data
// line (the loss is proportional to it). With tconc <= 0 nothing changes; with
// rot at or below 0.01 the measured value is left as it is and the
// accumulated loss starts again from 0.
void gyrodiff(double tconc, Conc& conc, double timedr, double& sscmes, double obs2, double rot,
              Gyroflume& state);

}  // namespace lumora
