#include "weight_format.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>

namespace weight_format {

namespace {

constexpr int kKeptDigits = 20;

// Writes the digits of `value` at `out`, which has room for them up to
// `end`.
template <typename Unsigned>
char* writeDecimal(char* out, char* end, Unsigned value) {
  const std::to_chars_result text = std::to_chars(out, end, value);
  assert(text.ec == std::errc());
  return text.ptr;
}

// Writes the digits of `value` backwards, ending just before `end`.
char* writeBackwards(char* end, std::uint64_t value) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  return end;
}

// The decimal digits of m * 2^e (m < 2^24, e <= 104, so below 2^128),
// rounded to kKeptDigits significant digits with ties to even, the rest
// written as '0'. Returns the length written into `out`. Kept out of line,
// so that the common weights do not pay for its registers and stack.
[[gnu::noinline]] int writeHuge(char* out, std::uint32_t m, int e) {
  assert(m < (std::uint32_t{1} << 24) && e >= 0 && e <= 104);
  // Little-endian 32-bit limbs of m * 2^e.
  std::uint32_t limbs[5] = {};
  int word = e / 32;
  int bit = e % 32;
  std::uint64_t wide = std::uint64_t{m} << bit;
  limbs[word] = static_cast<std::uint32_t>(wide);
  limbs[word + 1] = static_cast<std::uint32_t>(wide >> 32);

  // Chunks of nine digits, least significant first, by long division.
  std::uint32_t chunks[5];
  int chunkCount = 0;
  int top = word + 1;
  while (top >= 0) {
    std::uint64_t rest = 0;
    for (int i = top; i >= 0; --i) {
      std::uint64_t cur = (rest << 32) | limbs[i];
      limbs[i] = static_cast<std::uint32_t>(cur / 1000000000u);
      rest = cur % 1000000000u;
    }
    assert(chunkCount < static_cast<int>(std::size(chunks)));
    chunks[chunkCount++] = static_cast<std::uint32_t>(rest);
    while (top >= 0 && limbs[top] == 0) --top;
  }

  char digits[48];
  char* end = digits + sizeof digits;
  char* p = end;
  for (int i = 0; i < chunkCount; ++i) {
    char* chunkEnd = p;
    p = writeBackwards(p, chunks[i]);
    if (i + 1 < chunkCount) {
      while (chunkEnd - p < 9) *--p = '0';
    }
  }
  int length = static_cast<int>(end - p);
  // Below 2^128 < 10^39.
  assert(length <= 39);

  if (length > kKeptDigits) {
    // No tie can occur: one needs the dropped t <= 19 digits to be 5 and
    // zeros, making the value 10^(t-1) times an odd number, while a float
    // this large is a multiple of 2^43. So a 5 there always rounds up.
    char* cut = p + kKeptDigits;
    assert(*cut != '5' || std::count(cut + 1, end, '0') < end - cut - 1);
    bool up = *cut >= '5';
    for (char* q = cut; q < end; ++q) *q = '0';
    if (up) {
      // The carry stops inside the kept digits, and the length stays: no
      // float has 20 leading nines. The one nearest below each power of
      // ten from 10^20 to 10^38 has at most eight.
      char* q = cut - 1;
      while (*q == '9') {
        *q-- = '0';
        assert(q >= p);
      }
      ++*q;
    }
  }
  for (int i = 0; i < length; ++i) out[i] = p[i];
  return length;
}

}  // namespace

// No integer part has more than 39 digits.
char* writeDigits(char* out, std::uint32_t value) {
  return writeDecimal(out, out + 39, value);
}

char* writeWhole(char* out, std::uint32_t bits) {
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t field = (bits >> 23) & 0xffu;
  const std::uint32_t fraction = bits & 0x7fffffu;
  assert(field >= 150);
  if (field == 0xffu) {
    const char* text = fraction == 0 ? (negative ? "-INF" : "+INF")
                                     : (negative ? "-NAN" : "+NAN");
    return std::copy_n(text, 4, out);
  }
  const std::uint32_t m = fraction | 0x800000u;
  const int e = static_cast<int>(field) - 150;
  if (negative) *out++ = '-';
  if (e <= 40) {
    // Below 2^64, so at most 20 digits: exact under both rules.
    out = writeDecimal(out, out + 39, std::uint64_t{m} << e);
  } else {
    out += writeHuge(out, m, e);
  }
  *out++ = '.';
  return writePair(out, 0);
}

}  // namespace weight_format
