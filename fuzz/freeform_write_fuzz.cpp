// The free-form writer and the record-format fields on arbitrary doubles and
// integers, each written text read back by the program's own reader.
//
// Input: a sequence of commands, each a command byte followed by the bytes of
// its value (8 for a double, 4 for an integer, taken as raw bits, so every
// double appears: subnormals, infinities, NaNs with any payload). Field
// widths and decimals come from the command byte.
//
// Checked besides the sanitizers:
// - append_real: at most kMaxRealChars characters; read back it gives the
//   value rounded to nine significant digits (C's "%.8e"), bit for bit,
//   the sign of zero aside; non-finite values give their fixed words;
// - append_integer: at most kMaxIntegerChars; read back it gives the value;
// - a line of free-form values into a buffer is exactly as long as the
//   buffer, and read back gives every value that was not lost, in order;
// - Iw, Fw.d, Ew.d, Gw.d are exactly w characters; when they are not all
//   asterisks, read back they give the value as C rounds it to the field's
//   digits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "text/freeform_read.h"
#include "text/freeform_write.h"
#include "text/record_format.h"
#include "require.h"

namespace {

using lumora::FreeformReader;
using Item = FreeformReader::Item;
using Status = FreeformReader::Status;

// The value read back from `text` as one real (or integer) item.
bool read_real(std::string_view text, double& value) {
  std::istringstream in{std::string(text)};
  FreeformReader reader(in);
  const Item items[] = {Item::real(value)};
  return reader.read(items) == Status::ok;
}

bool read_integer(std::string_view text, std::int32_t& value) {
  std::istringstream in{std::string(text)};
  FreeformReader reader(in);
  const Item items[] = {Item::integer(value)};
  return reader.read(items) == Status::ok;
}

// x as C prints it with `format` and `digits`, read back by C.
double c_rounded(const char* format, int digits, double x) {
  char text[512];
  std::snprintf(text, sizeof text, format, digits, x);
  return std::strtod(text, nullptr);
}

bool same(double a, double b) { return a == b; }  // -0 and 0 alike

void check_real(double x) {
  char text[64];
  const char* end = lumora::append_real(text, x);
  const std::string_view written(text, static_cast<std::size_t>(end - text));
  require(written.size() <= static_cast<std::size_t>(lumora::kMaxRealChars));
  require(written.substr(0, 1) == " ");
  if (std::isnan(x)) {
    require(written == "  NAN.");
    return;
  }
  if (std::isinf(x)) {
    require(written == (x < 0 ? " -INF." : "  INF."));
    return;
  }
  double back = 0;
  require(read_real(written, back));
  require(same(back, c_rounded("%.*e", 8, x)));
  require(std::signbit(back) == (x < 0));
}

void check_integer(std::int32_t v) {
  char text[32];
  const char* end = lumora::append_integer(text, v);
  const std::string_view written(text, static_cast<std::size_t>(end - text));
  require(written.size() <= static_cast<std::size_t>(lumora::kMaxIntegerChars));
  std::int32_t back = 0;
  require(read_integer(written, back) && back == v);
}

bool all_asterisks(const std::string& field) {
  return !field.empty() && field.find_first_not_of('*') == std::string::npos;
}

bool has_digit(const std::string& field) {
  return field.find_first_of("0123456789") != std::string::npos && !all_asterisks(field);
}

void check_fields(int w, int d, double x, std::int32_t v) {
  const std::string i = lumora::format_i(w, v);
  require(i.size() == static_cast<std::size_t>(w));
  std::int32_t integer_back = 0;
  if (!i.empty() && !all_asterisks(i)) require(read_integer(i, integer_back) && integer_back == v);

  const std::string f = lumora::format_f(w, d, x);
  require(f.size() == static_cast<std::size_t>(w));
  double back = 0;
  // (F1.0 of a value below 0.5 is ".": no number to read back)
  if (std::isfinite(x) && has_digit(f)) {
    require(read_real(f, back) && same(back, c_rounded("%.*f", d, x)));
  }
  if (d < 1) return;  // Ew.d and Gw.d need a digit
  const std::string e = lumora::format_e(w, d, x);
  require(e.size() == static_cast<std::size_t>(w));
  if (std::isfinite(x) && !e.empty() && !all_asterisks(e)) {
    require(read_real(e, back) && same(back, c_rounded("%.*e", d - 1, x)));
  }
  if (w < 4) return;  // Gw.d writes its fixed form in w - 4 columns and 4 blanks
  const std::string g = lumora::format_g(w, d, x);
  require(g.size() == static_cast<std::size_t>(w));
  if (std::isfinite(x) && has_digit(g) && g.find('*') == std::string::npos) {
    require(read_real(g, back));
    // Zero and 0.1 <= |x| < 10^d in fixed form with d - k decimals, k digits
    // in front of the point; the rest in exponent form with d digits.
    const double magnitude = std::fabs(x);
    if (x == 0 || (magnitude >= 0.1 && magnitude < std::pow(10.0, d))) {
      int k = 1;
      if (x != 0 && magnitude < 1) k = 0;
      for (double power = 10; x != 0 && magnitude >= power; power *= 10) ++k;
      require(same(back, c_rounded("%.*f", d - k, x)));
    } else {
      require(same(back, c_rounded("%.*e", d - 1, x)));
    }
  }
}

// A line of free-form values into a buffer, read back word by word: the
// values written whole, in order, up to the first one lost.
void check_line(std::size_t length, const std::vector<double>& reals,
                const std::vector<std::int32_t>& integers) {
  lumora::FreeformWriter writer(lumora::FreeformWriter::Target::buffer, length);
  for (std::size_t k = 0; k < reals.size(); ++k) {
    writer.real(reals[k]);
    writer.integer(integers[k]);
  }
  const std::string line = writer.finish();
  require(line.size() == length);

  char first[64];
  const auto first_length = static_cast<std::size_t>(lumora::append_real(first, reals[0]) - first);
  std::istringstream words(line);
  std::string word;
  std::size_t index = 0;
  for (; words >> word; ++index) {
    require(index < 2 * reals.size());
    if (index == 0 && first_length > length) continue;  // a first value is cut, not moved
    if (index % 2 == 1) {
      // The line test counts an integer's digits only, so one that ends at
      // the last column loses its last characters, blank and sign not counted.
      char text[32];
      const char* end = lumora::append_integer(text, integers[index / 2]);
      const std::string_view full = std::string_view(text, end - text).substr(1);
      if (word != full) require(line.back() != ' ' && full.starts_with(word) && !(words >> word));
      continue;
    }
    const double x = reals[index / 2];
    if (!std::isfinite(x)) {
      require(word == (std::isnan(x) ? "NAN." : x < 0 ? "-INF." : "INF."));
      continue;
    }
    double back = 0;
    require(read_real(word, back) && same(back, c_rounded("%.*e", 8, x)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<double> reals;
  std::vector<std::int32_t> integers;
  std::size_t at = 0;
  while (at + 13 <= size) {
    const std::uint8_t command = data[at];
    double x;
    std::int32_t v;
    std::memcpy(&x, data + at + 1, sizeof x);
    std::memcpy(&v, data + at + 9, sizeof v);
    at += 13;
    check_real(x);
    check_integer(v);
    // widths 0 to 31, decimals 0 to 7 (wide enough for every field the
    // program writes, narrow enough to hit the asterisks)
    check_fields(command & 31, command >> 5, x, v);
    reals.push_back(x);
    integers.push_back(v);
  }
  if (!reals.empty()) check_line(1 + data[0] % 200, reals, integers);
  return 0;
}
