/*
 * Pins the text that belongs to each error or warning code and the filling of the code list. Every
 * text has the same fixed length, padded with blanks, and a two-part text has its second part at a
 * fixed position, so the tests look at lengths and positions as well as words.
 */
#include "engine/codes.h"

#include <gtest/gtest.h>

#include <string>

namespace lumora {
namespace {

// For an all-blank text the search returns npos, and npos + 1 wraps to 0, so the result is empty.
std::string trimmed(const std::string& text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(Errtext, GivesTheOnePartTexts) {
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {1, "Incorrect input argument D"},
      {8, "Incorrect input argument GD"},
      {12, "Incorrect input argument RHOW"},
      {15, "Incorrect value for NBED"},
      {19, "Incorrect input argument TEMP"},
      {20, "Incorrect input argument DT"},
      {21, "Incorrect input argument TAUCWS"},
      {22, "Incorrect input argument SSCMES"},
      {23, "Incorrect input argument OBS2"},
      {24, "Incorrect input argument ROT"},
      {30, "Incorrect input argument IOPT1"},
      {107, "The cohesive algorithm is not intended for non-cohesive sediments"},
  };
  for (const auto& c : cases) {
    const std::string text = errtext(c.code);
    EXPECT_EQ(text.size(), kErrTextLength);
    EXPECT_EQ(trimmed(text), c.text) << c.code;
  }
}

TEST(Errtext, PutsTheSecondPartOfAWarningAtPosition76) {
  const std::string text = errtext(104);
  // The first part fills all 75 positions.
  EXPECT_EQ(text.substr(0, 75),
            "YALIN formula is not recommended for use with sediments smaller than 0.2mm,");
  // Index 75 is position 76, counted from 1.
  EXPECT_EQ(trimmed(text.substr(75)), "based on the results of sensitivity analyses");

  const std::string text101 = errtext(101);
  EXPECT_EQ(text101.substr(73, 2), "  ");  // a shorter first part stays blank-padded
  EXPECT_EQ(trimmed(text101.substr(75)), "0.15 mm");
}

TEST(Errtext, LeavesCodesWithoutTextBlank) {
  // Neighbours of codes that do have a text, such as 106 and 108 around 107, must not borrow it.
  for (int code : {0, -1, 26, 29, 31, 99, 100, 106, 108}) {
    EXPECT_EQ(errtext(code), std::string(kErrTextLength, ' ')) << code;
  }
}

TEST(AddCode, FillsTheNextFreePositionUntilTheListIsFull) {
  ErrList err{};
  EXPECT_TRUE(add_code(err, 20));
  EXPECT_TRUE(add_code(err, 22));
  EXPECT_EQ(err[0], 20);
  EXPECT_EQ(err[1], 22);
  EXPECT_EQ(err[2], 0);
  // Two positions are taken already, so this fills the rest exactly.
  for (int i = 2; i < kErrCount; ++i) EXPECT_TRUE(add_code(err, 23));
  EXPECT_FALSE(add_code(err, 24));
  // The refused 24 must not have replaced the last code.
  EXPECT_EQ(err[kErrCount - 1], 23);
}

}  // namespace
}  // namespace lumora
