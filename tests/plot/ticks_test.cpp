/*
 * Checks the axis scales made from a data range and the labels of their ticks. nice_scale widens
 * the range to round ends that are themselves ticks, while inner_scale keeps the ends at the data,
 * plus a margin, and puts round ticks inside. tick_label needs the scale as well as the tick.
 * Tables of ranges drive the tests, and the last one checks only bounds, for extreme spans.
 */
#include "plot/ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace lumora {
namespace {

TEST(NiceScale, CoversTheDataWithRoundTicks) {
  struct Case {
    double lo, hi;
    bool include_zero;
    double scale_lo, scale_hi, step;
  };
  const Case cases[] = {
      {0, 37.45, false, 0, 40, 10},     // a run of 37.45 h
      {0.12, 0.55, true, 0, 0.6, 0.1},  // stresses from 0
      {0.12, 0.55, false, 0.1, 0.55, 0.05},
      {0, 16666.6, false, 0, 18000,
       2000},  // not 0 to 20000 by 5000 {-0.2317, 0, false, -0.25, 0, 0.05},
      {180, 450, false, 150, 450, 50},
      {3e-7, 2.2e-6, false, 0, 2.5e-6, 5e-7},
      {1e6, 2.6e7, false, 0, 3e7, 5e6},
  };
  for (const Case& c : cases) {
    const AxisScale scale = nice_scale(c.lo, c.hi, c.include_zero);
    // The tolerance follows the size of the axis, since the cases reach from 2.5e-6 to 3e7: a
    // fixed 1e-12 would ask for exact equality at 3e7, where neighbouring doubles lie about 4e-9
    // apart.
    EXPECT_NEAR(scale.lo, c.scale_lo, 1e-12 * c.scale_hi) << c.lo << " " << c.hi;
    EXPECT_NEAR(scale.hi, c.scale_hi, 1e-12 * c.scale_hi) << c.lo << " " << c.hi;
    EXPECT_NEAR(scale.step, c.step, 1e-12 * c.step) << c.lo << " " << c.hi;
    // Fatal, because front() and back() below are undefined on an empty list.
    ASSERT_GE(scale.ticks.size(), 4u);
    EXPECT_LE(scale.ticks.size(), 12u);
    EXPECT_DOUBLE_EQ(scale.ticks.front(), scale.lo);
    EXPECT_DOUBLE_EQ(scale.ticks.back(), scale.hi);
  }
}

TEST(NiceScale, PadsAConstantValue) {
  struct Case {
    double value;
    bool include_zero;
    double scale_lo, scale_hi;
  };
  const Case cases[] = {
      {0, true, 0, 1},   // a concentration that stays 0
      {0, false, 0, 1},  // a run of one line at time 0
      {5, false, 4.5, 5.5},
      {-0.5, false, -0.55, -0.45},
      {0.3, true, 0, 0.3},                // with zero included it is no longer constant
      {1200.0000001, false, 1080, 1320},  // differs in digits no file keeps
  };
  for (const Case& c : cases) {
    // 1200.0000001 gets a slightly larger upper end; the other cases pass their value as both
    // ends.
    const double hi = c.value == 1200.0000001 ? 1200.0000002 : c.value;
    const AxisScale scale = nice_scale(c.value, hi, c.include_zero);
    // The listed ends are the least the scale must cover; rounding may widen it, but to no more
    // than four times their width. For 5 they are 4.5 and 5.5, so the scale may span at most 4.
    EXPECT_LE(scale.lo, c.scale_lo + 1e-12) << c.value;
    EXPECT_GE(scale.hi, c.scale_hi - 1e-12) << c.value;
    EXPECT_LT(scale.lo, scale.hi) << c.value;
    // Padding must not push a scale below zero when the value itself is not negative.
    if (c.value >= 0) {
      EXPECT_GE(scale.lo, 0) << c.value;
    }
    EXPECT_LE(scale.hi - scale.lo, 4 * (c.scale_hi - c.scale_lo)) << c.value;
  }
}

TEST(NiceScale, WithoutDataRunsFromZeroToOne) {
  const double inf = std::numeric_limits<double>::infinity();
  // A lower end above the upper one means no data; inf and -inf are what a running minimum and
  // maximum hold before the first value.
  for (const auto& [lo, hi] : {std::pair{1.0, -1.0}, std::pair{inf, -inf}}) {
    const AxisScale scale = nice_scale(lo, hi, false);
    EXPECT_EQ(scale.lo, 0);
    EXPECT_EQ(scale.hi, 1);
  }
}

TEST(TickLabel, WritesAsManyDecimalsAsTheStepNeeds) {
  struct Case {
    double lo, hi;
    std::vector<std::string> labels;
  };
  // The step sets the decimals for the whole axis: 0.05 makes -0.2 read -0.20, yet zero stays a
  // plain 0.
  const Case cases[] = {
      {0, 37.45, {"0", "10", "20", "30", "40"}},
      {0, 0.55, {"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6"}},
      {-0.25, 0, {"-0.25", "-0.20", "-0.15", "-0.10", "-0.05", "0"}},
      {0, 0.0004, {"0", "0.0001", "0.0002", "0.0003", "0.0004"}},
      {0, 2.2e-6, {"0", "5.0E-07", "1.0E-06", "1.5E-06", "2.0E-06", "2.5E-06"}},
      {0, 2.6e7, {"0", "5.0E+06", "1.0E+07", "1.5E+07", "2.0E+07", "2.5E+07", "3.0E+07"}},
  };
  for (const Case& c : cases) {
    const AxisScale scale = nice_scale(c.lo, c.hi, false);
    std::vector<std::string> labels;
    for (double tick : scale.ticks) labels.push_back(tick_label(tick, scale));
    EXPECT_EQ(labels, c.labels) << c.lo << " " << c.hi;
  }
}

TEST(InnerScale, EndsWhereTheDataEndAndTicksRoundNumbersInside) {
  struct Case {
    double lo, hi;
    bool include_zero;
    double margin;
    double scale_lo, scale_hi;
    std::vector<double> ticks;
  };
  // The margin is a share of the span, added at both ends: -9.23 to 0 with 0.05 gives 9.23 * 0.05
  // = 0.4615, hence -9.6915 to 0.4615. A constant 0.3 is first padded to 0.27 to 0.33, then
  // widened by 0.06 * 0.05 = 0.003.
  const Case cases[] = {
      {0, 37.5, false, 0, 0, 37.5, {0, 10, 20, 30}},         // a run of 37.5 h
      {0, 6.25, false, 0, 0, 6.25, {0, 1, 2, 3, 4, 5, 6}},   // 6.25 h
      {0, 288, false, 0, 0, 288, {0, 50, 100, 150, 200, 250}},  // 12 d in hours
      {0.05, 1.0, true, 0.05, -0.05, 1.05, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},  // stresses
      {-9.23, 0, false, 0.05, -9.6915, 0.4615, {-8, -6, -4, -2, 0}},
      {0, 0, false, 0, 0, 1, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},  // one line at 0 s
      {0.3, 0.3, false, 0.05, 0.267, 0.333, {0.27, 0.28, 0.29, 0.3, 0.31, 0.32, 0.33}},  // padded
  };
  for (const Case& c : cases) {
    const AxisScale scale = inner_scale(c.lo, c.hi, c.include_zero, c.margin);
    EXPECT_NEAR(scale.lo, c.scale_lo, 1e-9) << c.lo << " " << c.hi;
    EXPECT_NEAR(scale.hi, c.scale_hi, 1e-9) << c.lo << " " << c.hi;
    ASSERT_EQ(scale.ticks.size(), c.ticks.size()) << c.lo << " " << c.hi;
    for (std::size_t i = 0; i < c.ticks.size(); ++i) {
      EXPECT_NEAR(scale.ticks[i], c.ticks[i], 1e-9) << c.lo << " " << c.hi;
    }
  }
}

// Any finite data, however wide or narrow its span (a fitted parameter's
// range of -1e308 to 1e308, say): both scales stay finite, ordered and
// ticked, with no overflow on the way (the sanitizer build checks that).
TEST(Scales, StayFiniteForAnySpan) {
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kTiny = std::numeric_limits<double>::denorm_min();
  // For -kMax to kMax the plain difference hi - lo overflows to infinity, and half of kTiny rounds
  // to zero. The infinite pair must give finite scales too.
  const std::pair<double, double> ranges[] = {
      {-1e308, 1e308}, {-kMax, kMax}, {0, kMax},       {-kMax, -kMax}, {kMax, kMax},
      {1e300, 1e308},  {0, kTiny},    {kTiny, kTiny},  {-kTiny, kTiny}, {1e-300, 2e-300},
      {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()},
  };
  for (const auto& [lo, hi] : ranges) {
    for (const bool include_zero : {false, true}) {
      const AxisScale nice = nice_scale(lo, hi, include_zero);
      const AxisScale inner = inner_scale(lo, hi, include_zero, 0.05);
      for (const AxisScale& scale : {nice, inner}) {
        EXPECT_TRUE(std::isfinite(scale.lo) && std::isfinite(scale.hi)) << lo << " " << hi;
        EXPECT_LT(scale.lo, scale.hi) << lo << " " << hi;
        EXPECT_GT(scale.step, 0) << lo << " " << hi;
        ASSERT_GE(scale.ticks.size(), 3u) << lo << " " << hi;
        EXPECT_LE(scale.ticks.size(), 12u) << lo << " " << hi;
        for (const double tick : scale.ticks) {
          EXPECT_TRUE(std::isfinite(tick)) << lo << " " << hi;
          EXPECT_FALSE(tick_label(tick, scale).empty());
        }
      }
    }
  }
}

}  // namespace
}  // namespace lumora
