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

#include <cstdint>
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

#endif  // STUDREC_NUMBER_PARSE_H_
