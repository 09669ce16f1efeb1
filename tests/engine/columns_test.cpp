#include "lumora/columns.h"

#include <gtest/gtest.h>

#include <string>

namespace lumora {
namespace {

TEST(Columns, EveryColumnHasAUnitAndAMeaning) {
  for (auto columns : {table_columns(), da1_columns(), da2_columns()}) {
    for (const Column& column : columns) {
      EXPECT_FALSE(column.unit.empty()) << column.name;
      EXPECT_FALSE(column.udunits.empty()) << column.name;
      EXPECT_FALSE(column.meaning.empty()) << column.name;
    }
  }
  EXPECT_EQ(table_columns().size(), 92u);
  EXPECT_EQ(da1_columns().size(), 18u);
  EXPECT_EQ(da2_columns().size(), 27u);
  EXPECT_EQ(table_columns()[7].name, "tconc");
  EXPECT_EQ(table_columns()[11].name, "c3");
  EXPECT_EQ(table_columns()[11].number, 3);
  EXPECT_TRUE(table_columns()[0].integer);
  EXPECT_FALSE(table_columns()[2].integer);
}

// A name finds its value's place: a single column by its name, a member of a
// group by prefix and number within the group's size; the first column of a
// name wins ("z" is the elevation, "z1" the first depth).
TEST(Columns, ValueIndexFindsSinglesAndGroupMembers) {
  const struct {
    const char* name;
    int place;
  } cases[] = {{"time", 0},  {"z", 4},    {"tconc", 7},  {"c1", 9},      {"c21", 29},
               {"z1", 31},   {"z20", 50}, {"Te1", 51},   {"r1", 71},     {"r20", 90},
               {"SSCmeasured", 91}, {"c0", -1}, {"c22", -1}, {"c01", -1}, {"z21", -1},
               {"zz", -1},   {"", -1},    {"Tconc", -1}, {"c1x", -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(value_index(kCohesiveColumns, c.name), c.place) << c.name;
    if (c.place >= 0) {
      EXPECT_EQ(table_columns()[c.place].name, c.name);
    }
  }
  EXPECT_EQ(value_index(kDa1Columns, "SEDDIR"), 17);
  EXPECT_EQ(value_index(kDa2Columns, "VISC"), 26);
  EXPECT_EQ(column_of(kCohesiveColumns, "Te7")->name, "Te");
  EXPECT_EQ(column_of(kDa1Columns, "nothing"), nullptr);
}

// The columns the model does not work out say so, and only they read 0.
TEST(Columns, OnlyTheColumnsNotModelledHaveNoSource) {
  for (auto columns : {table_columns(), da1_columns(), da2_columns()}) {
    for (const Column& column : columns) {
      const bool says_zero = column.meaning.find("not modelled: 0") != std::string_view::npos;
      EXPECT_EQ(column.computed, !says_zero) << column.name;
    }
  }
}

CoreLine core_line(std::int32_t error) {
  CoreLine line;
  line.time = 600;
  line.error = error;
  line.ub = 0.5;
  line.ab = 1.5;
  line.visc = 1e-3;
  return line;
}

// An error line of the .tab table shows time 0, its code and zeros; the .da1
// line of a critical code keeps its time and code, the .da2 line its time;
// a warning keeps every value.
TEST(Columns, ErrorLinesKeepWhatTheTableSays) {
  CohesiveLine rejected;
  rejected.time = 3600;
  rejected.error = 12;
  rejected.tconc = 0.2;
  std::vector<double> tab(92, 0.0);
  tab[1] = 12;
  EXPECT_EQ(cohesive_values(rejected), tab);

  for (const std::int32_t code : {1, 99}) {
    std::vector<double> da1(18, 0.0), da2(27, 0.0);
    da1[0] = da2[0] = 600;
    da1[1] = code;
    EXPECT_EQ(da1_values(core_line(code)), da1) << code;
    EXPECT_EQ(da2_values(core_line(code)), da2) << code;
  }
  for (const std::int32_t code : {0, 100, 101}) {
    EXPECT_EQ(da1_values(core_line(code))[value_index(kDa1Columns, "UB")], 0.5) << code;
    EXPECT_EQ(da2_values(core_line(code))[value_index(kDa2Columns, "AB")], 1.5) << code;
    EXPECT_EQ(da2_values(core_line(code))[value_index(kDa2Columns, "VISC")], 1e-3) << code;
  }
}

}  // namespace
}  // namespace lumora
