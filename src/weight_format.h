// The weight text of a record line, without padding: fixed-point with two
// decimals, the float's exact value rounded half to even, e.g. "70.12" for
// 70.125f. A "-" stands before any value whose sign bit is set, minus zero
// and negatives that round to zero included ("-0.00"). From 10^19 on only
// the 20 leading significant digits are kept (rounded half to even) and
// every later digit is written as '0'. Infinity and NaN are written "+INF",
// "-INF", "+NAN" and "-NAN".
#ifndef STUDREC_WEIGHT_FORMAT_H_
#define STUDREC_WEIGHT_FORMAT_H_

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>

// The longest weight text: a "-", 39 digits and ".00".
inline constexpr std::size_t kMaxWeightText = 43;

namespace weight_format {

// The bit fields read below are those of an IEEE 754 single-precision float.
static_assert(std::numeric_limits<float>::is_iec559);

// "00" to "99", for two digits at a time.
inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536"
    "37383940414243444546474849505152535455565758596061626364656667686970717273"
    "7475767778798081828384858687888990919293949596979899";

// Writes `value`, below 100, as two digits.
inline char* writePair(char* out, std::uint32_t value) {
  assert(value < 100);
  const std::size_t at = 2 * std::size_t{value};
  out[0] = kPairs[at];
  out[1] = kPairs[at + 1];
  return out + 2;
}

// Writes the digits of `value` at `out`, with room for 39.
char* writeDigits(char* out, std::uint32_t value);
// The weight text of a float whose bits are `bits`: infinity, NaN, or a
// magnitude of 2^24 or more, all of whose digits stand before the point.
char* writeWhole(char* out, std::uint32_t bits);

}  // namespace weight_format

// Writes the weight text at `out`, which has room for kMaxWeightText
// characters, and returns where it ends. Inline, for the weights below
// 2^24 that nearly every record has; writeWhole() takes the rest.
[[gnu::always_inline]] inline char* writeWeight(float weight, char* out) {
  using namespace weight_format;
  const auto bits = std::bit_cast<std::uint32_t>(weight);
  const std::uint32_t field = (bits >> 23) & 0xffu;
  if (field >= 150) [[unlikely]] {
    return writeWhole(out, bits);
  }
  if ((bits >> 31) != 0) *out++ = '-';
  // The value is m * 2^-k, m below 2^24.
  const std::uint32_t fraction = bits & 0x7fffffu;
  const std::uint32_t m = field == 0 ? fraction : fraction | 0x800000u;
  const std::uint32_t k = field == 0 ? 149 : 150 - field;
  // Hundredths: m * 100 < 2^31, so from 2^-32 down every value is less
  // than half a hundredth.
  std::uint32_t cents = 0;
  if (k < 32) {
    // Rounded half to even: a rest below half of 2^k cannot carry into the
    // quotient, a rest above it does, and a rest of exactly half does when
    // the quotient's last bit is 1. No overflow: below 2^31 plus 2^30.
    const std::uint32_t scaled = m * 100;
    const std::uint32_t halfLess = (std::uint32_t{1} << (k - 1)) - 1;
    cents = (scaled + halfLess + ((scaled >> k) & 1)) >> k;
  }
  const std::uint32_t whole = cents / 100;
  if (whole < 10) {
    *out++ = static_cast<char>('0' + whole);
  } else if (whole < 100) {
    out = writePair(out, whole);
  } else {
    out = writeDigits(out, whole);
  }
  *out++ = '.';
  return writePair(out, cents % 100);
}

#endif  // STUDREC_WEIGHT_FORMAT_H_
