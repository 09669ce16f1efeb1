#include "varnox-core/friction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "test_blocks.h"
#include "varnox-core/oscil.h"

namespace lumora {
namespace {

constexpr double kGd = 0.00005;  // the grain diameter the driver always passes

// fricfac with the roughness of cconst on the 10 m / 8 s / 1 m wave (or no
// wave when per is 0); the fields of its result are copied into the fixture.
class FricfacTest : public ::testing::Test {
 protected:
  bool run(double uz, double z, double cdir, double per, double wdir) {
    oscil(mconst, oscl, 1.0, per, 10.0, ub);
    return take(fricfac(cconst, mconst, oscl, {uz, z, cdir, ub, per, wdir, kGd}));
  }
  bool take(const FricfacResult& result) {
    fricf = result.fricf;
    z0 = result.z0;
    fcw = result.fcw;
    ua = result.ua;
    u100 = result.u100;
    ustcws = result.ustcws;
    return result.converged;
  }
  // What every case leaves alike: the result holds nothing of an earlier call.
  void expect_common_fields() const {
    EXPECT_EQ(fricf.ustcwsb, 0);
    EXPECT_EQ(fricf.ustw, 0);
    EXPECT_EQ(fricf.rplcoef, 1);
  }

  const Mconst mconst = testing::default_mconst();
  Cconst cconst = testing::default_roughness();
  Oscl oscl;
  Fricf fricf;
  double ub = 0, z0 = 0, fcw = 0, ua = 0, u100 = 0, ustcws = 0;
};

TEST_F(FricfacTest, CurrentOnlyFollowsTheLogProfile) {
  ASSERT_TRUE(run(0.3, 1.0, 0, 0, 0));
  EXPECT_EQ(ub, 0);
  EXPECT_NEAR(fricf.ustc, 0.014089, 5e-7);
  EXPECT_NEAR(u100, 0.3, 1e-15);  // measured at 1 m
  EXPECT_EQ(ua, u100);
  EXPECT_NEAR(fricf.ustcs, 9.9499e-3, 5e-8);
  EXPECT_EQ(fcw, 0.0022);
  EXPECT_EQ(fricf.rkb, 30 * 0.0002);
  EXPECT_EQ(z0, fricf.rkb / 30);
  EXPECT_EQ(ustcws, 0);
  EXPECT_EQ(fricf.ustws, 0);
  EXPECT_EQ(fricf.phi100, 0);
  EXPECT_EQ(fricf.phib, 0);
  EXPECT_EQ(fricf.deltacw, 0);
  EXPECT_EQ(fricf.z0c, 0);
  EXPECT_EQ(fricf.ustcwse, 0);
  expect_common_fields();
}

TEST_F(FricfacTest, OrbitalVelocityBelowOneCentimetrePerSecondIsNoWave) {
  // A wave so low that ub is just under the threshold.
  oscil(mconst, oscl, 0.025, 8.0, 10.0, ub);
  ASSERT_LT(ub, static_cast<double>(0.01f));
  ASSERT_GT(ub, 0);
  ASSERT_TRUE(take(fricfac(cconst, mconst, oscl, {0.3, 1.0, 0, ub, 8.0, 0, kGd})));
  EXPECT_EQ(fcw, 0.0022);
  EXPECT_EQ(fricf.ustws, 0);
}

TEST_F(FricfacTest, WavesOnly) {
  ASSERT_TRUE(run(0.0, 1.0, 0, 8.0, 30));
  ASSERT_NEAR(ub, 0.39002, 5e-6);
  ASSERT_NEAR(oscl.ab, 0.49659, 5e-6);
  EXPECT_NEAR(fcw, 0.023196, 5e-7);
  EXPECT_NEAR(fricf.ustws, 0.042003, 5e-7);
  EXPECT_EQ(fricf.ustws, std::sqrt(0.5 * fcw * (ub * ub)));
  EXPECT_EQ(ua, 0);
  EXPECT_EQ(u100, 0);
  EXPECT_EQ(ustcws, 0);
  EXPECT_EQ(fricf.ustcs, 0);
  EXPECT_EQ(fricf.ustc, 0);
  EXPECT_EQ(fricf.deltacw, 0);
  EXPECT_EQ(fricf.phi100, 0);
  EXPECT_EQ(fricf.z0c, 0);
  EXPECT_EQ(fricf.rkb, 30 * 0.0002);
  EXPECT_EQ(z0, fricf.rkb / 30);
  expect_common_fields();
}

TEST_F(FricfacTest, WavesAndCurrent) {
  ASSERT_TRUE(run(0.3, 1.0, 0, 8.0, 30));
  EXPECT_NEAR(fricf.phi100, 0.5236, 5e-5);
  EXPECT_EQ(fricf.phib, fricf.phi100);
  EXPECT_NEAR(fcw, 0.020844, 5e-7);
  EXPECT_NEAR(fricf.ustcs, 0.021872, 5e-7);
  EXPECT_NEAR(fricf.ustws, 0.043986, 5e-7);
  EXPECT_NEAR(ustcws, 0.048592, 5e-7);
  EXPECT_EQ(fricf.ustcwse, ustcws);
  EXPECT_NEAR(fricf.deltacw, 0.049495, 5e-7);
  EXPECT_NEAR(fricf.z0c, 4.1420e-3, 5e-8);
  EXPECT_NEAR(ua, 0.13564, 5e-6);
  EXPECT_NEAR(u100, 0.3, 1e-12);  // the layer is below the 1 m of the measurement
  EXPECT_EQ(fricf.rkb, 30 * 0.0002);
  EXPECT_EQ(z0, fricf.rkb / 30);
  EXPECT_EQ(fricf.ustc, 0);
  expect_common_fields();
}

TEST_F(FricfacTest, WaveCurrentIterationTakesThreeOuterPasses) {
  oscil(mconst, oscl, 1.0, 8.0, 10.0, ub);
  const Fric2Result layer = fric2(mconst, {0.3, 1.0, 0.5235987901687622, ub, 8.0, 0.006});
  EXPECT_EQ(layer.passes, 3);
  EXPECT_EQ(layer.rkb, 0.006);  // a thick layer leaves the roughness alone
}

TEST_F(FricfacTest, AngleBetweenWavesAndCurrent) {
  struct Case {
    double cdir, wdir, degrees;
  };
  const Case cases[] = {
      {0, 30, 30}, {30, 0, 30},  {10, 190, 0}, {190, 10, 0}, {350, 10, 20}, {10, 350, 20},
      {0, 90, 90}, {0, 270, 90}, {0, 120, 60}, {45, 45, 0},  {0, 360, 0},   {100, 200, 80},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(run(0.3, 1.0, c.cdir, 8.0, c.wdir));
    EXPECT_EQ(fricf.phi100, c.degrees * 1.5707963705062866 / 90) << c.cdir << " " << c.wdir;
  }
  ASSERT_TRUE(run(0.3, 1.0, 350, 8.0, 10));
  EXPECT_NEAR(fricf.phi100, 0.34907, 5e-6);
}

TEST_F(FricfacTest, ThinWaveLayerTakesTheCurrentAlone) {
  // A very rough bed under a faint wave: the wave layer stays inside the
  // roughness length, so the current sees a roughness of its own.
  cconst.z0coh = 0.01;
  oscil(mconst, oscl, 0.03, 8.0, 10.0, ub);
  ASSERT_GE(ub, static_cast<double>(0.01f));
  ASSERT_TRUE(take(fricfac(cconst, mconst, oscl, {0.3, 2.0, 0, ub, 8.0, 30, kGd})));
  EXPECT_LE(fricf.deltacw, 0.01);
  EXPECT_EQ(fcw, static_cast<double>(0.006f));
  const double rkb = 0.3;
  const double expected_u100 = 0.3 * std::log(30 / rkb) / std::log(30 * 2.0 / rkb);
  EXPECT_EQ(u100, expected_u100);
  EXPECT_EQ(ua, u100);
  EXPECT_EQ(fricf.phib, 0);
  EXPECT_EQ(fricf.ustws, 0);
  EXPECT_EQ(fricf.ustcs, std::sqrt(0.5 * fcw * (u100 * u100)));
  EXPECT_EQ(ustcws, fricf.ustcs);
  EXPECT_EQ(fricf.ustcwse, ustcws);
  const double new_z0 = 2.0 * std::exp(-static_cast<double>(0.4f) * 0.3 / fricf.ustcs);
  EXPECT_EQ(z0, 30 * new_z0 / 30);
  EXPECT_EQ(fricf.rkb, 30 * new_z0);
  EXPECT_EQ(fricf.z0c, fricf.rkb);
  expect_common_fields();
}

TEST(Fric1, ZeroRoughnessFallsBackOnTheGrains) {
  double rkb = 0, ua = 0, u100 = 0, ustc = 0;
  fric1(0.3, 1.0, kGd, rkb, ua, u100, ustc);
  EXPECT_EQ(rkb, 2.5 * kGd);
  EXPECT_EQ(rkb, 0.000125);
  EXPECT_EQ(ustc, static_cast<double>(0.4f) * 0.3 / std::log(30 * 1.0 / 0.000125));
}

TEST(Fric3, FrictionFactorAndItsCap) {
  double fcw = 0;
  fric3(0.49659, 0.006, fcw);
  EXPECT_NEAR(fcw, 0.023196, 5e-6);
  // Roughness beyond about 0.59 of the excursion hits the cap.
  fric3(1.0, 0.58, fcw);
  EXPECT_LT(fcw, 0.28);
  fric3(1.0, 0.6, fcw);
  EXPECT_EQ(fcw, 0.28);
  fric3(1.0, 100.0, fcw);
  EXPECT_EQ(fcw, 0.28);
  // A smooth bed leaves the constant term alone.
  fric3(0.5, 0.0, fcw);
  EXPECT_EQ(fcw, std::exp(-static_cast<double>(5.977f)));
  EXPECT_NEAR(fcw, 2.5364e-3, 5e-8);
}

TEST_F(FricfacTest, ZeroCohesiveRoughness) {
  cconst.z0coh = 0;
  ASSERT_TRUE(run(0.3, 1.0, 0, 0, 0));
  EXPECT_EQ(fricf.rkb, 0.000125);
  EXPECT_EQ(z0, 0.000125 / 30);

  ASSERT_TRUE(run(0.0, 1.0, 0, 8.0, 30));
  EXPECT_EQ(fricf.rkb, 0);
  EXPECT_NEAR(fcw, 2.5364e-3, 5e-8);
}

// Regression: with a cohesive roughness of 0 the wave friction factor of the
// wave-current iteration becomes infinite and then not a number, which never
// met the convergence test, so the run hung. It now gives up and says so.
TEST_F(FricfacTest, ZeroRoughnessUnderWavesAndCurrentFailsInsteadOfHanging) {
  cconst.z0coh = 0;
  EXPECT_FALSE(run(0.3, 1.0, 0, 8.0, 30));

  EXPECT_EQ(fric2(mconst, {0.3, 1.0, 0.5, ub, 8.0, 0.0}).passes, 0);
}

}  // namespace
}  // namespace lumora
