/*
 * Maps uniform draws to points of the unit box and gives the log density of a point, with the axes
 * independent of each other. The constructor works out the constants of each truncated normal
 * once, and draw and log_density both read them. Points are in unit-axis terms but densities are
 * per unit of the parameter's scale, which is why the width enters the logarithms.
 */
#include "fit/prior.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "fit/normal_quantile.h"

namespace lumora::fit {

AxisPrior uniform_prior(double width) { return AxisPrior{.width = width}; }

AxisPrior normal_prior(double min, double max, double mean, double sd) {
  const double width = max - min;
  return AxisPrior{.normal = true, .mean = (mean - min) / width, .sd = sd / width, .width = width};
}

Prior::Prior(std::vector<AxisPrior> axes) : axes_(std::move(axes)), normals_(axes_.size()) {
  for (std::size_t i = 0; i < axes_.size(); ++i) {
    const AxisPrior& a = axes_[i];
    if (!a.normal) continue;
    Normal& n = normals_[i];
    // Mean 0.5 and sd 0.25 put the edges at z = -2 and 2: low_cdf is about 0.023, mass about
    // 0.954.
    n.low_cdf = normal_cdf(-a.mean / a.sd);
    n.mass = normal_cdf((1 - a.mean) / a.sd) - n.low_cdf;
    n.log_norm = std::log(a.sd * a.width * std::sqrt(2 * std::numbers::pi) * n.mass);
  }
}

void Prior::draw(const double* uniforms, double* point) const {
  for (std::size_t i = 0; i < axes_.size(); ++i) {
    const AxisPrior& a = axes_[i];
    if (!a.normal) {
      point[i] = uniforms[i];
      continue;
    }
    const Normal& n = normals_[i];
    const double z = normal_quantile(n.low_cdf + uniforms[i] * n.mass);
    point[i] = std::clamp(a.mean + a.sd * z, 0.0, 1.0);
  }
}

double Prior::log_density(const double* point) const {
  double sum = 0;
  for (std::size_t i = 0; i < axes_.size(); ++i) {
    const double x = point[i];
    // Negated so that a NaN coordinate gives -inf too.
    if (!(x >= 0 && x <= 1)) return -std::numeric_limits<double>::infinity();
    const AxisPrior& a = axes_[i];
    if (!a.normal) {
      sum -= std::log(a.width);
      continue;
    }
    const double z = (x - a.mean) / a.sd;
    sum -= 0.5 * z * z + normals_[i].log_norm;
  }
  return sum;
}

}  // namespace lumora::fit
