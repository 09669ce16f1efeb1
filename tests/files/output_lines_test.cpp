/*
 * Pins, character for character, the fixed text around the tables: their header lines, the message
 * that lists an input line's codes, and the title made from the input's first line. The tests
 * share no state, so each can run alone.
 */
#include "files/output_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace lumora {
namespace {

// 92 names need 91 tabs, as no tab ends the line. The searches pin the joins between numbered
// groups, so a group that is one name short or long shows up.
TEST(DatHeader, Names92Columns) {
  const std::string header = dat_header();
  EXPECT_EQ(std::count(header.begin(), header.end(), '\t'), 91);
  const std::string start = "time\tError\tTau0eff\tTauCWS\tz\tdz\tedrate\ttconc\tnbconc\tc1\tc2\t";
  EXPECT_EQ(header.substr(0, start.size()), start);
  EXPECT_NE(header.find("\tc9\tc10\t"), std::string::npos);
  EXPECT_NE(header.find("\tc21\tmaxbed\tz1\t"), std::string::npos);
  EXPECT_NE(header.find("\tz20\tTe1\t"), std::string::npos);
  EXPECT_NE(header.find("\tTe20\tr1\t"), std::string::npos);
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

// Zero entries of the list are left out: three codes set give three numbers, a full list gives
// kErrCount of them.
TEST(CodeLine, ListsEveryCodeOfTheLine) {
  ErrList err{};
  err[0] = 20;
  err[1] = 22;
  err[2] = 23;
  EXPECT_EQ(code_line(14, err), "Input line 14: error/warning codes 20 22 23");
  err.fill(17);
  std::string all = "Input line 3: error/warning codes";
  for (int i = 0; i < kErrCount; ++i) all += " 17";
  EXPECT_EQ(code_line(3, err), all);
}

// Other modes keep the tabs of the title; mode 14 turns each tab into one blank.
TEST(DatTitle, AnnouncesTheFlumeCorrectionInMode14) {
  std::string line1 = "Flume\t\trun 3";
  line1.resize(80, ' ');
  EXPECT_EQ(dat_title(line1, 10), "Flume\t\trun 3");
  EXPECT_EQ(dat_title(line1, 14), "Flume  run 3 (corrected for diffusion from Gyroflume)");

  // Trailing tabs become blanks before the note is appended after the text.
  std::string tabbed = "Flume\t";
  tabbed.resize(80, ' ');
  EXPECT_EQ(dat_title(tabbed, 14), "Flume (corrected for diffusion from Gyroflume)");

  // A blank title still keeps one blank, so in mode 14 two stand before the bracket.
  const std::string blank(80, ' ');
  EXPECT_EQ(dat_title(blank, 10), " ");
  EXPECT_EQ(dat_title(blank, 14), "  (corrected for diffusion from Gyroflume)");

  // The title is cut to 80 characters.
  const std::string long_title(70, 'x');
  // 70 letters leave room for 10 characters of the note.
  std::string padded = long_title;
  padded.resize(80, ' ');
  EXPECT_EQ(dat_title(padded, 14), long_title + " (correcte");
}

}  // namespace
}  // namespace lumora
