#include "varnox-core/oscil.h"

#include <gtest/gtest.h>

#include <cmath>

#include "test_blocks.h"

namespace lumora {
namespace {

class OscilTest : public ::testing::Test {
 protected:
  const Mconst mconst = testing::default_mconst();
  // Stale values, to show that every call overwrites all three results.
  Oscl oscl{.ab = 7, .wl = 7};
  double ub = 7;
};

TEST_F(OscilTest, TenMetresEightSecondsOneMetre) {
  EXPECT_EQ(oscil(mconst, oscl, 1.0, 8.0, 10.0, ub), 4);
  EXPECT_NEAR(oscl.wl, 70.898, 0.0005);
  EXPECT_NEAR(ub, 0.39002, 0.000005);
  EXPECT_NEAR(oscl.ab, 0.49659, 0.000005);
  // The wave number times depth behind them: wl = wl0 * tanh(rkd).
  const double pi = mconst.pi;
  const double wl0 = mconst.g * 64.0 / (pi + pi);
  EXPECT_NEAR(std::atanh(oscl.wl / wl0), 0.8862, 0.00005);
  EXPECT_NEAR((pi + pi) / 8.0 * (pi + pi) / 8.0 * 10.0 / mconst.g, 0.6288, 0.00005);
  // The orbit's amplitude is the velocity over the radian frequency.
  EXPECT_DOUBLE_EQ(oscl.ab, ub / ((pi + pi) / 8.0));
}

TEST_F(OscilTest, NoPeriodMeansNoWaves) {
  EXPECT_EQ(oscil(mconst, oscl, 1.0, 0.0, 10.0, ub), 0);
  EXPECT_EQ(ub, 0);
  EXPECT_EQ(oscl.ab, 0);
  EXPECT_EQ(oscl.wl, 0);
}

TEST_F(OscilTest, DeepWaterDoesNotReachTheBed) {
  EXPECT_EQ(oscil(mconst, oscl, 1.0, 5.0, 100.0, ub), 0);
  EXPECT_EQ(ub, 0);
  EXPECT_EQ(oscl.ab, 0);
  EXPECT_EQ(oscl.wl, 0);
}

TEST_F(OscilTest, DepthOfExactlyTwoDeepWaterLengthsIsStillSolved) {
  // The depth at which d / wl0 is 2 to the last bit.
  const double pi = mconst.pi;
  const double per = 4.0;
  const double wl0 = mconst.g * (per * per) / (pi + pi);
  const double d = 2 * wl0;
  ASSERT_EQ(d / wl0, 2.0);
  EXPECT_GT(oscil(mconst, oscl, 1.0, per, d, ub), 0);
  EXPECT_GT(oscl.wl, 0);
  EXPECT_GT(ub, 0);
  // Just deeper: nothing.
  EXPECT_EQ(oscil(mconst, oscl, 1.0, per, std::nextafter(d, 1e9), ub), 0);
  EXPECT_EQ(oscl.wl, 0);
}

TEST_F(OscilTest, FlatSeaStillHasAWaveLength) {
  EXPECT_EQ(oscil(mconst, oscl, 0.0, 8.0, 10.0, ub), 4);
  EXPECT_EQ(ub, 0);
  EXPECT_EQ(oscl.ab, 0);
  EXPECT_NEAR(oscl.wl, 70.898, 0.0005);
}

}  // namespace
}  // namespace lumora
