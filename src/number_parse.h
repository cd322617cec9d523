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
//
// Digits past the limit end an answer: it has too many, whatever follows.
//
// Both read with the scan that the console's readers use (answer_scan.h),
// and convert what it collected with convertInteger and convertNumber.
#ifndef STUDREC_NUMBER_PARSE_H_
#define STUDREC_NUMBER_PARSE_H_

#include <cstdint>
#include <limits>
#include <string_view>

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

// Exponent digits beyond this cannot change the answer: with at most
// kMaxDigits mantissa digits the value is then far outside the float range.
inline constexpr std::int64_t kExponentCap = 100'000'000;

// What a scan of an answer collected, for its conversion.
struct NumberParts {
  // The mantissa's digits as one integer, exact while there are at most 19
  // of them (it wraps past that and is then not used).
  std::uint64_t mantissa = 0;
  // Digits before and after the point, leading zeros too.
  int mantissaDigits = 0;
  int fractionDigits = 0;
  int exponentDigits = 0;
  // Capped at kExponentCap either way.
  std::int64_t exponent = 0;
  bool negative = false;
  // An "e" was taken, with exponent digits after it or not.
  bool exponentMark = false;
  // The digits went past kMaxDigits, and the scan stopped there.
  bool tooManyDigits = false;
};

// The value of an integer or number answer that a scan collected in
// `parts`, from `token`: the scanned text, a sign, the digits with the
// point and the exponent as they were typed, white space aside. The rare
// cases read the digits from `token`.
IntegerParse convertLongInteger(NumberParts parts, std::string_view token);
FloatParse convertExactly(NumberParts parts, std::string_view token);

inline IntegerParse convertInteger(const NumberParts& parts,
                                   std::string_view token) {
  if (parts.mantissaDigits == 0) return {0, NumberError::notANumber};
  if (parts.tooManyDigits) return {0, NumberError::tooManyDigits};
  if (parts.mantissaDigits > 19) [[unlikely]] {
    return convertLongInteger(parts, token);
  }
  // -2^31 is an int32, 2^31 is not.
  constexpr std::uint64_t kLimit = std::numeric_limits<std::int32_t>::max();
  if (parts.mantissa > kLimit + parts.negative) {
    return {0, NumberError::outOfRange};
  }
  auto value = static_cast<std::int64_t>(parts.mantissa);
  return {static_cast<std::int32_t>(parts.negative ? -value : value),
          NumberError::none};
}

inline FloatParse convertNumber(const NumberParts& parts,
                                std::string_view token) {
  // Most answers are short: a mantissa below 2^24 and a power of ten that
  // is a float too (10^10 = 2^10 * 5^10, with 5^10 below 2^24). Both are
  // then exact, and one correctly rounded division or multiplication gives
  // the float nearest to the answer, ties to even, far inside the range.
  static constexpr float kPow10[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                       1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  const std::int64_t scale = parts.exponent - parts.fractionDigits;
  // Here too the answer must have one mantissa digit at least, at most 19
  // of them so that the integer has not wrapped, digits after an "e", and
  // no more digits than the limit.
  if (parts.mantissa < (std::uint64_t{1} << 24) &&
      static_cast<unsigned>(parts.mantissaDigits - 1) < 19 &&
      static_cast<std::uint64_t>(scale + 10) <= 20 &&
      parts.exponentDigits >= int{parts.exponentMark} && !parts.tooManyDigits)
      [[likely]] {
    auto m = static_cast<float>(static_cast<std::uint32_t>(parts.mantissa));
    float magnitude = scale < 0 ? m / kPow10[-scale] : m * kPow10[scale];
    return {parts.negative ? -magnitude : magnitude, NumberError::none};
  }
  if (parts.mantissaDigits == 0 ||
      (parts.exponentMark && parts.exponentDigits == 0)) {
    return {0.0f, NumberError::notANumber};
  }
  if (parts.tooManyDigits) return {0.0f, NumberError::tooManyDigits};
  return convertExactly(parts, token);
}

#endif  // STUDREC_NUMBER_PARSE_H_
