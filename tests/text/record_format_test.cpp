/*
 * Checks numbers written into columns of fixed width and the lines built from them. The format
 * functions return one field padded on the left, and the I, F and E cases show asterisks when the
 * number does not fit. Record chains such fields with texts, skips, column moves and line ends,
 * and str() gives the result with a closing newline.
 */
#include "text/record_format.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace lumora {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// One row for the F, E and G tests: the arguments in call order, then the expected text.
struct Field {
  int w;
  int d;
  double x;
  const char* text;
};

// A minus sign takes a column too, so -99 fills a width of 3 and -100 no longer fits.
TEST(FormatI, RightAlignsOrFillsAsterisks) {
  EXPECT_EQ(format_i(3, 1000), "***");
  EXPECT_EQ(format_i(3, 999), "999");
  EXPECT_EQ(format_i(3, -5), " -5");
  EXPECT_EQ(format_i(3, -99), "-99");
  EXPECT_EQ(format_i(3, -100), "***");
  EXPECT_EQ(format_i(5, 0), "    0");
}

// The zero before the point is given up before the field turns to asterisks: -0.5 needs five
// columns with it, four without, and fails in three. Infinity and NaN are in lower case here,
// unlike in the E and G forms.
TEST(FormatF, RoundsAndAligns) {
  const Field cases[] = {
      {10, 6, 1e-05, "  0.000010"},
      {16, 8, 0.05, "      0.05000000"},
      {4, 2, 0.5, "0.50"},
      {3, 2, 0.5, ".50"},  // one column short: the leading zero goes
      {2, 2, 0.5, "**"},
      {5, 2, -0.5, "-0.50"},
      {4, 2, -0.5, "-.50"},
      {3, 2, -0.5, "***"},
      {5, 2, -0.001, " 0.00"},  // rounds to zeros: no "-"
      {6, 1, -0.0, "   0.0"},
      {5, 0, 2.5, "   2."},  // C's rounding: the tie goes to the even digit
      {5, 0, 3.5, "   4."},
      {8, 2, 123.456, "  123.46"},
      {5, 1, kInf, "  inf"},
      {5, 1, -kInf, " -inf"},
      {5, 1, kNan, "  nan"},
      {2, 1, -kInf, "**"},
  };
  for (const Field& c : cases) {
    EXPECT_EQ(format_f(c.w, c.d, c.x), c.text) << "F" << c.w << "." << c.d << " of " << c.x;
  }
}

// The fraction lies between 0.1 and 1, so 0.05 is 0.5 times ten to the -1. Point, five digits and
// four exponent columns need a width of at least 10. "Infinity" shortens to "Inf" when the width
// is too small for the whole word and its sign.
TEST(FormatE, WritesAFractionAndTheExponent) {
  const Field cases[] = {
      {12, 5, 0.05, " 0.50000E-01"},
      {11, 5, 0.05, "0.50000E-01"},
      {10, 5, 0.05, ".50000E-01"},  // no column free for the zero
      {9, 5, 0.05, "*********"},
      {12, 5, -0.05, "-0.50000E-01"},
      {11, 5, -0.05, "-.50000E-01"},
      {12, 5, 0.0, " 0.00000E+00"},
      {12, 3, 12345.678, "   0.123E+05"},
      {10, 3, 0.99999999, " 0.100E+01"},  // rounding carries into the exponent
      {12, 5, 1e100, " 0.10000+101"},     // three exponent digits: no "E"
      {12, 5, 1e-100, " 0.10000E-99"},
      {12, 5, 1e-101, " 0.10000-100"},
      {8, 1, 2.0, " 0.2E+01"},
      {12, 5, kInf, "    Infinity"},
      {7, 5, kInf, "    Inf"},
      {2, 5, kInf, "**"},
      {12, 5, -kInf, "   -Infinity"},
      {8, 5, -kInf, "    -Inf"},
      {12, 5, kNan, "         NaN"},
  };
  for (const Field& c : cases) {
    EXPECT_EQ(format_e(c.w, c.d, c.x), c.text) << "E" << c.w << "." << c.d << " of " << c.x;
  }
}

// Zero and sizes from 0.1 to below 1e5 take fixed form with five significant digits, so 20 gets
// three decimals. Four blanks then stand where the exponent would be.
TEST(FormatG, ChoosesFixedOrExponentForm) {
  const Field cases[] = {
      {12, 5, 0.5, " 0.50000    "},
      {12, 5, 20.0, "  20.000    "},
      {12, 5, 0.05, " 0.50000E-01"},
      {12, 5, 0.0, "  0.0000    "},
      {12, 5, 100, "  100.00    "},
      {12, 5, -0.5, "-0.50000    "},
      {12, 5, 0.1, " 0.10000    "},
      {12, 5, 0.099, " 0.99000E-01"},
      {12, 5, 99999.0, "  99999.    "},
      {12, 5, 99999.9, " 100000.    "},  // decided on the unrounded value
      {12, 5, 1e5, " 0.10000E+06"},
      {10, 3, 1.0, "  1.00    "},
      {12, 5, kInf, "    Infinity"},
      {12, 5, kNan, "         NaN"},
  };
  for (const Field& c : cases) {
    EXPECT_EQ(format_g(c.w, c.d, c.x), c.text) << "G" << c.w << "." << c.d << " of " << c.x;
  }
}

TEST(Record, PlacesFieldsLikeAFormat) {
  EXPECT_EQ(Record().i(3, 7).skip(1).text("abc").str(), "  7 abc\n");
  EXPECT_EQ(Record().text("x=").f(10, 6, 1e-05).e(12, 5, 0.05).g(12, 5, 0.5).str(),
            "x=  0.000010 0.50000E-01 0.50000    \n");
}

// A skip only moves the position. The blanks appear when later text is placed beyond the end, so a
// skip before a line end leaves no trace.
TEST(Record, SkipWritesBlanksOnlyBeforeFurtherOutput) {
  EXPECT_EQ(Record().text("ab").skip(3).text("c").str(), "ab   c\n");
  EXPECT_EQ(Record().text("ab").skip(3).str(), "ab\n");
  EXPECT_EQ(Record().text("ab").skip(3).end_line().text("c").str(), "ab\nc\n");
}

// Columns count from 1, and writing replaces only the characters it covers. After tab_to(2),
// skip(2) passes over "bc" without blanking it, and "Y" replaces "d" in column 4.
TEST(Record, TabMovesToAColumn) {
  EXPECT_EQ(Record().text("ab").tab_to(6).text("x").str(), "ab   x\n");
  EXPECT_EQ(Record().text("abcdef").tab_to(2).text("X").str(), "aXcdef\n");  // keeps its length
  EXPECT_EQ(Record().text("abcdef").tab_to(2).skip(2).text("Y").str(), "abcYef\n");
  EXPECT_EQ(Record().text("abc").tab_to(2).text("XYZW").str(), "aXYZW\n");
}

// str() ends the last line as well, so a final end_line() leaves an extra empty line and an empty
// Record gives one.
TEST(Record, SlashEndsTheLine) {
  EXPECT_EQ(Record().text("a").end_line().text("b").str(), "a\nb\n");
  EXPECT_EQ(Record().end_line().text("x").str(), "\nx\n");  // a leading "/" gives an empty line
  EXPECT_EQ(Record().text("a").end_line().str(), "a\n\n");
  EXPECT_EQ(Record().str(), "\n");
}

}  // namespace
}  // namespace lumora
