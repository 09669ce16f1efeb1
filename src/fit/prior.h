// Priors of the sampled parameters, each on its axis of the unit box (0 at its
// min, 1 at its max, evenly in the parameter's scale: its value, or the log10
// of its value on a log scale).
#pragma once

#include <cstddef>
#include <vector>

namespace lumora::fit {

// One axis: uniform in the scale, or a normal in the scale's units truncated
// to the box.
struct AxisPrior {
  bool normal = false;
  double mean = 0.5;  // of the normal, in unit-axis terms
  double sd = 1;      // of the normal, in unit-axis terms (> 0)
  double width = 1;   // of the box in the scale's units (max - min, or the decades)
};

// A uniform prior over a box `width` wide in the scale's units (> 0).
AxisPrior uniform_prior(double width);
// A normal(mean, sd) in the scale's units, truncated to [min, max] (same
// units: log10 values on a log scale). Needs min < max and sd > 0.
AxisPrior normal_prior(double min, double max, double mean, double sd);

class Prior {
 public:
  explicit Prior(std::vector<AxisPrior> axes);

  std::size_t dimensions() const { return axes_.size(); }
  const AxisPrior& axis(std::size_t i) const { return axes_[i]; }

  // The point of the box whose coordinates are the prior's quantiles at
  // `uniforms` (each in [0, 1)): a draw from the prior for uniform draws.
  void draw(const double* uniforms, double* point) const;
  // ln of the prior density at a point of the box, in the scales' units;
  // -inf outside the box.
  double log_density(const double* point) const;

 private:
  struct Normal {
    double low_cdf = 0;   // of the box's lower edge
    double mass = 1;      // inside the box
    double log_norm = 0;  // ln(sd * width * sqrt(2 pi) * mass)
  };
  std::vector<AxisPrior> axes_;
  std::vector<Normal> normals_;
};

}  // namespace lumora::fit
