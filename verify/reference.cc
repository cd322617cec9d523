/*
 * Converts between floats and decimal text with exact integers, so that rounding happens once, at
 * a visible step. Going to text, a float is expanded to its full decimal digits, which are then
 * cut and rounded half to even. Going from text, a state machine checks the form and collects
 * digits, the value becomes a fraction p / q, and a binary search over float bit patterns finds
 * the float at or below it. A last comparison with the half-way point picks that float or its
 * neighbour.
 */
#include "reference.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "big_int.h"

namespace {

// A float's magnitude as m * 2^e.
struct Dyadic {
  std::uint32_t m;
  int e;
};

Dyadic magnitude(std::uint32_t bits) {
  std::uint32_t field = (bits >> 23) & 0xffu;
  std::uint32_t fraction = bits & 0x7fffffu;
  // Subnormals have no hidden bit and share the exponent of field 1. For 1.0, field 127 gives
  // 0x800000 * 2^-23.
  if (field == 0) return {fraction, -149};
  return {fraction | 0x800000u, static_cast<int>(field) - 150};
}

// k must lie in 0..160; the smallest float exponent, -149, needs 149. The table is built on the
// first call.
const BigInt& powerOfFive(int k) {
  static const std::vector<BigInt> table = [] {
    std::vector<BigInt> powers;
    for (int i = 0; i <= 160; ++i) powers.push_back(BigInt::pow(5, i));
    return powers;
  }();
  return table[static_cast<std::size_t>(k)];
}

// The full decimal expansion: m * 2^-k = m * 5^k / 10^k.
struct Expansion {
  std::string whole;
  std::string fraction;
};

Expansion expand(Dyadic d) {
  if (d.e >= 0) return {(BigInt(d.m) << d.e).toDecimal(), ""};
  std::size_t k = static_cast<std::size_t>(-d.e);
  std::string digits = (powerOfFive(-d.e) * d.m).toDecimal();
  // Pads so that at least one digit is left for the whole part: 2^-3 gives "125" with k = 3, which
  // becomes "0125" and splits into "0" and "125".
  if (digits.size() <= k) digits.insert(0, k + 1 - digits.size(), '0');
  return {digits.substr(0, digits.size() - k),
          digits.substr(digits.size() - k)};
}

// Rounds `kept` by the digits after it, half to even; may grow by a '1'.
void roundDigits(std::string& kept, const std::string& dropped) {
  char first = dropped.empty() ? '0' : dropped[0];
  bool beyond = dropped.size() > 1 &&
                dropped.find_first_not_of('0', 1) != std::string::npos;
  bool odd = (kept.back() - '0') % 2 == 1;
  // To two places, 0.125 keeps "012" and drops "5", an exact tie after an even digit, so it stays
  // 0.12; 0.375 goes up to 0.38.
  bool up = first > '5' || (first == '5' && (beyond || odd));
  if (!up) return;
  std::size_t i = kept.size();
  while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
  if (i == 0) {
    kept.insert(kept.begin(), '1');
  } else {
    ++kept[i - 1];
  }
}

// Where a character leaves the answer's reader; each state accepts some
// characters and names the state they lead to.
enum class State { start, sign, whole, point, fraction, e, expSign, exponent };

}  // namespace

std::string referenceWeight(float weight) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(weight);
  std::string sign = (bits >> 31) != 0 ? "-" : "";
  if (((bits >> 23) & 0xffu) == 0xffu) {
    std::string text = (bits >> 31) != 0 ? "-" : "+";
    return text.append((bits & 0x7fffffu) == 0 ? "INF" : "NAN");
  }
  Expansion x = expand(magnitude(bits));
  // From 20 whole digits on, only the first 20 are kept and zeros fill the other places.
  if (x.whole.size() >= 20) {
    std::string kept = x.whole.substr(0, 20);
    roundDigits(kept, x.whole.substr(20) + x.fraction);
    // If rounding turned twenty nines into a 1 and twenty zeros, kept.size() - 20 is 1 and the
    // text grows by that digit.
    kept.resize(x.whole.size() + (kept.size() - 20), '0');
    return sign + kept + ".00";
  }
  // The two zeros guarantee two decimals to cut even when the expansion has no fraction.
  std::string fraction = x.fraction + "00";
  std::string kept = x.whole + fraction.substr(0, 2);
  roundDigits(kept, fraction.substr(2));
  // The sign survives rounding to zero, so a small negative weight gives "-0.00".
  return sign + kept.substr(0, kept.size() - 2) + "." +
         kept.substr(kept.size() - 2);
}

FloatParse referenceNumber(std::string_view text) {
  constexpr FloatParse kNotANumber{0.0f, NumberError::notANumber};
  State state = State::start;
  bool negative = false;
  bool expNegative = false;
  std::string mantissa;
  std::size_t fractionDigits = 0;
  std::string exponentDigits;
  for (char c : text) {
    bool digit = c >= '0' && c <= '9';
    bool signChar = c == '+' || c == '-';
    bool eChar = c == 'e' || c == 'E';
    switch (state) {
      case State::start:
        if (signChar) {
          negative = c == '-';
          state = State::sign;
          continue;
        }
        [[fallthrough]];
      case State::sign:
      case State::whole:
        if (digit) {
          mantissa += c;
          state = State::whole;
        } else if (c == '.') {
          state = State::point;
        } else if (eChar && state == State::whole) {
          // An exponent needs a digit before it, so "e5" and "+e5" are refused here.
          state = State::e;
        } else {
          return kNotANumber;
        }
        continue;
      case State::point:
      case State::fraction:
        if (digit) {
          mantissa += c;
          ++fractionDigits;
          state = State::fraction;
        } else if (eChar && !mantissa.empty()) {
          state = State::e;
        } else {
          return kNotANumber;
        }
        continue;
      case State::e:
        if (signChar) {
          expNegative = c == '-';
          state = State::expSign;
          continue;
        }
        [[fallthrough]];
      case State::expSign:
      case State::exponent:
        if (!digit) return kNotANumber;
        exponentDigits += c;
        state = State::exponent;
        continue;
    }
  }
  // "5." and ".5" are complete, but a point without digits, a lone sign or an unfinished exponent
  // is not.
  bool complete = state == State::whole || state == State::exponent ||
                  ((state == State::point || state == State::fraction) &&
                   !mantissa.empty());
  if (!complete) return kNotANumber;
  // Leading zeros and exponent digits count towards the limit. Malformed text has already
  // returned, so it reports notANumber however long it is.
  if (mantissa.size() + exponentDigits.size() > kMaxDigits) {
    return {0.0f, NumberError::tooManyDigits};
  }

  auto signed_ = [&](std::uint32_t bits) {
    return FloatParse{
        std::bit_cast<float>(negative ? bits | 0x80000000u : bits),
        NumberError::none};
  };
  std::size_t lead = mantissa.find_first_not_of('0');
  // Zero is settled before the exponent is looked at, so "-0e999" is still negative zero.
  if (lead == std::string::npos) return signed_(0);
  std::string digits = mantissa.substr(lead);

  std::size_t expLead = exponentDigits.find_first_not_of('0');
  std::string exponentText =
      expLead == std::string::npos ? "0" : exponentDigits.substr(expLead);
  // A dozen exponent digits already put any answer far out of range.
  long long exponent =
      exponentText.size() > 12 ? 1000000000000LL : std::stoll(exponentText);
  if (expNegative) exponent = -exponent;
  // value = digits * 10^scale, so 10^(order - 1) <= value < 10^order.
  long long scale = exponent - static_cast<long long>(fractionDigits);
  long long order = static_cast<long long>(digits.size()) + scale;
  // These two cuts also bound the work below: scale can no longer exceed 38, and a negative scale
  // is limited by the digit count.
  if (order - 1 >= 39) return signed_(0x7f800000u);  // 10^38 < 2^128
  if (order <= -46) return signed_(0);               // 10^-46 < 2^-149

  // value = p / q exactly.
  BigInt p = BigInt::fromDecimal(digits);
  BigInt q(1);
  if (scale >= 0) {
    for (long long i = 0; i < scale; ++i) p *= 10;
  } else {
    q = BigInt::pow(10, static_cast<int>(-scale));
  }
  // The sign of value - m * 2^e.
  auto versus = [&](std::uint32_t m, int e) {
    // Both sides are multiplied by q, and a negative e shifts p instead of the right side, so the
    // comparison uses integers only.
    return compare(p << (e < 0 ? -e : 0), (q * m) << (e > 0 ? e : 0));
  };
  auto versusFloat = [&](std::uint32_t bits) {
    Dyadic d = magnitude(bits);
    return versus(d.m, d.e);
  };

  if (versus(1, 128) >= 0) return signed_(0x7f800000u);
  // From here the value lies in [2^-149, 2^128), so the smallest pattern, 1, is a valid lower
  // bound for the search.
  if (versus(1, -149) < 0) return signed_(0);
  // The largest float not above the value.
  std::uint32_t low = 1;
  std::uint32_t high = 0x7f7fffffu;
  while (low < high) {
    // Positive floats order like their bit patterns. The middle is rounded up because low = middle
    // would otherwise never advance when high is low + 1.
    std::uint32_t middle = low + (high - low + 1) / 2;
    if (versusFloat(middle) >= 0) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  // From 2^127 up, the float at or below the value is taken without rounding to nearest, so low +
  // 1 never reaches the infinity pattern below.
  if (versus(1, 127) >= 0 || versusFloat(low) == 0) return signed_(low);
  Dyadic below = magnitude(low);
  Dyadic above = magnitude(low + 1);
  int e = below.e < above.e ? below.e : above.e;
  // The sum at the common exponent is twice the half-way point, hence e - 1 below. Between
  // patterns 1 and 2 it is 3 * 2^-150.
  std::uint32_t twiceMiddle =
      (below.m << (below.e - e)) + (above.m << (above.e - e));
  int side = versus(twiceMiddle, e - 1);
  // A tie goes to the even pattern, whose last mantissa bit is 0.
  if (side < 0 || (side == 0 && low % 2 == 0)) return signed_(low);
  return signed_(low + 1);
}
