#include "text/freeform_write.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace lumora {
namespace {

using Uint128 = unsigned __int128;

constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

constexpr std::uint64_t kMinNineDigits = 100000000;
constexpr std::uint64_t kMaxNineDigits = 999999999;

void write_pair(char* out, std::uint32_t two_digits) {
  std::memcpy(out, &kDigitPairs[2 * two_digits], 2);
}

// The nine decimal digits of n (kMinNineDigits <= n <= kMaxNineDigits) at out.
void write_nine_digits(char* out, std::uint32_t n) {
  out[0] = static_cast<char>('0' + n / 100000000);
  const std::uint32_t rest = n % 100000000;
  const std::uint32_t high = rest / 10000;
  const std::uint32_t low = rest % 10000;
  write_pair(out + 1, high / 100);
  write_pair(out + 3, high % 100);
  write_pair(out + 5, low / 100);
  write_pair(out + 7, low % 100);
}

// A positive value rounded to nine significant digits:
// digits * 10^(exponent - 8), kMinNineDigits <= digits <= kMaxNineDigits.
struct NineDigits {
  std::uint32_t digits;
  int exponent;
};

// mantissa * 10^k * 2^-shift rounded to the nearest integer, ties to even.
// 0 <= k <= 22, 1 <= shift <= 127, mantissa < 2^53: the product fits 128 bits.
std::uint64_t scale_and_round(std::uint64_t mantissa, int k, int shift) {
  Uint128 product;
  if (k <= 19) {
    product = static_cast<Uint128>(mantissa) * kPowersOfTen[k];
  } else {
    product = static_cast<Uint128>(mantissa * kPowersOfTen[k - 19]) * kPowersOfTen[19];
  }
  const Uint128 quotient = product >> shift;
  const Uint128 remainder = product - (quotient << shift);
  const Uint128 half = static_cast<Uint128>(1) << (shift - 1);
  const bool round_up = remainder > half || (remainder == half && (quotient & 1) != 0);
  return static_cast<std::uint64_t>(quotient) + (round_up ? 1 : 0);
}

// Exact nine-digit rounding by integer arithmetic for normal values from about
// 1e-14 to 1e8, where the value times a power of ten up to 10^22 fits 128 bits.
// False outside that range.
bool nine_digits_fast(double magnitude, NineDigits& result) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased_exponent = static_cast<int>(bits >> 52);
  const int binary_exponent = biased_exponent - 1023;  // floor(log2 magnitude)
  if (binary_exponent < -47 || binary_exponent > 29) return false;
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int shift = 1075 - biased_exponent;  // magnitude = mantissa * 2^-shift
  // floor(binary_exponent * log10(2)): floor(log10 magnitude) or one less.
  int decimal_exponent =
      static_cast<int>((static_cast<std::int64_t>(binary_exponent) * 1292913986) >> 32);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = 8 - decimal_exponent;
    if (k < 0 || k > 22) return false;
    const std::uint64_t digits = scale_and_round(mantissa, k, shift);
    if (digits > kMaxNineDigits) {
      ++decimal_exponent;  // the estimate was one low, or rounding carried to 10^9
    } else if (digits < kMinNineDigits) {
      --decimal_exponent;
    } else {
      result = {static_cast<std::uint32_t>(digits), decimal_exponent};
      return true;
    }
  }
  return false;
}

// Exact nine-digit rounding of any positive finite value (ties to even).
NineDigits nine_digits_slow(double magnitude) {
  char text[32];  // "d.dddddddde-308"
  const char* end =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 8).ptr;
  std::uint32_t digits = static_cast<std::uint32_t>(text[0] - '0');
  for (int i = 2; i < 10; ++i) digits = digits * 10 + static_cast<std::uint32_t>(text[i] - '0');
  int exponent = 0;
  std::from_chars(text[11] == '+' ? text + 12 : text + 11, end, exponent);
  return {digits, exponent};
}

// "%.9G" text of a positive finite value with the point forced in and a
// three-digit exponent.
char* append_magnitude(char* out, NineDigits value) {
  char digits[9];
  write_nine_digits(digits, value.digits);
  int length = 9;  // significant digits without trailing zeros
  while (length > 1 && digits[length - 1] == '0') --length;
  const int exponent = value.exponent;
  if (exponent >= 0 && exponent <= 8) {
    const int whole = exponent + 1;
    std::memcpy(out, digits, static_cast<std::size_t>(whole));
    out += whole;
    *out++ = '.';
    if (length > whole) {
      std::memcpy(out, digits + whole, static_cast<std::size_t>(length - whole));
      out += length - whole;
    }
    return out;
  }
  if (exponent < 0 && exponent >= -4) {
    *out++ = '0';
    *out++ = '.';
    for (int i = -1; i > exponent; --i) *out++ = '0';
    std::memcpy(out, digits, static_cast<std::size_t>(length));
    return out + length;
  }
  *out++ = digits[0];
  *out++ = '.';
  std::memcpy(out, digits + 1, static_cast<std::size_t>(length - 1));
  out += length - 1;
  *out++ = 'E';
  *out++ = exponent < 0 ? '-' : '+';
  const int size = exponent < 0 ? -exponent : exponent;
  *out++ = static_cast<char>('0' + size / 100);
  write_pair(out, static_cast<std::uint32_t>(size % 100));
  return out + 2;
}

}  // namespace

char* append_integer(char* out, std::int32_t value) {
  *out++ = ' ';
  std::uint32_t size = static_cast<std::uint32_t>(value);
  if (value < 0) {
    *out++ = '-';
    size = 0u - size;  // also right for the most negative value
  }
  char digits[10];
  char* first = digits + sizeof digits;
  do {
    *--first = static_cast<char>('0' + size % 10);
    size /= 10;
  } while (size != 0);
  const auto count = static_cast<std::size_t>(digits + sizeof digits - first);
  std::memcpy(out, first, count);
  return out + count;
}

char* append_real(char* out, double value) {
  *out++ = ' ';
  *out++ = value < 0 ? '-' : ' ';
  const double magnitude = std::fabs(value);
  if (magnitude == 0) {
    std::memcpy(out, "0.", 2);
    return out + 2;
  }
  if (!std::isfinite(magnitude)) {
    std::memcpy(out, std::isnan(magnitude) ? "NAN." : "INF.", 4);
    return out + 4;
  }
  NineDigits rounded;
  if (!nine_digits_fast(magnitude, rounded)) rounded = nine_digits_slow(magnitude);
  return append_magnitude(out, rounded);
}

FreeformWriter::FreeformWriter(Target target, std::size_t line_length)
    : target_(target), line_length_(line_length) {}

FreeformWriter& FreeformWriter::integer(std::int32_t value) {
  char text[kMaxIntegerChars];
  const char* end = append_integer(text, value);
  const auto length = static_cast<std::size_t>(end - text);
  const std::size_t digits = length - (value < 0 ? 2 : 1);
  if (make_room(digits)) put(std::string_view(text, length));
  return *this;
}

FreeformWriter& FreeformWriter::real(double value) {
  char text[kMaxRealChars];
  const char* end = append_real(text, value);
  const std::string_view characters(text, static_cast<std::size_t>(end - text));
  if (make_room(characters.size())) put(characters);
  return *this;
}

FreeformWriter& FreeformWriter::text(std::string_view value) {
  if (!make_room(value.size())) return *this;
  if (line_.empty()) put(" ");
  put(value);
  return *this;
}

std::string FreeformWriter::finish() {
  std::string result;
  if (target_ == Target::console) {
    result = std::move(finished_);
    result += line_;
    result += '\n';
  } else {
    result = std::move(line_);
    result.resize(line_length_, ' ');
  }
  finished_.clear();
  line_.clear();
  lost_ = false;
  return result;
}

bool FreeformWriter::make_room(std::size_t length) {
  if (lost_) return false;
  if (line_.empty() || line_.size() + length < line_length_) return true;
  if (target_ == Target::buffer) {
    lost_ = true;
    return false;
  }
  finished_ += line_;
  finished_ += '\n';
  line_.clear();
  return true;
}

void FreeformWriter::put(std::string_view characters) {
  if (target_ == Target::buffer) {
    characters = characters.substr(0, line_length_ - std::min(line_length_, line_.size()));
  }
  line_ += characters;
}

}  // namespace lumora
