#include "fit/progress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace lumora::fit {
namespace {

TEST(Progress, RedrawsOneLineAtMostEveryFifthOfASecondAndAtTheEnd) {
  std::ostringstream out;
  Progress progress(out);
  progress.update(10, 100, std::nan(""));  // the first draw, before any run succeeded
  progress.update(11, 100, 0.5);           // too soon: not drawn
  progress.update(100, 100, 0.25);         // the last run: always drawn
  progress.finish();
  const std::string text = out.str();
  EXPECT_TRUE(text.starts_with("\r10/100 runs  best -  ")) << text;
  EXPECT_EQ(text.find("11/100"), std::string::npos) << text;
  EXPECT_NE(text.find("\r100/100 runs  best 0.25  "), std::string::npos) << text;
  EXPECT_NE(text.find("runs/s"), std::string::npos);
  EXPECT_NE(text.find("0:00 left"), std::string::npos);
  // finish blanks the line and leaves the cursor at its start.
  EXPECT_TRUE(text.ends_with("\r" + std::string(79, ' ') + "\r")) << text;
}

TEST(Progress, NothingDrawnNothingCleared) {
  std::ostringstream out;
  Progress(out).finish();
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace lumora::fit
