// The free-form text of a real made the plain way, by C's snprintf("%.9G"):
// slow, obviously right, and the yardstick that append_real is checked and
// timed against.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstring>

namespace lumora {

// Same contract and text as append_real (out needs kMaxRealChars characters).
inline char* append_real_by_printf(char* out, double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9G", std::fabs(value));
  *out++ = ' ';
  *out++ = value < 0 ? '-' : ' ';
  const char* exponent = std::strchr(text, 'E');
  const std::size_t mantissa_length =
      exponent ? static_cast<std::size_t>(exponent - text) : std::strlen(text);
  std::memcpy(out, text, mantissa_length);
  out += mantissa_length;
  if (std::memchr(text, '.', mantissa_length) == nullptr) *out++ = '.';
  if (exponent) {
    *out++ = 'E';
    *out++ = exponent[1];  // the sign
    const char* digits = exponent + 2;
    for (std::size_t n = std::strlen(digits); n < 3; ++n) *out++ = '0';
    while (*digits) *out++ = *digits++;
  }
  return out;
}

}  // namespace lumora
