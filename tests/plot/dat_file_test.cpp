/*
 * Checks how read_dat turns the text of a .dat file into a DatRun: curves, error marks, time
 * range, measured values and the first and last bed. The tests build their text from a header and
 * DatLine values, changing only the fields that matter, and pass it through a string stream.
 * Malformed text goes through message_of, which turns the PlotError into a string to compare. The
 * column names and used_rows are also tested directly.
 */
#include "plot/dat_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "plot/plot_error.h"
#include "run_files.h"

namespace lumora {
namespace {

using test::dat_header;
using test::dat_line;
using test::DatLine;

DatRun read(const std::string& text) {
  std::istringstream in(text);
  return read_dat(in, "run.dat");
}

// Gives an empty string when the text is read without an error. Exceptions of other types pass
// through and fail the test.
std::string message_of(const std::string& text) {
  try {
    read(text);
  } catch (const PlotError& error) {
    return error.what();
  }
  return "";
}

// The names at the edges of each numbered block are checked, so a block that is too long or too
// short shows up as a shift. The sum is 9 + 21 + 1 + 3 * 20 + 1 = 92.
TEST(DatColumns, AreTheNinetyTwoNamesOfTheHeader) {
  const std::vector<std::string>& names = dat_column_names();
  ASSERT_EQ(names.size(), 92u);
  EXPECT_EQ(names[0], "time");
  EXPECT_EQ(names[8], "nbconc");
  EXPECT_EQ(names[9], "c1");
  EXPECT_EQ(names[29], "c21");
  EXPECT_EQ(names[30], "maxbed");
  EXPECT_EQ(names[31], "z1");
  EXPECT_EQ(names[51], "Te1");
  EXPECT_EQ(names[71], "r1");
  EXPECT_EQ(names[90], "r20");
  EXPECT_EQ(names[91], "SSCmeasured");
}

TEST(ReadDat, TakesTheCurvesAndLeavesErrorLinesOut) {
  DatLine first;  // the initial line
  first.tconc = 0.05;
  DatLine second{.time = 60, .tau0eff = 0.3, .taucws = 0.4, .z = -1e-6, .tconc = 0.06};
  DatLine third{.time = 120, .tau0eff = 0.35, .taucws = 0.5, .z = -2e-6, .tconc = 0.07};
  const DatRun run = read(dat_header("Tidal flat") + dat_line(first) + dat_line(second) +
                          dat_line(DatLine{.code = 20}) + dat_line(third));
  EXPECT_EQ(run.title, "Tidal flat");
  // The error line counts here although it gives no point: 4 lines, 3 points.
  EXPECT_EQ(run.lines, 4);
  EXPECT_EQ(run.time_lo, 0);
  EXPECT_EQ(run.time_hi, 120);
  const std::vector<Point> taucws = run.taucws.points();
  ASSERT_EQ(taucws.size(), 3u);
  EXPECT_EQ(taucws[1].x, 60);
  EXPECT_EQ(taucws[1].y, 0.4);
  EXPECT_EQ(taucws[2].x, 120);  // the error line's time 0 is not a point
  EXPECT_EQ(run.tau0eff.points()[2].y, 0.35);
  EXPECT_EQ(run.z.points()[2].y, -2e-6);
  EXPECT_EQ(run.tconc.points()[0].y, 0.05);
  EXPECT_EQ(run.ssc_measured.added(), 0u);  // a run without measurements writes 0
}

TEST(ReadDat, MarksErrorLinesAtTheTimeTheRunHadReached) {
  // Error lines carry the default time 0, so their place comes from the last good line before
  // them. The first two have none and are marked at 0; the last two follow the line of 120 and are
  // marked there.
  const DatRun run =
      read(dat_header("x") + dat_line(DatLine{.code = 20}) +  // in place of the initial line
           dat_line(DatLine{.code = 20}) + dat_line(DatLine{.time = 60}) +
           dat_line(DatLine{.time = 120}) + dat_line(DatLine{.code = 21}) +
           dat_line(DatLine{.code = 20}) + dat_line(DatLine{.time = 180}));
  const std::vector<ErrorMark>& marks = run.errors.marks();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].time, 0);
  EXPECT_EQ(marks[0].lines, 2);
  EXPECT_EQ(marks[0].codes, std::vector<long long>{20});
  EXPECT_EQ(marks[1].time, 120);
  EXPECT_EQ(marks[1].lines, 2);
  // A mark lists a code once, in order of arrival: 20 twice gave one entry above, 21 and then 20
  // give two here.
  EXPECT_EQ(marks[1].codes, (std::vector<long long>{21, 20}));
  EXPECT_EQ(run.errors.lines(), 4);
  EXPECT_EQ(run.errors.codes(), (std::vector<long long>{20, 21}));
  EXPECT_EQ(run.taucws.added(), 3u);
  ASSERT_TRUE(run.start.has_value());
  EXPECT_EQ(run.start->time, 60);  // the first line that is not an error line
}

TEST(ReadDat, TakesMeasuredConcentrationsWhereThereAreSome) {
  // The middle line keeps the default of 0, which stands for no measurement, so the second point
  // is the one at 120.
  const DatRun run =
      read(dat_header("x") + dat_line(DatLine{.ssc = 0.08}) + dat_line(DatLine{.time = 60}) +
           dat_line(DatLine{.time = 120, .ssc = 0.09}));
  const std::vector<Point> measured = run.ssc_measured.points();
  ASSERT_EQ(measured.size(), 2u);
  EXPECT_EQ(measured[0].y, 0.08);
  EXPECT_EQ(measured[1].x, 120);
}

TEST(ReadDat, KeepsTheUsedRowsOfTheFirstAndLastBed) {
  DatLine start;
  DatLine end{.time = 600};
  // Five rows against the four of the default line, and other values, so that the first and last
  // bed cannot be mistaken for each other.
  end.depth = {0.0, 0.004, 0.019, 0.099, 0.3};
  end.tau = {0.15, 0.21, 0.41, 0.81, 1.2};
  end.density = {200, 260, 355, 455, 500};
  const DatRun run = read(dat_header("x") + dat_line(start) + dat_line(DatLine{.time = 60}) +
                          dat_line(end) + dat_line(DatLine{.code = 20}));
  ASSERT_TRUE(run.start && run.end);
  EXPECT_EQ(run.start->time, 0);
  EXPECT_EQ(run.start->depth, (std::vector<double>{0.0, 0.005, 0.02, 0.1}));
  EXPECT_EQ(run.start->tau, (std::vector<double>{0.12, 0.2, 0.4, 0.8}));
  EXPECT_EQ(run.end->time, 600);  // not the error line after it
  EXPECT_EQ(run.end->depth.size(), 5u);
  EXPECT_EQ(run.end->density.back(), 500);
}

TEST(UsedRows, EndAtTheFirstDepthOfZeroAfterTheFirstRow) {
  // Three blocks of 20 values, the depths first. Row 0 is the surface, whose depth is 0 by nature,
  // so a zero there does not end the bed.
  std::array<double, 60> bed{};
  EXPECT_EQ(used_rows(0, bed).depth.size(), 1u);  // a bed of its surface only
  for (int i = 0; i < 20; ++i) bed[i] = 0.01 * i;
  EXPECT_EQ(used_rows(0, bed).depth.size(), 20u);  // all rows used
  bed[7] = 0;
  bed[9] = 0;
  // The zero in row 7 ends the bed, leaving rows 0 to 6. Row 8 still has a depth but is not taken
  // up again, and the zero in row 9 changes nothing.
  EXPECT_EQ(used_rows(0, bed).depth.size(), 7u);
}

TEST(ReadDat, ARunWithoutDataLinesHasNothingToDraw) {
  const DatRun run = read(dat_header(" "));
  EXPECT_EQ(run.title, " ");  // an empty comment line is written as one blank
  EXPECT_EQ(run.lines, 0);
  // No line has set the range, so it stays inverted, with the low end above the high end.
  EXPECT_GT(run.time_lo, run.time_hi);
  EXPECT_FALSE(run.start.has_value());
}

TEST(ReadDat, NamesTheFileAndLineOfAMalformedFile) {
  const std::string good = dat_line(DatLine{});
  // Cutting at the last tab drops the last of the 92 values together with the newline, which is
  // put back.
  std::string short_line = good.substr(0, good.rfind('\t')) + "\n";
  std::string bad_time = dat_line(DatLine{});
  // The first character is the whole time value, "0". Times are read as integers, so 0.5 is
  // refused.
  bad_time.replace(0, 1, "0.5");
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"", "run.dat:1: the file is empty: expected the comment line and the column header"},
      {"Tidal flat\n", "run.dat:2: the file ends before the column header line"},
      {"Tidal flat\n" + good, "run.dat:2: column 1 of the header is \"0\", expected \"time\""},
      {dat_header("x") + good + short_line,
       "run.dat:4: expected 92 values separated by tabs, found 91"},
      {dat_header("x") + bad_time, "run.dat:3: value 1 (time) is not an integer: \"0.5\""},
  };
  // A data line has 92 values, so only the start of the text is shown on failure.
  for (const Case& c : cases) EXPECT_EQ(message_of(c.text), c.message) << c.text.substr(0, 40);
}

}  // namespace
}  // namespace lumora
