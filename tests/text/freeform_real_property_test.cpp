// append_real and append_real_trimmed against the plain snprintf("%.9G")
// writer on millions of doubles chosen where digit generation goes wrong:
// rounding boundaries, exact ties, extremes, subnormals, and random values of
// every magnitude.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string_view>

#include "text/freeform_write.h"
#include "text/printf_real.h"

namespace lumora {
namespace {

class Comparison {
 public:
  void check(double value) {
    char fast[kRealRoom];
    char reference[kMaxRealChars + 8];
    const std::string_view fast_text(fast, append_real(fast, value) - fast);
    const std::string_view reference_text(reference,
                                          append_real_by_printf(reference, value) - reference);
    char trimmed[kRealRoom];
    const std::string_view trimmed_text(trimmed, append_real_trimmed(trimmed, value) - trimmed);
    const std::string_view reference_trimmed =
        reference_text.substr(reference_text.find_first_not_of(' '));
    ++checked_;
    if ((fast_text != reference_text || trimmed_text != reference_trimmed) &&
        ++mismatches_ <= 10) {
      ADD_FAILURE() << std::hexfloat << value << std::defaultfloat << ": \"" << fast_text
                    << "\" and \"" << trimmed_text << "\", expected \"" << reference_text
                    << '"';
    }
  }
  // value and its neighbours up to `steps` representable values away on each side
  void check_around(double value, int steps) {
    check(value);
    double below = value;
    double above = value;
    for (int i = 0; i < steps; ++i) {
      below = std::nextafter(below, -std::numeric_limits<double>::infinity());
      above = std::nextafter(above, std::numeric_limits<double>::infinity());
      check(below);
      check(above);
    }
  }
  std::int64_t checked() const { return checked_; }
  std::int64_t mismatches() const { return mismatches_; }

 private:
  std::int64_t checked_ = 0;
  std::int64_t mismatches_ = 0;
};

double parse(const char* text) { return std::strtod(text, nullptr); }

TEST(FreeformRealProperty, RandomBitPatterns) {
  std::mt19937_64 random(1);
  Comparison comparison;
  for (std::int64_t i = 0; i < 4'000'000; ++i) {
    comparison.check(std::bit_cast<double>(random()));
  }
  EXPECT_EQ(comparison.mismatches(), 0);
}

TEST(FreeformRealProperty, RandomDecimalMagnitudes) {
  std::mt19937_64 random(2);
  std::uniform_real_distribution<double> mantissa(1, 10);
  std::uniform_int_distribution<int> exponent(-330, 308);
  std::uniform_real_distribution<double> output_range(-12, 4);  // log10 of the magnitude
  Comparison comparison;
  for (std::int64_t i = 0; i < 1'500'000; ++i) {
    const double sign = (random() & 1) ? -1 : 1;
    comparison.check(sign * mantissa(random) * std::pow(10.0, exponent(random)));
    comparison.check(sign * std::pow(10.0, output_range(random)));
  }
  EXPECT_EQ(comparison.mismatches(), 0);
}

TEST(FreeformRealProperty, PowersOfTenTwoAndExtremes) {
  Comparison comparison;
  char text[32];
  for (int p = -324; p <= 308; ++p) {
    std::snprintf(text, sizeof text, "1e%d", p);
    comparison.check_around(parse(text), 4);
    comparison.check_around(-parse(text), 1);
  }
  for (int p = -1074; p <= 1023; ++p) comparison.check_around(std::ldexp(1.0, p), 2);
  using Limits = std::numeric_limits<double>;
  for (double value :
       {0.0, -0.0, Limits::min(), Limits::max(), Limits::denorm_min(), Limits::infinity(),
        -Limits::infinity(), Limits::quiet_NaN(), -Limits::quiet_NaN(), Limits::signaling_NaN()}) {
    comparison.check_around(value, 3);
    comparison.check_around(-value, 3);
  }
  EXPECT_EQ(comparison.mismatches(), 0);
}

// Values next to decimals of 9 and 10 significant digits, and to the midpoints
// between neighbouring 9-digit decimals where the rounding turns.
TEST(FreeformRealProperty, RoundingBoundaries) {
  std::mt19937_64 random(3);
  std::uniform_int_distribution<std::uint64_t> nine_digits(100000000, 999999999);
  std::uniform_int_distribution<std::uint64_t> ten_digits(1000000000, 9999999999);
  std::uniform_int_distribution<int> any_exponent(-330, 300);
  std::uniform_int_distribution<int> output_exponent(-22, 4);
  Comparison comparison;
  char text[48];
  for (std::int64_t i = 0; i < 200'000; ++i) {
    const int exponent = (i & 1) ? any_exponent(random) : output_exponent(random);
    const auto digits = static_cast<unsigned long long>(nine_digits(random));
    std::snprintf(text, sizeof text, "%llu5e%d", digits, exponent);  // a midpoint
    comparison.check_around(parse(text), 2);
    std::snprintf(text, sizeof text, "%llue%d", digits, exponent);
    comparison.check_around(parse(text), 1);
    std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(ten_digits(random)),
                  exponent);
    comparison.check_around(parse(text), 1);
  }
  EXPECT_EQ(comparison.mismatches(), 0);
}

// Doubles whose exact value has ten significant digits ending in 5: the
// rounding to nine digits is a true tie and goes to the even digit.
TEST(FreeformRealProperty, ExactTiesAtTheTenthDigit) {
  std::mt19937_64 random(4);
  Comparison comparison;
  // odd * 2^-j has the digits odd * 5^j: ten of them for a suitable odd number
  std::uint64_t power_of_five = 1;
  for (int j = 1; j <= 13; ++j) {
    power_of_five *= 5;
    const std::uint64_t low = (1000000000 + power_of_five - 1) / power_of_five;
    const std::uint64_t high = 9999999999 / power_of_five;
    std::uniform_int_distribution<std::uint64_t> odd_number(low / 2, (high - 1) / 2);
    for (std::int64_t i = 0; i < 25'000; ++i) {
      const std::uint64_t odd = 2 * odd_number(random) + 1;
      if (odd < low || odd > high) continue;
      const double tie = std::ldexp(static_cast<double>(odd), -j);
      comparison.check(tie);
      comparison.check(-tie);
    }
  }
  // integers of ten digits ending in 5, times 1 to 100000
  std::uniform_int_distribution<std::uint64_t> nine_digits(100000000, 999999999);
  for (std::int64_t i = 0; i < 30'000; ++i) {
    double tie = static_cast<double>(10 * nine_digits(random) + 5);
    for (int zeros = 0; zeros <= 5; ++zeros, tie *= 10) comparison.check(tie);
  }
  EXPECT_GE(comparison.checked(), 800'000);
  EXPECT_EQ(comparison.mismatches(), 0);
}

TEST(FreeformRealProperty, Subnormals) {
  std::mt19937_64 random(5);
  Comparison comparison;
  for (std::int64_t i = 0; i < 500'000; ++i) {
    const std::uint64_t bits = random() & ((std::uint64_t{1} << 52) - 1);
    comparison.check(std::bit_cast<double>(bits | (i & 1 ? std::uint64_t{1} << 63 : 0)));
  }
  EXPECT_EQ(comparison.mismatches(), 0);
}

}  // namespace
}  // namespace lumora
