#include "generated_answers.h"

#include <iterator>
#include <string_view>

#include "big_int.h"
#include "number_parse.h"

namespace {

// SplitMix64: cheap to seed per answer, so answer i needs no other.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  // Uniform enough in [low, high].
  long long between(long long low, long long high) {
    return low + static_cast<long long>(
                     next() % static_cast<std::uint64_t>(high - low + 1));
  }
  bool oneIn(int n) { return next() % static_cast<std::uint64_t>(n) == 0; }

 private:
  std::uint64_t state_;
};

// value = 0.digits * 10^point, digits without leading or trailing zeros.
struct Decimal {
  std::string digits;
  long long point;
};

Decimal exactValue(std::uint64_t m, int e) {
  std::string digits;
  long long point;
  if (e >= 0) {
    digits = (BigInt(m) << e).toDecimal();
    point = static_cast<long long>(digits.size());
  } else {
    // m * 5^-e, with m taken in its two 32-bit halves.
    BigInt pow5 = BigInt::pow(5, -e);
    BigInt value = pow5 * static_cast<std::uint32_t>(m >> 32) << 32;
    value += pow5 * static_cast<std::uint32_t>(m);
    digits = value.toDecimal();
    point = static_cast<long long>(digits.size()) + e;
  }
  while (digits.back() == '0') digits.pop_back();
  return {digits, point};
}

struct Dyadic {
  std::uint64_t m;
  int e;
};

// A float's magnitude; 0x7f800000 gives 2^128, the step above FLT_MAX.
Dyadic floatValue(std::uint32_t bits) {
  std::uint32_t field = bits >> 23;
  std::uint32_t fraction = bits & 0x7fffffu;
  if (field == 0) return {fraction, -149};
  return {fraction | 0x800000u, static_cast<int>(field) - 150};
}

// Half-way between the float `bits` and the next one up.
Dyadic halfwayAbove(std::uint32_t bits) {
  Dyadic low = floatValue(bits);
  Dyadic high = floatValue(bits + 1);
  int e = low.e < high.e ? low.e : high.e;
  return {(low.m << (low.e - e)) + (high.m << (high.e - e)), e - 1};
}

std::uint32_t randomFloatBits(Random& r) {
  switch (r.between(0, 9)) {
    case 0:
    case 1:
    case 2:
    case 3:
      return static_cast<std::uint32_t>(r.between(0, 0x7f7fffff));
    case 4:
    case 5:
      return static_cast<std::uint32_t>(r.between(0, 0x7fffff));
    case 6:
      return static_cast<std::uint32_t>(r.between(0x7e000000, 0x7f7fffff));
    case 7:
      return static_cast<std::uint32_t>(r.between(0x800000, 0x1800000));
    default:  // ordinary weights, about 2^-7 to 2^13
      return static_cast<std::uint32_t>(r.between(120 << 23, 140 << 23));
  }
}

Decimal nudgedUp(Decimal d, int width) {
  d.digits += std::string(static_cast<std::size_t>(width), '0') + "1";
  return d;
}

Decimal nudgedDown(Decimal d, int width) {
  --d.digits.back();
  d.digits += std::string(static_cast<std::size_t>(width) + 1, '9');
  if (d.digits[0] == '0') {
    d.digits.erase(0, 1);
    --d.point;
  }
  return d;
}

Decimal truncated(Decimal d, std::size_t keep) {
  if (d.digits.size() > keep) d.digits.resize(keep);
  while (d.digits.back() == '0') d.digits.pop_back();
  return d;
}

Decimal truncatedUp(Decimal d, std::size_t keep) {
  if (d.digits.size() <= keep) return d;
  d.digits.resize(keep);
  std::size_t i = keep;
  while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
  if (i == 0) {
    d.digits.insert(d.digits.begin(), '1');
    ++d.point;
  } else {
    ++d.digits[i - 1];
  }
  while (d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// A value at or near `d` by far less than a float step, or near it within
// 17 digits, where the answer is still decided by the boundary.
Decimal variation(Random& r, const Decimal& d) {
  switch (r.between(0, 9)) {
    case 0:
    case 1:
      return d;
    case 2:
      return nudgedUp(d, static_cast<int>(r.between(0, 30)));
    case 3:
      return nudgedDown(d, static_cast<int>(r.between(0, 30)));
    case 4:
      return truncated(d, static_cast<std::size_t>(r.between(1, 17)));
    case 5:
      return truncatedUp(d, static_cast<std::size_t>(r.between(1, 17)));
    case 6:
      return truncated(d, static_cast<std::size_t>(r.between(18, 60)));
    case 7:
      return truncatedUp(d, static_cast<std::size_t>(r.between(18, 60)));
    case 8:
      return nudgedUp(d, static_cast<int>(r.between(100, 4000)));
    default:
      return nudgedDown(d, static_cast<int>(r.between(100, 4000)));
  }
}

std::string exponentText(Random& r, long long exponent) {
  std::string text = r.oneIn(2) ? "e" : "E";
  if (exponent < 0) {
    text += '-';
  } else if (r.oneIn(3)) {
    text += '+';
  }
  if (r.oneIn(8))
    text += std::string(static_cast<std::size_t>(r.between(1, 3)), '0');
  return text + std::to_string(exponent < 0 ? -exponent : exponent);
}

int digitCount(std::string_view text) {
  int count = 0;
  for (char c : text) count += c >= '0' && c <= '9';
  return count;
}

// Writes `d` in one of the ways a person could type it. A positive target
// pads the fraction with zeros up to that many digits in all.
std::string render(Random& r, const Decimal& d, bool negative, int target = 0) {
  std::string text = negative ? "-" : r.oneIn(4) ? "+" : "";
  long long n = static_cast<long long>(d.digits.size());
  std::string mantissa;
  std::string exponent;
  long long style = r.between(0, 2);
  if (style == 0 && d.point > -60 && d.point < 60 + n) {
    if (d.point <= 0) {
      mantissa = (r.oneIn(3) ? "." : "0.") +
                 std::string(static_cast<std::size_t>(-d.point), '0') +
                 d.digits;
    } else if (d.point >= n) {
      mantissa =
          d.digits + std::string(static_cast<std::size_t>(d.point - n), '0');
      if (r.oneIn(4)) mantissa += '.';
    } else {
      mantissa = d.digits.substr(0, static_cast<std::size_t>(d.point)) + "." +
                 d.digits.substr(static_cast<std::size_t>(d.point));
    }
  } else if (style == 1) {
    mantissa = d.digits.substr(0, 1);
    if (n > 1 || r.oneIn(4)) mantissa.append(".").append(d.digits, 1);
    exponent = exponentText(r, d.point - 1);
  } else {
    // The point anywhere in the digits, or before them after some zeros.
    long long at = r.between(0, n);
    std::string zeros(
        static_cast<std::size_t>(r.oneIn(3) ? r.between(1, 5) : 0), '0');
    mantissa = zeros + d.digits.substr(0, static_cast<std::size_t>(at));
    if (at < n || r.oneIn(4)) {
      mantissa.append(".").append(d.digits, static_cast<std::size_t>(at));
    }
    exponent = exponentText(r, d.point - at);
  }
  int have = digitCount(mantissa) + digitCount(exponent);
  if (target > have) {
    if (mantissa.find('.') == std::string::npos) mantissa += '.';
    mantissa += std::string(static_cast<std::size_t>(target - have), '0');
  }
  return text + mantissa + exponent;
}

// The digits as d.ddd, without the point's place: for answers whose
// exponent decides on its own.
std::string plain(const Decimal& d, bool negative) {
  std::string text = negative ? "-" : "";
  text += d.digits.substr(0, 1);
  if (d.digits.size() > 1) text.append(".").append(d.digits, 1);
  return text;
}

Decimal randomDigits(Random& r, long long count, long long lowPoint,
                     long long highPoint) {
  Decimal d{std::string(static_cast<std::size_t>(count), '0'),
            r.between(lowPoint, highPoint)};
  for (char& c : d.digits) c = static_cast<char>('0' + r.between(0, 9));
  d.digits[0] = static_cast<char>('1' + r.between(0, 8));
  d.digits.back() = static_cast<char>('1' + r.between(0, 8));
  return d;
}

// The fixed boundaries, as floats and as the half-way points after them.
constexpr std::uint32_t kEdges[] = {
    0x00000000u,  // 2^-150 above it, 2^-149 next
    0x007fffffu,  // largest subnormal
    0x00800000u,  // 2^-126
    0x7effffffu,  // just below 2^127
    0x7f000000u,  // 2^127
    0x7f7fffffu,  // FLT_MAX, half-way above it, 2^128 next
};

Decimal nearEdge(Random& r) {
  std::uint32_t edge = kEdges[r.between(0, std::ssize(kEdges) - 1)];
  long long offset = r.oneIn(2) ? 0 : r.between(-3, 3);
  long long bits = static_cast<long long>(edge) + offset;
  if (bits < 0) bits = 0;
  if (bits > 0x7f800000) bits = 0x7f800000;
  std::uint32_t chosen = static_cast<std::uint32_t>(bits);
  bool halfway = chosen < 0x7f800000u && r.oneIn(2);
  Dyadic v = halfway ? halfwayAbove(chosen) : floatValue(chosen);
  if (v.m == 0) v = halfwayAbove(0);
  return exactValue(v.m, v.e);
}

// A float plus a fraction of its step with one or two decimals, 0.3 or
// 0.57 of it: the exact value ends one or two digits after the place of the
// step, where rounding must tell a digit that ends the value from one that
// other digits follow.
Decimal offTheStep(Random& r) {
  std::uint32_t bits = randomFloatBits(r);
  if (bits == 0) ++bits;
  Dyadic v = floatValue(bits);
  const bool twoDecimals = r.oneIn(2);
  // The last decimal is never 0, so that the fraction has as many as chosen.
  const std::uint64_t fraction = static_cast<std::uint64_t>(
      (twoDecimals ? 10 * r.between(0, 9) : 0) + r.between(1, 9));
  Decimal d = exactValue(v.m * (twoDecimals ? 100 : 10) + fraction, v.e);
  d.point -= twoDecimals ? 2 : 1;
  return d;
}

// Digits m times 10^k, k from 1 to 13, whose value lies between 2^63 and
// 2^64 and closer to a half-way point between two floats than m itself: a
// power of ten off by one would round it the other way. There the half-way
// points are the odd multiples of 2^39, so m * 10^k is 2^k * |delta| away
// from one when m * 5^k leaves 2^(39-k) + delta modulo 2^(40-k); each delta
// gives m through the inverse of 5^k. No such m exists for a k above 13.
// When a thousand tries find none, it is the last m tried.
Decimal nearHalfwayOverAPowerOfTen(Random& r) {
  const int k = static_cast<int>(r.between(1, 13));
  std::uint64_t pow5 = 1;
  std::uint64_t pow10 = 1;
  for (int i = 0; i < k; ++i) {
    pow5 *= 5;
    pow10 *= 10;
  }
  // Each step of Newton's iteration doubles the low bits that are right,
  // from the three of an odd number, which is its own inverse modulo 8.
  std::uint64_t inverse = pow5;
  for (int i = 0; i < 5; ++i) inverse *= 2 - pow5 * inverse;
  const std::uint64_t halfway = std::uint64_t{1} << (39 - k);
  const std::uint64_t modulus = 2 * halfway;
  const std::uint64_t low = ((std::uint64_t{1} << 63) - 1) / pow10 + 1;
  const std::uint64_t high = ~std::uint64_t{0} / pow10;
  const long long reach = static_cast<long long>(high >> k);
  std::uint64_t m = low;
  for (int tries = 0; tries < 1000; ++tries) {
    long long delta = r.between(-reach, reach);
    std::uint64_t residue =
        ((halfway + static_cast<std::uint64_t>(delta)) * inverse) % modulus;
    // The first m from `low` on with that residue, then a later one.
    m = low + (residue - low) % modulus;
    if (m > high) continue;
    m += modulus * static_cast<std::uint64_t>(r.between(
                       0, static_cast<long long>((high - m) / modulus)));
    std::uint64_t distance =
        static_cast<std::uint64_t>(delta < 0 ? -delta : delta);
    if (distance << k < m) break;
  }
  Decimal d = exactValue(m, 0);
  d.point += k;
  return d;
}

std::string malformed(Random& r) {
  static constexpr std::string_view kAlphabet = "0123456789..eE+-+-";
  std::string text;
  long long length = r.between(0, 8);
  for (long long i = 0; i < length; ++i) {
    text += kAlphabet[static_cast<std::size_t>(
        r.between(0, static_cast<long long>(kAlphabet.size()) - 1))];
  }
  return text;
}

}  // namespace

std::string exactDecimal(std::uint64_t m, int e) {
  Decimal d = exactValue(m, e);
  std::string text = d.digits.substr(0, 1);
  if (d.digits.size() > 1) text.append(".").append(d.digits, 1);
  return text + "e" + std::to_string(d.point - 1);
}

std::string generatedAnswer(std::uint64_t index) {
  Random r(index * 0x2545f4914f6cdd1du + 0x1234567u);
  bool negative = r.oneIn(4);
  long long kind = r.between(0, 99);
  if (kind < 15) {  // ordinary answers
    return render(r, randomDigits(r, r.between(1, 9), -4, 7), negative);
  }
  if (kind < 35) {  // around half-way points between floats
    Dyadic h = halfwayAbove(randomFloatBits(r));
    return render(r, variation(r, exactValue(h.m, h.e)), negative);
  }
  if (kind < 40) return render(r, offTheStep(r), negative);
  if (kind < 45) return render(r, nearHalfwayOverAPowerOfTen(r), negative);
  if (kind < 55) {  // around floats themselves
    std::uint32_t bits = randomFloatBits(r);
    if (bits == 0) ++bits;
    Dyadic v = floatValue(bits);
    return render(r, variation(r, exactValue(v.m, v.e)), negative);
  }
  if (kind < 65) return render(r, variation(r, nearEdge(r)), negative);
  if (kind < 75) {  // long digit strings, many right at the digit limit
    int target = r.oneIn(2) ? kMaxDigits
                            : static_cast<int>(r.between(100, kMaxDigits + 1));
    if (r.oneIn(2)) {
      Dyadic h = halfwayAbove(randomFloatBits(r));
      Decimal d = exactValue(h.m, h.e);
      int room = target - static_cast<int>(d.digits.size()) - 8;
      if (room > 0 && r.oneIn(2)) {
        d = r.oneIn(2) ? nudgedUp(d, static_cast<int>(r.between(0, room)))
                       : nudgedDown(d, static_cast<int>(r.between(0, room)));
      }
      return render(r, d, negative, target);
    }
    Decimal d = randomDigits(r, r.between(20, target - 8), -50, 42);
    return render(r, d, negative, r.oneIn(2) ? target : 0);
  }
  if (kind < 82) {  // huge and tiny exponents
    Decimal d =
        r.oneIn(2) ? randomDigits(r, r.between(1, 20), -60, 60) : nearEdge(r);
    switch (r.between(0, 3)) {
      case 0: {  // far out of range, with up to thousands of digits
        std::string digits = randomDigits(r, r.between(1, 4000), 0, 0).digits;
        return plain(truncated(d, 9), negative) + "e" +
               (r.oneIn(2) ? "-" : "") + digits;
      }
      case 1: {  // within reach of the range, many leading zeros
        std::string zeros(static_cast<std::size_t>(r.between(0, 4000)), '0');
        return (negative ? "-" : "") + zeros + d.digits + "e" +
               std::to_string(d.point -
                              static_cast<long long>(d.digits.size()));
      }
      case 2: {  // the value behind thousands of zeros after the point
        std::size_t zeros = static_cast<std::size_t>(r.between(50, 4000));
        std::string text = negative ? "-0." : "0.";
        return text.append(zeros, '0') + d.digits + "E+" +
               std::to_string(d.point + static_cast<long long>(zeros));
      }
      default: {  // exponents around the 32-bit ends
        long long e = (r.oneIn(2) ? 1LL : -1LL) *
                      ((1LL << r.between(31, 40)) + r.between(-2, 2));
        return plain(truncated(d, 9), negative) + "e" + std::to_string(e);
      }
    }
  }
  if (kind < 88) {  // right at the digit limit
    Decimal d =
        r.oneIn(2) ? nearEdge(r) : randomDigits(r, r.between(1, 30), -40, 40);
    return render(r, d, negative,
                  kMaxDigits + static_cast<int>(r.between(-1, 1)));
  }
  if (kind < 95) return malformed(r);
  // Plain weights and signed zeros.
  if (r.oneIn(4)) {
    std::string zero =
        std::string(negative ? "-" : "") +
        std::string(static_cast<std::size_t>(r.between(1, 3)), '0') +
        (r.oneIn(2) ? ".0" : "");
    return r.oneIn(2) ? zero : zero + "e" + std::to_string(r.between(-50, 50));
  }
  return render(r, randomDigits(r, r.between(1, 4), 1, 3), negative);
}
