/*
 * Pins what iniconst writes into the three constant blocks, and how the power helpers behave once
 * those constants change. Blocks runs iniconst on construction, so each test starts from the
 * defaults and can alter its own copy freely. Most defaults are compared exactly, because a
 * rounding change here would carry into the exact comparisons of the other cohesive tests.
 */
#include "cohesive/params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace lumora {
namespace {

struct Blocks {
  Cconst cconst;
  Wsclass wsclass;
  Mconst mconst;
  Blocks() { iniconst(cconst, wsclass, mconst); }
};

TEST(Iniconst, ClassVelocitiesSpanFourDecadesFivePerDecade) {
  const Blocks b;
  const auto& wsc = b.wsclass.wsc;
  EXPECT_EQ(wsc[0], 1e-05);
  EXPECT_DOUBLE_EQ(wsc[5], 0.0001);
  EXPECT_DOUBLE_EQ(wsc[10], 0.001);
  EXPECT_DOUBLE_EQ(wsc[15], 0.01);
  EXPECT_DOUBLE_EQ(wsc[20], 0.1);
  EXPECT_NEAR(wsc[1], 1.58489e-05, 1e-10);
  EXPECT_NEAR(wsc[2], 2.51189e-05, 1e-10);
  EXPECT_NEAR(wsc[3], 3.98107e-05, 1e-10);
  EXPECT_NEAR(wsc[4], 6.30957e-05, 1e-10);
  for (int i = 1; i < nbconc; ++i) {
    // Five equal steps make a factor of 10, so neighbouring classes differ by 10^0.2, about 1.585.
    EXPECT_NEAR(wsc[i] / wsc[i - 1], std::pow(10.0, 0.2), 1e-12) << "class " << i + 1;
  }
  // The array is longer than the class count; the entries past the last class must stay zero.
  for (int i = nbconc; i < 30; ++i) EXPECT_EQ(wsc[i], 0.0);
}

// Deposition takes the logarithms from the block: they must be the very
// values log10 gives for the velocities.
TEST(Iniconst, KeepsTheLogarithmOfEachClassVelocity) {
  const Blocks b;
  for (int i = 0; i < nbconc; ++i) {
    EXPECT_EQ(b.wsclass.log10wsc[i], std::log10(b.wsclass.wsc[i])) << "class " << i + 1;
  }
}

TEST(Iniconst, ErodedMudWeightsAreANormalisedWindowOfSeven) {
  const Blocks b;
  EXPECT_EQ(b.cconst.nbnorm, 7);
  EXPECT_EQ(b.cconst.midnorm, 4);
  // Weights fall off as exp(-k*k/4.5) with the distance k from the centre: at k = 3, 0.270682 *
  // exp(-2) = 0.036633.
  const double expected[7] = {0.036633, 0.111281, 0.216745, 0.270682, 0.216745, 0.111281, 0.036633};
  double sum = 0.0;
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(b.cconst.wsnorm[i], expected[i], 5e-7) << "weight " << i + 1;
    sum += b.cconst.wsnorm[i];
  }
  // Released mud is shared out by these weights, so a sum other than 1 would create or lose mass.
  EXPECT_NEAR(sum, 1.0, 1e-15);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(b.cconst.wsnorm[i], b.cconst.wsnorm[6 - i], 1e-15);
  for (int i = 7; i < 15; ++i) EXPECT_EQ(b.cconst.wsnorm[i], 0.0);
}

TEST(Iniconst, DefaultsAndPhysicalConstants) {
  const Blocks b;
  const Cconst& c = b.cconst;
  EXPECT_EQ(c.csulva, 159.4);
  EXPECT_EQ(c.tmulva, 0.001054);
  EXPECT_EQ(c.trulva, 0.0013);
  EXPECT_EQ(c.rkero, 5.88);
  EXPECT_EQ(c.e0, 1.95e-05);
  EXPECT_EQ(c.cdisrupt, 0.001);
  EXPECT_EQ(c.clim1, 0.1);
  EXPECT_EQ(c.clim2, 2.0);
  EXPECT_EQ(c.kfloc, 0.001);
  EXPECT_EQ(c.mfloc, 1.0);
  EXPECT_EQ(c.rhoclay, 2600.0);
  EXPECT_EQ(c.ctaudep, 10.0);
  EXPECT_EQ(c.prs, 0.0);
  EXPECT_EQ(c.rhomud, 50.0);
  EXPECT_EQ(c.dprofa, 470.0);
  EXPECT_EQ(c.dprofb, 150.0);
  EXPECT_EQ(c.dprofc, 0.015);
  EXPECT_EQ(c.dprofd, 0.0);
  EXPECT_EQ(c.dprofe, 0.0);
  EXPECT_EQ(c.consoa, 1e-05);
  // With rhomud = 50 and terob = 3, fresh mud gets a critical stress of 6e-10 * 50^3 = 7.5e-05 Pa.
  EXPECT_EQ(c.teroa, 6e-10);
  EXPECT_EQ(c.terob, 3.0);
  EXPECT_EQ(c.teroc, 3.47);
  EXPECT_EQ(c.terod, -1.915);
  EXPECT_EQ(c.cdragred, -0.0893);
  EXPECT_EQ(c.z0coh, 0.0002);
  EXPECT_EQ(c.fcwcoh, 0.0022);
  EXPECT_EQ(c.wsclay, 5);
  EXPECT_EQ(c.docompact, 0);

  // g is the single-precision 9.81, not the double.
  EXPECT_EQ(b.mconst.g, static_cast<double>(9.81f));
  EXPECT_NE(b.mconst.g, 9.81);
  EXPECT_NEAR(b.mconst.g, 9.8100004196167, 1e-13);
  EXPECT_EQ(b.mconst.pi, 3.141592653589793);
}

TEST(Iniconst, SecondCallRestoresTheDefaults) {
  const Blocks fresh;
  Blocks b;
  b.cconst.csulva = 1;
  b.cconst.cdragred = 0.5;
  b.cconst.wsclay = 9;
  b.cconst.docompact = 1;
  b.cconst.nbnorm = 3;
  b.cconst.wsnorm[0] = 7;
  b.wsclass.wsc[3] = 0;
  b.wsclass.log10wsc[3] = 0;
  b.mconst.g = 10;
  iniconst(b.cconst, b.wsclass, b.mconst);

  // A byte comparison also covers the fields not altered above, and any padding, so iniconst has
  // to leave the whole block identical.
  EXPECT_EQ(std::memcmp(&b.cconst, &fresh.cconst, sizeof(Cconst)), 0);
  EXPECT_EQ(b.wsclass.wsc, fresh.wsclass.wsc);
  EXPECT_EQ(b.wsclass.log10wsc, fresh.wsclass.log10wsc);
  EXPECT_EQ(b.mconst.g, fresh.mconst.g);
  EXPECT_EQ(b.mconst.pi, fresh.mconst.pi);
}

// The stored powers must be the very doubles that std::pow gives, and a
// parameter changed after fix_powers (as a parameter file does) must not be
// served the stale power of its old value.
TEST(FixPowers, ServesTheSamePowersAndFollowsChangedParameters) {
  Blocks b;
  EXPECT_EQ(rhoclay_pow_mfloc(b.cconst), std::pow(b.cconst.rhoclay, b.cconst.mfloc));
  EXPECT_EQ(fresh_mud_tau(b.cconst), b.cconst.teroa * std::pow(b.cconst.rhomud, b.cconst.terob));

  // No fix_powers call follows these changes on purpose: the helpers themselves must notice that
  // the stored power belongs to other values.
  b.cconst.mfloc = 1.1;
  b.cconst.rhomud = 60.0;
  EXPECT_EQ(rhoclay_pow_mfloc(b.cconst), std::pow(b.cconst.rhoclay, 1.1));
  EXPECT_EQ(fresh_mud_tau(b.cconst), b.cconst.teroa * std::pow(60.0, b.cconst.terob));
  b.cconst.terob = -1.0;
  b.cconst.rhomud = -0.0;
  fix_powers(b.cconst);
  // The stored power is -infinity and the right one +infinity. A check with == would take the two
  // zeros as the same parameter and serve the wrong sign.
  b.cconst.rhomud = 0.0;  // equal to -0.0, yet its power has the other sign
  EXPECT_EQ(fresh_mud_tau(b.cconst), b.cconst.teroa * std::pow(0.0, -1.0));
  // NaN equals nothing, itself included, so the result is tested with isnan instead of EXPECT_EQ.
  b.cconst.rhoclay = std::nan("");
  fix_powers(b.cconst);
  EXPECT_TRUE(std::isnan(rhoclay_pow_mfloc(b.cconst)));
}

}  // namespace
}  // namespace lumora
