// Quick reads of the integer and number answers people type, straight from
// the buffered input; header-only, so that the console reads them without a
// call. `input` is what is buffered, its white space not yet skipped. Each
// takes an answer only when it has one of the forms below and ends inside
// `input`, at a character where the general scan stops too; it reads such
// an answer exactly as parseInteger or parseNumber reads it. `length` is
// then how much of `input` the answer took, white space included; 0 leaves
// the answer to the general scan and readers.
//
// quickInteger: white space, an optional sign directly before the digits,
// and one to nine digits.
// quickNumber: white space, an optional sign directly before the rest, and
// one to seven digits with an optional "." among them or after them; no
// exponent.
#ifndef STUDREC_QUICK_ANSWERS_H_
#define STUDREC_QUICK_ANSWERS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "char_classes.h"

template <typename Value>
struct QuickParse {
  Value value;
  std::size_t length;
};

namespace quick_answers {

// The value of the digit `c`, for the sums below: unsigned, since a long run
// of digits may wrap them before its length leaves it to the general readers.
inline std::uint32_t digitValue(char c) {
  return static_cast<std::uint32_t>(c) - '0';
}

// Where an answer's white space and sign end; nullptr when the input runs
// out first. Most answers start with a digit, which is tested first.
inline const char* skipSpaceAndSign(const char* p, const char* end,
                                    bool& negative) {
  using char_classes::isDigit;
  using char_classes::isSpace;
  if (p != end && isDigit(*p)) return p;
  while (p != end && isSpace(*p)) ++p;
  if (p == end) return nullptr;
  negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  return p;
}

// Whether the general scan of a number goes on at `c`.
inline bool continuesNumber(char c) {
  return char_classes::isDigit(c) || c == '.' || c == 'e' || c == 'E';
}

// Exact as floats: 10^7 = 2^7 * 5^7 with 5^7 < 2^24.
inline constexpr float kPow10[8] = {1e0f, 1e1f, 1e2f, 1e3f,
                                    1e4f, 1e5f, 1e6f, 1e7f};

}  // namespace quick_answers

inline QuickParse<std::int32_t> quickInteger(std::string_view input) {
  using char_classes::isDigit;
  using quick_answers::digitValue;
  const char* const end = input.data() + input.size();
  bool negative = false;
  const char* p = quick_answers::skipSpaceAndSign(input.data(), end, negative);
  if (p == nullptr) return {};
  // Two digits, the common form, read straight through; the loop below
  // reads them the same.
  if (end - p > 2 && isDigit(p[0]) && isDigit(p[1]) && !isDigit(p[2])) {
    std::int32_t magnitude = (p[0] - '0') * 10 + (p[1] - '0');
    return {negative ? -magnitude : magnitude,
            static_cast<std::size_t>(p + 2 - input.data())};
  }
  const char* const first = p;
  std::uint32_t value = 0;
  for (; p != end && isDigit(*p); ++p) value = value * 10 + digitValue(*p);
  // Nine digits are below 10^9 and so fit without a range check. A sign
  // followed by white space is left to the scan, which skips it.
  if (p == first || p - first > 9 || p == end) return {};
  auto magnitude = static_cast<std::int32_t>(value);
  return {negative ? -magnitude : magnitude,
          static_cast<std::size_t>(p - input.data())};
}

inline QuickParse<float> quickNumber(std::string_view input) {
  using char_classes::isDigit;
  using quick_answers::digitValue;
  const char* const end = input.data() + input.size();
  bool negative = false;
  const char* p = quick_answers::skipSpaceAndSign(input.data(), end, negative);
  if (p == nullptr) return {};
  // "dd.dd", the common form, read straight through; the loops below read
  // it the same.
  if (end - p > 5 && isDigit(p[0]) && isDigit(p[1]) && p[2] == '.' &&
      isDigit(p[3]) && isDigit(p[4]) && !quick_answers::continuesNumber(p[5])) {
    std::uint32_t whole = digitValue(p[0]) * 10 + digitValue(p[1]);
    std::uint32_t digits =
        whole * 100 + digitValue(p[3]) * 10 + digitValue(p[4]);
    float magnitude = static_cast<float>(digits) / quick_answers::kPow10[2];
    return {negative ? -magnitude : magnitude,
            static_cast<std::size_t>(p + 5 - input.data())};
  }
  std::uint32_t digits = 0;
  const char* const first = p;
  for (; p != end && isDigit(*p); ++p) digits = digits * 10 + digitValue(*p);
  std::ptrdiff_t count = p - first;
  std::ptrdiff_t fraction = 0;
  if (p != end && *p == '.') {
    const char* const fractionStart = ++p;
    for (; p != end && isDigit(*p); ++p) digits = digits * 10 + digitValue(*p);
    fraction = p - fractionStart;
  }
  count += fraction;
  // The scan would go on at a second "." or an exponent (the loops above
  // stop only at the end or at a character that is no digit).
  if (count == 0 || count > 7 || p == end ||
      quick_answers::continuesNumber(*p)) {
    return {};
  }
  // Below 10^7 < 2^24 the digits are an exact float, and so is 10^fraction
  // = 2^fraction * 5^fraction with 5^7 < 2^24: one correctly rounded
  // division gives the float nearest to the answer, ties to even.
  float magnitude =
      static_cast<float>(digits) / quick_answers::kPow10[fraction];
  return {negative ? -magnitude : magnitude,
          static_cast<std::size_t>(p - input.data())};
}

#endif  // STUDREC_QUICK_ANSWERS_H_
