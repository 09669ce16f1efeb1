/*
 * Makes Sobol' points from per-dimension direction numbers, which are built once in the
 * constructor and only XORed together afterwards. directions_of() expands a table entry into 32
 * direction numbers; with a seed, the constructor multiplies them by a random triangular binary
 * matrix and draws a shift for the dimension. point() then computes any point from its index
 * alone, without stepping through the earlier ones, so calls may come in any order. directions_
 * and shifts_ run in parallel, one entry a dimension.
 */
#include "fit/sobol_sequence.h"

#include <bit>
#include <stdexcept>

#include "fit/random.h"

namespace lumora::fit {

namespace {

// Dimensions 2..98 of Joe and Kuo's new-joe-kuo-6.21201: the degree s of the
// primitive polynomial, its inner coefficients a as bits, and the initial
// direction numbers m_1 .. m_s.
struct Primitive {
  unsigned s;
  unsigned a;
  std::array<std::uint32_t, 9> m;
};

// Entry d - 1 serves the zero-based dimension d; dimension 0 needs no polynomial and has no entry.
// An m shorter than nine is filled up with zeros, which are not read, since directions_of() stops
// at s.
constexpr std::array<Primitive, 97> kJoeKuo = {{
    {1, 0, {1}},
    {2, 1, {1, 3}},
    {3, 1, {1, 3, 1}},
    {3, 2, {1, 1, 1}},
    {4, 1, {1, 1, 3, 3}},
    {4, 4, {1, 3, 5, 13}},
    {5, 2, {1, 1, 5, 5, 17}},
    {5, 4, {1, 1, 5, 5, 5}},
    {5, 7, {1, 1, 7, 11, 19}},
    {5, 11, {1, 1, 5, 1, 1}},
    {5, 13, {1, 1, 1, 3, 11}},
    {5, 14, {1, 3, 5, 5, 31}},
    {6, 1, {1, 3, 3, 9, 7, 49}},
    {6, 13, {1, 1, 1, 15, 21, 21}},
    {6, 16, {1, 3, 1, 13, 27, 49}},
    {6, 19, {1, 1, 1, 15, 7, 5}},
    {6, 22, {1, 3, 1, 15, 13, 25}},
    {6, 25, {1, 1, 5, 5, 19, 61}},
    {7, 1, {1, 3, 7, 11, 23, 15, 103}},
    {7, 4, {1, 3, 7, 13, 13, 15, 69}},
    {7, 7, {1, 1, 3, 13, 7, 35, 63}},
    {7, 8, {1, 3, 5, 9, 1, 25, 53}},
    {7, 14, {1, 3, 1, 13, 9, 35, 107}},
    {7, 19, {1, 3, 1, 5, 27, 61, 31}},
    {7, 21, {1, 1, 5, 11, 19, 41, 61}},
    {7, 28, {1, 3, 5, 3, 3, 13, 69}},
    {7, 31, {1, 1, 7, 13, 1, 19, 1}},
    {7, 32, {1, 3, 7, 5, 13, 19, 59}},
    {7, 37, {1, 1, 3, 9, 25, 29, 41}},
    {7, 41, {1, 3, 5, 13, 23, 1, 55}},
    {7, 42, {1, 3, 7, 3, 13, 59, 17}},
    {7, 50, {1, 3, 1, 3, 5, 53, 69}},
    {7, 55, {1, 1, 5, 5, 23, 33, 13}},
    {7, 56, {1, 1, 7, 7, 1, 61, 123}},
    {7, 59, {1, 1, 7, 9, 13, 61, 49}},
    {7, 62, {1, 3, 3, 5, 3, 55, 33}},
    {8, 14, {1, 3, 1, 15, 31, 13, 49, 245}},
    {8, 21, {1, 3, 5, 15, 31, 59, 63, 97}},
    {8, 22, {1, 3, 1, 11, 11, 11, 77, 249}},
    {8, 38, {1, 3, 1, 11, 27, 43, 71, 9}},
    {8, 47, {1, 1, 7, 15, 21, 11, 81, 45}},
    {8, 49, {1, 3, 7, 3, 25, 31, 65, 79}},
    {8, 50, {1, 3, 1, 1, 19, 11, 3, 205}},
    {8, 52, {1, 1, 5, 9, 19, 21, 29, 157}},
    {8, 56, {1, 3, 7, 11, 1, 33, 89, 185}},
    {8, 67, {1, 3, 3, 3, 15, 9, 79, 71}},
    {8, 70, {1, 3, 7, 11, 15, 39, 119, 27}},
    {8, 84, {1, 1, 3, 1, 11, 31, 97, 225}},
    {8, 97, {1, 1, 1, 3, 23, 43, 57, 177}},
    {8, 103, {1, 3, 7, 7, 17, 17, 37, 71}},
    {8, 115, {1, 3, 1, 5, 27, 63, 123, 213}},
    {8, 122, {1, 1, 3, 5, 11, 43, 53, 133}},
    {9, 8, {1, 3, 5, 5, 29, 17, 47, 173, 479}},
    {9, 13, {1, 3, 3, 11, 3, 1, 109, 9, 69}},
    {9, 16, {1, 1, 1, 5, 17, 39, 23, 5, 343}},
    {9, 22, {1, 3, 1, 5, 25, 15, 31, 103, 499}},
    {9, 25, {1, 1, 1, 11, 11, 17, 63, 105, 183}},
    {9, 44, {1, 1, 5, 11, 9, 29, 97, 231, 363}},
    {9, 47, {1, 1, 5, 15, 19, 45, 41, 7, 383}},
    {9, 52, {1, 3, 7, 7, 31, 19, 83, 137, 221}},
    {9, 55, {1, 1, 1, 3, 23, 15, 111, 223, 83}},
    {9, 59, {1, 1, 5, 13, 31, 15, 55, 25, 161}},
    {9, 62, {1, 1, 3, 13, 25, 47, 39, 87, 257}},
    {9, 67, {1, 1, 1, 11, 21, 53, 125, 249, 293}},
    {9, 74, {1, 1, 7, 11, 11, 7, 57, 79, 323}},
    {9, 81, {1, 1, 5, 5, 17, 13, 81, 3, 131}},
    {9, 82, {1, 1, 7, 13, 23, 7, 65, 251, 475}},
    {9, 87, {1, 3, 5, 1, 9, 43, 3, 149, 11}},
    {9, 91, {1, 1, 3, 13, 31, 13, 13, 255, 487}},
    {9, 94, {1, 3, 3, 1, 5, 63, 89, 91, 127}},
    {9, 103, {1, 1, 3, 3, 1, 19, 123, 127, 237}},
    {9, 104, {1, 1, 5, 7, 23, 31, 37, 243, 289}},
    {9, 109, {1, 1, 5, 11, 17, 53, 117, 183, 491}},
    {9, 122, {1, 1, 1, 5, 1, 13, 13, 209, 345}},
    {9, 124, {1, 1, 3, 15, 1, 57, 115, 7, 33}},
    {9, 137, {1, 3, 1, 11, 7, 43, 81, 207, 175}},
    {9, 138, {1, 3, 1, 1, 15, 27, 63, 255, 49}},
    {9, 143, {1, 3, 5, 3, 27, 61, 105, 171, 305}},
    {9, 145, {1, 1, 5, 3, 1, 3, 57, 249, 149}},
    {9, 152, {1, 1, 3, 5, 5, 57, 15, 13, 159}},
    {9, 157, {1, 1, 1, 11, 7, 11, 105, 141, 225}},
    {9, 167, {1, 3, 3, 5, 27, 59, 121, 101, 271}},
    {9, 173, {1, 3, 5, 9, 11, 49, 51, 59, 115}},
    {9, 176, {1, 1, 7, 1, 23, 45, 125, 71, 419}},
    {9, 181, {1, 1, 3, 5, 23, 5, 105, 109, 75}},
    {9, 182, {1, 1, 7, 15, 7, 11, 67, 121, 453}},
    {9, 185, {1, 3, 7, 3, 9, 13, 31, 27, 449}},
    {9, 191, {1, 3, 1, 15, 19, 39, 39, 89, 15}},
    {9, 194, {1, 1, 1, 1, 1, 33, 73, 145, 379}},
    {9, 199, {1, 3, 1, 15, 15, 43, 29, 13, 483}},
    {9, 218, {1, 1, 7, 3, 19, 27, 85, 131, 431}},
    {9, 220, {1, 3, 3, 3, 5, 35, 23, 195, 349}},
    {9, 227, {1, 3, 3, 7, 9, 27, 39, 59, 297}},
    {9, 229, {1, 1, 3, 9, 11, 17, 13, 241, 157}},
    {9, 230, {1, 3, 7, 15, 25, 57, 33, 189, 213}},
    {9, 234, {1, 1, 7, 1, 9, 55, 73, 83, 217}},
    {9, 236, {1, 3, 3, 13, 19, 27, 23, 113, 249}},
}};

constexpr unsigned kBits = 32;

// v[j] for digit j+1: the direction numbers as 32-bit fractions.
std::array<std::uint32_t, kBits> directions_of(std::size_t dimension) {
  std::array<std::uint32_t, kBits> v{};
  if (dimension == 0) {
    // Each direction number is a single binary digit: 1/2, 1/4, 1/8 and so on.
    for (unsigned j = 0; j < kBits; ++j) v[j] = 1u << (kBits - 1 - j);
    return v;
  }
  const Primitive& p = kJoeKuo[dimension - 1];
  // Puts m_(j+1) / 2^(j+1) into the 32-bit fraction: m_2 = 3 becomes 3 << 30, which is 0.75.
  for (unsigned j = 0; j < p.s; ++j) v[j] = p.m[j] << (kBits - 1 - j);
  for (unsigned j = p.s; j < kBits; ++j) {
    v[j] = v[j - p.s] ^ (v[j - p.s] >> p.s);
    // The bits of a are read from the highest down: k = 1 takes bit s - 2, k = s - 1 takes bit 0.
    // For s = 3, a = 1 and m = 1, 3, 1, only k = 2 counts, so v[3] = v[0] ^ (v[0] >> 3) ^ v[1],
    // which is 0.5 ^ 0.0625 ^ 0.75 = 0.3125.
    for (unsigned k = 1; k < p.s; ++k) {
      if ((p.a >> (p.s - 1 - k)) & 1u) v[j] ^= v[j - k];
    }
  }
  return v;
}

// y = L x over the binary digits, L lower triangular with a unit diagonal:
// digit r of y is digit r of x plus (mod 2) the digits before it that row r picks.
std::uint32_t times(const std::array<std::uint32_t, kBits>& rows, std::uint32_t x) {
  std::uint32_t y = 0;
  for (unsigned r = 0; r < kBits; ++r) {
    // The parity of the digits picked is their sum mod 2. Digit 0 is the most significant bit,
    // hence the reversed shift.
    if (std::popcount(rows[r] & x) & 1) y |= 1u << (kBits - 1 - r);
  }
  return y;
}

std::uint32_t random_bits(Random& random) {
  return static_cast<std::uint32_t>(random.below(1ull << 32));
}

}  // namespace

SobolSequence::SobolSequence(std::size_t dimensions, std::optional<std::uint64_t> seed) {
  // Must come before directions_of(), which indexes the table without a check of its own.
  if (dimensions > kSobolMostDimensions) {
    throw std::invalid_argument("a Sobol' sequence of more than 98 dimensions");
  }
  std::optional<Random> random;
  if (seed) random.emplace(*seed);
  // The random numbers are drawn dimension by dimension, 32 rows and then a shift, so with the
  // same seed a coordinate does not depend on how many dimensions follow it. Changing the order of
  // the draws changes every seeded sequence.
  for (std::size_t d = 0; d < dimensions; ++d) {
    std::array<std::uint32_t, kBits> v = directions_of(d);
    std::uint32_t shift = 0;
    if (random) {
      // Row r: its own digit, and random digits of the ones before (more significant).
      std::array<std::uint32_t, kBits> rows{};
      for (unsigned r = 0; r < kBits; ++r) {
        const std::uint32_t own = 1u << (kBits - 1 - r);
        // A mask of the bits above own: for r = 2, own is 0x20000000 and the mask 0xC0000000.
        const std::uint32_t before = r == 0 ? 0u : ~((own << 1) - 1u);
        rows[r] = own | (random_bits(*random) & before);
      }
      // The product is linear over XOR, so scrambling the direction numbers once scrambles every
      // point made from them, at no cost in point().
      for (std::uint32_t& x : v) x = times(rows, x);
      shift = random_bits(*random);
    }
    // Without a seed the directions stay as built and the shift is 0, so point 0 is the origin;
    // with one, point 0 is the shift itself.
    directions_.push_back(v);
    shifts_.push_back(shift);
  }
}

void SobolSequence::point(std::uint64_t i, double* out) const {
  // Gray code order: neighbouring indices differ in one direction number, and the first 2^m points
  // are the same set as in plain binary order. Unscrambled, dimension 0 gives 0, 0.5, 0.75, 0.25
  // for i = 0 to 3.
  const std::uint64_t gray = i ^ (i >> 1);
  for (std::size_t d = 0; d < directions_.size(); ++d) {
    std::uint32_t x = shifts_[d];
    for (unsigned j = 0; j < kBits; ++j) {
      if ((gray >> j) & 1u) x ^= directions_[d][j];
    }
    // Exact in a double, and below 1 even when all 32 bits are set.
    out[d] = static_cast<double>(x) * 0x1.0p-32;
  }
}

// Row-major, one point a row, and scrambled for every seed, 0 included.
std::vector<double> sobol_points(std::size_t n, std::size_t dimensions, std::uint64_t seed) {
  const SobolSequence sequence(dimensions, seed);
  std::vector<double> values(n * dimensions);
  for (std::size_t i = 0; i < n; ++i) sequence.point(i, values.data() + i * dimensions);
  return values;
}

// False for 0.
bool is_power_of_two(std::uint64_t n) { return std::has_single_bit(n); }
// "Below" includes n itself: 8 gives 8 and 10 gives 8. bit_floor(0) would be 0, so 0 is given 1
// instead, and the result is a power of two for every n.
std::uint64_t power_of_two_below(std::uint64_t n) { return n == 0 ? 1 : std::bit_floor(n); }
// Also includes n itself: 8 gives 8, 10 gives 16, and 0 gives 1. n must not exceed 2^63, as the
// next power does not fit in 64 bits and bit_ceil is then undefined.
std::uint64_t power_of_two_above(std::uint64_t n) { return std::bit_ceil(n); }

}  // namespace lumora::fit
