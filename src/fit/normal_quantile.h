// The standard normal distribution's cumulative function and its inverse.
#pragma once

namespace lumora::fit {

// P(Z <= z) for a standard normal Z.
double normal_cdf(double z);

// The z with normal_cdf(z) == p, for p in (0, 1); -inf at 0 and +inf at 1.
// Accurate to about 1e-15 relative (a rational first guess, then one Halley
// step on the cumulative function).
double normal_quantile(double p);

}  // namespace lumora::fit
