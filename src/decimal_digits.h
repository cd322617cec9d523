// The decimal digits of an unsigned integer, written two at a time from a
// table of "00" to "99": the one digit writer of the weight and age texts.
// Header-only, so that the writers of a record line take it without a call.
#ifndef STUDREC_DECIMAL_DIGITS_H_
#define STUDREC_DECIMAL_DIGITS_H_

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace decimal_digits {

// "00" to "99".
inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536"
    "37383940414243444546474849505152535455565758596061626364656667686970717273"
    "7475767778798081828384858687888990919293949596979899";

// 10^0 to 10^19, every power of ten an unsigned 64-bit integer holds.
inline constexpr auto kPowers = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

}  // namespace decimal_digits

// Writes `value`, which is below 100, as two digits at `out`; returns their
// end.
inline char* writeDigitPair(std::uint64_t value, char* out) {
  assert(value < 100);
  // One two-byte copy, which the compiler makes a single load and store.
  std::memcpy(out, decimal_digits::kPairs + 2 * value, 2);
  return out + 2;
}

// How many digits `value` has; 1 for 0. From the bits it takes, times
// 1233 / 4096 (just below log10(2)), comes the number of digits or one less,
// and the power of ten tells which.
inline int decimalLength(std::uint64_t value) {
  const std::size_t guess =
      (static_cast<std::size_t>(std::bit_width(value | 1)) * 1233) >> 12;
  const bool more = (value | 1) >= decimal_digits::kPowers[guess];
  return static_cast<int>(guess) + (more ? 1 : 0);
}

// Writes the digits of `value` backwards, so that they end just before
// `end`; returns where they start.
inline char* writeDigitsBackwards(std::uint64_t value, char* end) {
  while (value >= 100) {
    end -= 2;
    writeDigitPair(value % 100, end);
    value /= 100;
  }
  if (value >= 10) {
    end -= 2;
    writeDigitPair(value, end);
  } else {
    *--end = static_cast<char>('0' + value);
  }
  return end;
}

// Writes the digits of `value`, with no leading zeros ("0" for 0), at
// `out`, which has room for decimalLength(value) characters; returns their
// end. The one and two digits of most ages and weights go straight there.
inline char* writeDecimal(std::uint64_t value, char* out) {
  if (value < 10) {
    *out = static_cast<char>('0' + value);
    return out + 1;
  }
  if (value < 100) return writeDigitPair(value, out);
  char* end = out + decimalLength(value);
  writeDigitsBackwards(value, end);
  return end;
}

#endif  // STUDREC_DECIMAL_DIGITS_H_
