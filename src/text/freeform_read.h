// Free-form reading: a list of integers, reals and texts read from a text
// stream without a layout, one value after the other, from as many lines as
// it takes. The input file, the parameter file and the console answers are
// read this way.
//
// The grammar, as the reader accepts it:
// - Values are separated by a run of blanks, tabs and line ends that may hold
//   one comma. A second comma in a run, or a comma before the first value of a
//   read, gives an empty value, which leaves its item unchanged. Empty and
//   blank lines are passed over.
// - "/" ends the read at once; the remaining items keep their values.
// - "n*v" gives the next n items the value v, which each item reads as its own
//   kind ("2*5" into a real and an integer gives 5.0 and 5); "n*" leaves the
//   next n items unchanged. n is digits without sign and must be positive. A
//   count that outlasts the list is dropped with the rest of the line.
// - Integer: optional sign and digits. A sign followed by digits directly
//   after the digits is an exponent, and the value is truncated towards zero
//   ("12-3" is 12e-3, gives 0; "12+3" gives 12000). A decimal point, an
//   exponent letter or a value outside the 32-bit range is a read error.
// - Real: optional sign, digits with an optional decimal point (at least one
//   digit), optional exponent: E, e, D or d with an optionally signed integer,
//   or only a sign and an integer. An exponent whose magnitude exceeds
//   99999999 is a read error. The value is the nearest double: +-infinity when
//   it is too large, zero or a subnormal when too small. Words such as "NaN"
//   and "Infinity" are read errors.
// - Text: a string in apostrophes or quotation marks (the enclosing mark
//   written twice stands for itself; a line end inside is skipped; the string
//   must be followed by a separator), or else the characters up to the next
//   blank, tab, comma, slash or line end. It is cut or blank-padded to the
//   item's length.
// - Any other character where a number is expected is a read error.
// A carriage return directly before a line end, or at the very end of the
// input, belongs to the line end.
//
// After the last item (or the "/") the rest of that line is skipped, so the
// next read starts on a new line. A read error skips the rest of the line it
// was found on. A read that ends in an error or at the end of the input
// changes none of its items: what earlier lines gave to it is discarded too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// The longest line a reader takes, line end not counted: a longer one stops
// the read as soon as it is seen, so that a file of one endless line costs
// neither the memory nor the time of reading it whole.
inline constexpr std::size_t kMaxLineLength = std::size_t{1} << 20;  // characters

class FreeformReader {
 public:
  // line_too_long: the read met a line longer than kMaxLineLength; the
  // reader takes nothing more.
  enum class Status { ok, error, end_of_file, line_too_long };

  // One item of a read list: an integer, a real, or a text of a fixed length
  // (cut or blank-padded to it). The item refers to its target, which must
  // outlive the read.
  struct Item {
    enum class Kind { integer, real, text };

    static Item integer(std::int32_t& target) {
      return Item(Kind::integer, &target, nullptr, nullptr, 0);
    }
    static Item real(double& target) { return Item(Kind::real, nullptr, &target, nullptr, 0); }
    // A real whose text as written (without separators) also goes to
    // `written` when the read succeeds and gives the item a value.
    static Item real(double& target, std::string& written) {
      Item item = real(target);
      item.written_target = &written;
      return item;
    }
    static Item text(std::string& target, std::size_t length) {
      return Item(Kind::text, nullptr, nullptr, &target, length);
    }

    Kind kind;
    std::int32_t* integer_target;
    double* real_target;
    std::string* text_target;
    std::size_t text_length;
    std::string* written_target = nullptr;

   private:
    Item(Kind k, std::int32_t* i, double* r, std::string* t, std::size_t length)
        : kind(k), integer_target(i), real_target(r), text_target(t), text_length(length) {}
  };

  explicit FreeformReader(std::istream& in);

  // One free-form read of the items, in order. On error the rest of the
  // current line is skipped; on error and at the end of the input the items
  // keep the values they had before the read began. A read of no items skips
  // one line.
  Status read(std::span<const Item> items);

  // Reads one whole line, whatever it holds, into a text of `length`
  // characters: its first `length` characters, blank-padded; the rest of the
  // line is skipped. At the end of the input `line` is unchanged.
  Status read_line(std::string& line, std::size_t length);

  // 1-based number of the input line on which the last successful read
  // started: the line holding the first thing that read took from the input
  // (the first item's value, or the comma of an empty first value, or the
  // "/"). Blank lines before it, and lines rejected by failed reads, are not
  // counted as its start, so this is the line to name to the user. 0 before
  // any successful read.
  int last_read_line() const { return last_read_line_; }
  // 1-based number of the last line taken from the input (the one that was
  // too long, after a read that said so).
  int line_number() const { return line_number_; }
  // Whether a line longer than kMaxLineLength was met.
  bool met_line_too_long() const { return too_long_; }

  // What the last read (of any outcome) took from the input, so that a caller
  // can tell the user about lines it passed over or joined.
  struct Span {
    int first_line = 0;  // 1-based: where it took its first value; for a read
                         // that took none, the line it failed or ended on
    int last_line = 0;   // the line it ended or failed on
    // It took a value before it failed or ended: an item's value, an empty
    // value or a repeat count.
    bool took_value = false;
    // The value it failed on begins like a number: a digit, or a sign or a
    // point followed by a digit.
    bool failed_on_number = false;
    // A "/" ended it before any item got a value.
    bool only_slash = false;
  };
  const Span& last_span() const { return span_; }

 private:
  // What stands where the next value of a read is looked for.
  enum class Next { value, empty, slash, end_of_file };
  // What came last while separators are passed over: nothing yet in this read,
  // a value (its separator not yet passed), or the comma of a separator.
  enum class After { start, value, comma };
  enum class Scan { ok, error, end_of_file };

  bool next_line();
  // What a read that ran out of lines returns.
  Status end_status() const { return too_long_ ? Status::line_too_long : Status::end_of_file; }
  Next find_next(After& after);
  Scan scan_value(const Item& item, std::size_t& repeat, bool& empty_repeat);
  Scan scan_single(const Item& item);
  Scan scan_quoted();
  bool store(const Item& item, std::size_t index);

  std::istream& in_;
  std::string line_;       // the current line, without its line end
  std::size_t pos_ = 0;    // read position in line_
  bool has_line_ = false;  // false: the next character is the start of a new line
  int line_number_ = 0;    // lines taken from the input so far
  int last_read_line_ = 0;
  bool too_long_ = false;  // a line was longer than kMaxLineLength
  Span span_;

  // The value just scanned: a bare word, seen in line_ where it stands (the
  // line stays until the value is stored), or the contents of a quoted
  // string, gathered in quoted_.
  std::string_view token_;
  std::string quoted_;
  bool token_quoted_ = false;

  // Values of the read in progress, stored into the targets only when the
  // read succeeds.
  struct Pending {
    bool set = false;
    std::int32_t integer = 0;
    double real = 0.0;
    std::string text;
    std::string written;  // the value's text, for an item that asks for it
  };
  std::vector<Pending> pending_;
};

}  // namespace lumora
