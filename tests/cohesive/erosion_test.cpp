#include "cohesive/erosion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "test_bed.h"

namespace lumora {
namespace {

using namespace testing_bed;

class Erosion : public ::testing::Test {
 protected:
  Erosion() { iniconst(cconst, wsclass, mconst); }

  // Erosion rate (kg/m2/s) under tau0 of a bed of critical stress tauce.
  double rate(double tau0, double tauce) const {
    return cconst.e0 * std::exp(cconst.rkero * std::pow(tau0 - tauce, 0.5));
  }

  struct Result {
    double emass = 0, zs = 0, tauce = 0;
  };
  Result erode(const Bed& bed, double tau0, double timedr, double maxemass = 1e10) const {
    Result r;
    eros1(cconst, count_nbed(bed), bed, tau0, maxemass, r.emass, r.zs, timedr, r.tauce);
    return r;
  }

  Cconst cconst;
  Wsclass wsclass;
  Mconst mconst;
};

TEST(Lin, InterpolatesAndExtrapolates) {
  EXPECT_EQ(lin(0, 2, 10, 20, 1), 15.0);
  EXPECT_EQ(lin(1, 3, 5, 5, 7), 5.0);
  EXPECT_EQ(lin(0, 1, 0, 2, -1), -2.0);
}

TEST_F(Erosion, OneRowBedErodesItsUniformBedByTimeOrLimit) {
  const Bed bed = make_bed({{0, 0.1, 300}});
  const double m1 = rate(0.5, 0.1) * 60;
  Result r = erode(bed, 0.5, 60);
  EXPECT_EQ(r.zs, m1 / 300);
  EXPECT_EQ(r.emass, r.zs * 300);
  EXPECT_EQ(r.tauce, 0.1);

  r = erode(bed, 0.5, 60, 0.25 * m1);
  EXPECT_EQ(r.zs, 0.25 * m1 / 300);

  Bed cut = bed;
  int nbed = 1;
  bedero(nbed, cut, r.zs);
  EXPECT_EQ(nbed, 1);
  EXPECT_EQ(cut.values, bed.values);
}

// Regression: a negative E0 (a parameter file applies it unchecked) gives a
// negative rate; on a one-row bed the new surface then lay above row 1 and the
// eroded mass was taken from a row 0 outside the table.
TEST_F(Erosion, OneRowBedUnderANegativeRateStaysUniform) {
  const Bed bed = make_bed({{0, 0.1, 300}});
  cconst.e0 = -1;
  const Result r = erode(bed, 0.5, 60);
  EXPECT_EQ(r.zs, rate(0.5, 0.1) * 60 / 300);
  EXPECT_LT(r.zs, 0.0);
  EXPECT_EQ(r.emass, r.zs * 300);
}

TEST_F(Erosion, EndsWhereTheRisingStrengthMeetsTheStress) {
  const Bed bed = make_bed({{0, 0.1, 300}, {0.01, 1.0, 400}});
  const Result r = erode(bed, 0.4, 1e6);
  EXPECT_NEAR(r.zs, 0.01 * 0.3 / 0.9, 1e-15);
  EXPECT_EQ(r.tauce, 0.4);
  const double rhos = 300 + 100 * r.zs / 0.01;
  EXPECT_NEAR(r.emass, r.zs * (300 + rhos) / 2, 1e-15);

  Bed cut = bed;
  int nbed = 2;
  bedero(nbed, cut, r.zs);
  EXPECT_EQ(nbed, 2);
  EXPECT_NEAR(cut.tau(1), 0.4, 1e-14);
  EXPECT_NEAR(cut.rho(1), rhos, 1e-12);
  EXPECT_EQ(cut.z(2), 0.01 - r.zs);
  EXPECT_NEAR(table_mass(bed) - table_mass(cut), r.emass, 1e-15);
}

// A bed of equal strength: the rate is the same everywhere, so only time
// (or the limit) ends the erosion, however many layers it crosses.
Bed uniform_strength() {
  return make_bed({{0, 0.2, 100}, {0.001, 0.2, 200}, {0.002, 0.2, 300}, {0.003, 0.2, 400}});
}

TEST_F(Erosion, UniformStrengthIsLimitedByTimeOnly) {
  const Bed bed = uniform_strength();
  const Result r = erode(bed, 0.5, 1000);
  const double expected = rate(0.5, 0.2) * 1000;  // about 0.49 kg/m2, into layer 3
  ASSERT_GT(expected, layer_mass(bed, 1) + layer_mass(bed, 2));
  ASSERT_LT(expected, layer_mass(bed, 1) + layer_mass(bed, 2) + layer_mass(bed, 3));
  EXPECT_NEAR(r.emass, expected, 1e-12);
  EXPECT_GT(r.zs, 0.002);
  EXPECT_LT(r.zs, 0.003);
  EXPECT_EQ(r.tauce, 0.2);
}

TEST_F(Erosion, LimitEndsTheErosionWhereItIsReached) {
  const Bed bed = uniform_strength();
  const Result r = erode(bed, 0.5, 1e6, 0.1);  // less than layer 1 holds
  EXPECT_NEAR(r.emass, 0.1, 1e-15);
  EXPECT_GT(r.zs, 0.0);
  EXPECT_LT(r.zs, 0.001);
}

TEST_F(Erosion, LayerThatReachesTheLimitLeavesNothingForDeeperLayers) {
  const Bed bed = uniform_strength();
  // Layer 1 (0.15 kg/m2) goes whole, and its erodible mass, the whole limit,
  // counts against the limit.
  const Result r = erode(bed, 0.5, 1e6, 1.5 * layer_mass(bed, 1));
  EXPECT_EQ(r.zs, bed.z(2));
  EXPECT_EQ(r.emass, layer_mass(bed, 1));
}

TEST_F(Erosion, ErodingPastTheLastRowCollapsesTheProfile) {
  const Bed bed = uniform_strength();
  const Result r = erode(bed, 0.5, 1e4);
  ASSERT_GT(r.zs, bed.z(4));
  EXPECT_NEAR(r.emass, table_mass(bed) + (r.zs - bed.z(4)) * 400, 1e-12);
  Bed cut = bed;
  int nbed = 4;
  bedero(nbed, cut, r.zs);
  EXPECT_EQ(nbed, 1);
  EXPECT_EQ(cut.z(1), 0.0);
  EXPECT_EQ(cut.tau(1), 0.2);
  EXPECT_EQ(cut.rho(1), 400.0);
  for (int i = 2; i <= 4; ++i) {
    EXPECT_EQ(cut.z(i), 0.0);
    EXPECT_EQ(cut.tau(i), 0.0);
    EXPECT_EQ(cut.rho(i), 0.0);
  }
}

// Regression: a stress that erodes through the whole allowance below the last
// row left the surface where it was (zs = 0) and summed masses beyond the
// profile; now erosion ends at the bottom of the allowance.
TEST_F(Erosion, ExtremeStressEndsAtTheBottomOfTheAllowance) {
  const Bed bed = uniform_strength();
  // About 3e8 kg/m2 per layer in 60 s: the whole allowance (4e5 kg/m2) goes
  // within the limit of 1e10 kg/m2.
  const Result r = erode(bed, 20.0, 60);
  EXPECT_EQ(r.zs, bed.z(4) + 1000.0);
  EXPECT_EQ(r.tauce, 0.2);
  EXPECT_NEAR(r.emass, table_mass(bed) + 1000.0 * 400, 1e-9);
  Bed cut = bed;
  int nbed = 4;
  bedero(nbed, cut, r.zs);
  EXPECT_EQ(nbed, 1);
  EXPECT_EQ(cut.rho(1), 400.0);
}

// Regression: with densities that differ only by rounding the depth holding
// the erodible mass cancelled to 0, and erosion stalled under any stress.
TEST_F(Erosion, TinyDensityGradientStillErodes) {
  const double rho2 = std::nextafter(50.0, 100.0);
  const Bed bed = make_bed({{0, 0.2, 50}, {0.05, 0.2, rho2}});
  const double m1 = rate(0.3, 0.2) * 60;
  const Result r = erode(bed, 0.3, 60);
  EXPECT_NEAR(r.zs, m1 / 50, 1e-15);
  EXPECT_NEAR(r.emass, m1, 1e-15);
  EXPECT_GT(r.zs, 0.0);
}

// Regression: two rows at the same depth made the density gradient 0/0, and
// the NaN sent erosion through the whole allowance below the last row.
TEST_F(Erosion, LayerOfZeroThicknessHoldsNoMass) {
  const Bed bed = make_bed({{0, 0.1, 100}, {0.01, 0.2, 120}, {0.01, 0.5, 140}, {0.05, 1.0, 200}});

  // Stopped by the stronger row under the empty layer.
  Result r = erode(bed, 0.3, 1e6);
  EXPECT_EQ(r.zs, 0.01);
  EXPECT_EQ(r.tauce, 0.3);
  EXPECT_EQ(r.emass, layer_mass(bed, 1));
  Bed cut = bed;
  int nbed = 4;
  bedero(nbed, cut, r.zs);
  EXPECT_EQ(nbed, 2);
  EXPECT_EQ(cut.tau(1), 0.5);
  EXPECT_EQ(cut.rho(1), 140.0);
  EXPECT_NEAR(table_mass(bed) - table_mass(cut), r.emass, 1e-14);

  // Through the empty layer into the next one.
  r = erode(bed, 0.7, 1e6);
  EXPECT_NEAR(r.zs, 0.01 + 0.4 * 0.04, 1e-15);
  EXPECT_EQ(r.tauce, 0.7);
  EXPECT_TRUE(std::isfinite(r.emass));
  EXPECT_GT(r.emass, layer_mass(bed, 1));
}

TEST(Bedero, RowExactlyAtTheCutIsPassedOverAndFreedRowsCleared) {
  Bed bed = make_bed(
      {{0, 0.1, 100}, {0.01, 0.2, 200}, {0.02, 0.3, 300}, {0.04, 0.4, 400}, {0.08, 0.5, 500}});
  int nbed = 5;
  bedero(nbed, bed, 0.02);
  EXPECT_EQ(nbed, 3);
  const Row expected[] = {{0, 0.3, 300}, {0.04 - 0.02, 0.4, 400}, {0.08 - 0.02, 0.5, 500}};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(bed.z(i), expected[i - 1].z) << "row " << i;
    EXPECT_EQ(bed.tau(i), expected[i - 1].tau) << "row " << i;
    EXPECT_EQ(bed.rho(i), expected[i - 1].rho) << "row " << i;
  }
  for (int i = 4; i <= 5; ++i) {
    EXPECT_EQ(bed.z(i), 0.0);
    EXPECT_EQ(bed.tau(i), 0.0);
    EXPECT_EQ(bed.rho(i), 0.0);
  }
}

class Release : public Erosion {
 protected:
  // Classes that received mud (1-based), and checks that they got the window
  // of weights starting at first, the overhang added to the end classes.
  void expect_window(const Conc& conc, int centre, double released) {
    Conc expected{};
    for (int i = 1; i <= 7; ++i) {
      const int j = std::clamp(centre - 4 + i, 1, nbconc);
      expected[j - 1] += released * cconst.wsnorm[i - 1];
    }
    for (int j = 1; j <= nbconc; ++j) {
      EXPECT_NEAR(conc[j - 1], expected[j - 1], 1e-15 * released) << "class " << j;
    }
  }
  const double rhow = 1025.0;
  const double d = 2.0;
  const double emass = 0.5;
};

TEST_F(Release, FailingTheFirstSuspensionTestCentresOnTheClayClass) {
  // The spread around class 6 reaches class 9, which this stress cannot
  // keep up.
  const double ws9 = wsclass.wsc[8];
  const double tau0 = 0.64 * rhow * (ws9 * ws9) * 0.99;
  Conc conc{};
  double tconc2 = 0;
  eros2(cconst, wsclass, 1.0, d, rhow, tau0, conc, emass, tconc2);
  expect_window(conc, 5, emass / d);
  for (int j : {1, 9, 10, 21}) EXPECT_EQ(conc[j - 1], 0.0);
  EXPECT_NEAR(tconc2, emass / d, 1e-15);
}

TEST_F(Release, SuspensionTestStopsStrictlyAboveTheStress) {
  // Class 13 is just kept up at this stress (equality passes), class 14 not:
  // the scan stops at class 11 and centres on class 10.
  const double ws13 = wsclass.wsc[12];
  const double tau0 = 0.64 * rhow * (ws13 * ws13);
  Conc conc{};
  double tconc2 = 0;
  eros2(cconst, wsclass, 1e6, d, rhow, tau0, conc, emass, tconc2);
  expect_window(conc, 10, emass / d);
}

TEST_F(Release, DisruptionTestStopsAtEquality) {
  cconst.cdisrupt = 1.0;
  const double tau0 = 1.0;  // its square root is exact
  Conc conc{};
  double tconc2 = 0;
  eros2(cconst, wsclass, wsclass.wsc[9], d, rhow, tau0, conc, emass, tconc2);
  expect_window(conc, 9, emass / d);  // class 10 is broken up: centre on 9

  conc = Conc{};
  eros2(cconst, wsclass, std::nextafter(wsclass.wsc[9], 1.0), d, rhow, tau0, conc, emass, tconc2);
  expect_window(conc, 10, emass / d);
}

TEST_F(Release, EveryClassPassingCentresOnTheLastClass) {
  Conc conc{};
  conc[0] = 0.25;
  double tconc2 = 0;
  eros2(cconst, wsclass, 1e6, d, rhow, 100.0, conc, emass, tconc2);
  Conc released = conc;
  released[0] -= 0.25;
  expect_window(released, 21, emass / d);
  EXPECT_NEAR(tconc2, 0.25 + emass / d, 1e-15);

  cconst.wsclay = 21;  // no class to test at all
  Conc clay{};
  eros2(cconst, wsclass, 1e-9, d, rhow, 1e-9, clay, emass, tconc2);
  expect_window(clay, 21, emass / d);
}

}  // namespace
}  // namespace lumora
