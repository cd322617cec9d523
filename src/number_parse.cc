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

std::size_t skipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && char_classes::isDigit(text[i])) ++i;
  return i;
}

// The bits of m * 2^exp2 for 2^23 <= m <= 2^24 in the normal range; m ==
// 2^24 carries into the exponent field by itself.
std::uint32_t normalBits(std::uint64_t m, int exp2) {
  assert(m >= (std::uint64_t{1} << 23) && m <= (std::uint64_t{1} << 24));
  // The exponent field, exp2 + 150 and one more for m == 2^24, is 1 to 254.
  assert(exp2 + 149 >= 0 && exp2 + 149 + static_cast<int>(m >> 24) <= 253);
  return (static_cast<std::uint32_t>(exp2 + 149) << 23) +
         static_cast<std::uint32_t>(m);
}

// The bits of the float nearest to (q + s) * 2^exp2, ties to even, where s
// is 0 when !sticky and else some value strictly between 0 and 1. The result
// must be normal; sticky is only allowed when q has more than 24 bits.
std::uint32_t roundedBits(std::uint64_t q, bool sticky, int exp2) {
  assert(!sticky || std::bit_width(q) > 24);
  int width = static_cast<int>(std::bit_width(q));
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
    assert(n > 0 && d[0] != 0);
  }

  // Multiplies by 2^k, 1 <= k <= kMaxShift.
  void shiftLeft(int k) {
    assert(k >= 1 && k <= kMaxShift);
    // The carry stays below 2^k < 10^19, so it needs at most 19 digits.
    constexpr int kCarryRoom = 19;
    assert(n + kCarryRoom <= kCapacity);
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
    assert(w >= 0);
    int added = kCarryRoom - w;
    std::memmove(d, d + w, static_cast<std::size_t>(n + added));
    n += added;
    point += added;
    trim();
  }

  // Divides by 2^k, 1 <= k <= kMaxShift.
  void shiftRight(int k) {
    assert(k >= 1 && k <= kMaxShift);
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
      assert(w < kCapacity);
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
  assert(dec.point >= -45 && dec.point <= 39);
  assert(dec.n > 0 && dec.d[0] != 0 && dec.d[dec.n - 1] != 0);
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
  assert(dec.point == 0 && dec.d[0] >= 5);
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

}  // namespace

IntegerParse parseInteger(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i++] == '-';
  }
  std::size_t begin = i;
  if (skipDigits(text, begin) != text.size() || begin == text.size()) {
    return {0, NumberError::notANumber};
  }
  if (text.size() - begin > kMaxDigits) return {0, NumberError::tooManyDigits};
  while (begin < text.size() && text[begin] == '0') ++begin;
  // Eleven digits are at least 10^10, beyond int32 either way.
  if (text.size() - begin > 10) return {0, NumberError::outOfRange};
  std::int64_t value = 0;
  for (std::size_t j = begin; j < text.size(); ++j) {
    value = value * 10 + (text[j] - '0');
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return {0, NumberError::outOfRange};
  }
  return {static_cast<std::int32_t>(value), NumberError::none};
}

FloatParse parseNumber(std::string_view text) {
  constexpr FloatParse kNotANumber{0.0f, NumberError::notANumber};
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i++] == '-';
  }
  std::size_t intBegin = i;
  std::size_t intEnd = i = skipDigits(text, i);
  std::size_t fracBegin = i;
  std::size_t fracEnd = i;
  if (i < text.size() && text[i] == '.') {
    fracBegin = i + 1;
    fracEnd = i = skipDigits(text, fracBegin);
  }
  std::size_t intCount = intEnd - intBegin;
  std::size_t mantissaCount = intCount + (fracEnd - fracBegin);
  std::size_t expBegin = i;
  std::size_t expEnd = i;
  bool expNegative = false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      expNegative = text[i++] == '-';
    }
    expBegin = i;
    expEnd = i = skipDigits(text, i);
    if (expBegin == expEnd) return kNotANumber;
  }
  if (mantissaCount == 0 || i != text.size()) return kNotANumber;
  if (mantissaCount + (expEnd - expBegin) > kMaxDigits) {
    return {0.0f, NumberError::tooManyDigits};
  }

  // A mantissa digit's value, as Decimal holds one.
  auto digitAt = [&](std::size_t j) {
    return static_cast<std::uint8_t>(
        text[j < intCount ? intBegin + j : fracBegin + (j - intCount)] - '0');
  };
  std::size_t lead = 0;
  while (lead < mantissaCount && digitAt(lead) == 0) ++lead;
  if (lead == mantissaCount) return {withSign(0, negative), NumberError::none};
  std::size_t last = mantissaCount - 1;
  while (digitAt(last) == 0) --last;
  int n = static_cast<int>(last - lead + 1);

  std::int64_t exponent = 0;
  for (std::size_t j = expBegin; j < expEnd; ++j) {
    exponent = std::min(exponent * 10 + (text[j] - '0'), kExponentCap);
  }
  // The value is 0.(significant digits) * 10^point.
  std::int64_t point = static_cast<std::int64_t>(intCount) -
                       static_cast<std::int64_t>(lead) +
                       (expNegative ? -exponent : exponent);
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

namespace quick_parse {

namespace {

// What the quick reads give for an answer that reached the end of the input.
template <typename Value>
QuickParse<Value> goesOn() {
  return {Value{}, 0, true};
}

}  // namespace

QuickParse<std::int32_t> otherInteger(std::string_view input,
                                      const char* token) {
  const char* const inputEnd = input.data() + input.size();
  const char* const first = token + (*token == '-' || *token == '+');
  std::uint32_t ignored = 0;
  const char* const end = takeDigits(first, ignored);
  if (end >= inputEnd) return goesOn<std::int32_t>();
  if (end == first) return {};
  const IntegerParse parsed =
      parseInteger({token, static_cast<std::size_t>(end - token)});
  if (parsed.error != NumberError::none) return {};
  return {parsed.value, static_cast<std::size_t>(end - input.data())};
}

QuickParse<float> otherNumber(std::string_view input, const char* token,
                              const Mantissa& mantissa) {
  const char* const inputEnd = input.data() + input.size();
  const bool negative = *token == '-';
  const auto [digits, count, fraction, mantissaEnd] = mantissa;
  const char* end = mantissaEnd;
  if (end >= inputEnd) return goesOn<float>();
  if (count == 0) return {};
  std::uint64_t exponent = 0;
  bool exponentNegative = false;
  std::ptrdiff_t exponentDigits = 0;
  if (*end == 'e' || *end == 'E') {
    const char* at = end + 1;
    exponentNegative = *at == '-';
    if (*at == '-' || *at == '+') ++at;
    end = takeDigits(at, exponent);
    exponentDigits = end - at;
    if (end >= inputEnd) return goesOn<float>();
    // "5e" is no number: the readers say so.
    if (exponentDigits == 0) return {};
  }
  const auto length = static_cast<std::size_t>(end - input.data());
  // Below 2^24 the digits are an exact float, and so is each power of ten
  // up to 10^10: one correctly rounded product or quotient is the float
  // nearest to the answer, ties to even. Nine digits at most have a value
  // below 2^32, which `digits` holds, and so do nine exponent digits, which
  // `exponent` holds; more of them wrap it.
  if (count <= 9 && exponentDigits <= 9 && digits < (1u << 24)) {
    const std::int64_t scale =
        (exponentNegative ? -static_cast<std::int64_t>(exponent)
                          : static_cast<std::int64_t>(exponent)) -
        fraction;
    if (scale >= -10 && scale <= 10) {
      const auto exact = static_cast<float>(digits);
      const float magnitude =
          scale >= 0 ? exact * kPow10[scale] : exact / kPow10[-scale];
      return {negative ? -magnitude : magnitude, length};
    }
  }
  // What was taken is a number; one with more digits than a number may
  // have, longer than any buffered input, is left to the readers.
  const FloatParse parsed =
      parseNumber({token, static_cast<std::size_t>(end - token)});
  if (parsed.error != NumberError::none) return {};
  return {parsed.value, length};
}

}  // namespace quick_parse
