#include "varnox-core/gyroflume.h"

namespace lumora {

namespace {

// Loss (kg/m3) of a concentration c (kg/m3) over timedr seconds.
double loss(double c, double timedr, double obs2, double rot) {
  return (c - obs2) * timedr * 0.574 * rot / 400;
}

}  // namespace

void gyrodiff(double tconc, Conc& conc, double timedr, double& sscmes, double obs2, double rot,
              Gyroflume& state) {
  if (tconc <= 0) return;  // nothing in suspension, nothing to lose
  // The classes keep their shares of what stays in the flume; the next
  // cohesive step sums them anew.
  double diff = loss(tconc, timedr, obs2, rot);
  const double rdiff = (tconc - diff) / tconc;
  for (double& c : conc) c = c * rdiff;
  // A flume at rest loses nothing: the measured value stands as read.
  if (rot <= static_cast<double>(0.01f)) {
    state.tdiff = 0;
    return;
  }
  // The measured value is read anew with every data line: remove what was lost
  // since the rotation started, then the loss of this sub-step.
  sscmes = sscmes - state.tdiff;
  diff = loss(sscmes, timedr, obs2, rot);
  state.tdiff = state.tdiff + diff;
  sscmes = sscmes - diff;
}

}  // namespace lumora
