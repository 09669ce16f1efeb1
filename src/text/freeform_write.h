// Free-form text: values written one after the other without a layout, each
// with its leading blank(s), reals with a forced decimal point. Every data line
// of the output files and many console messages are made this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace lumora {

// Longest text append_integer writes: a blank, "-" and ten digits.
constexpr int kMaxIntegerChars = 12;
// Longest text append_real writes: a blank, a sign or blank, nine digits, the
// point and a signed three-digit exponent (" -1.23456789E-308").
constexpr int kMaxRealChars = 17;
// Room append_real needs at out: it stores whole words, which may leave
// scratch characters after its text.
constexpr int kRealRoom = 32;
// Line length of free-form text on the console (characters).
constexpr std::size_t kConsoleLineLength = 80;

// Fast path: appends the free-form text of one value at out, returns the new end.
// out must have room for kMaxIntegerChars / kRealRoom characters.
// Integer: a blank, "-" if negative, the digits.
char* append_integer(char* out, std::int32_t value);
// Real: a blank, then "-" if value < 0 or else a blank, then |value| as C's
// "%.9G" writes it, with the exponent in three digits and a decimal point forced
// in ("1.E-005", "60.", "0."). Infinities and NaN: "INF.", "NAN." after the same
// two characters.
char* append_real(char* out, double value);
// The same text without its leading blanks ("0.5", "-2.25", "1.E-005"), as a
// cell of a tab-separated line holds it; out needs kRealRoom characters too.
char* append_real_trimmed(char* out, double value);

// Collects one free-form write: its values in order, then finish().
class FreeformWriter {
 public:
  // console: lines of line_length columns (kConsoleLineLength); a value that does
  // not fit goes to a new line. buffer: one line of line_length characters; a
  // value that does not fit is lost together with everything after it.
  // A value is moved (or lost) when the position plus its length reaches the line
  // length, its length being for an integer the number of its digits, for a real
  // or a text all of its characters. A value that starts a line is never moved.
  enum class Target { console, buffer };
  FreeformWriter(Target target, std::size_t line_length);

  FreeformWriter& integer(std::int32_t value);
  FreeformWriter& real(double value);
  // The characters of value, trailing blanks included; one blank in front only
  // when it is the first value of a line.
  FreeformWriter& text(std::string_view value);

  // console: the finished lines, each ending in "\n" (an empty write gives one
  // empty line); buffer: the one line, blank-filled to line_length (a value that
  // starts the line and is longer is cut there). The writer is then empty again.
  std::string finish();

 private:
  // Where a value of `length` characters (as the line test counts them) goes:
  // false when it is lost.
  bool make_room(std::size_t length);
  // Appends to the current line; a buffer line is cut at its length.
  void put(std::string_view characters);

  Target target_;
  std::size_t line_length_;
  std::string finished_;  // console lines already ended, each with "\n"
  std::string line_;      // the current line
  bool lost_ = false;     // buffer: a value did not fit, the rest of the write is dropped
};

namespace detail {

template <typename T>
void write_freeform_value(FreeformWriter& writer, const T& value) {
  using Type = std::remove_cvref_t<T>;
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    writer.text(value);
  } else if constexpr (std::is_same_v<Type, double> || std::is_same_v<Type, float>) {
    writer.real(value);  // a single-precision value is widened first
  } else {
    static_assert(std::is_same_v<Type, std::int32_t>,
                  "free-form values are texts, 32-bit integers and reals");
    writer.integer(value);
  }
}

}  // namespace detail

// One console line of free-form text (or more when it is longer than 80
// columns), each ending in "\n": console_line("NBED must not be larger than ",
// 20, ".") gives " NBED must not be larger than  20.\n".
template <typename... Values>
std::string console_line(const Values&... values) {
  FreeformWriter writer(FreeformWriter::Target::console, kConsoleLineLength);
  (detail::write_freeform_value(writer, values), ...);
  return writer.finish();
}

}  // namespace lumora
