#include "record_line.h"

#include <cassert>
#include <charconv>

char* writeAge(std::int32_t age, char* out) {
  // Most ages have two digits: those are written without the call.
  if (auto two = static_cast<std::uint32_t>(age); two - 10 < 90) {
    out[0] = static_cast<char>('0' + two / 10);
    out[1] = static_cast<char>('0' + two % 10);
    return out + 2;
  }
  const std::to_chars_result text = std::to_chars(out, out + kMaxAgeText, age);
  assert(text.ec == std::errc());
  return text.ptr;
}
