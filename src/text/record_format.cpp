/*
 * Turns numbers into fixed-width text and assembles lines from it. The number formatters let
 * snprintf do the rounding on the absolute value, then place sign, leading zero and exponent
 * themselves; their results are padded or replaced by asterisks in one shared helper. The general
 * format only chooses between the fixed and the exponent form. The line builder keeps a write
 * position apart from the current line's length, so output can overwrite earlier text or start
 * beyond the end.
 */
#include "text/record_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lumora {
namespace {

// A negative width counts as 0, which gives an empty field for every text.
std::string right_aligned(int w, std::string_view text) {
  const auto width = static_cast<std::size_t>(w < 0 ? 0 : w);
  if (text.size() > width) return std::string(width, '*');
  std::string field(width - text.size(), ' ');
  field += text;
  return field;
}

// "%#.*f" of a non-negative finite value.
std::string fixed_text(int d, double magnitude) {
  // The first call only measures; the second also writes a terminating NUL, hence the extra
  // character that pop_back removes.
  const int length = std::snprintf(nullptr, 0, "%#.*f", d, magnitude);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%#.*f", d, magnitude);
  text.pop_back();
  return text;
}

// "%.*E" of a non-negative finite value: "d.ddddE+xx".
std::string scientific_text(int precision, double magnitude) {
  const int length = std::snprintf(nullptr, 0, "%.*E", precision, magnitude);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*E", precision, magnitude);
  text.pop_back();
  return text;
}

// The words Ew.d and Gw.d write for infinities and NaN.
std::string nonfinite_field(int w, double x) {
  // The long words need 8 and 9 columns; where even the short one does not fit, asterisks result.
  std::string_view word = "NaN";
  if (std::isinf(x)) {
    if (x < 0) {
      word = w >= 9 ? "-Infinity" : "-Inf";
    } else {
      word = w >= 8 ? "Infinity" : "Inf";
    }
  }
  return right_aligned(w, word);
}

}  // namespace

std::string format_i(int w, std::int64_t v) { return right_aligned(w, std::to_string(v)); }

std::string format_f(int w, int d, double x) {
  if (std::isnan(x)) return right_aligned(w, "nan");
  if (std::isinf(x)) return right_aligned(w, x < 0 ? "-inf" : "inf");
  std::string number = fixed_text(d, std::fabs(x));
  // -0.001 with d = 2 rounds to "0.00" and so gets no minus sign.
  const bool all_zeros = number.find_first_not_of("0.") == std::string::npos;
  const std::size_t sign = x < 0 && !all_zeros ? 1 : 0;
  const auto width = static_cast<std::size_t>(w < 0 ? 0 : w);
  // -0.5 with w = 4, d = 2 is "-0.50", one column too many, and becomes "-.50".
  if (sign + number.size() == width + 1 && number[0] == '0') number.erase(0, 1);
  return right_aligned(w, sign ? "-" + number : number);
}

std::string format_e(int w, int d, double x) {
  if (!std::isfinite(x)) return nonfinite_field(w, x);
  // One digit stands before the point, so d - 1 decimals give d significant digits: 12.34 with d =
  // 3 is "1.23E+01", which becomes "0.123E+02".
  const std::string scientific = scientific_text(d - 1, std::fabs(x));
  const std::size_t e = scientific.find('E');
  std::string digits(1, scientific[0]);
  // With d = 1 the text has no point, and e - 2 would wrap around.
  if (d > 1) digits.append(scientific, 2, e - 2);
  // 0.ddd * 10^exponent: one more than the exponent of d.dd
  const int exponent = x == 0 ? 0 : std::atoi(scientific.c_str() + e + 1) + 1;
  const int size = std::abs(exponent);
  char exponent_text[8];
  std::snprintf(exponent_text, sizeof exponent_text, size <= 99 ? "E%c%02d" : "%c%03d",
                exponent < 0 ? '-' : '+', size);
  const std::string sign = x < 0 ? "-" : "";
  const std::string body = "." + digits + exponent_text;
  const auto width = static_cast<std::size_t>(w < 0 ? 0 : w);
  if (sign.size() + 1 + body.size() <= width) return right_aligned(w, sign + "0" + body);
  return right_aligned(w, sign + body);
}

std::string format_g(int w, int d, double x) {
  const double magnitude = std::fabs(x);
  // Since magnitude < limit in the fixed branch, k never exceeds d and d - k cannot go negative.
  // 123.4 with w = 12, d = 5 has k = 3: F8.2 and four blanks.
  double limit = 1;  // 10^d, exact as long as d <= 22
  for (int i = 0; i < d; ++i) limit *= 10;
  if (x == 0 || (magnitude >= 0.1 && magnitude < limit)) {
    int k = 1;  // digits in front of the point
    if (magnitude != 0 && magnitude < 1) {
      k = 0;
    } else {
      for (double power = 10; magnitude >= power; power *= 10) ++k;
    }
    return format_f(w - 4, d - k, x) + "    ";
  }
  // Infinities and NaN fail the range test and land here too.
  return format_e(w, d, x);
}

Record& Record::text(std::string_view value) {
  // Writes the blanks a preceding skip left pending; the replace below needs a position within the
  // line.
  if (position_ > line_.size()) line_.resize(position_, ' ');
  // Overwrites what is there and appends the rest: "XYZ" at position 4 of "abcdef" gives
  // "abcdXYZ".
  line_.replace(position_, std::min(value.size(), line_.size() - position_), value);
  position_ += value.size();
  return *this;
}

Record& Record::tab_to(int column) {
  position_ = static_cast<std::size_t>(column < 1 ? 0 : column - 1);
  if (position_ > line_.size()) line_.resize(position_, ' ');
  return *this;
}

Record& Record::skip(int n) {
  // Only the position moves, so a skip before end_line or str leaves no trailing blanks.
  position_ += static_cast<std::size_t>(n < 0 ? 0 : n);
  return *this;
}

Record& Record::end_line() {
  finished_ += line_;
  finished_ += '\n';
  line_.clear();
  position_ = 0;
  return *this;
}

// Changes nothing, so the record can still grow; right after end_line the result ends with an
// empty line.
std::string Record::str() const { return finished_ + line_ + '\n'; }

}  // namespace lumora
