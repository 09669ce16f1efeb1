#include "text/freeform_read.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <deque>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {
namespace {

using Item = FreeformReader::Item;
using Status = FreeformReader::Status;

std::string status_name(Status status) {
  switch (status) {
    case Status::ok:
      return "ok";
    case Status::error:
      return "error";
    case Status::end_of_file:
      return "eof";
    case Status::line_too_long:
      return "too long";
  }
  return "?";
}

std::string shortest(double x) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

// One read into items described by `kinds` ("i" integer, "r" real, "tN" text
// of N characters), whose targets start at -99, -99.5 and "?" so that an
// unchanged item shows. Gives the status and the values after the read, as
// "ok 120 0.0015 -99.5" or "error -99 [?]".
std::string read_as(FreeformReader& reader, std::string_view kinds) {
  std::deque<std::int32_t> integers;
  std::deque<double> reals;
  std::deque<std::string> texts;
  std::vector<Item> items;
  std::istringstream list{std::string(kinds)};
  std::string kind;
  while (list >> kind) {
    if (kind == "i") {
      items.push_back(Item::integer(integers.emplace_back(-99)));
    } else if (kind == "r") {
      items.push_back(Item::real(reals.emplace_back(-99.5)));
    } else {
      items.push_back(Item::text(texts.emplace_back("?"), std::stoul(kind.substr(1))));
    }
  }
  std::string result = status_name(reader.read(items));
  for (const Item& item : items) {
    switch (item.kind) {
      case Item::Kind::integer:
        result += ' ' + std::to_string(*item.integer_target);
        break;
      case Item::Kind::real:
        result += ' ' + shortest(*item.real_target);
        break;
      case Item::Kind::text:
        result += " [" + *item.text_target + ']';
        break;
    }
  }
  return result;
}

// The next whole line, without its trailing blanks, or "<eof>": shows where
// the reader stands.
std::string next_line(FreeformReader& reader) {
  std::string line = "unread";
  if (reader.read_line(line, 40) != Status::ok) return "<eof>";
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// head, then count copies of fill, then tail.
std::string padded(std::string_view head, std::size_t count, char fill, std::string_view tail) {
  std::string text(head);
  text.append(count, fill);
  text.append(tail);
  return text;
}

struct Case {
  std::string input;
  std::string kinds;
  std::string result;
  std::string next;  // the line the next read starts on
};

template <std::size_t N>
void check(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    std::istringstream in(c.input);
    FreeformReader reader(in);
    EXPECT_EQ(read_as(reader, c.kinds), c.result) << "input \"" << c.input << "\" as " << c.kinds;
    EXPECT_EQ(next_line(reader), c.next) << "input \"" << c.input << "\" as " << c.kinds;
  }
}

TEST(FreeformRead, Separators) {
  const Case cases[] = {
      {"120, 1.5e-3 /\nnext", "i r r", "ok 120 0.0015 -99.5", "next"},
      {"1 2 3 4\nnext", "i i", "ok 1 2", "next"},
      {"1\t2\nnext", "i i", "ok 1 2", "next"},
      {"  1 , 2\nnext", "i i", "ok 1 2", "next"},
      {"1,,3\nnext", "i i i", "ok 1 -99 3", "next"},
      {"1, ,3\nnext", "i i i", "ok 1 -99 3", "next"},
      {"1,,,4", "i i i i", "ok 1 -99 -99 4", "<eof>"},
      {",2\nnext", "i i", "ok -99 2", "next"},
      {" , , 3", "i i i", "ok -99 -99 3", "<eof>"},
      {"1,\n,3\nnext", "i i i", "ok 1 -99 3", "next"},
      // A line end after a comma is part of the same separator.
      {"1,\n2\nnext", "i i", "ok 1 2", "next"},
      {"1\n\n   \n\t\n2\nnext", "i i", "ok 1 2", "next"},
      {"\n\n  7 8\nnext", "i", "ok 7", "next"},
      {"1\n2\n3\nnext", "i i i", "ok 1 2 3", "next"},
      // The line of the last value is skipped, not the line after it.
      {"1 2\n3\n", "i i", "ok 1 2", "3"},
      {"/\nnext", "i", "ok -99", "next"},
      {"1/2\nnext", "i i", "ok 1 -99", "next"},
      {"1,/\nnext", "i i", "ok 1 -99", "next"},
      {"1\n/ 5\nnext", "i i", "ok 1 -99", "next"},
  };
  check(cases);
}

TEST(FreeformRead, Integers) {
  const Case cases[] = {
      {"0", "i", "ok 0", "<eof>"},
      {"+7 -7 007", "i i i", "ok 7 -7 7", "<eof>"},
      {"2147483647 -2147483648", "i i", "ok 2147483647 -2147483648", "<eof>"},
      {"2147483648\nnext", "i", "error -99", "next"},
      {"-2147483649\nnext", "i", "error -99", "next"},
      {"99999999999999999999\nnext", "i", "error -99", "next"},
      // A sign after the digits starts an exponent; the value is truncated.
      {"12-3", "i", "ok 0", "<eof>"},
      {"12+3", "i", "ok 12000", "<eof>"},
      {"125-1 -125-1 -12-3", "i i i", "ok 12 -12 0", "<eof>"},
      {"2+9", "i", "ok 2000000000", "<eof>"},
      {"3+9", "i", "error -99", "<eof>"},
      {"5-99999999 0+99999999", "i i", "ok 0 0", "<eof>"},
      {"5-100000000", "i", "error -99", "<eof>"},
      {"120.\nnext", "i", "error -99", "next"},
      {"1e5\nnext", "i", "error -99", "next"},
      {"1d5", "i", "error -99", "<eof>"},
      {"12-", "i", "error -99", "<eof>"},
      {"1-2-3", "i", "error -99", "<eof>"},
      {"-", "i", "error -99", "<eof>"},
      {"+", "i", "error -99", "<eof>"},
      {"12abc", "i", "error -99", "<eof>"},
      {"'5'\nnext", "i", "error -99", "next"},
      {"Example input file\nnext", "i r", "error -99 -99.5", "next"},
      // Leading numbers of a line are values whatever follows them.
      {"12 3.5 Example input file\nnext", "i r", "ok 12 3.5", "next"},
      {"2 word\nnext", "i r", "error -99 -99.5", "next"},
  };
  check(cases);
}

TEST(FreeformRead, Reals) {
  const Case cases[] = {
      {"1.5 -.5 +5. 5 0.1", "r r r r r", "ok 1.5 -0.5 5 5 0.1", "<eof>"},
      {"1e3 1E3 1d3 1D-3 1e+3", "r r r r r", "ok 1000 1000 1000 0.001 1000", "<eof>"},
      // A bare sign is an exponent too.
      {"1.5+3 1.5-3 12-3 -2-1", "r r r r", "ok 1500 0.0015 0.012 -0.2", "<eof>"},
      {"-0", "r", "ok -0", "<eof>"},
      // Correctly rounded: halfway between two doubles goes to the even one.
      {"9007199254740993", "r", "ok 9007199254740992", "<eof>"},
      {"0.1000000000000000055511151231257827021181583404541015625", "r", "ok 0.1", "<eof>"},
      {"1e400 -1d99999 1e99999999", "r r r", "ok inf -inf inf", "<eof>"},
      {"1e-400 -1e-99999999 4.9e-324 1e-310", "r r r r", "ok 0 -0 5e-324 1e-310", "<eof>"},
      {"0.00000000000000000000000000000001e+340", "r", "ok 1e+308", "<eof>"},
      // Out of range without an exponent too (such a number is converted as
      // written, not through the normalised form).
      {padded("1", 400, '0', " -") + padded("", 309, '9', ".5"), "r r", "ok inf -inf", "<eof>"},
      {padded("0.", 400, '0', "1 -.") + padded("", 330, '0', "7"), "r r", "ok 0 -0", "<eof>"},
      {padded("", 300, '0', "2.5 0.") + padded("", 320, '0', "1"), "r r", "ok 2.5 1e-321", "<eof>"},
      {"1e100000000\nnext", "r", "error -99.5", "next"},
      {"1e-100000000\nnext", "r", "error -99.5", "next"},
      {".", "r", "error -99.5", "<eof>"},
      {"e5", "r", "error -99.5", "<eof>"},
      {"1e", "r", "error -99.5", "<eof>"},
      {"1e+", "r", "error -99.5", "<eof>"},
      {"1.5.3", "r", "error -99.5", "<eof>"},
      {"1.5e3.0", "r", "error -99.5", "<eof>"},
      {"1x", "r", "error -99.5", "<eof>"},
      {"NaN", "r", "error -99.5", "<eof>"},
      {"Infinity", "r", "error -99.5", "<eof>"},
      {"inf", "r", "error -99.5", "<eof>"},
  };
  check(cases);
}

TEST(FreeformRead, Repeats) {
  const Case cases[] = {
      {"3*0.5\nnext", "r r r", "ok 0.5 0.5 0.5", "next"},
      // Each item reads the repeated value as its own kind.
      {"2*5\nnext", "r i", "ok 5 5", "next"},
      {"2*5.5\nnext", "r i", "error -99.5 -99", "next"},
      {"1 2*3 4", "i i i i", "ok 1 3 3 4", "<eof>"},
      {"3*\nnext", "i i i", "ok -99 -99 -99", "next"},
      {"2* 7", "i i i", "ok -99 -99 7", "<eof>"},
      {"2*,7", "i i i", "ok -99 -99 7", "<eof>"},
      {"2*5,,7", "i i i i", "ok 5 5 -99 7", "<eof>"},
      // A count longer than the list is dropped with the rest of its line.
      {"5*7\nnext", "i i", "ok 7 7", "next"},
      {"2*4/", "i i i", "ok 4 4 -99", "<eof>"},
      {"0*5\nnext", "i", "error -99", "next"},
      {"0*x\nnext", "t3", "error [?]", "next"},
      {"+2*5", "i", "error -99", "<eof>"},
      {"99999999999*5", "i", "error -99", "<eof>"},
      {"2*'a b'", "t4 t4", "ok [a b ] [a b ]", "<eof>"},
      {"2*ab", "t3 i", "error [?] -99", "<eof>"},
      {"2*'5'", "t1 i", "error [?] -99", "<eof>"},
  };
  check(cases);
}

TEST(FreeformRead, Texts) {
  const Case cases[] = {
      {"abc", "t5", "ok [abc  ]", "<eof>"},
      {"abcdef", "t3", "ok [abc]", "<eof>"},
      {"12 -", "t3 t1", "ok [12 ] [-]", "<eof>"},
      {"x,y z", "t1 t1 t1", "ok [x] [y] [z]", "<eof>"},
      {"ab'c \"q\"", "t4 t3", "ok [ab'c] [q  ]", "<eof>"},
      {"a/b", "t1 t1", "ok [a] [?]", "<eof>"},
      {"'it''s here' x", "t12", "ok [it's here   ]", "<eof>"},
      {"\"say \"\"hi\"\"\"", "t8", "ok [say \"hi\"]", "<eof>"},
      {"\"it's\"", "t5", "ok [it's ]", "<eof>"},
      {"'a, b / c'", "t9", "ok [a, b / c ]", "<eof>"},
      {"''", "t2", "ok [  ]", "<eof>"},
      // A line end inside a string adds nothing; the string's last line is
      // the one skipped.
      {"'ab\ncd' x\nnext", "t6", "ok [abcd  ]", "next"},
      {"'ab\r\n\ncd'", "t6", "ok [abcd  ]", "<eof>"},
      {"'ab'\n'cd'", "t4 t4", "ok [ab  ] [cd  ]", "<eof>"},
      {"'a'b\nnext", "t3", "error [?]", "next"},
      {"'a','b'", "t1 t1", "ok [a] [b]", "<eof>"},
      {"'unterminated\nline", "t3", "eof [?]", "<eof>"},
  };
  check(cases);
}

TEST(FreeformRead, LineEndsAndEndOfFile) {
  const Case cases[] = {
      {"1 2\r\n3\r\n", "i i", "ok 1 2", "3"},
      {"abc\r\nnext", "t5", "ok [abc  ]", "next"},
      {"\r\n\r\n5\r\n", "i", "ok 5", "<eof>"},
      // A carriage return at the very end of the input, with no line end.
      {"5\r", "i", "ok 5", "<eof>"},
      {"abc\r", "t4", "ok [abc ]", "<eof>"},
      {"1 x\r\n2", "i i", "error -99 -99", "2"},
      {"", "i", "eof -99", "<eof>"},
      {"\n   \n\t\n", "i", "eof -99", "<eof>"},
      // Values from the lines before the end of the input are not kept.
      {"1\n", "i i", "eof -99 -99", "<eof>"},
      {"1 2", "i i", "ok 1 2", "<eof>"},
      {"1 x", "i i", "error -99 -99", "<eof>"},
      // A failed line discards what the earlier lines gave to the same read.
      {"1\n2 x\n4 5\n", "i i i", "error -99 -99 -99", "4 5"},
  };
  check(cases);
}

// What the input file's first lines need: a title line read whole, then one
// list read again and again until a line accepts it.
TEST(FreeformRead, RetriesUntilALineAcceptsTheList) {
  std::istringstream in(
      "Example input file\n"
      "mode depth salinity\n"
      "\n"
      "10 5.0 x\n"
      "10 5.0 30\n"
      "60 0.4\n");
  FreeformReader reader(in);
  std::string title;
  ASSERT_EQ(reader.read_line(title, 20), Status::ok);
  EXPECT_EQ(title, "Example input file  ");
  EXPECT_EQ(reader.last_read_line(), 1);

  std::int32_t mode = 0;
  double depth = 0.0;
  double salinity = 0.0;
  const Item first[] = {Item::integer(mode), Item::real(depth), Item::real(salinity)};
  int attempts = 0;
  Status status;
  while ((status = reader.read(first)) == Status::error) ++attempts;
  EXPECT_EQ(status, Status::ok);
  EXPECT_EQ(attempts, 2);  // the word line and the line ending in "x"
  EXPECT_EQ(mode, 10);
  EXPECT_EQ(depth, 5.0);
  EXPECT_EQ(salinity, 30.0);
  EXPECT_EQ(reader.last_read_line(), 5);

  std::int32_t dt = 0;
  double taucws = 0.0;
  const Item line[] = {Item::integer(dt), Item::real(taucws)};
  ASSERT_EQ(reader.read(line), Status::ok);
  EXPECT_EQ(dt, 60);
  EXPECT_EQ(taucws, 0.4);
  EXPECT_EQ(reader.last_read_line(), 6);
  EXPECT_EQ(reader.read(line), Status::end_of_file);
  EXPECT_EQ(reader.last_read_line(), 6);
}

TEST(FreeformRead, LastReadLineNamesWhereTheReadStarted) {
  std::istringstream in(
      "title\n"  // 1
      "\n"       // 2
      "   \n"    // 3
      "1\n"      // 4: a read of two values starts here ...
      "2\n"      // 5: ... and ends here
      "bad\n"    // 6
      "\t\n"     // 7
      ", 5\n"    // 8: an empty first value
      "/\n"      // 9
      "3*4\n");  // 10
  FreeformReader reader(in);
  std::string title;
  ASSERT_EQ(reader.read_line(title, 5), Status::ok);
  EXPECT_EQ(reader.last_read_line(), 1);
  EXPECT_EQ(read_as(reader, "i i"), "ok 1 2");
  EXPECT_EQ(reader.last_read_line(), 4);
  EXPECT_EQ(read_as(reader, "i"), "error -99");
  EXPECT_EQ(reader.last_read_line(), 4);  // a failed read does not count
  EXPECT_EQ(read_as(reader, "i i"), "ok -99 5");
  EXPECT_EQ(reader.last_read_line(), 8);
  EXPECT_EQ(read_as(reader, "i"), "ok -99");
  EXPECT_EQ(reader.last_read_line(), 9);
  EXPECT_EQ(read_as(reader, "i i"), "ok 4 4");
  EXPECT_EQ(reader.last_read_line(), 10);
}

TEST(FreeformRead, ReadingNoItemsSkipsOneLine) {
  std::istringstream in("\n1\n2\n");
  FreeformReader reader(in);
  EXPECT_EQ(reader.read({}), Status::ok);
  EXPECT_EQ(reader.last_read_line(), 1);
  EXPECT_EQ(reader.read({}), Status::ok);
  EXPECT_EQ(read_as(reader, "i"), "ok 2");
  EXPECT_EQ(reader.read({}), Status::end_of_file);
}

TEST(FreeformRead, ReadLineTakesTheLineAsItIs) {
  std::istringstream in("a title, with / and 'quotes'\r\n\n  \tx\n0123456789\nlast");
  FreeformReader reader(in);
  std::string line = "old";
  ASSERT_EQ(reader.read_line(line, 30), Status::ok);
  EXPECT_EQ(line, "a title, with / and 'quotes'  ");
  ASSERT_EQ(reader.read_line(line, 3), Status::ok);
  EXPECT_EQ(line, "   ");  // an empty line is a line here
  ASSERT_EQ(reader.read_line(line, 5), Status::ok);
  EXPECT_EQ(line, "  \tx ");
  ASSERT_EQ(reader.read_line(line, 4), Status::ok);
  EXPECT_EQ(line, "0123");  // the rest is skipped
  ASSERT_EQ(reader.read_line(line, 4), Status::ok);
  EXPECT_EQ(line, "last");
  EXPECT_EQ(reader.last_read_line(), 5);
  EXPECT_EQ(reader.read_line(line, 4), Status::end_of_file);
  EXPECT_EQ(line, "last");
}

// Works through a long line and many comment lines (speed is measured
// elsewhere, never asserted here).
TEST(FreeformRead, LongLinesAndManyCommentLines) {
  constexpr int kComments = 100000;
  constexpr int kValues = 25000;
  std::string input;
  for (int k = 0; k < kComments; ++k) input += "comment line " + std::to_string(k) + "\n";
  for (int k = 0; k < kValues; ++k) input += k % 2 == 0 ? "1.5 " : "-20 ";  // 100,000 characters
  input += "\n'" + std::string(100000, 'q') + "'\n";
  input += std::string(100000, '7') + "e-99999";

  std::istringstream in(input);
  FreeformReader reader(in);
  std::vector<double> values(kValues, 0.0);
  std::vector<Item> items;
  for (double& value : values) items.push_back(Item::real(value));
  int errors = 0;
  Status status;
  while ((status = reader.read(items)) == Status::error) ++errors;
  ASSERT_EQ(status, Status::ok);
  EXPECT_EQ(errors, kComments);
  EXPECT_EQ(reader.last_read_line(), kComments + 1);
  EXPECT_EQ(values.front(), 1.5);
  EXPECT_EQ(values.back(), -20.0);

  std::string text;
  const Item quoted[] = {Item::text(text, 80)};
  ASSERT_EQ(reader.read(quoted), Status::ok);
  EXPECT_EQ(text, std::string(80, 'q'));

  double long_number = 0.0;
  const Item number[] = {Item::real(long_number)};
  ASSERT_EQ(reader.read(number), Status::ok);
  EXPECT_DOUBLE_EQ(long_number, 7.777777777777778);
}

// A line may hold kMaxLineLength characters, its line end (a carriage
// return included) not counted; one more stops the reader at that line,
// which it names, and it takes nothing after it.
TEST(FreeformRead, ALineLongerThanTheLimitStopsTheReader) {
  const std::string longest(kMaxLineLength, ' ');
  for (const std::string end : {"\n", "\r\n"}) {
    std::istringstream in("1\n" + longest + end + "2\n");
    FreeformReader reader(in);
    std::int32_t value = 0;
    const Item item[] = {Item::integer(value)};
    ASSERT_EQ(reader.read(item), Status::ok);
    // A line of blanks is a separator.
    ASSERT_EQ(reader.read(item), Status::ok) << end.size();
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(reader.met_line_too_long());
  }
  for (const std::string end : {"\n", "\r\n", ""}) {
    std::istringstream in("1\n" + longest + "x" + end + "2\n");
    FreeformReader reader(in);
    std::int32_t value = 0;
    const Item item[] = {Item::integer(value)};
    ASSERT_EQ(reader.read(item), Status::ok);
    EXPECT_EQ(reader.read(item), Status::line_too_long) << end.size();
    EXPECT_EQ(reader.line_number(), 2);
    EXPECT_TRUE(reader.met_line_too_long());
    EXPECT_EQ(reader.read(item), Status::line_too_long);
    EXPECT_EQ(value, 1);
  }
  // A whole line read as text, and a line without end far past the limit,
  // of which only a little more than the limit is taken.
  std::istringstream endless("title\n" + std::string(8 * kMaxLineLength, '5'));
  FreeformReader reader(endless);
  std::string line;
  ASSERT_EQ(reader.read_line(line, 5), Status::ok);
  EXPECT_EQ(reader.read_line(line, 5), Status::line_too_long);
  endless.clear();
  EXPECT_LT(static_cast<std::size_t>(endless.tellg()), 2 * kMaxLineLength);
}

// A real item can also keep its value's text as written, for messages.
TEST(FreeformRead, ARealKeepsItsTextAsWrittenWhenAsked) {
  std::istringstream in("skip me\n 0. , 2*1e400 -0.5d0/\n");
  FreeformReader reader(in);
  double a = 9, b = 9, c = 9, d = 9, e = 9;
  std::string ta = "-", tb = "-", tc = "-", td = "-", te = "keep";
  const Item items[] = {Item::real(a, ta), Item::real(b, tb), Item::real(c, tc), Item::real(d, td),
                        Item::real(e, te)};
  ASSERT_EQ(reader.read(items), Status::error);
  EXPECT_EQ(ta, "-");
  ASSERT_EQ(reader.read(items), Status::ok);
  EXPECT_EQ(std::vector<std::string>({ta, tb, tc, td, te}),
            std::vector<std::string>({"0.", "1e400", "1e400", "-0.5d0", "keep"}));
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(d, -0.5);
  EXPECT_EQ(e, 9.0);
}

}  // namespace
}  // namespace lumora
