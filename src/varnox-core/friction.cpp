#include "varnox-core/friction.h"

#include <algorithm>
#include <cmath>

namespace lumora {
namespace {

const double kappa = static_cast<double>(0.4f);  // von Karman constant

// A guard for the two loops of fric2: they converge in a handful of passes
// for any sensible bed, but a roughness of 0 (possible through the
// parameter file) makes the friction factor infinite and then not a
// number, which never satisfies the convergence test. Give up after this
// many passes, or at once on a value that is not a number.
constexpr int kMaxPasses = 1000;

}  // namespace

void fric1(double uz, double z, double gd, double& rkb, double& ua, double& u100, double& ustc) {
  if (rkb == 0) rkb = 2.5 * gd;  // no bed roughness given: take the grains'
  ustc = kappa * uz / std::log(30 * z / rkb);
  u100 = (ustc / kappa) * std::log(30 / rkb);  // the same profile at 1 m
  ua = u100;
}

void fric3(double ab, double rkb, double& fcw) {
  fcw = std::exp(static_cast<double>(5.213f) * std::pow(rkb / ab, static_cast<double>(0.194f)) -
                 static_cast<double>(5.977f));
  if (fcw > 0.28) fcw = 0.28;
}

int fric2(const Mconst& mconst, double uz, double z, double phi100, double ub, double per,
          double& rkb, double& rkbc, double& fcw, double& ua, double& phib, double& u100,
          double& ustc, double& ustw, double& ustcw, double& deltacw) {
  const double pi = mconst.pi;
  const double w = (pi + pi) / per;  // radian frequency, 1/s
  const double tolerance = static_cast<double>(0.00001f);

  phib = phi100;
  double cr = 1;  // combined over wave-only maximum stress
  fcw = static_cast<double>(0.01f);
  double z0 = 0;

  int passes = 0;
  while (true) {
    ++passes;
    z0 = rkb / 30;
    const double temp = cr * ub / (z0 * w);

    // Newton iteration for the wave friction factor; it carries over from
    // one outer pass to the next.
    for (int inner = 1;; ++inner) {
      const double x = 4 * std::sqrt(fcw);
      const double a = std::log10(temp * x) + static_cast<double>(0.24f) * x -
                       static_cast<double>(1.65f) - 1 / x;
      const double b = 1 / (x * std::log(10.0)) + static_cast<double>(0.24f) + 1 / (x * x);
      const double xnew = x - a / b;
      const double fcwnew = (xnew / 4) * (xnew / 4);
      const double epsilon = std::fabs(fcwnew / fcw - 1);
      fcw = fcwnew;
      if (std::isnan(fcw)) return 0;
      if (epsilon < tolerance) break;
      if (inner == kMaxPasses) return 0;
    }

    ustw = std::sqrt(0.5 * cr * fcw * (ub * ub));
    ustcw = std::sqrt(cr) * ustw;
    deltacw = static_cast<double>(0.8f) * ustcw / w;

    // A wave layer no thicker than the roughness length: the current alone.
    if (deltacw <= z0) {
      fcw = static_cast<double>(0.006f);
      u100 = uz * std::log(30 / rkb) / std::log(30 * z / rkb);
      ua = u100;
      phib = 0;
      ustc = std::sqrt(0.5 * fcw * (u100 * u100));
      ustcw = ustc;
      ustw = 0;
      z0 = z * std::exp(-kappa * uz / ustc);
      rkb = 30 * z0;
      rkbc = rkb;
      return passes;
    }

    // Current shear velocity that matches the log profile above the wave
    // layer with the one inside it.
    const double aa = std::log(deltacw / z0) / ustcw;
    const double bb = std::log(z / deltacw);
    const double cc = -kappa * uz;
    const double dd = std::sqrt(bb * bb - 4 * aa * cc);
    ustc = 0.5 * (-bb + dd) / aa;

    rkbc = deltacw * std::exp(-aa * ustc);  // apparent roughness the current sees

    const double r = ustc / ustw;
    const double crnew = std::sqrt(1 + 2 * (r * r) * std::cos(phib) + r * r * r * r);
    const double delta = std::fabs(crnew / cr - 1);
    cr = crnew;
    if (std::isnan(cr)) return 0;
    if (delta < tolerance) break;
    if (passes == kMaxPasses) return 0;
  }

  ua = (ustc / kappa) * std::log(deltacw / rkbc);  // current at the top of the layer
  if (deltacw > 1) {
    u100 = (ustc / ustcw) * (ustc / kappa) * std::log(1 / z0);  // 1 m lies inside the layer
  } else {
    u100 = (ustc / kappa) * std::log(1 / rkbc);
  }
  return passes;
}

bool fricfac(const Cconst& cconst, const Mconst& mconst, const Oscl& oscl, Fricf& fricf, double uz,
             double z, double cdir, double ub, double per, double wdir, double gd, double& z0,
             double& fcw, double& ua, double& u100, double& ustcws, double& ustcw) {
  fcw = 0;
  u100 = 0;
  ustcws = 0;
  ustcw = 0;
  z0 = 0;
  fricf.phi100 = 0;
  fricf.phib = 0;
  fricf.ustcs = 0;
  fricf.ustws = 0;
  fricf.ustc = 0;
  fricf.ustw = 0;
  fricf.ustcwse = 0;
  fricf.ustcwsb = 0;
  fricf.z0c = 0;
  fricf.deltacw = 0;
  fricf.rplcoef = 1;

  if (ub < static_cast<double>(0.01f)) {
    // Current only: logarithmic profile over the cohesive roughness.
    fricf.rkb = 30 * cconst.z0coh;
    fcw = cconst.fcwcoh;
    fric1(uz, z, gd, fricf.rkb, ua, u100, fricf.ustc);
    fricf.ustcs = std::sqrt(0.5 * fcw * (u100 * u100));
    z0 = fricf.rkb / 30;
  } else if (uz == 0) {
    // Waves only.
    fricf.rkb = 30 * cconst.z0coh;
    fric3(oscl.ab, fricf.rkb, fcw);
    ua = 0;
    fricf.ustws = std::sqrt(0.5 * fcw * (ub * ub));
    z0 = fricf.rkb / 30;
  } else {
    // Waves and current: the angle between them, opposite directions
    // counting as parallel, so 0 to 90 degrees.
    const double x = std::fabs(cdir - wdir);
    const double angle = std::min({x, std::fabs(180 - x), 360 - x});
    fricf.phi100 = angle * 1.5707963705062866 / 90;  // pi/2 in single precision
    fricf.phib = fricf.phi100;
    double gkb = 30 * cconst.z0coh;
    double rkbc = 0;
    if (fric2(mconst, uz, z, fricf.phi100, ub, per, gkb, rkbc, fcw, ua, fricf.phib, u100,
              fricf.ustcs, fricf.ustws, ustcws, fricf.deltacw) == 0) {
      return false;
    }
    fricf.ustcwse = ustcws;
    z0 = gkb / 30;
    fricf.rkb = gkb;
    fricf.z0c = rkbc;
  }
  return true;
}

}  // namespace lumora
