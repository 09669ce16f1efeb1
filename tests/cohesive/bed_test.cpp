/*
 * Checks the bed table: counting its used rows, judging whether it is valid, building a starting
 * profile from one surface value and merging rows to make room. Rows are numbered from 1, and a
 * zero depth below the surface ends the used part, so values left in later rows must not matter.
 * Expected profiles are worked out again from the density and strength laws, and expected merges
 * from the mass between the neighbouring rows.
 */
#include "cohesive/bed.h"

#include <gtest/gtest.h>

#include <cmath>

#include "test_bed.h"

namespace lumora {
namespace {

using namespace testing_bed;

// iniconst fills three sets of constants together; the other two are needed just for the call.
Cconst defaults() {
  Cconst c;
  Wsclass w;
  Mconst m;
  iniconst(c, w, m);
  return c;
}

TEST(CountNbed, EndsAtTheFirstZeroDepthAfterTheSurface) {
  EXPECT_EQ(count_nbed(make_bed({{0, 1, 100}})), 1);
  // The zero depth in row 3 ends the count at 2, although row 4 holds a depth again.
  EXPECT_EQ(count_nbed(make_bed({{0, 1, 100}, {0.1, 1, 100}, {0, 1, 100}, {0.3, 1, 100}})), 2);
  // No zero depth follows here, so the capacity of 3 has to stop the count.
  Bed full = make_bed({{0, 1, 1}, {1, 1, 1}, {2, 1, 1}}, 3);
  EXPECT_EQ(count_nbed(full), 3);
}

TEST(Checkbedcha, ValidityRules) {
  struct Case {
    const char* what;
    Bed bed;
    bool valid;
  };
  // Rows 3 and beyond are free. Their stress and density may hold leftovers, as removebed leaves
  // some behind, but a nonzero depth there makes the table invalid.
  Bed free_rows_hold_values = make_bed({{0, 0.1, 100}, {0.01, 0.2, 200}});
  free_rows_hold_values.tau(5) = -3;
  free_rows_hold_values.rho(7) = 9000;
  Bed full50 = make_bed({}, 50);
  for (int i = 1; i <= 50; ++i) {
    full50.z(i) = (i - 1) * 0.01;
    full50.tau(i) = 0.1;
    full50.rho(i) = 300;
  }
  const Case cases[] = {
      {"surface only", make_bed({{0, 0.1, 100}}), true},
      {"rising depths", make_bed({{0, 0.1, 100}, {0.01, 0.2, 200}, {0.05, 0.3, 300}}), true},
      {"equal depths", make_bed({{0, 0.1, 100}, {0.01, 0.2, 200}, {0.01, 0.3, 300}}), true},
      {"falling depth", make_bed({{0, 0.1, 100}, {0.02, 0.2, 200}, {0.01, 0.3, 300}}), false},
      {"negative depth in row 2", make_bed({{0, 0.1, 100}, {-0.01, 0.2, 200}}), false},
      {"surface not at 0", make_bed({{0.001, 0.1, 100}, {0.01, 0.2, 200}}), false},
      {"density 4000", make_bed({{0, 0.1, 100}, {0.01, 0.2, 4000}}), false},
      {"density just below 4000", make_bed({{0, 0.1, 3999.999}}), true},
      {"stress 0", make_bed({{0, 0, 100}}), false},
      {"density 0", make_bed({{0, 0.1, 0}}), false},
      {"negative stress in a used row", make_bed({{0, 0.1, 100}, {0.01, -0.2, 200}}), false},
      {"depth in a free row", make_bed({{0, 0.1, 100}, {0.01, 0.2, 200}, {0, 0, 0}, {0.3, 1, 1}}),
       false},
      {"stress and density of free rows are not tested", free_rows_hold_values, true},
      {"capacity 2", make_bed({{0, 0.1, 100}}, 2), false},
      {"capacity 3", make_bed({{0, 0.1, 100}}, 3), true},
      {"full capacity 50", full50, true},
      {"capacity 51",
       [] {
         Bed b = make_bed({{0, 0.1, 100}});
         b.maxbed = 51;
         return b;
       }(),
       false},
  };
  for (const Case& c : cases) EXPECT_EQ(checkbedcha(c.bed), c.valid) << c.what;
}

TEST(ProfileLaws, SurfaceValuesOfTheDefaults) {
  const Cconst c = defaults();
  EXPECT_EQ(consolidated_density(c, 0.0), 320.0);
  // Under a very large overlying mass the exponential part has vanished and the density reaches
  // its limit, 470.
  EXPECT_NEAR(consolidated_density(c, 1e6), 470.0, 1e-9);
  EXPECT_NEAR(critical_stress(c, 470.0, 0.0), 0.0622938, 1e-7);
  EXPECT_GT(critical_stress(c, 470.0, 10.0), critical_stress(c, 470.0, 1.0));
}

TEST(Bedini, SurfaceStressGivesTheMiddleCaseProfile) {
  const Cconst c = defaults();
  Bed bed;
  bed.values.fill(7.0);  // every row beyond the profile must be cleared
  // A surface value of 0.2 is read as a stress, and the surface density is the one that has this
  // strength, about 693. That lies between 470 and 1800, where the density law is rescaled.
  bedini(bed, c, 0.2);
  EXPECT_NEAR(bed.rho(1), 693.0, 0.5);
  EXPECT_NEAR(bed.tau(1), 0.2, 1e-14);
  const double depths[] = {0, 0.001, 0.005, 0.02, 0.05};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(bed.z(i), depths[i - 1]);
  EXPECT_EQ(count_nbed(bed), 5);
  EXPECT_TRUE(checkbedcha(bed));

  // Each row follows the rescaled law at its overlying mass, to the
  // bisection's tolerance on the layer thickness.
  const double rhost = 320.0;
  // The limit density a moves linearly from 470 at a surface of 320 to 1800 at a surface of 1800.
  // For 693 it is 470 + 373 * 1330 / 1480, about 805, so b is about 112. At a surface of 320 the
  // formulas give back the default law, with b = 150 and cc = 0.015.
  const double a = 470.0 + (bed.rho(1) - rhost) * (1800.0 - 470.0) / (1800.0 - rhost);
  const double b = a - bed.rho(1);
  const double cc = 0.015 * b / 150.0;
  double above = 0;
  for (int i = 2; i <= 5; ++i) {
    EXPECT_GT(bed.rho(i), bed.rho(i - 1));
    EXPECT_GT(bed.tau(i), bed.tau(i - 1));
    above += layer_mass(bed, i - 1);
    // Inverts rho = a - b * exp(-cc * mass) to get the overlying mass at which the law yields this
    // row's density. Subtracting the mass above the previous row leaves one layer's mass, and
    // dividing that by the mean of the two densities gives its thickness.
    const double mass_at_law = -std::log((a - bed.rho(i)) / b) / cc;
    const double thickness =
        2 * (mass_at_law - (above - layer_mass(bed, i - 1))) / (bed.rho(i) + bed.rho(i - 1));
    EXPECT_NEAR(thickness, bed.z(i) - bed.z(i - 1), 5e-05) << "row " << i;
    EXPECT_EQ(bed.tau(i), critical_stress(c, bed.rho(i), above));
  }
  for (int i = 6; i <= bed.maxbed; ++i) {
    EXPECT_EQ(bed.z(i), 0.0);
    EXPECT_EQ(bed.tau(i), 0.0);
    EXPECT_EQ(bed.rho(i), 0.0);
  }
}

TEST(Bedini, SurfaceValueUpTo50IsAStressAbove50ADensity) {
  const Cconst c = defaults();
  Bed stress, density;
  bedini(stress, c, 50.0);
  EXPECT_NEAR(stress.tau(1), 50.0, 1e-11);
  // Reading 50 as a stress calls for a very dense surface, while 50.0001 is taken as the density
  // itself.
  EXPECT_GE(stress.rho(1), 1800.0);
  bedini(density, c, 50.0001);
  EXPECT_NEAR(density.rho(1), 50.0001, 1e-12);  // the low case: a - b is the surface value
}

TEST(Bedini, DenseSurfaceGivesAUniformDensityWithStressesStillRising) {
  const Cconst c = defaults();
  Bed bed;
  bedini(bed, c, 1900.0);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(bed.rho(i), 1900.0);
  // The overlying-mass factor saturates within a few kg/m2.
  EXPECT_GT(bed.tau(2), 1.1 * bed.tau(1));
  for (int i = 3; i <= 5; ++i) EXPECT_GE(bed.tau(i), bed.tau(i - 1));
  // By row 5 the overlying mass has its full effect, which multiplies the surface strength by 1 +
  // 3.47 = 4.47.
  EXPECT_NEAR(bed.tau(5), bed.tau(1) * (1 + 3.47), 1e-9);
}

// Regression: with a density law that leaves the starting bracket, the
// bisection never met its tolerance and bedini never returned.
TEST(Bedini, BisectionEndsWhenTheRootLiesOutsideTheBracket) {
  Cconst c = defaults();
  c.dprofc = 1e6;  // the density jumps to dprofa within a tiny mass
  Bed bed;
  bedini(bed, c, 60.0);
  EXPECT_EQ(bed.rho(1), 60.0);
  for (int i = 2; i <= 5; ++i) {
    EXPECT_TRUE(std::isfinite(bed.rho(i))) << "row " << i;
    EXPECT_NEAR(bed.rho(i), 470.0, 1e-6) << "row " << i;
  }
}

// Depths grow with the square of the row, from 0 to 3.61 m, so layers differ in thickness. Every
// third row is 7 denser than the even trend, which gives removebed rows that stand out.
Bed twenty_rows() {
  Bed bed;
  for (int i = 1; i <= 20; ++i) {
    bed.z(i) = 0.01 * (i - 1) * (i - 1);
    bed.tau(i) = 0.1 * i;
    bed.rho(i) = 100.0 + 20.0 * i + ((i % 3 == 0) ? 7.0 : 0.0);
  }
  return bed;
}

TEST(Removebed, OneRemovalFromAFullTableKeepsTheMassAndTheLastRowsValues) {
  Bed bed = twenty_rows();
  const Bed before = bed;
  removebed(bed, -1.0);
  EXPECT_EQ(count_nbed(bed), 19);
  // A zero depth is what frees the last row. Its old stress and density stay behind, which the
  // validity check at the end accepts.
  EXPECT_EQ(bed.z(20), 0.0);
  EXPECT_EQ(bed.tau(20), before.tau(20));
  EXPECT_EQ(bed.rho(20), before.rho(20));
  EXPECT_EQ(bed.z(19), before.z(20));
  EXPECT_NEAR(table_mass(bed), table_mass(before), 1e-12 * table_mass(before));
  EXPECT_TRUE(checkbedcha(bed));
}

TEST(Removebed, RemovesTheRowStandingOutMostAboveItsNeighboursLine) {
  // Row 4 is the densest against its neighbours' line; row 3 is light.
  Bed bed = make_bed(
      {{0, 1, 100}, {0.1, 2, 110}, {0.2, 3, 90}, {0.3, 4, 180}, {0.4, 5, 140}, {0.5, 6, 150}});
  // Against the line between their neighbours, rows 2 to 5 differ by 110 - 95 = 15, 90 - 145 =
  // -55, 180 - 115 = 65 and 140 - 165 = -25, so row 4 goes. The layers between rows 2 and 5 held
  // 10 + 13.5 + 16 = 39.5 kg/m2, and a density of 133.3 in row 3 keeps that sum.
  removebed(bed, -1.0);
  EXPECT_EQ(count_nbed(bed), 5);
  EXPECT_EQ(bed.z(4), 0.4);
  EXPECT_EQ(bed.tau(4), 5.0);
  // Row 3 took up the mass between rows 2 and 5: (0.2*90 + 0.2*180 - 0.1*140)/0.3.
  EXPECT_NEAR(bed.rho(3), (0.2 * 90 + 0.2 * 180 - 0.1 * 140) / 0.3, 1e-12);
  EXPECT_EQ(bed.tau(3), 3.0);
}

TEST(Removebed, OnATieTheDeeperRowGoes) {
  // Rows 2, 3 and 4 all lie on the line: equal defects of 0.
  Bed bed = make_bed({{0, 1, 100}, {0.1, 2, 110}, {0.2, 3, 120}, {0.3, 4, 130}, {0.4, 5, 140}});
  removebed(bed, -1.0);
  // Row 5 has moved up to place 4, while rows 2 and 3 kept theirs.
  EXPECT_EQ(bed.z(4), 0.4);
  EXPECT_EQ(bed.z(3), 0.2);
  EXPECT_EQ(bed.tau(3), 3.0);
}

TEST(Removebed, RemovingRow2ChangesTheSurfaceDensityNotItsStress) {
  Bed bed = make_bed({{0, 0.5, 100}, {0.1, 2, 300}, {0.2, 3, 120}, {0.3, 4, 130}});
  const Bed before = bed;
  removebed(bed, -1.0);
  EXPECT_EQ(bed.z(2), 0.2);
  EXPECT_EQ(bed.tau(1), 0.5);
  // This gives 290. The two layers held 20 + 21 = 41 kg/m2, and the single one left holds 0.2 *
  // (290 + 120) / 2 = 41.
  EXPECT_EQ(bed.rho(1), 300 + (100.0 - 120.0) * 0.1 / 0.2);
  EXPECT_NEAR(table_mass(bed), table_mass(before), 1e-12);
}

TEST(Removebed, CountRoundsHalvesUpAndLeavesTwoRows) {
  struct Case {
    double nb;
    int rows_left;
  };
  // A negative nb asks for that many removals, rounded: -1.4 takes one row and -1.5 takes two.
  // Zero and positive values take none, and -100 stops once two rows are left.
  const Case cases[] = {{-1.0, 19}, {-0.4, 20}, {-0.5, 19}, {-1.4, 19}, {-1.5, 18},
                        {-2.0, 18}, {1.0, 20},  {0.0, 20},  {-100.0, 2}};
  for (const Case& c : cases) {
    Bed bed = twenty_rows();
    removebed(bed, c.nb);
    EXPECT_EQ(count_nbed(bed), c.rows_left) << "nb " << c.nb;
  }
}

TEST(Removebed, TwoRowsOrFewerStayUnchanged) {
  // The loop copies each bed because the elements of an initializer list are const and removebed
  // changes its argument.
  for (Bed bed : {make_bed({{0, 1, 100}}), make_bed({{0, 1, 100}, {0.1, 2, 200}})}) {
    const Bed before = bed;
    removebed(bed, -5.0);
    EXPECT_EQ(bed.values, before.values);
  }
}

}  // namespace
}  // namespace lumora
