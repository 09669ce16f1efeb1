/*
 * Pins the names, number and order of the columns in the output tables. The header lines are
 * compared as text, and the column lists behind them are checked for size, for a unit and meaning
 * in each entry and for a few entries by index.
 */
#include "engine/columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace lumora {
namespace {

// 91 tabs separate 92 names: 9 leading ones, 21 classes, maxbed, three groups of 20 for the bed
// rows, and SSCmeasured.
TEST(DatHeader, Names92Columns) {
  const std::string header = dat_header();
  EXPECT_EQ(std::count(header.begin(), header.end(), '\t'), 91);
  const std::string start = "time\tError\tTau0eff\tTauCWS\tz\tdz\tedrate\ttconc\tnbconc\tc1\tc2\t";
  EXPECT_EQ(header.substr(0, start.size()), start);
  // Tabs on both sides make the match cover whole names.
  EXPECT_NE(header.find("\tc9\tc10\t"), std::string::npos);
  EXPECT_NE(header.find("\tc21\tmaxbed\tz1\t"), std::string::npos);
  EXPECT_NE(header.find("\tz20\tTe1\t"), std::string::npos);
  EXPECT_NE(header.find("\tTe20\tr1\t"), std::string::npos);
  // The 16 characters compared reach the end of the header, so it has no trailing tab or newline.
  EXPECT_EQ(header.substr(header.size() - 16), "\tr20\tSSCmeasured");
}

TEST(CoreHeaders, AreTheFixedLines) {
  EXPECT_EQ(
      da1_header(),
      "DT\tERR\tUB\tFCW\tUA\tU100\tUSTCWS\tUSTCW\tZ0\tFALL\tRHEIGHT\tRLENGTH\tC0A\tQS\tQSDIR\t"
      "SEDM\tSED\tSEDDIR");
  EXPECT_EQ(
      da2_header(),
      "IRUN\tAB\tWL\tUSTCRB\tUSTCRS\tUSTUP\tZ0C\tPHIB\tPHI100\tDELTACW\tUSTCS\tUSTWS\tUSTCWSE\t"
      "USTCWSB\tUSTC\tUSTW\tRPLCOEF\tTB1\tTB2\tTS1\tTS2\tPERBED\tPERSUSP\tC0\tTAOCWS\tRHOW\tVISC");
}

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
  // Indices count from 0: c1 follows nine columns and stands at 9, so c3 is at 11.
  EXPECT_EQ(table_columns()[11].name, "c3");
  EXPECT_EQ(table_columns()[11].number, 3);
  EXPECT_TRUE(table_columns()[0].integer);
  EXPECT_FALSE(table_columns()[2].integer);
}

}  // namespace
}  // namespace lumora
