/*
 * Checks how numbers and tab-separated tables are read, and what is reported when they are
 * malformed. The number tests call parse_value directly. The table test sends whole texts through
 * message_of, which reads the header first, then row after row, and turns a thrown PlotError into
 * a string that can be compared.
 */
#include "plot/table_reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "plot/plot_error.h"

namespace lumora {
namespace {

TEST(ParseValue, ReadsNumbersAsTheRunWritesThem) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {{"60", 60},
                        {"0", 0},
                        {"0.5", 0.5},
                        {"-2.25", -2.25},
                        {"60.", 60},
                        {"0.", 0},
                        {"-0.", 0},
                        {"1.E-005", 1e-5},
                        {"2.5E+010", 2.5e10},
                        {"-0.001", -0.001},
                        {"123456789.", 123456789}};
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a parse that returns true without storing its result
    // is noticed.
    double value = -99;
    EXPECT_TRUE(parse_value(c.text, value)) << c.text;
    // The comparison is exact, so 1.E-005 must give the same double as the literal 1e-5; -0.
    // passes as 0 because the two zeros compare equal.
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(ParseValue, RefusesWhatIsNotWhollyOneFiniteNumber) {
  for (const char* text :
       {"", " 1", "1 ", "abc", "1.5x", "1,5", "--1", "nan", "inf", "1E+999", "0x10"}) {
    double value = 0;
    EXPECT_FALSE(parse_value(text, value)) << '"' << text << '"';
  }
}

const std::vector<std::string> kNames = {"time", "Error", "z"};

// Gives the message of the first error in the text, or an empty string when every row is read.
std::string message_of(const std::string& text) {
  std::istringstream in(text);
  TableReader reader(in, "run.dat");
  try {
    reader.expect_header(kNames);
    // Column index 1 counts from zero and is the Error column, which must hold whole numbers;
    // messages count from one and call it value 2.
    std::vector<double> values;
    while (reader.next_values(kNames, values)) reader.integer_at(kNames, values, 1);
  } catch (const PlotError& error) {
    return error.what();
  }
  return "";
}

TEST(TableReader, NamesTheFileAndLineOfWhatIsWrong) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"time\tError\tz\n60\t0\t0.5\n", ""},
      {"time\tError\tz\r\n60\t0\t0.5\r\n", ""},  // line ends with a carriage return
      {"", "run.dat:1: the file ends before the column header line"},
      {"time\tError\n",
       "run.dat:1: expected a column header of 3 names separated by tabs, found 2 names"},
      {"time\tErr\tz\n", "run.dat:1: column 2 of the header is \"Err\", expected \"Error\""},
      {"time Error z\n",
       "run.dat:1: expected a column header of 3 names separated by tabs, found 1 name"},
      {"time\tError\tz\n60\t0\t0.5\n120\t0\n",
       "run.dat:3: expected 3 values separated by tabs, found 2"},
      {"time\tError\tz\n60\t0\t0.5\n\n", "run.dat:3: expected 3 values separated by tabs, found 1"},
      {"time\tError\tz\n60\t0\t0.5\t\n", "run.dat:2: expected 3 values separated by tabs, found 4"},
      {"time\tError\tz\n60\t0\tabc\n", "run.dat:2: value 3 (z) is not a number: \"abc\""},
      {"time\tError\tz\n60\t0\t\n", "run.dat:2: value 3 (z) is not a number: \"\""},
      {"time\tError\tz\n60\t2.5\t0.\n", "run.dat:2: value 2 (Error) is not an integer: \"2.5\""},
      {"time\tError\tz\n60\t0\t" + std::string(60, '7') + "x\n",
       "run.dat:2: value 3 (z) is not a number: \"" + std::string(40, '7') + "...\""},
  };
  for (const Case& c : cases) EXPECT_EQ(message_of(c.text), c.message) << c.text;
}

}  // namespace
}  // namespace lumora
