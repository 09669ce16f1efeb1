/*
 * Checks how compact ages a bed profile in place: densities rise toward a target, critical
 * stresses rise with them, and depths shrink because a denser layer must be thinner to keep its
 * dry mass. The fixture fills the constant blocks through iniconst before each test body, since
 * compact and critical_stress take their parameters from there. Small hand-made profiles pin exact
 * values, while random ones pin the rules.
 */
#include "cohesive/consolidation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "test_bed.h"

namespace lumora {
namespace {

using namespace testing_bed;

class Consolidation : public ::testing::Test {
 protected:
  Consolidation() { iniconst(cconst, wsclass, mconst); }
  Cconst cconst;
  Wsclass wsclass;
  Mconst mconst;
};

TEST_F(Consolidation, OneRowChangesOnlyItsDensityAndStress) {
  Bed bed = make_bed({{0, 1e-5, 50}});
  bed.tau(2) = 9;  // a free row's leftovers stay
  const Bed before = bed;
  double zs = 0.125;
  compact(cconst, bed, 60, zs);
  // A single row bounds no layer, so nothing can get thinner and zs keeps its starting value.
  EXPECT_EQ(zs, 0.125);
  EXPECT_EQ(bed.rho(1), 320 + (50 - 320.0) * std::exp(-1e-05 * 60));
  EXPECT_EQ(bed.tau(1), critical_stress(cconst, bed.rho(1), 0.0));
  // Undoing the two expected changes lets one comparison of the whole table cover the rest,
  // including the leftover stress in row 2.
  bed.tau(1) = before.tau(1);
  bed.rho(1) = before.rho(1);
  EXPECT_EQ(bed.values, before.values);
}

TEST_F(Consolidation, FreshMudApproachesTheSurfaceTargetWithTheRateConstant) {
  Bed bed = make_bed({{0, 1e-5, 50}, {0.01, 1e-5, 50}});
  double zs = 0;
  compact(cconst, bed, 1e5, zs);  // one time constant
  // The gap to the target shrinks from 270 to 270/e = 99.3, giving about 220.7.
  EXPECT_NEAR(bed.rho(1), 320 - 270 * std::exp(-1.0), 1e-9);
  EXPECT_GT(zs, 0.0);
  EXPECT_NEAR(zs, 0.01 - bed.z(2), 1e-17);
}

TEST_F(Consolidation, DenseRowKeepsItsDensityButGainsStrength) {
  Bed bed = make_bed({{0, 1e-3, 600}, {0.01, 1e-3, 650}});
  double zs = 0;
  compact(cconst, bed, 60, zs);
  EXPECT_EQ(bed.rho(1), 600.0);
  EXPECT_EQ(bed.rho(2), 650.0);
  EXPECT_EQ(bed.tau(1), critical_stress(cconst, 600.0, 0.0));
  // The third argument is the mud mass above row 2: 0.01 m times the mean density 625 gives 6.25
  // kg/m2.
  EXPECT_EQ(bed.tau(2), critical_stress(cconst, 650.0, 0.01 * 0.5 * 1250));
  EXPECT_NEAR(zs, 0.0, 1e-18);
  EXPECT_NEAR(bed.z(2), 0.01, 1e-18);

  // A stress above what the law asks for is kept.
  Bed strong = make_bed({{0, 5.0, 600}});
  compact(cconst, strong, 60, zs);
  EXPECT_EQ(strong.tau(1), 5.0);
}

TEST_F(Consolidation, RandomProfilesKeepLayerMassesAndNeverLoosen) {
  cconst.docompact = 1;
  std::mt19937_64 gen(20240611);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int trial = 0; trial < 2000; ++trial) {
    Bed bed;
    bed.maxbed = 3 + static_cast<int>(unit(gen) * 48);  // 3 to 50 rows
    const int nbed = 1 + static_cast<int>(unit(gen) * bed.maxbed);
    double z = 0;
    for (int i = 1; i <= nbed; ++i) {
      bed.z(i) = z;
      bed.tau(i) = 1e-4 + 2 * unit(gen);
      bed.rho(i) = 40 + 1200 * unit(gen);
      // The added 1e-4 keeps each layer from having zero thickness.
      z += 1e-4 + 0.05 * unit(gen);
    }
    const Bed before = bed;
    const double timedr = 1 + 1e5 * unit(gen) * unit(gen);
    double zs = 0;
    compact(cconst, bed, timedr, zs);

    ASSERT_TRUE(checkbedcha(bed)) << "trial " << trial;
    for (int i = 1; i <= nbed; ++i) {
      ASSERT_GE(bed.rho(i), before.rho(i)) << "trial " << trial << " row " << i;
      ASSERT_GE(bed.tau(i), before.tau(i)) << "trial " << trial << " row " << i;
      if (i > 1) {
        ASSERT_GE(bed.z(i), bed.z(i - 1)) << "trial " << trial << " row " << i;
      }
    }
    for (int i = 1; i < nbed; ++i) {
      // Thicknesses come from differences of depths: their rounding grows
      // with the depth.
      const double m = layer_mass(before, i);
      const double tol = 1e-13 * m + 1e-15 * bed.z(i + 1) * (bed.rho(i) + bed.rho(i + 1));
      ASSERT_NEAR(layer_mass(bed, i), m, tol) << "trial " << trial << " layer " << i;
    }
    // Depths count from the surface, so the lowest used row's loss of depth is the distance the
    // surface sank.
    ASSERT_NEAR(zs, before.z(nbed) - bed.z(nbed), 1e-15) << "trial " << trial;
  }
}

}  // namespace
}  // namespace lumora
