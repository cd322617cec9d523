// The one scan of an integer or number answer, shared by the console's
// readers and the pure parse functions. It walks the characters once and
// collects, as it goes, what the conversion needs: the sign, the mantissa's
// digits as one integer, the digit counts and the exponent.
//
// A Source gives the characters, each span followed by a zero byte so that
// every loop stops there as at any character that does not belong to the
// answer:
//   static constexpr bool kSkipsSpace: white space before the answer and
//     after its sign is skipped (the console), or ends it (the pure parse);
//   void tokenStarts(const char* p): the answer's text begins at p, the
//     white space before it skipped (only where kSkipsSpace);
//   ScanSpan more(const char* p): at the end of the span (p == its end),
//     the next one, the text so far kept; empty at the end of the input;
//   ScanSpan spaceAfterSign(ScanSpan at): skips the white space at `at.p`
//     after the sign, refilling as needed, and gives where it ended (only
//     where kSkipsSpace).
#ifndef STUDREC_ANSWER_SCAN_H_
#define STUDREC_ANSWER_SCAN_H_

#include <algorithm>
#include <cstdint>

#include "char_classes.h"
#include "number_parse.h"

struct ScanSpan {
  const char* p;
  const char* end;
};

// Scans an integer answer (!kNumber) or a number answer from `at` into
// `parts`; gives where the answer ended.
template <bool kNumber, typename Source>
inline const char* scanAnswer(Source& source, ScanSpan at, NumberParts& parts) {
  using char_classes::isSpace;
  const char* p = at.p;
  const char* end = at.end;
  // At the end of the span: false at the end of the input.
  auto more = [&]() __attribute__((always_inline)) {
    ScanSpan next = source.more(p);
    p = next.p;
    end = next.end;
    return p != end;
  };
  int digits = 0;
  // Takes digits, as many as follow, into `value` with `step`; false once
  // there are more than the limit allows, one past it taken.
  auto takeDigits = [&](auto step) __attribute__((always_inline)) {
    do {
      const char* first = p;
      for (unsigned d; (d = char_classes::digitValue(*p)) <= 9; ++p) step(d);
      digits += static_cast<int>(p - first);
      // One digit past the limit is enough to tell that there are too many.
      if (digits > kMaxDigits) [[unlikely]] {
        p -= digits - (kMaxDigits + 1);
        parts.tooManyDigits = true;
        return false;
      }
    } while (p == end && more());
    return true;
  };
  auto mantissaDigit = [&](unsigned d) __attribute__((always_inline)) {
    parts.mantissa = parts.mantissa * 10 + d;
  };
  // Takes `a` or `b` if it comes next.
  auto takeIf = [&](char a, char b) __attribute__((always_inline)) {
    if ((p == end && !more()) || (*p != a && *p != b)) return false;
    ++p;
    return true;
  };

  if constexpr (Source::kSkipsSpace) {
    do {
      while (isSpace(*p)) ++p;
      source.tokenStarts(p);
    } while (p == end && more());
  }
  if (*p == '+' || *p == '-') {
    parts.negative = *p++ == '-';
    if constexpr (Source::kSkipsSpace) {
      if ((p != end || more()) && isSpace(*p)) [[unlikely]] {
        ScanSpan after = source.spaceAfterSign({p, end});
        p = after.p;
        end = after.end;
      }
    }
  }
  bool ok = takeDigits(mantissaDigit);
  parts.mantissaDigits = digits;
  if (!ok) return p;
  if constexpr (kNumber) {
    if (takeIf('.', '.')) {
      ok = takeDigits(mantissaDigit);
      parts.fractionDigits = digits - parts.mantissaDigits;
      parts.mantissaDigits = digits;
      if (!ok) return p;
    }
    if (takeIf('e', 'E')) {
      parts.exponentMark = true;
      bool negative = false;
      if (takeIf('+', '-')) negative = p[-1] == '-';
      std::int64_t exponent = 0;
      // Capped either way, so that any number of digits reads.
      ok = takeDigits([&](unsigned d) {
        exponent = std::min(exponent * 10 + d, kExponentCap);
      });
      parts.exponent = negative ? -exponent : exponent;
      parts.exponentDigits = digits - parts.mantissaDigits;
      if (!ok) return p;
    }
  }
  return p;
}

#endif  // STUDREC_ANSWER_SCAN_H_
