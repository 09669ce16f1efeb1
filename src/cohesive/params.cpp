#include "cohesive/params.h"

#include <cmath>

namespace lumora {

namespace {

// The classes: five per decade of settling velocity from 1e-5 m/s up.
constexpr double kWstart = 1e-05;  // m/s, class 1
constexpr double kDwslog = 0.2;    // decades between neighbouring classes
constexpr double kStdev = 0.3;     // decades, spread of eroded mud over the classes

void build_classes(Cconst& cconst, Wsclass& wsclass) {
  for (int i = 1; i <= nbconc; ++i) {
    wsclass.wsc[i - 1] = kWstart * std::pow(10.0, static_cast<double>(i - 1) * kDwslog);
    wsclass.log10wsc[i - 1] = std::log10(wsclass.wsc[i - 1]);
  }

  // A window of a little over two standard deviations on each side; the
  // rounding offset is 0.3, in single precision like the 0.7.
  cconst.nbnorm = 2 * static_cast<int>(std::trunc(static_cast<double>(0.7f) / kDwslog +
                                                  static_cast<double>(0.3f))) +
                  1;
  if (cconst.nbnorm > 15) cconst.nbnorm = 15;
  cconst.midnorm = (cconst.nbnorm + 1) / 2;

  // Normal density in the logarithm of the settling velocity, then normalised
  // so that the whole eroded mass is released.
  const double mean = cconst.midnorm * kDwslog;
  const double a = 1.0 / (std::sqrt(4.0 * std::acos(0.0)) * kStdev);
  double sumnorm = 0.0;
  for (int i = 1; i <= cconst.nbnorm; ++i) {
    const double x = (i * kDwslog - mean) / kStdev;
    cconst.wsnorm[i - 1] = std::exp(-0.5 * (x * x)) * a * kDwslog;
    sumnorm = sumnorm + cconst.wsnorm[i - 1];
  }
  for (int i = 1; i <= cconst.nbnorm; ++i) cconst.wsnorm[i - 1] = cconst.wsnorm[i - 1] / sumnorm;
}

}  // namespace

void iniconst(Cconst& cconst, Wsclass& wsclass, Mconst& mconst) {
  cconst.csulva = 159.4;
  cconst.tmulva = 0.001054;
  cconst.trulva = 0.0013;
  cconst.e0 = 1.95e-05;
  cconst.rkero = 5.88;
  cconst.wsclay = 5;
  cconst.cdisrupt = 0.001;
  cconst.clim1 = 0.1;
  cconst.clim2 = 2.0;
  cconst.kfloc = 0.001;
  cconst.mfloc = 1.0;
  cconst.rhoclay = 2600.0;
  cconst.ctaudep = 10.0;
  cconst.prs = 0.0;
  cconst.rhomud = 50.0;
  cconst.dprofa = 470.0;
  cconst.dprofb = 150.0;
  cconst.dprofc = 0.015;
  cconst.dprofd = 0.0;
  cconst.dprofe = 0.0;
  cconst.consoa = 1e-05;
  cconst.teroa = 6e-10;
  cconst.terob = 3.0;
  cconst.teroc = 3.47;
  cconst.terod = -1.915;

  build_classes(cconst, wsclass);

  cconst.docompact = 0;
  cconst.cdragred = -0.0893;

  mconst.g = static_cast<double>(9.81f);
  mconst.pi = 2.0 * std::asin(1.0);

  cconst.z0coh = 0.0002;
  cconst.fcwcoh = 0.0022;
  fix_powers(cconst);
}

void fix_powers(Cconst& cconst) {
  FixedPowers& p = cconst.powers;
  p.rhoclay = cconst.rhoclay;
  p.mfloc = cconst.mfloc;
  p.rhoclay_mfloc = std::pow(cconst.rhoclay, cconst.mfloc);
  p.teroa = cconst.teroa;
  p.rhomud = cconst.rhomud;
  p.terob = cconst.terob;
  p.fresh_mud_tau = cconst.teroa * std::pow(cconst.rhomud, cconst.terob);
}

}  // namespace lumora
