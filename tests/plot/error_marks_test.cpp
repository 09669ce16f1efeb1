/*
 * Checks how ErrorMarks gathers error lines: lines in a row with the same time share a mark, and
 * marks are joined when there are too many, with their line counts added up.
 */
#include "plot/error_marks.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(ErrorMarks, GatherTheErrorLinesOfOneTime) {
  ErrorMarks marks;
  marks.add(0, 20);
  marks.add(0, 20);
  marks.add(300, 21);
  marks.add(300, 20);
  marks.add(0, 22);  // a time can come again (a step of negative length)
  // The return to 0 opens a mark of its own: 2 lines at 0, 2 at 300 and 1 at 0.
  ASSERT_EQ(marks.marks().size(), 3u);
  EXPECT_EQ(marks.marks()[0].lines, 2);
  EXPECT_EQ(marks.marks()[1].codes, (std::vector<long long>{21, 20}));
  EXPECT_EQ(marks.marks()[2].time, 0);
  EXPECT_EQ(marks.lines(), 5);
  EXPECT_EQ(marks.codes(), (std::vector<long long>{20, 21, 22}));
}

TEST(ErrorMarks, StayBoundedForARunFullOfErrors) {
  ErrorMarks marks(8);
  // The codes run through 1 to 30, enough to fill the list of codes to its limit.
  for (int i = 0; i < 1000; ++i) marks.add(60.0 * i, 1 + i % 30);
  EXPECT_LE(marks.marks().size(), 8u);
  long long lines = 0;
  for (const ErrorMark& mark : marks.marks()) {
    lines += mark.lines;
    EXPECT_LE(mark.codes.size(), ErrorMarks::kMaxCodes);
  }
  EXPECT_EQ(lines, 1000);  // joined, none lost
  EXPECT_EQ(marks.marks().front().time, 0);
  EXPECT_EQ(marks.codes().size(), ErrorMarks::kMaxCodes);
}

}  // namespace
}  // namespace lumora
