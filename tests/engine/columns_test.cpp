#include "lumora/columns.h"

#include <gtest/gtest.h>

#include <string>

namespace lumora {
namespace {

TEST(Columns, EveryColumnHasAUnitAndAMeaning) {
  for (auto columns : {table_columns(), da1_columns(), da2_columns()}) {
    for (const Column& column : columns) {
      EXPECT_FALSE(column.unit.empty()) << column.name;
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

}  // namespace
}  // namespace lumora
