#include "number_parse.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>

#include "answer_scan.h"
#include "char_classes.h"

namespace {

// The bits below are those of an IEEE 754 single-precision float.
static_assert(std::numeric_limits<float>::is_iec559);

constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr std::uint32_t kInfinityBits = 0x7f800000u;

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

// The value of the digit `c`.
constexpr std::uint8_t digitValue(char c) {
  return static_cast<std::uint8_t>(char_classes::digitValue(c));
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

// Text as the scan reads it: whole, with nothing to skip or keep.
struct TextSource {
  static constexpr bool kSkipsSpace = false;
  ScanSpan more(const char* p) { return {p, p}; }
};

// Scans `text` whole as an answer into `parts`; false if it holds more.
template <bool kNumber>
bool scanText(const std::string& text, NumberParts& parts) {
  TextSource source;
  const char* end = text.data() + text.size();
  const char* stop = scanAnswer<kNumber>(source, {text.data(), end}, parts);
  return stop == end || parts.tooManyDigits;
}

}  // namespace

FloatParse convertExactly(NumberParts parts, std::string_view token) {
  const bool negative = parts.negative;
  const auto intCount =
      static_cast<std::size_t>(parts.mantissaDigits - parts.fractionDigits);
  const auto mantissaCount = static_cast<std::size_t>(parts.mantissaDigits);
  const std::int64_t exponent = parts.exponent;
  // The sign, if any, is the token's first character, and a point follows
  // the integer digits when there are fraction digits.
  const char* intBegin = token.data() + (token[0] == '+' || token[0] == '-');
  const char* fracBegin = intBegin + intCount + 1;
  // A mantissa digit's value, as Decimal holds one.
  auto digitAt = [&](std::size_t j) {
    return digitValue(j < intCount ? intBegin[j] : fracBegin[j - intCount]);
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

IntegerParse convertLongInteger(NumberParts parts, std::string_view token) {
  token.remove_prefix(token[0] == '+' || token[0] == '-');
  // The magnitude, held at kBeyond once it passes every int32.
  constexpr std::uint64_t kBeyond = std::uint64_t{1} << 32;
  std::uint64_t magnitude = 0;
  for (char c :
       token.substr(0, static_cast<std::size_t>(parts.mantissaDigits))) {
    magnitude = std::min(magnitude * 10 + digitValue(c), kBeyond);
  }
  parts.mantissa = magnitude;
  parts.mantissaDigits = 1;
  return convertInteger(parts, token);
}

IntegerParse parseInteger(std::string_view text) {
  std::string terminated(text);
  NumberParts parts;
  if (!scanText<false>(terminated, parts)) return {0, NumberError::notANumber};
  return convertInteger(parts, terminated);
}

FloatParse parseNumber(std::string_view text) {
  std::string terminated(text);
  NumberParts parts;
  if (!scanText<true>(terminated, parts)) {
    return {0.0f, NumberError::notANumber};
  }
  return convertNumber(parts, terminated);
}
