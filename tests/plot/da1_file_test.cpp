/*
 * Checks read_da1 on text held in string streams, so the name passed with it serves only to head
 * the messages. One test reads good text and checks the line count, the two curves and the time
 * range. The other reads malformed texts and compares what each PlotError says.
 */
#include "plot/da1_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "plot/plot_error.h"
#include "run_files.h"

namespace lumora {
namespace {

using test::da1_header;
using test::da1_line;

TEST(ReadDa1, TakesCurrentAndWavesAndLeavesCriticalErrorsOut) {
  // The second line carries code 2 and gives no point, yet it counts as a line: 4 lines, 3 points.
  // Code 107 is a warning and stays.
  std::istringstream in(da1_header() + da1_line(60, 0, 0.3, 0.5) + da1_line(60, 2, 0, 0) +
                        da1_line(120, 107, 0.35, 0.55) + da1_line(180, 0, 0.2, 0.6));
  const Da1Run run = read_da1(in, "run.da1");
  EXPECT_EQ(run.lines, 4);
  const std::vector<Point> u100 = run.u100.points();
  const std::vector<Point> ub = run.ub.points();
  ASSERT_EQ(u100.size(), 3u);  // a warning keeps its values
  EXPECT_EQ(u100[1].x, 120);
  EXPECT_EQ(u100[1].y, 0.55);
  EXPECT_EQ(ub[2].y, 0.2);
  EXPECT_EQ(run.time_lo, 60);
  EXPECT_EQ(run.time_hi, 180);
}

TEST(ReadDa1, NamesTheFileAndLineOfAMalformedFile) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The last case cuts the "60" off a good line and puts a 6 and a capital letter O in its place.
  const Case cases[] = {
      {"", "run.da1:1: the file ends before the column header line"},
      {test::dat_header("x"),  // a .dat file in its place
       "run.da1:1: expected a column header of 18 names separated by tabs, found 1 name"},
      {da1_header() + da1_line(60, 0, 0.3, 0.5) + "60\t0\n",
       "run.da1:3: expected 18 values separated by tabs, found 2"},
      {da1_header() + "6O" + da1_line(60, 0, 0.3, 0.5).substr(2),
       "run.da1:2: value 1 (DT) is not a number: \"6O\""},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    // Stays empty when nothing is thrown, which then fails the comparison.
    std::string message;
    try {
      read_da1(in, "run.da1");
    } catch (const PlotError& error) {
      message = error.what();
    }
    EXPECT_EQ(message, c.message);
  }
}

}  // namespace
}  // namespace lumora
