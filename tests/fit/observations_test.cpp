#include "fit/observations.h"

#include <gtest/gtest.h>

#include "fit/fit_error.h"
#include "twin_fixture.h"

namespace lumora::fit {
namespace {

using namespace testing;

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
  sink.line(line_at(0, 0.0, 7), nullptr);  // an error line shows time 0 and zeros
  sink.line(line_at(120, 5.0), nullptr);
  const std::vector<Match>& m = sink.matches();
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[0].time, 0);
  EXPECT_EQ(m[0].model, 1.0);
  EXPECT_EQ(m[1].model, 1.5);
  EXPECT_EQ(m[1].weight, 2);
  EXPECT_EQ(m[2].model, 2.0);
  EXPECT_DOUBLE_EQ(m[3].model, 2.0 + 40.0 / 60 * 3.0);
  EXPECT_EQ(m[4].model, 5.0);
  EXPECT_EQ(m[4].observed, 5);
}

TEST(ObservationSink, OtherColumnsAsTheTablesShowThem) {
  const std::vector<Observation> observations = {{60, 0, 1}};
  ObservationSink sink(column_index("TauCWS"), observations);
  CohesiveLine line = line_at(60, 1.0);
  line.taucws = 0.25;
  sink.line(line, nullptr);
  ASSERT_EQ(sink.matches().size(), 1u);
  EXPECT_EQ(sink.matches()[0].model, 0.25);
}

TEST(ObservationSink, MeasuredLinesGiveTheirLastSubStep) {
  ObservationSink sink(kTconc);
  sink.line(line_at(0, 1.0, 0, 0.5), nullptr);  // initial line
  sink.line(line_at(60, 1.1, 0, 0.5), nullptr);
  sink.line(line_at(120, 1.2, 0, 0.5), nullptr);
  sink.end_of_data_line();                   // a 120 s line: one observation, at 120 s
  sink.line(line_at(0, 0, 21, 0), nullptr);  // a rejected line
  sink.end_of_data_line();
  sink.line(line_at(180, 1.3, 0, -1), nullptr);  // MODE 12: no measurement
  sink.end_of_data_line();
  sink.line(line_at(240, 1.4, 0, 0.9), nullptr);
  sink.end_of_data_line();
  const std::vector<Match>& m = sink.matches();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].time, 120);
  EXPECT_EQ(m[0].model, 1.2);
  EXPECT_EQ(m[0].observed, 0.5);
  EXPECT_EQ(m[1].time, 240);
  EXPECT_EQ(m[1].observed, 0.9);
}

TEST(ReadObservations, HeaderCommentsSeparatorsAndOrder) {
  const auto folder = fresh_folder("observations");
  write_text(folder / "o.tsv", "time value weight\n# a comment\n120,0.5\n\n60\t0.25\t2\r\n");
  const std::vector<Observation> o = read_observations(folder / "o.tsv");
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(o[0].time, 60);
  EXPECT_EQ(o[0].weight, 2);
  EXPECT_EQ(o[1].value, 0.5);
  EXPECT_EQ(o[1].weight, 1);
  const std::pair<const char*, const char*> bad[] = {
      {"60 0.1\n120 x\n", "o.tsv:2: expected time (s), value and an optional weight"},
      {"60 0.1 -1\n", "o.tsv:1: a weight must not be negative"},
      {"time value\n", "o.tsv: holds no observation"},
      {"60 0.1 1 4\n60 1\n", "o.tsv:1: expected time (s), value and an optional weight"},
  };
  for (const auto& [text, message] : bad) {
    write_text(folder / "o.tsv", text);
    try {
      read_observations(folder / "o.tsv");
      ADD_FAILURE() << text;
    } catch (const FitError& error) {
      EXPECT_TRUE(std::string(error.what()).ends_with(message)) << error.what();
    }
  }
  std::filesystem::remove_all(folder);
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
      if (row[1] == 0 && (at.empty() || row[0] > at.back().time)) at.push_back({row[0], 0, 1});
    }
    ObservationSink sink(column, at);
    Simulation(Parameters(), input).run(sink);
    ASSERT_EQ(sink.matches().size(), at.size()) << name;
    std::size_t k = 0;
    for (const std::vector<double>& row : table.rows()) {
      if (k < at.size() && row[1] == 0 && row[0] == at[k].time) {
        EXPECT_EQ(sink.matches()[k++].model, row[column]) << name;
      }
    }
    EXPECT_EQ(sink.reads_bed(), std::string(name) != "tconc");
  }
}

}  // namespace
}  // namespace lumora::fit
