#include "weight_format.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <limits>

#include "decimal_digits.h"

namespace {

// The bit fields read below are those of an IEEE 754 single-precision float,
// and the double it widens to holds 53 significant bits.
static_assert(std::numeric_limits<float>::is_iec559);
static_assert(std::numeric_limits<double>::is_iec559);

constexpr int kKeptDigits = 20;

// The hundredfold of every weight below this is rounded to a signed 64-bit
// integer, with a single conversion that truncates.
constexpr double kMostHundredfold = 0x1p63;

// `hundredfold`, from 0 up to kMostHundredfold, rounded half to even to an
// integer. Every step is exact, so neither the rounding mode nor a wider
// register changes the result: the truncated value is an integer that a
// double holds, and what it leaves is the fraction that `hundredfold` holds.
std::uint64_t roundHalfToEven(double hundredfold) {
  assert(hundredfold >= 0 && hundredfold < kMostHundredfold);
  const auto whole = static_cast<std::int64_t>(hundredfold);
  const double rest = hundredfold - static_cast<double>(whole);
  // An odd integer takes a rest of exactly half up, an even one does not.
  const bool up = (whole & 1) != 0 ? rest >= 0.5 : rest > 0.5;
  return static_cast<std::uint64_t>(whole + (up ? 1 : 0));
}

// The decimal digits of m * 2^e (m < 2^24, 40 < e <= 104, so from 2^64 on
// and below 2^128), rounded to kKeptDigits significant digits with ties to
// even, the rest written as '0'. Returns the length written into `out`.
int writeHuge(char* out, std::uint32_t m, int e) {
  assert(m < (std::uint32_t{1} << 24) && e > 40 && e <= 104);
  // Little-endian 32-bit limbs of m * 2^e.
  std::uint32_t limbs[5] = {};
  int word = e / 32;
  int bit = e % 32;
  std::uint64_t wide = std::uint64_t{m} << bit;
  limbs[word] = static_cast<std::uint32_t>(wide);
  limbs[word + 1] = static_cast<std::uint32_t>(wide >> 32);

  // Chunks of nine digits, least significant first, by long division.
  std::uint32_t chunks[5];
  int chunkCount = 0;
  int top = word + 1;
  while (top >= 0) {
    std::uint64_t rest = 0;
    for (int i = top; i >= 0; --i) {
      std::uint64_t cur = (rest << 32) | limbs[i];
      limbs[i] = static_cast<std::uint32_t>(cur / 1000000000u);
      rest = cur % 1000000000u;
    }
    chunks[chunkCount++] = static_cast<std::uint32_t>(rest);
    while (top >= 0 && limbs[top] == 0) --top;
  }

  char digits[48];
  char* end = digits + sizeof digits;
  char* p = end;
  for (int i = 0; i < chunkCount; ++i) {
    char* chunkEnd = p;
    p = writeDigitsBackwards(chunks[i], p);
    if (i + 1 < chunkCount) {
      while (chunkEnd - p < 9) *--p = '0';
    }
  }
  int length = static_cast<int>(end - p);

  if (length > kKeptDigits) {
    // No tie can occur: one needs the dropped t <= 19 digits to be 5 and
    // zeros, making the value 10^(t-1) times an odd number, while a float
    // this large is a multiple of 2^43. So a 5 there always rounds up.
    char* cut = p + kKeptDigits;
    bool up = *cut >= '5';
    for (char* q = cut; q < end; ++q) *q = '0';
    if (up) {
      char* q = cut - 1;
      while (q >= p && *q == '9') *q-- = '0';
      if (q >= p) {
        ++*q;
      } else {
        *--p = '1';
        ++length;
      }
    }
  }
  for (int i = 0; i < length; ++i) out[i] = p[i];
  return length;
}

// The weight text of infinity, NaN and every weight whose hundredfold is
// kMostHundredfold or more, all of them integers. Kept out of line, so that
// the common weights do not pay for its registers and stack.
[[gnu::noinline]] char* writeLargeWeight(std::uint32_t bits, char* out) {
  [[maybe_unused]] char* const start = out;
  bool negative = (bits >> 31) != 0;
  std::uint32_t field = (bits >> 23) & 0xffu;
  std::uint32_t fraction = bits & 0x7fffffu;
  if (field == 0xffu) {
    const char* text = fraction == 0 ? (negative ? "-INF" : "+INF")
                                     : (negative ? "-NAN" : "+NAN");
    return std::copy_n(text, 4, out);
  }
  // Normal, with an exponent that makes it an integer.
  std::uint32_t m = fraction | 0x800000u;
  int e = static_cast<int>(field) - 150;
  assert(field != 0 && e >= 0);
  if (negative) *out++ = '-';
  if (e <= 40) {
    // Below 2^64, so at most 20 digits: exact under both rules.
    out = writeDecimal(std::uint64_t{m} << e, out);
  } else {
    out += writeHuge(out, m, e);
  }
  *out++ = '.';
  *out++ = '0';
  *out++ = '0';
  assert(static_cast<std::size_t>(out - start) <= kMaxWeightText);
  return out;
}

}  // namespace

char* writeWeight(float weight, char* out) {
  const auto bits = std::bit_cast<std::uint32_t>(weight);
  // Exact: a float has 24 significant bits and 100 needs 7, so the product
  // has at most 31 of a double's 53, and its exponent stays in range.
  const double hundredfold =
      static_cast<double>(std::bit_cast<float>(bits & 0x7fffffffu)) * 100.0;
  // Infinity and NaN fail the comparison too.
  if (hundredfold < kMostHundredfold) [[likely]] {
    *out = '-';
    out += bits >> 31;
    const std::uint64_t cents = roundHalfToEven(hundredfold);
    const std::uint64_t whole = cents / 100;
    // Modulo 2^32, which the difference, below 100, is not changed by.
    const std::uint32_t hundredths = static_cast<std::uint32_t>(cents) -
                                     100 * static_cast<std::uint32_t>(whole);
    char* point = writeDecimal(whole, out);
    *point = '.';
    // At most 21 characters: a "-", 17 digits, the point and two more.
    return writeDigitPair(hundredths, point + 1);
  }
  return writeLargeWeight(bits, out);
}
