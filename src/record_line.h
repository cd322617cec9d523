// The line of store.dat for one record, without its line end: the name
// left-aligned in at least 25 columns, the sex letter, the weight text in
// at least 5 and the age in at least 2, each filled with blanks on the
// right and never cut. The line is laid out in two parts, the name's field
// and the tail after it, so that a name too long for an output buffer can
// go to the system as a piece of its own, while every line's tail is laid
// out by the one function below.
#ifndef STUDREC_RECORD_LINE_H_
#define STUDREC_RECORD_LINE_H_

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "weight_format.h"

// The least width of each field; a longer text is not cut.
inline constexpr std::size_t kNameWidth = 25;
inline constexpr std::size_t kWeightWidth = 5;
inline constexpr std::size_t kAgeWidth = 2;

// "-2147483648"
inline constexpr std::size_t kMaxAgeText =
    std::numeric_limits<std::int32_t>::digits10 + 2;
// The longest tail: the sex letter, the longest weight text and the
// longest age text, 55 bytes (57 with the line end).
inline constexpr std::size_t kMaxTail = 1 + kMaxWeightText + kMaxAgeText;

// The age's text at `out`, which has room for kMaxAgeText characters;
// returns its end.
char* writeAge(std::int32_t age, char* out);

// A field's text written at `out` by `write`, which returns its end, and
// blanks after it up to `width`; returns the field's end. The blanks go
// first and the text over them, so no text needs measuring before it is
// written.
template <typename Write>
char* writeField(char* out, std::size_t width, Write write) {
  std::memset(out, ' ', width);
  return std::max(write(out), out + width);
}

// The name's field at `out`; returns its end.
inline char* layOutName(std::string_view name, char* out) {
  return writeField(out, kNameWidth, [name](char* at) {
    return std::copy(name.begin(), name.end(), at);
  });
}

// The tail at `out`, which has room for kMaxTail characters: the sex
// letter, then the weight's and the age's fields. Returns its end.
inline char* layOutTail(char sex, float weight, std::int32_t age, char* out) {
  [[maybe_unused]] char* const start = out;
  *out++ = sex;
  out = writeField(out, kWeightWidth,
                   [weight](char* at) { return writeWeight(weight, at); });
  out =
      writeField(out, kAgeWidth, [age](char* at) { return writeAge(age, at); });
  // Each writer keeps to its longest text.
  assert(static_cast<std::size_t>(out - start) <= kMaxTail);
  return out;
}

#endif  // STUDREC_RECORD_LINE_H_
