/*
 * Pins down, blank by blank, how numbers are turned into text and how a writer joins them with
 * strings into lines. The append functions fill a caller's character array, so small helpers wrap
 * them for comparison with literals. The writer tests then cover its two targets: the console
 * target breaks a long line and ends it with a newline, while the buffer target keeps one line of
 * fixed length and drops what does not fit. In both, finish() hands over the text.
 */
#include "text/freeform_write.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace lumora {
namespace {

// What append_integer returns marks where the text ends, so no terminating zero is needed. The
// array must hold the longest case, " -2147483648", which is 12 characters.
std::string integer_text(std::int32_t value) {
  char text[kMaxIntegerChars];
  return std::string(text, append_integer(text, value));
}

// The array is sized by kRealRoom, while the tests hold the finished text against the separate
// limit kMaxRealChars.
std::string real_text(double value) {
  char text[kRealRoom];
  return std::string(text, append_real(text, value));
}

TEST(AppendInteger, WritesABlankTheSignAndTheDigits) {
  struct Case {
    std::int32_t value;
    const char* text;
  };
  const Case cases[] = {
      {0, " 0"},
      {-7, " -7"},
      {20, " 20"},
      {1000, " 1000"},
      {std::numeric_limits<std::int32_t>::max(), " 2147483647"},
      {std::numeric_limits<std::int32_t>::min(), " -2147483648"},
  };
  for (const Case& c : cases) EXPECT_EQ(integer_text(c.value), c.text) << c.value;
}

// Fixed form runs from 0.0001 to below 1e9 after rounding to nine digits; outside that range an
// exponent of three digits follows.
TEST(AppendReal, WritesNineDigitsWithAForcedPoint) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {60.0, "  60."},
      {-0.001, " -0.001"},
      {1.5e-06, "  1.5E-006"},
      {2.5e+10, "  2.5E+010"},
      {0.5, "  0.5"},
      {-2.25, " -2.25"},
      {123456789, "  123456789."},
      {1e-05, "  1.E-005"},
      {0.0001, "  0.0001"},
      {0.0, "  0."},
      {-0.0, "  0."},  // not below zero: a blank, not "-"
      {0.1, "  0.1"},
      {1.0 / 3, "  0.333333333"},
      {-2.0 / 3, " -0.666666667"},
      {100000000, "  100000000."},
      {1e9, "  1.E+009"},
      {1234567890, "  1.23456789E+009"},
      {123456789.5, "  123456790."},  // exact tie: to the even digit
      {123456788.5, "  123456788."},
      {999999999.5, "  1.E+009"},     // rounding carries into the exponent
      {9.9999999999e-5, "  0.0001"},  // the rounded value decides fixed form
      {9.9999999e-5, "  9.9999999E-005"},
      {-1e-300, " -1.E-300"},
      {std::numeric_limits<double>::max(), "  1.79769313E+308"},
      {std::numeric_limits<double>::min(), "  2.22507386E-308"},
      {std::numeric_limits<double>::denorm_min(), "  4.94065646E-324"},
      {kInf, "  INF."},
      {-kInf, " -INF."},
      {kNan, "  NAN."},
      {-kNan, "  NAN."},  // the sign bit is set, but NaN is not below zero
  };
  for (const Case& c : cases) {
    const std::string text = real_text(c.value);
    EXPECT_EQ(text, c.text) << c.value;
    EXPECT_LE(text.size(), static_cast<std::size_t>(kMaxRealChars));
  }
}

// A blank, the sign, nine digits, the point and "E-300" make 17 characters. Testing for equality
// also shows that the limit is no larger than needed.
TEST(AppendReal, LongestTextFitsTheLimit) {
  EXPECT_EQ(real_text(-1.23456789e-300).size(), static_cast<std::size_t>(kMaxRealChars));
}

// Only the blanks go and a minus sign stays: 60 shrinks from five characters to three.
TEST(AppendRealTrimmed, LeavesOutTheLeadingBlanks) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{60.0, "60."},         {-0.001, "-0.001"},  {1.5e-06, "1.5E-006"},
               {0.0, "0."},           {-0.0, "0."},        {-2.0 / 3, "-0.666666667"},
               {999999999.5, "1.E+009"}, {-1e-300, "-1.E-300"},
               {std::numeric_limits<double>::infinity(), "INF."},
               {-std::numeric_limits<double>::infinity(), "-INF."},
               {std::numeric_limits<double>::quiet_NaN(), "NAN."}};
  for (const auto& c : cases) {
    char text[kRealRoom];
    EXPECT_EQ(std::string(text, append_real_trimmed(text, c.value)), c.text) << c.value;
  }
}

using Target = FreeformWriter::Target;

TEST(FreeformWriter, MixesIntegersRealsAndTexts) {
  FreeformWriter writer(Target::console, kConsoleLineLength);
  writer.integer(60).integer(0).real(0.5);
  EXPECT_EQ(writer.finish(), " 60 0  0.5\n");
  // The two blanks before 20 are the text's own trailing one and the number's; the closing "." is
  // joined on without any.
  EXPECT_EQ(console_line("NBED must not be larger than ", 20, "."),
            " NBED must not be larger than  20.\n");
  EXPECT_EQ(console_line("x =", 0.1f), " x =  0.100000001\n");  // widened, then written
  EXPECT_EQ(console_line(), "\n");
}

// The line breaks as soon as its length would reach 80, not only when it would pass it, so the
// sixteenth value moves although it would fill the line exactly.
TEST(FreeformWriter, ConsoleMovesAValueThatReachesColumn80ToANewLine) {
  FreeformWriter writer(Target::console, kConsoleLineLength);
  for (int i = 0; i < 16; ++i) writer.real(0.5);  // five characters each
  std::string first_line;
  for (int i = 0; i < 15; ++i) first_line += "  0.5";  // 75 + 5 reaches 80
  EXPECT_EQ(writer.finish(), first_line + "\n  0.5\n");
}

// Neither the blank nor the sign is counted. With -12 the test is still 77 + 2 = 79, so the value
// stays and the line grows to 81, whereas 123 gives 77 + 3 = 80 and moves.
TEST(FreeformWriter, IntegerLineTestCountsItsDigitsOnly) {
  const std::string text(76, 'a');  // with its leading blank, the line is 77 long
  EXPECT_EQ(console_line(text, 12), " " + text + " 12\n");  // 77 + 2 < 80: the line gets 80 long
  EXPECT_EQ(console_line(text, -12), " " + text + " -12\n");
  EXPECT_EQ(console_line(text, 123), " " + text + "\n 123\n");
  EXPECT_EQ(console_line(text, 12, 5), " " + text + " 12\n 5\n");
  EXPECT_EQ(console_line(text, 0.5), " " + text + "\n  0.5\n");  // a real counts all five
}

// With its blank the first text takes 79 columns, so "bc" moves and gets a blank of its own.
// Within a line, texts are joined without one.
TEST(FreeformWriter, TextOnANewLineGetsItsBlank) {
  const std::string long_text(78, 'a');
  EXPECT_EQ(console_line(long_text, "bc"), " " + long_text + "\n bc\n");
  EXPECT_EQ(console_line("ab", "cd "), " abcd \n");  // trailing blanks are kept
}

// A text too long for any line is written whole where it starts, giving 101 characters here, with
// no empty line before it.
TEST(FreeformWriter, AValueThatStartsALineIsNeverMoved) {
  const std::string long_text(100, 'a');
  EXPECT_EQ(console_line(long_text), " " + long_text + "\n");
  EXPECT_EQ(console_line(long_text, long_text), " " + long_text + "\n " + long_text + "\n");
}

// The buffer target adds no newline, and even an empty writer yields the full ten blanks.
TEST(FreeformWriter, BufferIsBlankFilledToItsLength) {
  FreeformWriter writer(Target::buffer, 10);
  writer.integer(3);
  EXPECT_EQ(writer.finish(), " 3        ");
  EXPECT_EQ(writer.finish(), "          ");  // finish leaves the writer empty
}

// Three reals take 15 characters and the fourth would reach 20, so it is dropped. The integer
// after it would still fit, but the first loss closes the line to later values as well.
TEST(FreeformWriter, BufferLosesTheValueThatDoesNotFitAndAllAfterIt) {
  FreeformWriter writer(Target::buffer, 20);
  writer.real(1.5).real(2.5).real(3.5).real(4.5).integer(1).text("x");
  EXPECT_EQ(writer.finish(), "  1.5  2.5  3.5     ");
}

// A value at the start of the line is cut instead of dropped: the blank and five letters fill the
// six columns, and the integer is lost.
TEST(FreeformWriter, BufferCutsAFirstValueLongerThanTheLine) {
  FreeformWriter writer(Target::buffer, 6);
  writer.text("abcdefgh").integer(1);
  EXPECT_EQ(writer.finish(), " abcde");
}

}  // namespace
}  // namespace lumora
