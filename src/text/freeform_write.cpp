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

// 10^0 to 10^22 in 128 bits.
constexpr std::array<Uint128, 23> kWidePowersOfTen = [] {
  std::array<Uint128, 23> powers{};
  Uint128 power = 1;
  for (Uint128& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

constexpr std::uint64_t kMinNineDigits = 100000000;
constexpr std::uint64_t kMaxNineDigits = 999999999;

// A positive value rounded to nine significant digits:
// digits * 10^(exponent - 8), kMinNineDigits <= digits <= kMaxNineDigits.
struct NineDigits {
  std::uint32_t digits;
  int exponent;
};

// mantissa * 10^k * 2^-shift rounded to the nearest integer, ties to even.
// 0 <= k <= 22, 1 <= shift <= 127, mantissa < 2^53: the product fits 128 bits.
// Without branches: the rounding of random values is a coin toss.
std::uint64_t scale_and_round(std::uint64_t mantissa, int k, int shift) {
  const Uint128 power = kWidePowersOfTen[k];
  const Uint128 product =
      static_cast<Uint128>(mantissa) * static_cast<std::uint64_t>(power) +
      (static_cast<Uint128>(mantissa * static_cast<std::uint64_t>(power >> 64)) << 64);
  // Adding half - 1, and one more when the truncated quotient is odd, carries
  // exactly when the value rounds up.
  const Uint128 odd = (product >> shift) & 1;
  const Uint128 half_less_one = (static_cast<Uint128>(1) << (shift - 1)) - 1;
  return static_cast<std::uint64_t>((product + half_less_one + odd) >> shift);
}

// Exact nine-digit rounding by integer arithmetic for normal values from about
// 1e-14 to 1e8, where the value times a power of ten up to 10^22 fits 128 bits.
// decimal_exponent: floor(log10 magnitude) or close to it. False outside that range.
bool nine_digits_exact(double magnitude, int decimal_exponent, NineDigits& result) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased_exponent = static_cast<int>(bits >> 52);
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int shift = 1075 - biased_exponent;  // magnitude = mantissa * 2^-shift
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = 8 - decimal_exponent;
    if (k < 0 || k > 22 || shift < 1 || shift > 127) return false;
    const std::uint64_t digits = scale_and_round(mantissa, k, shift);
    if (digits > kMaxNineDigits) {
      ++decimal_exponent;  // rounding carried to 10^9, or the estimate was low
    } else if (digits < kMinNineDigits) {
      --decimal_exponent;
    } else {
      result = {static_cast<std::uint32_t>(digits), decimal_exponent};
      return true;
    }
  }
  return false;
}

// 10^0 to 10^22, all exact as doubles.
constexpr std::array<double, 23> kExactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Binary exponents of the fast path: values from 2^-46 (about 1.4e-14) to
// below 2^29 (about 5.4e8), so that the power of ten that scales them to nine
// digits is exact (10^0 to 10^22).
constexpr int kLowestFastBinary = -46;
constexpr int kHighestFastBinary = 28;

// For one binary exponent: the decimal exponent of its smallest values, and
// the power of ten (the double nearest to it) from which on it is one more.
struct DecimalExponentStep {
  double next_power;
  std::int32_t exponent;
};

// floor(log10 2^binary_exponent) for |binary_exponent| < 1000.
constexpr int decimal_exponent_of_power_of_two(int binary_exponent) {
  return static_cast<int>((static_cast<std::int64_t>(binary_exponent) * 1292913986) >> 32);
}

// 10^-13 to 10^9, the doubles nearest to them.
constexpr std::array<double, 23> kDecimalPowers = {1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8,
                                                   1e-7,  1e-6,  1e-5,  1e-4,  1e-3, 1e-2,
                                                   1e-1,  1e0,   1e1,   1e2,   1e3,  1e4,
                                                   1e5,   1e6,   1e7,   1e8,   1e9};
constexpr int kLowestDecimalPower = -13;

constexpr std::array<DecimalExponentStep, kHighestFastBinary - kLowestFastBinary + 1>
    kDecimalExponentSteps = [] {
      std::array<DecimalExponentStep, kHighestFastBinary - kLowestFastBinary + 1> steps{};
      for (int binary = kLowestFastBinary; binary <= kHighestFastBinary; ++binary) {
        const int exponent = decimal_exponent_of_power_of_two(binary);
        steps[binary - kLowestFastBinary] = {kDecimalPowers[exponent + 1 - kLowestDecimalPower],
                                             exponent};
      }
      return steps;
    }();

// Nine-digit rounding for normal values from 2^-46 to 2^29 by one
// floating-point product: magnitude * 10^k, with 10^k exact, is off the true
// product by at most 2^-24, so its nearest integer is the true one unless the
// product lies that close to a half; those few, and values outside the range,
// fail here (false) and go the exact way.
inline bool nine_digits_fast(double magnitude, NineDigits& result) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const auto step_index = static_cast<std::uint32_t>((bits >> 52) - (1023 + kLowestFastBinary));
  if (step_index >= kDecimalExponentSteps.size()) return false;
  const DecimalExponentStep& step = kDecimalExponentSteps[step_index];
  const int decimal_exponent = step.exponent + (magnitude >= step.next_power);
  const double scaled = magnitude * kExactPowersOfTen[8 - decimal_exponent];  // error <= 2^-24
  const double nearest = (scaled + 0x1p52) - 0x1p52;  // ties to even, as C rounds
  const double off = scaled - nearest;                // exact
  const auto digits = static_cast<std::uint32_t>(nearest);
  // Far enough from a half, and nine digits (a value just below a rounded
  // negative power of ten may be counted in the exponent above it).
  if (std::fabs(off) > 0.5 - 0x1p-20 || digits - kMinNineDigits > kMaxNineDigits - kMinNineDigits)
      [[unlikely]] {
    return false;
  }
  result = {digits, decimal_exponent};
  return true;
}

// floor(log10 magnitude) or one less, for a positive normal magnitude.
int decimal_exponent_estimate(double magnitude) {
  return decimal_exponent_of_power_of_two(
      static_cast<int>(std::bit_cast<std::uint64_t>(magnitude) >> 52) - 1023);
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

// The eight decimal digits of n < 10^8, one per byte, the first in the lowest
// byte, as numbers 0 to 9 (not yet characters). Computed in a register, four
// lanes at a time.
std::uint64_t eight_digits(std::uint32_t n) {
  const std::uint64_t halves = n / 10000 + (static_cast<std::uint64_t>(n % 10000) << 32);
  const std::uint64_t hundreds = ((halves * 10486) >> 20) & ((std::uint64_t{0x7F} << 32) | 0x7F);
  const std::uint64_t pairs = ((halves - 100 * hundreds) << 16) + hundreds;
  std::uint64_t tens = (pairs * 103) >> 10;
  tens &=
      (std::uint64_t{0xF} << 48) | (std::uint64_t{0xF} << 32) | (std::uint64_t{0xF} << 16) | 0xF;
  return tens + ((pairs - 10 * tens) << 8);
}

// How the text of a decimal exponent is laid out: fixed form from -4 to 8,
// exponent form otherwise. All numbers, no flags: the processor cannot predict
// the form of random values, so the layout is computed, not branched on.
struct Layout {
  // The characters in front of the first digit, first in the lowest byte: two
  // blanks (the second becomes the sign), then "0.", "0.0"... in the fixed form
  // of a value below 1.
  std::uint64_t head;
  std::uint64_t exponent_text;  // "E-005": written after the digits in the exponent form
  std::int32_t head_length;
  std::int32_t point;      // digits in front of the point (9: no point among them)
  std::int32_t least_run;  // shortest run of digits and point: the point and the digits before it
  std::int32_t point_length;  // 1 when the point is among the digits, else 0
  std::int32_t exponent_length;
};

constexpr int kLowestExponent = -324;
constexpr int kHighestExponent = 308;

constexpr std::uint64_t characters(std::string_view text) {
  std::uint64_t word = 0;
  for (std::size_t i = text.size(); i-- > 0;) {
    word = (word << 8) | static_cast<unsigned char>(text[i]);
  }
  return word;
}

constexpr std::array<Layout, kHighestExponent - kLowestExponent + 1> kLayouts = [] {
  std::array<Layout, kHighestExponent - kLowestExponent + 1> layouts{};
  const std::uint64_t blanks = characters("  ");
  for (int exponent = kLowestExponent; exponent <= kHighestExponent; ++exponent) {
    Layout& layout = layouts[exponent - kLowestExponent];
    if (exponent < -4 || exponent > 8) {
      const int size = exponent < 0 ? -exponent : exponent;
      const char text[5] = {'E', exponent < 0 ? '-' : '+', static_cast<char>('0' + size / 100),
                            static_cast<char>('0' + size / 10 % 10),
                            static_cast<char>('0' + size % 10)};
      layout = {blanks, characters(std::string_view(text, 5)), 2, 1, 2, 1, 5};
    } else if (exponent < 0) {
      const std::string_view lead = std::string_view("0.000").substr(0, 1 - exponent);
      layout = {blanks | characters(lead) << 16, 0, static_cast<std::int32_t>(2 + lead.size()), 9,
                0, 0, 0};
    } else {
      layout = {blanks, 0, 2, exponent + 1, exponent + 2, 1, 0};
    }
  }
  return layouts;
}();

// Room the layout needs at out: the head, and an 8-byte store one place after
// the point that lies at most 9 digits after the longest lead.
static_assert(2 + 5 + 9 + 1 + 8 <= kRealRoom);

// The free-form text of a nonzero finite real from its sign and nine digits,
// laid out by table with fixed-size stores straight into out, later stores
// overwriting the scratch of earlier ones; only the length is computed on the
// way to the next value. Nothing is read back, so no store has to reach a load.
// With or without the two leading characters (blank, then sign or blank).
enum class Lead { blanks, trimmed };

template <Lead kLead>
[[gnu::always_inline]] inline char* append_rounded(char* out, bool negative, NineDigits value) {
  const std::uint32_t first = value.digits / 100000000;
  const std::uint64_t rest = eight_digits(value.digits % 100000000);
  // Digits without the trailing zeros: up to the last nonzero byte of rest
  // (adding 0x7F to a digit sets the byte's top bit unless the digit is 0).
  const std::uint64_t nonzero = (rest + 0x7F7F7F7F7F7F7F7F) & 0x8080808080808080;
  const int significant = 1 + std::bit_width(nonzero) / 8;
  const std::uint64_t after_first = rest + 0x3030303030303030;
  const Layout& layout = kLayouts[value.exponent - kLowestExponent];
  const int point = layout.point;
  const int run_length = std::max(layout.least_run, significant + layout.point_length);

  char* run;
  if constexpr (kLead == Lead::blanks) {
    const std::uint64_t head = layout.head | (negative ? std::uint64_t{'-' ^ ' '} << 8 : 0);
    std::memcpy(out, &head, 8);
    run = out + layout.head_length;
  } else {
    out[0] = '-';  // kept only for a negative value; the next store covers it otherwise
    out += negative;
    const std::uint64_t lead = layout.head >> 16;
    std::memcpy(out, &lead, 8);
    run = out + layout.head_length - 2;
  }
  run[0] = static_cast<char>('0' + first);
  std::memcpy(run + 1, &after_first, 8);
  // the digits after the point, one place on (for point 9 nothing that counts)
  const std::uint64_t after_point = after_first >> (8 * (point - 1) & 63);
  run[point] = '.';
  std::memcpy(run + point + 1, &after_point, 8);
  std::memcpy(run + run_length, &layout.exponent_text, 8);
  return run + run_length + layout.exponent_length;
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

namespace {

// The values the fast path leaves: infinities, NaN, values near a rounding
// half, and magnitudes outside 2^-46 to 2^29. Kept out of line so that the
// fast path needs few registers.
[[gnu::noinline]] char* append_rare_real(char* out, double value) {
  const double magnitude = std::fabs(value);
  out[0] = ' ';
  out[1] = value < 0 ? '-' : ' ';
  if (!std::isfinite(magnitude)) {
    std::memcpy(out + 2, std::isnan(magnitude) ? "NAN." : "INF.", 4);
    return out + 6;
  }
  NineDigits rounded;
  if (!nine_digits_exact(magnitude, decimal_exponent_estimate(magnitude), rounded)) {
    rounded = nine_digits_slow(magnitude);
  }
  return append_rounded<Lead::blanks>(out, value < 0, rounded);
}

[[gnu::noinline]] char* append_rare_real_trimmed(char* out, double value) {
  char text[kRealRoom];
  const char* end = append_rare_real(text, value);
  const char* start = text + (text[1] == ' ' ? 2 : 1);
  const auto length = static_cast<std::size_t>(end - start);
  std::memcpy(out, start, length);
  return out + length;
}

}  // namespace

char* append_real(char* out, double value) {
  const double magnitude = std::fabs(value);
  if (magnitude == 0) {
    std::memcpy(out, "  0.", 4);  // -0 is not below zero: no sign
    return out + 4;
  }
  NineDigits rounded;
  if (!nine_digits_fast(magnitude, rounded)) [[unlikely]] return append_rare_real(out, value);
  return append_rounded<Lead::blanks>(out, value < 0, rounded);
}

char* append_real_trimmed(char* out, double value) {
  const double magnitude = std::fabs(value);
  if (magnitude == 0) {
    std::memcpy(out, "0.", 2);
    return out + 2;
  }
  NineDigits rounded;
  if (!nine_digits_fast(magnitude, rounded)) [[unlikely]] {
    return append_rare_real_trimmed(out, value);
  }
  return append_rounded<Lead::trimmed>(out, value < 0, rounded);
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
  char text[kRealRoom];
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
