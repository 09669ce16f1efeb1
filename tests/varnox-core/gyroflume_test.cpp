/*
 * Checks how gyrodiff takes a sub-step's sediment loss out of both the modelled classes and the
 * measured value. The loss is proportional to the excess over an exchange concentration. The part
 * taken from the measurement adds up in the Gyroflume state, which has to be carried from call to
 * call because each data line brings a fresh measurement.
 */
#include "varnox-core/gyroflume.h"

#include <gtest/gtest.h>

#include <numeric>

namespace lumora {
namespace {

// One class holding all the sediment, the others empty.
Conc one_class(double c) {
  Conc conc{};
  conc[0] = c;
  return conc;
}

// The 0.0 makes accumulate add in double; an int 0 would truncate every partial sum.
double sum(const Conc& conc) { return std::accumulate(conc.begin(), conc.end(), 0.0); }

// 60 s at rotation 1: a concentration c loses (c - obs2) * 0.0861.
constexpr double kMinute = 60;
constexpr double kObs2 = 0.01;

TEST(Gyrodiff, RemovesTheLossOfASubStepFromModelAndMeasurement) {
  Conc conc = one_class(0.03);
  // 0.03 and 0.02 fill the tconc of 0.05; scaling both by one factor keeps their ratio at 1.5.
  conc[4] = 0.02;
  double sscmes = 0.08;
  Gyroflume state;
  gyrodiff(0.05, conc, kMinute, sscmes, kObs2, 1.0, state);
  // The classes sum to tconc - L(tconc), each keeping its share.
  EXPECT_DOUBLE_EQ(sum(conc), 0.05 - 0.04 * 0.0861);
  EXPECT_DOUBLE_EQ(conc[0] / conc[4], 1.5);
  EXPECT_DOUBLE_EQ(sscmes, 0.08 - 0.07 * 0.0861);
  EXPECT_DOUBLE_EQ(state.tdiff, 0.07 * 0.0861);
}

TEST(Gyrodiff, ASecondLineLosesTheFirstLinesLossAndItsOwn) {
  Gyroflume state;
  Conc conc = one_class(0.05);
  double first = 0.08;  // each data line brings its measured value anew
  gyrodiff(0.05, conc, kMinute, first, kObs2, 1.0, state);
  double second = 0.08;
  gyrodiff(sum(conc), conc, kMinute, second, kObs2, 1.0, state);
  // The carried 0.006027 comes off first, leaving 0.073973; the line's own loss is then taken from
  // that, not from 0.08.
  const double after_first = 0.08 - 0.07 * 0.0861;
  EXPECT_DOUBLE_EQ(second, after_first - (after_first - kObs2) * 0.0861);
  EXPECT_DOUBLE_EQ(state.tdiff, 0.07 * 0.0861 + (after_first - kObs2) * 0.0861);
}

TEST(Gyrodiff, AFlumeAtRestScalesByOneAndStartsTheLossAgain) {
  Conc conc = one_class(0.05);
  double sscmes = 0.08;
  // A nonzero start shows that the carried loss is cleared, not merely left at zero.
  Gyroflume state{0.004};
  gyrodiff(0.05, conc, kMinute, sscmes, kObs2, 0.0, state);
  EXPECT_EQ(conc[0], 0.05);
  EXPECT_EQ(sscmes, 0.08);
  EXPECT_EQ(state.tdiff, 0.0);
}

TEST(Gyrodiff, TheRestLimitIsTheSinglePrecisionHundredth) {
  const double at_limit = static_cast<double>(0.01f);  // just below the double 0.01
  Conc conc = one_class(0.05);
  double sscmes = 0.08;
  Gyroflume state{0.004};
  gyrodiff(0.05, conc, kMinute, sscmes, kObs2, at_limit, state);
  EXPECT_EQ(sscmes, 0.08);
  EXPECT_EQ(state.tdiff, 0.0);
  EXPECT_LT(conc[0], 0.05);  // the model still loses sediment

  gyrodiff(0.05, conc, kMinute, sscmes, kObs2, 0.01, state);
  EXPECT_LT(sscmes, 0.08);
  EXPECT_GT(state.tdiff, 0.0);
}

TEST(Gyrodiff, AnEmptyWaterColumnChangesNothing) {
  Conc conc{};
  double sscmes = 0.08;
  Gyroflume state{0.004};
  gyrodiff(0.0, conc, kMinute, sscmes, kObs2, 1.0, state);
  EXPECT_EQ(sum(conc), 0.0);
  EXPECT_EQ(sscmes, 0.08);
  // Unlike a flume at rest, an empty column keeps the carried loss, and does not subtract it
  // either.
  EXPECT_EQ(state.tdiff, 0.004);
}

TEST(Gyrodiff, NoLossWhenTheFlumeHoldsTheExchangeConcentration) {
  Conc conc = one_class(kObs2);
  double sscmes = kObs2;
  Gyroflume state;
  gyrodiff(kObs2, conc, kMinute, sscmes, kObs2, 1.0, state);
  EXPECT_EQ(conc[0], kObs2);
  EXPECT_EQ(sscmes, kObs2);
  EXPECT_EQ(state.tdiff, 0.0);
}

}  // namespace
}  // namespace lumora
