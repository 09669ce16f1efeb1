#include "cohesive/deposition.h"

#include <gtest/gtest.h>

#include <cmath>

#include "test_bed.h"

namespace lumora {
namespace {

using namespace testing_bed;

class Deposition : public ::testing::Test {
 protected:
  Deposition() { iniconst(cconst, wsclass, mconst); }

  double ws(int i) const { return wsclass.wsc[i - 1]; }
  // Critical stress (Pa) for deposition of a class settling at w (m/s).
  double taucd(double w) const { return cconst.ctaudep * rhow * 0.64 * (w * w); }

  double settle(Conc& conc, double tau0) {
    const double tconc1 = total(conc);
    const DeposResult settled = depos(cconst, wsclass, {d, timedr, tau0, rhow, tconc1, visk}, conc);
    EXPECT_EQ(settled.tconc2, total(conc));
    EXPECT_EQ(settled.dmass, (tconc1 - settled.tconc2) * d);
    return settled.dmass;
  }

  Cconst cconst;
  Wsclass wsclass;
  Mconst mconst;
  const double d = 2.0, timedr = 60.0, rhow = 1025.0, visk = 1.0e-6;
};

TEST_F(Deposition, StillWaterSettlesEveryClassWithItsOwnVelocity) {
  Conc conc{};
  conc[2] = 0.02;
  conc[10] = 0.03;
  conc[20] = 1e-04;  // about 0.05 kg/m3 in all: no flocs
  const Conc before = conc;
  const double dmass = settle(conc, 0.0);
  for (int i : {3, 11}) {
    EXPECT_DOUBLE_EQ(conc[i - 1], before[i - 1] * std::exp(-ws(i) * timedr / d)) << "class " << i;
  }
  // The fastest class falls below 1e-5 kg/m3: cleared, and counted as deposited.
  EXPECT_EQ(conc[20], 0.0);
  EXPECT_GT(dmass, 1e-04 * d);
}

TEST_F(Deposition, StressKeepsSlowClassesUpAndReducesTheSettlingOfFastOnes) {
  Conc conc{};
  conc[4] = 0.03;   // class 5: kept up
  conc[14] = 0.03;  // class 15: settles at half the rate
  const double tau0 = 0.5 * taucd(ws(15));
  ASSERT_GT(tau0, taucd(ws(6)));
  const Conc before = conc;
  settle(conc, tau0);
  EXPECT_EQ(conc[4], before[4]);
  EXPECT_NEAR(conc[14], before[14] * std::exp(-0.5 * ws(15) * timedr / d), 1e-17);
}

TEST_F(Deposition, StressAtTheFastestClassThresholdDepositsNothing) {
  Conc conc{};
  conc[3] = 0.02;
  conc[11] = 0.05;
  const Conc before = conc;
  EXPECT_EQ(settle(conc, taucd(ws(12))), 0.0);
  EXPECT_EQ(conc, before);
}

TEST_F(Deposition, FullReductionSettlesNothingButClearsTraces) {
  cconst.prs = 1.0;
  Conc conc{};
  conc[5] = 0.05;
  conc[6] = 1e-05;  // a trace: cleared and counted as deposited
  const double dmass = settle(conc, 0.0);
  EXPECT_EQ(conc[5], 0.05);
  EXPECT_EQ(conc[6], 0.0);
  EXPECT_NEAR(dmass, 1e-05 * d, 1e-16);
}

TEST_F(Deposition, FlocVelocityRangesIncludeTheirUpperBound) {
  const auto hindered = [&](double c) {
    const double rhofloc = rhow + 0.03 * (2600.0 - rhow);
    const double cvol = c / 2600.0;
    const double de = std::sqrt(cvol) *
                      std::sqrt(0.001 * 2600.0 * 19.8 * rhow * visk / (9.81 * (rhofloc - rhow)));
    const double cf = (2600.0 - rhow) * cvol / (rhofloc - rhow);
    return visk / de *
           (std::sqrt(10.36 * 10.36 + 1.049 * std::pow(1 - cf, 4.7) * de * de * de * 9.81 *
                                          (rhofloc - rhow) / (rhow * visk * visk)) -
            10.36);
  };
  struct Case {
    double tconc1, wsfloc;
  };
  const Case cases[] = {
      {1.0, 0.001},
      {2.0, 0.002},  // clim2 itself still flocculates
      {std::nextafter(2.0, 3.0), hindered(2.0)},
      {10.0, hindered(10.0)},
      {50.0, hindered(50.0)},
      {std::nextafter(50.0, 51.0), 0.00462 * std::pow(0.5, 3.54)},
      {82.0, 0.00462 * std::pow(1 - 0.82, 3.54)},
      {std::nextafter(82.0, 83.0), 1e-05},
      {500.0, 1e-05},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(floc_velocity(cconst, c.tconc1, rhow, visk), c.wsfloc, 1e-9 * c.wsfloc)
        << "tconc1 " << c.tconc1;
  }
  // Hindered settling at 10 kg/m3 in sea water is a few mm/s.
  EXPECT_NEAR(hindered(10.0), 4.6e-3, 0.1e-3);
  EXPECT_EQ(10.36 * 10.36, 107.32959999999999);
}

TEST_F(Deposition, FlocsSettleSlowClassesFaster) {
  // All the mud in class 3: the geometric mean is class 3 itself, so it
  // settles with the floc velocity of 1 kg/m3.
  Conc conc{};
  conc[2] = 1.0;
  settle(conc, 0.0);
  EXPECT_NEAR(conc[2], std::exp(-0.001 * timedr / d), 1e-12);
}

class Deposit : public Deposition {
 protected:
  // Adds dmass under tau0 and checks the mass and the surface change.
  void add(Bed& bed, double dmass, double tau0 = 0.01) {
    int nbed = count_nbed(bed);
    const double mass = table_mass(bed);
    const double depth = bed.z(nbed);
    double zs = 0.25;
    beddep(cconst, nbed, bed, tau0, dmass, zs);
    EXPECT_EQ(nbed, count_nbed(bed));
    EXPECT_NEAR(table_mass(bed), mass + dmass, 1e-12 * (mass + dmass));
    EXPECT_NEAR(zs, 0.25 - (bed.z(nbed) - depth), 1e-15);
    EXPECT_EQ(bed.rho(1), 50.0);
    EXPECT_TRUE(checkbedcha(bed));
  }
};

TEST_F(Deposit, OnAnOlderBedAddsAFreshMudRow) {
  Bed bed = make_bed({{0, 0.3, 400}, {0.1, 0.5, 450}});
  add(bed, 0.1);
  const double dz = 2 * 0.1 / (50 + 400.0);
  EXPECT_EQ(count_nbed(bed), 3);
  EXPECT_EQ(bed.tau(1), 1.1 * 0.01);
  EXPECT_EQ(bed.z(2), dz);
  EXPECT_EQ(bed.tau(2), 0.3);
  EXPECT_EQ(bed.rho(2), 400.0);
  EXPECT_EQ(bed.z(3), 0.1 + dz);
  EXPECT_EQ(bed.rho(3), 450.0);
}

TEST_F(Deposit, SmallDepositsThickenAThinFreshLayerUntil1Cm) {
  Bed bed = make_bed({{0, 0.3, 400}, {0.1, 0.5, 450}});
  add(bed, 0.01);
  EXPECT_EQ(count_nbed(bed), 3);
  add(bed, 0.01);  // fresh mud on fresh mud: a second row
  EXPECT_EQ(count_nbed(bed), 4);
  int rows_added = 0;
  while (bed.z(2) < static_cast<double>(0.01f)) {
    const int nbed = count_nbed(bed);
    add(bed, 0.05);
    rows_added += count_nbed(bed) - nbed;
  }
  EXPECT_EQ(rows_added, 0);
  add(bed, 0.05);  // the layer is 1 cm thick: a new row again
  EXPECT_EQ(count_nbed(bed), 5);
}

TEST_F(Deposit, FullTableStaysFull) {
  Bed bed;
  for (int i = 1; i <= 20; ++i) {
    bed.z(i) = 0.01 * (i - 1);
    bed.tau(i) = 0.1 * i;
    bed.rho(i) = 200.0 + 10.0 * i + ((i == 11) ? 30.0 : 0.0);  // row 11 stands out
  }
  add(bed, 0.2);
  EXPECT_EQ(count_nbed(bed), 20);
}

TEST_F(Deposit, FullTableMergingRow2KeepsTheThicknessOfTheOldSurface) {
  Bed bed;
  for (int i = 1; i <= 20; ++i) {
    bed.z(i) = 0.01 * (i - 1);
    bed.tau(i) = 0.1 * i;
    bed.rho(i) = 200.0 + 10.0 * i + ((i == 2) ? 30.0 : 0.0);  // row 2 stands out
  }
  const double rho1 = bed.rho(1);
  const double mass = table_mass(bed);
  int nbed = 20;
  double zs = 0;
  beddep(cconst, nbed, bed, 0.01, 0.2, zs);
  EXPECT_EQ(nbed, 20);
  // The merge raised the old surface's density after the deposit's thickness
  // was fixed, so the table gains a little more than the deposit.
  const double dz = 2 * 0.2 / (50 + rho1);
  EXPECT_EQ(zs, -dz);
  EXPECT_GT(bed.rho(2), rho1);
  EXPECT_NEAR(table_mass(bed), mass + 0.2 + dz * (bed.rho(2) - rho1) / 2, 1e-12);
}

TEST_F(Deposit, SurfaceStressIsCappedByTheFlowAndFloored) {
  Bed bed = make_bed({{0, 0.3, 400}, {0.1, 0.5, 450}});
  add(bed, 0.1, 0.0);
  EXPECT_EQ(bed.tau(1), 6e-10 * std::pow(50.0, 3.0));
  EXPECT_NEAR(bed.tau(1), 7.5e-05, 1e-18);

  Bed weak = make_bed({{0, 0.001, 400}, {0.1, 0.5, 450}});
  add(weak, 0.1, 0.5);  // 1.1 x 0.5 Pa is above the old surface's stress
  EXPECT_EQ(weak.tau(1), 0.001);
}

TEST_F(Deposit, NoMassNoChange) {
  Bed bed = make_bed({{0, 0.3, 400}, {0.1, 0.5, 450}});
  const Bed before = bed;
  int nbed = 2;
  double zs = 0.5;
  beddep(cconst, nbed, bed, 0.01, 0.0, zs);
  EXPECT_EQ(bed.values, before.values);
  EXPECT_EQ(zs, 0.5);
  EXPECT_EQ(nbed, 2);
}

}  // namespace
}  // namespace lumora
