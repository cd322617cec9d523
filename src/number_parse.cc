#include "number_parse.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <limits>

#include "char_classes.h"

namespace {

// The bits below are those of an IEEE 754 single-precision float.
static_assert(std::numeric_limits<float>::is_iec559);

constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr std::uint32_t kInfinityBits = 0x7f800000u;

// Exponent digits beyond this cannot change the answer: with at most
// kMaxDigits mantissa digits the value is then far outside the float range.
constexpr std::int64_t kExponentCap = 100'000'000;

constexpr std::uint64_t kPow10[20] = {1u,
                                      10u,
                                      100u,
                                      1000u,
                                      10000u,
                                      100000u,
                                      1000000u,
                                      10000000u,
                                      100000000u,
                                      1000000000u,
                                      10000000000u,
                                      100000000000u,
                                      1000000000000u,
                                      10000000000000u,
                                      100000000000000u,
                                      1000000000000000u,
                                      10000000000000000u,
                                      100000000000000000u,
                                      1000000000000000000u,
                                      10000000000000000000u};

// Powers of ten that are floats exactly: 10^k = 2^k * 5^k, 5^10 < 2^24.
constexpr float kFloatPow10[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                   1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

constexpr std::uint64_t kInt32Limit = std::numeric_limits<std::int32_t>::max();

// The value of the digit `c`.
constexpr std::uint8_t digitValue(char c) {
  return static_cast<std::uint8_t>(c - '0');
}

// The bits of m * 2^exp2 for 2^23 <= m <= 2^24 in the normal range; m ==
// 2^24 carries into the exponent field by itself.
std::uint32_t normalBits(std::uint64_t m, int exp2) {
  assert(m >= (std::uint64_t{1} << 23) && m <= (std::uint64_t{1} << 24));
  assert(exp2 >= -149 && exp2 <= 104);
  return (static_cast<std::uint32_t>(exp2 + 149) << 23) +
         static_cast<std::uint32_t>(m);
}

// The bits of the float nearest to (q + s) * 2^exp2, ties to even, where s
// is 0 when !sticky and else some value strictly between 0 and 1. The result
// must be normal; sticky is only allowed when q has more than 24 bits.
std::uint32_t roundedBits(std::uint64_t q, bool sticky, int exp2) {
  int width = static_cast<int>(std::bit_width(q));
  assert(width > 0 && (!sticky || width > 24));
  if (width <= 24) return normalBits(q << (24 - width), exp2 - (24 - width));
  int drop = width - 24;
  std::uint64_t rest = q & ((std::uint64_t{1} << drop) - 1);
  std::uint64_t half = std::uint64_t{1} << (drop - 1);
  std::uint64_t m = q >> drop;
  if (rest > half || (rest == half && (sticky || (m & 1) != 0))) ++m;
  return normalBits(m, exp2 + drop);
}

// An exact positive decimal 0.d[0]d[1]...d[n-1] * 10^point, d[0] and
// d[n-1] non-zero, that doubles and halves without ever dropping a digit.
struct Decimal {
  // Halving adds at most one trailing digit per bit, and at most about 130
  // bits are halved away (values stay below 10^39). Doubling only adds
  // leading digits: about 60 in all (from 10^-46 up to 2^24), and room for
  // 19 more while a shift is under way.
  static constexpr int kCapacity = kMaxDigits + 256;
  static constexpr int kMaxShift = 60;  // 10 * 2^60 still fits 64 bits

  std::uint8_t d[kCapacity];
  int n;
  int point;

  void trim() {
    while (d[n - 1] == 0) --n;
  }

  // Multiplies by 2^k, 1 <= k <= kMaxShift.
  void shiftLeft(int k) {
    assert(k >= 1 && k <= kMaxShift && n + 19 <= kCapacity);
    // The carry stays below 2^k < 10^19, so it needs at most 19 digits.
    constexpr int kCarryRoom = 19;
    std::uint64_t carry = 0;
    int w = n + kCarryRoom;
    for (int r = n - 1; r >= 0; --r) {
      std::uint64_t acc = (std::uint64_t{d[r]} << k) + carry;
      d[--w] = static_cast<std::uint8_t>(acc % 10);
      carry = acc / 10;
    }
    while (carry > 0) {
      d[--w] = static_cast<std::uint8_t>(carry % 10);
      carry /= 10;
    }
    int added = kCarryRoom - w;
    std::memmove(d, d + w, static_cast<std::size_t>(n + added));
    n += added;
    point += added;
    trim();
  }

  // Divides by 2^k, 1 <= k <= kMaxShift.
  void shiftRight(int k) {
    assert(k >= 1 && k <= kMaxShift && n >= 1);
    std::uint64_t acc = 0;
    int r = 0;
    while ((acc >> k) == 0) {
      acc = acc * 10 + (r < n ? d[r] : 0);
      ++r;
    }
    point -= r - 1;
    std::uint64_t mask = (std::uint64_t{1} << k) - 1;
    int w = 0;
    for (; r < n; ++r) {
      d[w++] = static_cast<std::uint8_t>(acc >> k);
      acc = (acc & mask) * 10 + d[r];
    }
    while (acc > 0) {
      d[w++] = static_cast<std::uint8_t>(acc >> k);
      acc = (acc & mask) * 10;
    }
    n = w;
    trim();
  }
};

// The bits of the positive value in `dec` (point within -45..39) under the
// answer rules: cut toward zero from 2^127, infinity from 2^128, zero below
// 2^-149, nearest with ties to even otherwise.
std::uint32_t decimalBits(Decimal& dec) {
  assert(dec.point >= -45 && dec.point <= 39 && dec.n >= 1);
  assert(dec.d[0] != 0 && dec.d[dec.n - 1] != 0);
  // Brings the value into [1/2, 1) as value * 2^-e2; each shift is chosen
  // so that the value cannot cross 1 before the last one.
  int e2 = 0;
  while (dec.point > 0) {
    int k;
    if (dec.point > 1) {
      k = std::min(Decimal::kMaxShift, 3 * (dec.point - 1));
    } else {
      std::uint8_t lead = dec.d[0];
      k = lead >= 8 ? 4 : lead >= 4 ? 3 : lead >= 2 ? 2 : 1;
    }
    dec.shiftRight(k);
    e2 += k;
  }
  while (dec.point < 0 || dec.d[0] < 5) {
    int k = dec.point < 0   ? std::min(Decimal::kMaxShift, -3 * dec.point)
            : dec.d[0] == 1 ? 2
                            : 1;
    dec.shiftLeft(k);
    e2 -= k;
  }
  // Now 2^(e2-1) <= value < 2^e2.
  if (e2 > 128) return kInfinityBits;
  if (e2 < -148) return 0;
  int bits = std::min(24, e2 + 149);  // fewer bits for subnormals
  dec.shiftLeft(bits);
  std::uint64_t m = 0;
  for (int i = 0; i < dec.point; ++i) m = m * 10 + (i < dec.n ? dec.d[i] : 0);
  // From 2^127 on the value is cut, not rounded.
  if (e2 < 128 && dec.point < dec.n) {
    std::uint8_t first = dec.d[dec.point];
    bool above = first > 5 || (first == 5 && dec.n > dec.point + 1);
    bool tie = first == 5 && dec.n == dec.point + 1;
    if (above || (tie && (m & 1) != 0)) ++m;
  }
  if (bits < 24) return static_cast<std::uint32_t>(m);
  return normalBits(m, e2 - 24);
}

float withSign(std::uint32_t bits, bool negative) {
  return std::bit_cast<float>(negative ? bits | kSignBit : bits);
}

// Where the parts of a number answer lie in its text, its syntax checked.
struct NumberParts {
  bool negative = false;
  const char* intBegin;
  std::size_t intCount;
  const char* fracBegin;
  std::size_t fracCount = 0;
  // Capped at kExponentCap either way.
  std::int64_t exponent = 0;
};

// The float nearest to a number answer of any length and exponent, under
// the rules at the ends of the range. Out of line, so that the short answers
// do not pay for its registers and stack.
[[gnu::noinline]] FloatParse convertExactly(const NumberParts& parts) {
  const bool negative = parts.negative;
  const std::size_t intCount = parts.intCount;
  const std::size_t mantissaCount = intCount + parts.fracCount;
  const std::int64_t exponent = parts.exponent;
  // A mantissa digit's value, as Decimal holds one.
  auto digitAt = [&](std::size_t j) {
    return digitValue(j < intCount ? parts.intBegin[j]
                                   : parts.fracBegin[j - intCount]);
  };
  std::size_t lead = 0;
  while (lead < mantissaCount && digitAt(lead) == 0) ++lead;
  if (lead == mantissaCount) return {withSign(0, negative), NumberError::none};
  std::size_t last = mantissaCount - 1;
  while (digitAt(last) == 0) --last;
  int n = static_cast<int>(last - lead + 1);

  // The value is 0.(significant digits) * 10^point.
  std::int64_t point = static_cast<std::int64_t>(intCount) -
                       static_cast<std::int64_t>(lead) + exponent;
  // 10^38 < 2^128 <= 10^39 and 10^-46 < 2^-149.
  if (point > 39) return {withSign(kInfinityBits, negative), NumberError::none};
  if (point < -45) return {withSign(0, negative), NumberError::none};

  std::int64_t scale = point - n;  // value = digits * 10^scale
  if (n <= 19 && scale >= -9 && scale <= 19) {
    // Short answers, which are nearly all of them: exact in 64 bits and
    // always within the normal range.
    std::uint64_t m = 0;
    for (std::size_t j = lead; j <= last; ++j) m = m * 10 + digitAt(j);
    if (scale >= 0 &&
        m <= std::numeric_limits<std::uint64_t>::max() / kPow10[scale]) {
      return {withSign(roundedBits(m * kPow10[scale], false, 0), negative),
              NumberError::none};
    }
    if (scale < 0) {
      // m * 2^shift >= 2^63 and 10^9 < 2^30, so the quotient has more than
      // 24 bits and the remainder only decides a tie.
      int shift = std::countl_zero(m);
      std::uint64_t divisor = kPow10[-scale];
      std::uint64_t scaled = m << shift;
      return {
          withSign(roundedBits(scaled / divisor, scaled % divisor != 0, -shift),
                   negative),
          NumberError::none};
    }
  }

  Decimal dec;
  dec.n = n;
  dec.point = static_cast<int>(point);
  for (std::size_t j = lead; j <= last; ++j) dec.d[j - lead] = digitAt(j);
  return {withSign(decimalBits(dec), negative), NumberError::none};
}

}  // namespace

IntegerParse parseInteger(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char* const first = p;
  // The magnitude, held at kBeyond once it passes every int32, so that
  // one pass over the digits reads any number of them.
  constexpr std::uint64_t kBeyond = std::uint64_t{1} << 32;
  std::uint64_t magnitude = 0;
  for (; p != end && char_classes::isDigit(*p); ++p) {
    magnitude = std::min(magnitude * 10 + digitValue(*p), kBeyond);
  }
  if (p != end || p == first) return {0, NumberError::notANumber};
  if (p - first > kMaxDigits) return {0, NumberError::tooManyDigits};
  // -2^31 is an int32, 2^31 is not.
  if (magnitude > kInt32Limit + (negative ? 1 : 0)) {
    return {0, NumberError::outOfRange};
  }
  auto value = static_cast<std::int64_t>(magnitude);
  return {static_cast<std::int32_t>(negative ? -value : value),
          NumberError::none};
}

FloatParse parseNumber(std::string_view text) {
  constexpr FloatParse kNotANumber{0.0f, NumberError::notANumber};
  using char_classes::isDigit;
  const char* p = text.data();
  const char* const end = p + text.size();
  NumberParts parts;
  if (p != end && (*p == '+' || *p == '-')) parts.negative = *p++ == '-';
  // The mantissa's digits as one integer, which is exact while there are at
  // most 19 of them (it wraps past that and is then not used).
  std::uint64_t mantissa = 0;
  auto takeDigits = [&] {
    const char* first = p;
    for (; p != end && isDigit(*p); ++p) {
      mantissa = mantissa * 10 + digitValue(*p);
    }
    return static_cast<std::size_t>(p - first);
  };
  parts.intBegin = p;
  parts.intCount = takeDigits();
  parts.fracBegin = p;
  if (p != end && *p == '.') {
    parts.fracBegin = ++p;
    parts.fracCount = takeDigits();
  }
  const std::size_t mantissaCount = parts.intCount + parts.fracCount;
  std::size_t exponentCount = 0;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool expNegative = false;
    if (p != end && (*p == '+' || *p == '-')) expNegative = *p++ == '-';
    const char* first = p;
    for (; p != end && isDigit(*p); ++p) {
      parts.exponent =
          std::min(parts.exponent * 10 + digitValue(*p), kExponentCap);
    }
    exponentCount = static_cast<std::size_t>(p - first);
    if (exponentCount == 0) return kNotANumber;
    if (expNegative) parts.exponent = -parts.exponent;
  }
  if (mantissaCount == 0 || p != end) return kNotANumber;
  if (mantissaCount + exponentCount > kMaxDigits) {
    return {0.0f, NumberError::tooManyDigits};
  }

  // Most answers are short: a mantissa below 2^24 and a power of ten that
  // is a float too (10^10 = 2^10 * 5^10, with 5^10 below 2^24). Both are
  // then exact, and one correctly rounded division or multiplication gives
  // the float nearest to the answer, ties to even, far inside the range.
  const std::int64_t scale =
      parts.exponent - static_cast<std::int64_t>(parts.fracCount);
  if (mantissaCount <= 19 && mantissa < (std::uint64_t{1} << 24) &&
      scale >= -10 && scale <= 10) [[likely]] {
    auto m = static_cast<float>(static_cast<std::uint32_t>(mantissa));
    float magnitude =
        scale < 0 ? m / kFloatPow10[-scale] : m * kFloatPow10[scale];
    return {parts.negative ? -magnitude : magnitude, NumberError::none};
  }
  return convertExactly(parts);
}
