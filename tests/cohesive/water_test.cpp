/*
 * Checks the water density and viscosity that densvisc returns through its last two arguments,
 * first where only the constant terms remain, then against rounded reference values.
 */
#include "cohesive/water.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(Densvisc, FreshWaterAtZeroDegreesIsTheConstantTerms) {
  double rhow = 0, visc = 0;
  densvisc(0.0, 0.0, rhow, visc);
  EXPECT_EQ(rhow, 999.842594);
  EXPECT_EQ(visc, 0.001802863);
}

TEST(Densvisc, SeaAndFreshWater) {
  struct Case {
    double temp, salin, rhow, visc;
  };
  const Case cases[] = {
      {20.0, 35.0, 1024.763, 1.0737e-03},
      {20.0, 0.0, 998.206, 9.984e-04},
      {10.0, 0.0, 999.702, 1.3099e-03},
  };
  for (const Case& c : cases) {
    double rhow = 0, visc = 0;
    densvisc(c.temp, c.salin, rhow, visc);
    // Both tolerances are half a unit of the last digit given in the table.
    EXPECT_NEAR(rhow, c.rhow, 5e-4) << c.temp << " C, " << c.salin;
    EXPECT_NEAR(visc, c.visc, 5e-8) << c.temp << " C, " << c.salin;
  }
}

}  // namespace
}  // namespace lumora
