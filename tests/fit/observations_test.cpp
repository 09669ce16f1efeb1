/*
 * Tests how observations are read from text files and how a sink pairs them with the lines of a
 * simulation. read_observations turns a file and a format into times, values and weights, or
 * throws a FitError whose whole text is compared. An ObservationSink is fed lines in time order,
 * either by hand or by a real run, and its matches are read afterwards. Built with observations it
 * interpolates the model at their times; built without them it takes the measured value carried by
 * the lines, one per data line. The parsing of ISO time stamps, which the reader's dated formats
 * rest on, is tested on its own.
 */
#include "fit/observations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>

#include "fit/fit_error.h"
#include "fit/iso_time.h"
#include "text/freeform_read.h"
#include "twin_fixture.h"

namespace lumora::fit {
namespace {

using namespace testing;

// Sets just the fields these tests look at; the others keep the defaults of CohesiveLine.
CohesiveLine line_at(std::int32_t time, double tconc, std::int32_t error = 0, double sscmes = 0) {
  CohesiveLine line;
  line.time = time;
  line.error = error;
  line.tconc = tconc;
  line.sscmes = sscmes;
  return line;
}

const std::size_t kTconc = column_index("tconc");

TEST(ObservationSink, ValueAtALineOrInterpolatedBetweenTwo) {
  const std::vector<Observation> observations = {
      {-10, 9, 1},               // before the first line: no model value
      {0, 1, 1},                 // on the initial line
      {30, 2, 2},                // half way from 0 to 60
      {60, 3, 1},                // on a line
      {100, 4, 1},               // across an error line: between 60 and 120
      {120, 5, 1}, {500, 6, 1},  // after the last line: no model value
  };
  ObservationSink sink(kTconc, observations);
  sink.line(line_at(0, 1.0), nullptr);
  sink.line(line_at(60, 2.0), nullptr);
  // Taken as a normal line, this one would put a zero between 60 and 120 and spoil the match at
  // 100.
  sink.line(line_at(0, 0.0, 7), nullptr);  // an error line shows time 0 and zeros
  sink.line(line_at(120, 5.0), nullptr);
  const std::vector<Match>& m = sink.matches();
  // Seven observations less the two outside the lines, at -10 and 500. The matches keep the order
  // of the observations.
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[0].time, 0);
  EXPECT_EQ(m[0].model, 1.0);
  // Half way between 1.0 and 2.0. The weight 2 is passed on and does not change the model value.
  EXPECT_EQ(m[1].model, 1.5);
  EXPECT_EQ(m[1].weight, 2);
  EXPECT_EQ(m[2].model, 2.0);
  // 40 of the 60 seconds from line to line: 2 + 2/3 * 3 = 4.
  EXPECT_DOUBLE_EQ(m[3].model, 2.0 + 40.0 / 60 * 3.0);
  EXPECT_EQ(m[4].model, 5.0);
  EXPECT_EQ(m[4].observed, 5);
}

TEST(ObservationSink, OtherColumnsAsTheTablesShowThem) {
  const std::vector<Observation> observations = {{60, 0, 1}};
  ObservationSink sink(column_index("TauCWS"), observations);
  CohesiveLine line = line_at(60, 1.0);
  // Differs from the tconc of 1.0 on the same line, so reading the wrong column would show.
  line.taucws = 0.25;
  sink.line(line, nullptr);
  ASSERT_EQ(sink.matches().size(), 1u);
  EXPECT_EQ(sink.matches()[0].model, 0.25);
}

TEST(ObservationSink, MeasuredLinesGiveTheirLastSubStep) {
  // Without a list of observations the measured value comes from sscmes of the lines themselves.
  ObservationSink sink(kTconc);
  sink.line(line_at(0, 1.0, 0, 0.5), nullptr);  // initial line
  sink.line(line_at(60, 1.1, 0, 0.5), nullptr);
  sink.line(line_at(120, 1.2, 0, 0.5), nullptr);
  // The call closes the group, and only its last line counts: 120 s with model 1.2. The lines at 0
  // and 60 leave no match although they carry a measurement too.
  sink.end_of_data_line();                   // a 120 s line: one observation, at 120 s
  sink.line(line_at(0, 0, 21, 0), nullptr);  // a rejected line
  sink.end_of_data_line();
  sink.line(line_at(180, 1.3, 0, -1), nullptr);  // MODE 12: no measurement
  sink.end_of_data_line();
  sink.line(line_at(240, 1.4, 0, 0.9), nullptr);
  sink.end_of_data_line();
  const std::vector<Match>& m = sink.matches();
  // The rejected line and the one with sscmes -1 give nothing, which leaves the lines at 120 and
  // 240.
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].time, 120);
  EXPECT_EQ(m[0].model, 1.2);
  EXPECT_EQ(m[0].observed, 0.5);
  EXPECT_EQ(m[1].time, 240);
  EXPECT_EQ(m[1].observed, 0.9);
}

// The observations as (time, value, weight).
std::vector<std::array<double, 3>> triples(const std::vector<Observation>& observations) {
  // Arrays of numbers compare as a whole, so one expectation covers a full list.
  std::vector<std::array<double, 3>> out;
  for (const Observation& o : observations) out.push_back({o.time, o.value, o.weight});
  return out;
}

// Empty column names mean columns by position. The where text becomes the prefix of each refusal,
// and scale multiplies the values, not the weights.
ObservationFormat named(std::string time, std::string value, std::string weight = "",
                        double scale = 1) {
  ObservationFormat format;
  format.where = "fit.toml:7";
  format.time = std::move(time);
  format.value = std::move(value);
  format.weight = std::move(weight);
  format.scale = scale;
  return format;
}

TEST(ReadObservations, SeparatorsHeadersGapsScaleAndTimeStamps) {
  ObservationFormat dated = named("Date", "SSC_mg_l", "", 0.001);
  // Stamps become seconds after this start. For example 01:20:30+01:00 is 00:20:30 UTC, hence
  // 1230, and 00:30 without a zone is read as UTC, hence 1800.
  dated.start = parse_iso_time("2026-03-01T00:00:00Z");
  const struct {
    const char* name;
    const char* text;
    ObservationFormat format;
    std::vector<std::array<double, 3>> expected;
  } cases[] = {
      {"blanks, a header by position, a comment, CR LF",
       "time value weight\r\n# a comment\r\n60 0.25 2\r\n\r\n120  0.5 1\r\n", {},
       {{60, 0.25, 2}, {120, 0.5, 1}}},
      {"tabs, no header: the third column is the weight", "60\t0.25\t2\n120\t0.5\t1\n", {},
       {{60, 0.25, 2}, {120, 0.5, 1}}},
      {"commas", "60,0.25\n120, 0.5\n", {}, {{60, 0.25, 1}, {120, 0.5, 1}}},
      {"semicolons with decimal commas, as spreadsheets write them", "t;v\n60;0,25\n120;1,5\n",
       {}, {{60, 0.25, 1}, {120, 1.5, 1}}},
      {"columns by name, an unnamed third column ignored, scale, gaps",
       "\"Date\",\"SSC_mg_l\",\"w\"\n60,250,2\n90,NA,2\n120,,2\n150,nan,2\n180,500,3\n",
       named("Date", "SSC_mg_l", "", 0.001), {{60, 0.25, 1}, {180, 0.5, 1}}},
      {"the weight named", "Date\tSSC_mg_l\tw\n60\t250\t2\n120\t500\t\n",
       named("Date", "SSC_mg_l", "w", 0.001), {{60, 0.25, 2}, {120, 0.5, 1}}},
      {"ISO time stamps from the start, zones as written",
       "Date,SSC_mg_l\n2026-03-01T00:10:00Z,250\n2026-03-01 01:20:30+01:00,500\n"
       "2026-03-01T00:30,100\n",
       dated, {{600, 0.25, 1}, {1230, 0.5, 1}, {1800, 0.1, 1}}},
      {"a cut last line is left out", "60 0.25\n120 0.5\n180 0.7", {},
       {{60, 0.25, 1}, {120, 0.5, 1}}},
  };
  const testing_files::TempFolder folder_scratch;
  const std::filesystem::path folder = folder_scratch.path();
  for (const auto& c : cases) {
    write_text(folder / "o.csv", c.text);
    std::vector<std::string> notes;
    EXPECT_EQ(triples(read_observations(folder / "o.csv", c.format, &notes)), c.expected)
        << c.name;
    // A last line without its newline may have lost digits, so it is dropped and a note is left; a
    // complete file leaves no note.
    EXPECT_EQ(notes.size(), std::string(c.text).back() == '\n' ? 0u : 1u) << c.name;
  }
  std::filesystem::remove_all(folder);
}

TEST(ReadObservations, RefusalsNameTheStudyLineTheFileAndItsLine) {
  ObservationFormat stamped = named("", "");
  // With a start set, a stamp is allowed, so 30 February is refused as a date that does not exist
  // and not for want of a start.
  stamped.start = 0;
  const struct {
    const char* text;
    ObservationFormat format;
    const char* message;  // after "fit.toml:7: FOLDER/o.csv"
  } cases[] = {
      {"600\t2,55\n", named("", ""), ":1: 2,55: a decimal comma? Observations use a decimal point"},
      {"time value\n600 2,55\n", named("", ""),
       ":2: 2,55: a decimal comma? Observations use a decimal point"},
      {"60 0.1\n6OO 2.5\n", named("", ""), ":2: \"6OO\" is no time"},
      {"time value\n60 0.1\nx y\n", named("", ""),
       ":3: a line of names where observations were expected"},
      {"60 0.1\n120 x\n", named("", ""), ":2: \"120 x\" mixes names and numbers"},
      {"120 0.1\n60 0.2\n", named("", ""), ":2: the time 60 goes back from the line before"},
      {"2026-03-01 0.1\n", named("", ""),
       ":1: \"2026-03-01\" is a time stamp: give the experiment the time of its input's first "
       "data line (start = \"...\")"},
      {"2026-02-30T00:00:00Z 0.1\n", stamped, ":1: \"2026-02-30T00:00:00Z\" is no time"},
      {"60 0.1 -1\n", named("", ""), ":1: a weight must not be negative"},
      {"60 0.1 1 4\n", named("", ""), ":1: expected time (s), value and an optional weight"},
      {"time value\n60 NA\n", named("", ""), ": holds no observation"},
      {"Date SSC\n60 0.1\n", named("Date", "SSC_mg_l"),
       ":1: value = \"SSC_mg_l\" names no column of the header (Date, SSC)"},
      {"60 0.1\n", named("Date", ""),
       ": the columns are named by the study, but the file has no header line"},
  };
  const testing_files::TempFolder folder_scratch;
  const std::filesystem::path folder = folder_scratch.path();
  for (const auto& c : cases) {
    write_text(folder / "o.csv", c.text);
    try {
      read_observations(folder / "o.csv", c.format);
      // Reached only if nothing was thrown.
      ADD_FAILURE() << c.text;
    } catch (const FitError& error) {
      EXPECT_EQ(error.what(), "fit.toml:7: " + (folder / "o.csv").string() + c.message);
    }
  }
  std::filesystem::remove_all(folder);
}

TEST(ReadObservations, OnlyRegularFilesOfLinesOfBoundedLength) {
  const testing_files::TempFolder folder_scratch;
  const std::filesystem::path folder = folder_scratch.path();
  // Nobody writes to this pipe, so a plain blocking open for reading would hang the test instead
  // of failing it.
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "adir");
  for (const std::string name : {"pipe", "adir", "missing"}) {
    const std::string path = (folder / name).string();
    try {
      read_observations(path, named("", ""));
      ADD_FAILURE() << name;
    } catch (const FitError& error) {
      EXPECT_EQ(error.what(), "fit.toml:7: Error during opening of the file " + path);
    }
  }
  try {
    // A device that never ends and never gives a newline: it has to be refused at opening, before
    // a line is looked for.
    read_observations("/dev/zero", named("", ""));
    ADD_FAILURE() << "/dev/zero";
  } catch (const FitError& error) {
    EXPECT_EQ(std::string(error.what()), "fit.toml:7: Error during opening of the file /dev/zero");
  }
  // One character over the limit, on the second line, so that the message has to count past a good
  // first line.
  write_text(folder / "long.tsv", "60 0.1\n" + std::string(kMaxLineLength + 1, '1') + "\n");
  try {
    read_observations(folder / "long.tsv", named("", ""));
    ADD_FAILURE() << "long line";
  } catch (const FitError& error) {
    EXPECT_EQ(error.what(), "fit.toml:7: " + (folder / "long.tsv").string() +
                                ":2: the line is longer than 1048576 characters");
  }
  std::filesystem::remove_all(folder);
}

TEST(IsoTime, StampsAndTheirZones) {
  EXPECT_EQ(parse_iso_time("1970-01-01"), 0.0);
  EXPECT_EQ(parse_iso_time("2026-03-01T00:00:00Z"), 1772323200.0);
  // Two o'clock at +02:00 is midnight UTC, the same instant as the line above.
  EXPECT_EQ(parse_iso_time("2026-03-01T02:00+02:00"), 1772323200.0);
  EXPECT_EQ(parse_iso_time("2024-02-29 12:00:00.5"), 1709208000.5);
  // Covers a month 13, 29 February outside a leap year, hour 24, text after the zone and a short
  // year. A bare 600 fails as well: in observation files such a number is a time in seconds.
  for (const char* bad : {"2026-13-01", "2025-02-29", "2026-03-01T24:00", "2026-03-01T00:00Zx",
                          "26-03-01", "600", ""}) {
    EXPECT_FALSE(parse_iso_time(bad)) << bad;
  }
}

// The sink asks for the bed profile only when its column shows it: a column
// of the profile, or one beside it, matches the run's own table.
TEST(ObservationSink, BedColumnsComeFromTheRun) {
  const Case input = Case::from_file(std::string(LUMORA_SOURCE_DIR) + "/examples/tidal.in");
  MemorySink table;
  Simulation(Parameters(), input).run(table);
  for (const char* name : {"r2", "z3", "tconc"}) {
    const std::size_t column = column_index(name);
    std::vector<Observation> at;
    for (const std::vector<double>& row : table.rows()) {
      // Takes rows with 0 in the second column whose time moves forward, so a repeated time gives
      // one observation, from its first row. The observed value 0 is a filler; only the model side
      // is compared.
      if (row[1] == 0 && (at.empty() || row[0] > at.back().time)) at.push_back({row[0], 0, 1});
    }
    ObservationSink sink(column, at);
    // A second run of the same input. Each observation lies exactly on a line, so the values must
    // be equal without interpolation.
    Simulation(Parameters(), input).run(sink);
    ASSERT_EQ(sink.matches().size(), at.size()) << name;
    std::size_t k = 0;
    for (const std::vector<double>& row : table.rows()) {
      // k moves on only at a match, which keeps the table and the matches in step.
      if (k < at.size() && row[1] == 0 && row[0] == at[k].time) {
        EXPECT_EQ(sink.matches()[k++].model, row[column]) << name;
      }
    }
    // r2 and z3 need the bed profile; tconc does not.
    EXPECT_EQ(sink.reads_bed(), std::string(name) != "tconc");
  }
}

}  // namespace
}  // namespace lumora::fit
