#include "text/lines.h"

#include <gtest/gtest.h>

#include <string>

namespace lumora {
namespace {

TEST(Lastch, FindsTheEndOfTheText) {
  struct Case {
    std::string buffer;
    int expected;
  };
  const Case cases[] = {
      {"     ", 1},   // all blank
      {"x    ", 1},   // one character in position 1
      {" x   ", 2},
      {"ab   ", 2},
      {"abcde", 5},   // no trailing blank
      {"a\t   ", 2},  // a tab is text
      {"x", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(lastch(c.buffer), c.expected) << '"' << c.buffer << '"';
}

std::string tabbed(std::string buffer) {
  linetab(buffer);
  return buffer;
}

TEST(Linetab, TurnsBlankRunsIntoTabs) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {" 60 0  0.5     ", "60\t0\t0.5       "},
      {"      ", "      "},
      {" x    ", "x     "},
      {"a\tb  c ", "a\tb\tc  "},  // an existing tab stays an ordinary character
      {"   lead", "lead   "},
      {"abc", "abc"},
      {"a b", "a\tb"},
  };
  for (const Case& c : cases) EXPECT_EQ(tabbed(c.in), c.out) << '"' << c.in << '"';
}

TEST(Linetab, LeavesCharactersAfterTheTextAlone) {
  std::string buffer = " a  b      ";
  linetab(std::span<char>(buffer.data(), 6));  // the buffer is the first 6 characters
  EXPECT_EQ(buffer, "a\tb        ");
}

}  // namespace
}  // namespace lumora
