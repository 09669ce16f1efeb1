#include "plot/steps.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

std::vector<double> flat(const std::vector<Point>& points) {
  std::vector<double> out;
  for (const Point& p : points) {
    out.push_back(p.x);
    out.push_back(p.y);
  }
  return out;
}

TEST(StepCorners, EachValueHoldsFromThePreviousTimeToItsOwn) {
  // An initial line at 0 s (value 0), then three sub-steps.
  const std::vector<Point> dat = {{0, 0}, {60, 0.4}, {120, 0.4}, {180, 0.1}};
  EXPECT_EQ(flat(step_corners(dat)),
            (std::vector<double>{0, 0.4, 60, 0.4, 60, 0.4, 120, 0.4, 120, 0.1, 180, 0.1}));
  // The first sub-step of a .da1 file starts where the run starts.
  const std::vector<Point> da1 = {{60, 0.3}, {120, 0.5}};
  EXPECT_EQ(flat(step_corners(da1, 0.0)), (std::vector<double>{0, 0.3, 60, 0.3, 60, 0.5, 120, 0.5}));
}

TEST(StepCorners, LeavesACurveTooShortForAStep) {
  EXPECT_TRUE(step_corners({}).empty());
  EXPECT_TRUE(step_corners({}, 0.0).empty());
  EXPECT_EQ(flat(step_corners({{0, 0.2}})), (std::vector<double>{0, 0.2}));
  EXPECT_EQ(flat(step_corners({{60, 0.2}}, 0.0)), (std::vector<double>{0, 0.2, 60, 0.2}));
}

}  // namespace
}  // namespace lumora
