// Fields and lines of the record formats the program writes its headers, lists
// and messages with: Iw, Fw.d, Ew.d, Gw.d as field functions, and a line
// builder for A, Tc, nX and "/". Widths and columns are counted in characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumora {

// Iw: v right-aligned in w columns, "-" when negative; w asterisks when it does
// not fit.
std::string format_i(int w, std::int64_t v);

// Fw.d: |x| with d decimals (C's "%#.*f", so always with a point), "-" in front
// when x < 0 and the rounded digits are not all zeros, right-aligned in w
// columns. One column too many and a leading "0": that zero is dropped; still
// too long: w asterisks. Non-finite: "inf", "-inf", "nan".
std::string format_f(int w, int d, double x);

// Ew.d (d >= 1): "0.", d significant digits, "E" and the exponent with its sign
// and two digits (three digits: the sign and three digits, no "E"), "-" in front
// when x < 0, right-aligned in w columns; the "0" only when a column is free for
// it; w asterisks when it does not fit. Non-finite: "Infinity" ("Inf" when the
// field is too narrow), "-Infinity" ("-Inf"), "NaN".
std::string format_e(int w, int d, double x);

// Gw.d (d >= 1): zero and 0.1 <= |x| < 10^d as F(w-4).(d-k) and four blanks, k
// being the number of digits in front of the point (0 below 1, 1 for zero);
// every other value as Ew.d. The test is on the unrounded x.
std::string format_g(int w, int d, double x);

// The lines one format writes: fields are appended at the current column;
// str() gives every line, the current one included, each ending in "\n".
class Record {
 public:
  // A (or a quoted text of the format): the characters as passed.
  Record& text(std::string_view value);
  Record& i(int w, std::int64_t v) { return text(format_i(w, v)); }
  Record& f(int w, int d, double x) { return text(format_f(w, d, x)); }
  Record& e(int w, int d, double x) { return text(format_e(w, d, x)); }
  Record& g(int w, int d, double x) { return text(format_g(w, d, x)); }

  // Tc: the next output goes to column `column` (from 1). Moving right past the
  // end fills blanks; moving left lets later output overwrite, and the line keeps
  // the length it had reached.
  Record& tab_to(int column);
  // nX: the next output goes n columns further right; the blanks are written only
  // when further output follows on the line.
  Record& skip(int n);
  // "/": ends the current line.
  Record& end_line();

  std::string str() const;

 private:
  std::string finished_;      // ended lines, each with "\n"
  std::string line_;          // the current line
  std::size_t position_ = 0;  // 0-based column of the next output
};

}  // namespace lumora
