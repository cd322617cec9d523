// Reads a typed answer as a number. Both readers take the answer's characters
// with white space already removed and never fail on any text: what is not a
// number gives an error instead of a value.
//
// parseInteger: an optional "+" or "-", then decimal digits, at most
// kMaxDigits of them (leading zeros count), with a value that fits int32.
//
// parseNumber: an optional sign, digits with an optional "." and fraction
// digits (one digit at least, before or after the "."), then optionally "e"
// or "E", an optional sign and one or more exponent digits; kMaxDigits digits
// in all. The exact decimal value becomes a float: the nearest one, ties to
// even, except that a magnitude from 2^127 on is cut toward zero (infinity
// from 2^128 on) and a magnitude below 2^-149 gives zero. The sign is kept,
// zero included. The value is 0 whenever the error is not none.
#ifndef STUDREC_NUMBER_PARSE_H_
#define STUDREC_NUMBER_PARSE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "char_classes.h"

// Why an answer could not be read as a number.
enum class NumberError { none, notANumber, tooManyDigits, outOfRange };

struct IntegerParse {
  std::int32_t value;
  NumberError error;
};

struct FloatParse {
  float value;
  NumberError error;
};

IntegerParse parseInteger(std::string_view text);
FloatParse parseNumber(std::string_view text);

inline constexpr int kMaxDigits = 5132;

// The quick reads: an integer or number answer read where it lies in the
// buffered input, inline, before the answer readers scan it; white space
// not yet skipped. Each takes an answer that ends inside `input`, with no
// white space between its sign and the rest, and that parseInteger or
// parseNumber reads; it reads it as they do, and stops where the readers'
// scan stops. `length` is then how much of `input` the answer took, white
// space included; 0 leaves the answer to the readers, which also tell why
// one cannot be read, and `goesOn` then says that what was read of it
// reached the end of `input`, so that the next read may finish it. The
// byte after `input` in storage must be one that
// ends a number, as the zero byte after a buffered input or a string does:
// the scans stop there without asking for the end. The storage must go on
// for kQuickReadAhead bytes past `input`, as TextInput's does, for a look at
// eight characters at once.
inline constexpr std::size_t kQuickReadAhead = 16;

template <typename Value>
struct QuickParse {
  Value value;
  std::size_t length;
  bool goesOn = false;
};

namespace quick_parse {

// The value of the digit `c`.
inline std::uint32_t digitValue(char c) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(c) - '0');
}

// Where an answer's white space and sign end; `token` is where the white
// space ends. Most answers start with a digit, which is tested first.
inline const char* skipSpaceAndSign(const char* p, const char*& token,
                                    bool& negative) {
  token = p;
  if (char_classes::isDigit(*p)) return p;
  while (char_classes::isSpace(*p)) ++p;
  token = p;
  negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  return p;
}

// The digits from `p` on added to `value`; returns where they end. Too
// many digits wrap `value`, which their count then tells.
template <typename Unsigned>
const char* takeDigits(const char* p, Unsigned& value) {
  // The digit's value tells whether it is one: what is no digit is 10 or
  // more, as an unsigned number. Most runs of digits have one or two, which
  // are taken without the loop.
  const Unsigned first = digitValue(p[0]);
  if (first >= 10) return p;
  const Unsigned second = digitValue(p[1]);
  if (second >= 10) {
    value = value * 10 + first;
    return p + 1;
  }
  value = value * 100 + first * 10 + second;
  p += 2;
  for (Unsigned digit; (digit = digitValue(*p)) < 10; ++p) {
    value = value * 10 + digit;
  }
  return p;
}

// Exact as floats: 10^10 = 2^10 * 5^10 with 5^10 < 2^24.
inline constexpr float kPow10[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                     1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// A number's digits as the inline read below took them, before any
// exponent: `digits` holds their value while `count` is below ten.
struct Mantissa {
  std::uint32_t digits;
  std::ptrdiff_t count;
  std::ptrdiff_t fraction;
  const char* end;
};

// The forms the inline reads below leave, from `token` on, where the white
// space ended, in `input`: ten digits and more, exponents, and answers
// that are no number or that reach the end of the input.
QuickParse<std::int32_t> otherInteger(std::string_view input,
                                      const char* token);
QuickParse<float> otherNumber(std::string_view input, const char* token,
                              const Mantissa& mantissa);

}  // namespace quick_parse

[[gnu::always_inline]] inline QuickParse<std::int32_t> quickInteger(
    std::string_view input) {
  using namespace quick_parse;
  const char* token = nullptr;
  bool negative = false;
  const char* const first = skipSpaceAndSign(input.data(), token, negative);
  // Two digits, the common form, read straight through; the scan below
  // reads them the same. Each test stops at the zero byte after the input.
  if (char_classes::isDigit(first[0]) && char_classes::isDigit(first[1]) &&
      !char_classes::isDigit(first[2])) {
    const auto length = static_cast<std::size_t>(first + 2 - input.data());
    if (length < input.size()) {
      const auto magnitude = static_cast<std::int32_t>(
          digitValue(first[0]) * 10 + digitValue(first[1]));
      return {negative ? -magnitude : magnitude, length};
    }
  }
  std::uint32_t value = 0;
  const char* const end = takeDigits(first, value);
  const auto length = static_cast<std::size_t>(end - input.data());
  // Nine digits are below 10^9 and so fit without a range check.
  if (end == first || end - first > 9 || length >= input.size()) {
    return otherInteger(input, token);
  }
  const auto magnitude = static_cast<std::int32_t>(value);
  return {negative ? -magnitude : magnitude, length};
}

[[gnu::always_inline]] inline QuickParse<float> quickNumber(
    std::string_view input) {
  using namespace quick_parse;
  const char* token = nullptr;
  bool negative = false;
  const char* const first = skipSpaceAndSign(input.data(), token, negative);
  std::uint32_t digits = 0;
  std::ptrdiff_t count = 0;
  std::ptrdiff_t fraction = 0;
  const char* end = first;
  // "dd.dd", the common form, is taken at once, and any digits after it
  // one at a time; any other start as the scan goes. A digit's value is 10
  // or more where there is none; the test of each stops at the zero byte
  // after the input, and the room behind it holds the ones after that.
  const std::uint32_t tens = digitValue(first[0]);
  const std::uint32_t ones = digitValue(first[1]);
  const std::uint32_t tenths = digitValue(first[3]);
  const std::uint32_t hundredths = digitValue(first[4]);
  if (tens < 10 && ones < 10 && first[2] == '.' && tenths < 10 &&
      hundredths < 10) {
    digits = tens * 1000 + ones * 100 + tenths * 10 + hundredths;
    const std::uint32_t next = digitValue(first[5]);
    if (next >= 10) {
      const auto length = static_cast<std::size_t>(first + 5 - input.data());
      if (first[5] != 'e' && first[5] != 'E' && length < input.size()) {
        const float magnitude = static_cast<float>(digits) / kPow10[2];
        return {negative ? -magnitude : magnitude, length};
      }
      end = first + 5;
    } else {
      digits = digits * 10 + next;
      end = takeDigits(first + 6, digits);
    }
    fraction = end - (first + 3);
    count = 2 + fraction;
  } else {
    end = takeDigits(first, digits);
    count = end - first;
    if (*end == '.') {
      const char* const fractionStart = end + 1;
      end = takeDigits(fractionStart, digits);
      fraction = end - fractionStart;
      count += fraction;
    }
  }
  const auto length = static_cast<std::size_t>(end - input.data());
  if (count == 0 || count > 7 || *end == 'e' || *end == 'E' ||
      length >= input.size()) {
    return otherNumber(input, token, {digits, count, fraction, end});
  }
  // Below 10^7 < 2^24 the digits are an exact float, and so is 10^fraction:
  // one correctly rounded quotient is the float nearest to the answer, ties
  // to even.
  const float magnitude = static_cast<float>(digits) / kPow10[fraction];
  return {negative ? -magnitude : magnitude, length};
}

#endif  // STUDREC_NUMBER_PARSE_H_
