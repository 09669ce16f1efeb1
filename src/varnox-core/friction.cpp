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

Fric2Result fric2(const Mconst& mconst, const Fric2Input& in) {
  Fric2Result out;
  const double uz = in.uz, z = in.z, phi100 = in.phi100, ub = in.ub, per = in.per;
  out.rkb = in.rkb;
  double& rkb = out.rkb;
  double& rkbc = out.rkbc;
  double& fcw = out.fcw;
  double& ua = out.ua;
  double& phib = out.phib;
  double& u100 = out.u100;
  double& ustc = out.ustc;
  double& ustw = out.ustw;
  double& ustcw = out.ustcw;
  double& deltacw = out.deltacw;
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
      if (std::isnan(fcw)) return out;
      if (epsilon < tolerance) break;
      if (inner == kMaxPasses) return out;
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
      out.passes = passes;
      return out;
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
    if (std::isnan(cr)) return out;
    if (delta < tolerance) break;
    if (passes == kMaxPasses) return out;
  }

  ua = (ustc / kappa) * std::log(deltacw / rkbc);  // current at the top of the layer
  if (deltacw > 1) {
    u100 = (ustc / ustcw) * (ustc / kappa) * std::log(1 / z0);  // 1 m lies inside the layer
  } else {
    u100 = (ustc / kappa) * std::log(1 / rkbc);
  }
  out.passes = passes;
  return out;
}

FricfacResult fricfac(const Cconst& cconst, const Mconst& mconst, const Oscl& oscl,
                      const FricfacInput& in) {
  const double uz = in.uz, z = in.z, cdir = in.cdir, ub = in.ub, per = in.per, wdir = in.wdir;
  FricfacResult out;
  Fricf& fricf = out.fricf;
  double& z0 = out.z0;
  double& fcw = out.fcw;
  double& ua = out.ua;
  double& u100 = out.u100;
  double& ustcws = out.ustcws;
  fricf.rplcoef = 1;

  if (ub < static_cast<double>(0.01f)) {
    // Current only: logarithmic profile over the cohesive roughness.
    fricf.rkb = 30 * cconst.z0coh;
    fcw = cconst.fcwcoh;
    fric1(uz, z, in.gd, fricf.rkb, ua, u100, fricf.ustc);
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
    const Fric2Result layer = fric2(mconst, {uz, z, fricf.phi100, ub, per, 30 * cconst.z0coh});
    if (layer.passes == 0) return out;
    fcw = layer.fcw;
    ua = layer.ua;
    fricf.phib = layer.phib;
    u100 = layer.u100;
    fricf.ustcs = layer.ustc;
    fricf.ustws = layer.ustw;
    ustcws = layer.ustcw;
    fricf.deltacw = layer.deltacw;
    fricf.ustcwse = ustcws;
    z0 = layer.rkb / 30;
    fricf.rkb = layer.rkb;
    fricf.z0c = layer.rkbc;
  }
  out.converged = true;
  return out;
}

}  // namespace lumora
