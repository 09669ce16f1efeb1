#include "fit/prior.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumora::fit {
namespace {

// The prior's density integrated over [0, x] of one axis, by the midpoint rule.
double mass_below(const Prior& prior, double x) {
  const int n = 20000;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double t = (i + 0.5) / n * x;
    sum += std::exp(prior.log_density(&t));
  }
  return sum * x / n;
}

TEST(Prior, DrawsAreTheQuantilesOfTheDensity) {
  // The density is per unit of the scale (box widths 6 and 2 decades), and a
  // draw at u has mass u below it: the two agree for each kind of prior.
  struct Case {
    const char* what;
    AxisPrior axis;
    double width;  // of the box in the scale's units
  };
  for (const Case& c :
       {Case{"uniform", uniform_prior(6), 6}, Case{"normal inside", normal_prior(3, 9, 5, 1), 6},
        Case{"normal near an edge", normal_prior(3, 9, 8.5, 2), 6},
        // a log scale from 1e-6 to 1e-4: 2 decades
        Case{"log10 units", normal_prior(-6, -4, -5.5, 0.25), 2}}) {
    const Prior prior({c.axis});
    const double width = c.width;
    EXPECT_NEAR(mass_below(prior, 1) * width, 1, 1e-6) << c.what;
    for (double u : {0.01, 0.3, 0.5, 0.9}) {
      double x;
      prior.draw(&u, &x);
      EXPECT_NEAR(mass_below(prior, x) * width, u, 1e-6) << c.what << " " << u;
    }
  }
}

TEST(Prior, NormalInScaleUnitsMapsToTheBox) {
  // A normal(-5, 0.5) in log10 units on a box of 1e-6 .. 1e-4 sits in the
  // box's middle with a quarter of its width as sd.
  const AxisPrior a = normal_prior(-6, -4, -5, 0.5);
  EXPECT_DOUBLE_EQ(a.mean, 0.5);
  EXPECT_DOUBLE_EQ(a.sd, 0.25);
  const Prior prior({a, uniform_prior(1)});
  const double outside[] = {0.5, 1.5};
  EXPECT_EQ(prior.log_density(outside), -INFINITY);
}

}  // namespace
}  // namespace lumora::fit
